// The payroll sheet: the typed week corrected, TMP_PAYE filled from the hours.
#include <gtest/gtest.h>

#include "support/support.h"
#include "reports/payroll.h"
#include "reports/report_request.h"
#include "schema/schema.h"

namespace {

// Hours typed per day are gathered into one line per operator and event code, with a total and six
// day columns from Monday to Saturday, and the lines are then printed through a report template.
// The date rules and formula texts are checked without a database. The fixture keeps a production
// and a scratch database open, since the fill takes the open handles, while the report is given
// their names as paths. A print therefore needs the fill to have run first, and TEVP to exist for
// the event labels.
db::Date D(int y, int m, int d) { return db::Date::FromYmd(y, m, d); }

// A first of the month is kept whatever its weekday and gives no message; other days move to a
// Monday, back from a Wednesday but forward from a Sunday. The end is normally the Saturday of
// that week, so Wednesday 1 May ends on the 4th, but a weekend first runs six days on: 1 June to 7
// June.
TEST(PayrollWeek, StartCorrections) {
    struct Case { db::Date typed, start, end; bool message; };
    const Case cases[] = {
        {D(2024, 6, 5), D(2024, 6, 3), D(2024, 6, 8), true},     // a Wednesday: the Monday before
        {D(2024, 6, 9), D(2024, 6, 10), D(2024, 6, 15), true},   // a Sunday: the Monday after
        {D(2024, 6, 10), D(2024, 6, 10), D(2024, 6, 15), false}, // a Monday stays
        {D(2024, 5, 1), D(2024, 5, 1), D(2024, 5, 4), false},    // Wednesday the 1st stays, Saturday the 4th
        {D(2024, 6, 1), D(2024, 6, 1), D(2024, 6, 7), false},    // Saturday the 1st: the Friday after
        {D(2024, 9, 1), D(2024, 9, 1), D(2024, 9, 7), false},    // Sunday the 1st: the Saturday after
    };
    for (const auto& c : cases) {
        auto w = reports::Correct_Payroll_Start(c.typed);
        EXPECT_EQ(w.start, c.start) << c.typed.Iso();
        EXPECT_EQ(w.end, c.end) << c.typed.Iso();
        EXPECT_EQ(w.notMonday, c.message) << c.typed.Iso();
    }
    EXPECT_EQ(reports::Date_Formula(D(2024, 6, 3)), "date(2024,6,3)");
    // The text is wrapped in the given quote character, and that character is doubled inside it so
    // that it does not end the literal early.
    EXPECT_EQ(reports::Formula_Literal("Garage \"Le Lion\"", '"'), "\"Garage \"\"Le Lion\"\"\"");
    EXPECT_EQ(reports::Formula_Literal("D'Almeida", '\''), "'D''Almeida'");
}

class PayrollFill : public ::testing::Test {
protected:
    void SetUp() override {
        prod = db::Database::Create(dir / "prod.mdb");
        for (const char* t : {"THEU", "TOPE"}) prod.CreateTable(*schema::FindProductionTable(t));
        scratch = db::Database::Create(dir / "loc.mdb");
        for (const auto& t : schema::TemplateTables())
            if (t.name == "TMP_PAYE") scratch.CreateTable(t);
        prod.Execute("INSERT INTO TOPE (TOPE_CodOpe, TOPE_NomOpe, TOPE_Prenom) VALUES ('OP1', 'MARTIN', 'Paul')");
    }
    // Code and hours are passed as db::Value so that a test can store Null, which a plain string
    // or number could not express. Days are in May 2024.
    void Hours(int day, const char* ope, const char* aff, const db::Value& code, const db::Value& hours, const char* sec = "MEC") {
        prod.Execute("INSERT INTO THEU (THEU_Date, THEU_CodOpe, THEU_NumAff, THEU_CodSec, THEU_EvenPaye, THEU_NbrHRea) "
                     "VALUES (?, ?, ?, ?, ?, ?)",
                     {D(2024, 5, day), ope, aff, sec, code, hours});
    }
    // "ope|code|total|j1..j6" per line, in table order.
    std::vector<std::string> Lines() {
        std::vector<std::string> out;
        // Without an ORDER BY, the expected lists also fix the order in which the fill wrote the
        // lines.
        auto rs = scratch.OpenRecordset("SELECT * FROM TMP_PAYE", db::RecordsetType::Snapshot);
        for (; !rs.EOF(); rs.MoveNext()) {
            // The operator's name stands second, between the operator and the event code; an
            // operator without a TOPE row shows a single blank there.
            std::string l = rs.Get("THEU_CodOpe").AsText() + "|" + rs.Get("NomPrenom").AsText() + "|" +
                            rs.Get("THEU_EvenPaye").AsText() + "|" + rs.Get("THEU_NbrHRea").AsText();
            for (int d = 1; d <= 6; ++d) l += "|" + rs.Get("JOUR" + std::to_string(d)).AsText();
            // The tests pass this date as the last argument of the fill, which stamps it on the
            // lines; it has nothing to do with the week being summed.
            EXPECT_EQ(rs.Get("THEU_Date").AsDate(), D(2030, 1, 2));
            out.push_back(l);
        }
        return out;
    }
    support::TempDir dir;
    db::Database prod, scratch;
};

TEST_F(PayrollFill, OneLinePerOperatorAndKind) {
    // The week of Wednesday 1 May 2024 (Monday 29 April).
    Hours(1, "OP1", "A1234", "", 3);
    Hours(1, "OP1", "B2222", db::Value(), 2);       // Null code: the same line as ""
    Hours(1, "OP1", "*CP", "CP", 7.5, "*");
    Hours(2, "OP1", "A1234", db::Value(), db::Value());  // no hours: adds nothing
    Hours(4, "OP1", "A1234", "", 4);                // Saturday
    Hours(5, "OP1", "A1234", "", 2);                // Sunday: only in the total
    Hours(6, "OP1", "A1234", "", 1);                // past the Saturday: only in the total
    Hours(2, "XX9", "A1234", "", 5);                // no TOPE row
    Hours(3, "OP2", "A1234", "MAL", 0);             // zero hours: no line
    // The period runs to Monday 6 May, past the six day columns. OP1's work totals 3+2+4+2+1 = 12,
    // while its columns hold only 5 on Wednesday and 4 on Saturday; the other 3 hours are in the
    // total alone.
    ASSERT_TRUE(reports::Fill_Payroll(prod, scratch, D(2024, 5, 1), D(2024, 5, 6), D(2030, 1, 2)));
    std::vector<std::string> expected = {
        "OP1|MARTIN Paul||12|0|0|5|0|0|4",
        "OP1|MARTIN Paul|CP|7.5|0|0|7.5|0|0|0",
        "XX9| ||5|0|0|0|5|0|0",
    };
    EXPECT_EQ(Lines(), expected);
}

// The fill returns false and leaves the table alone when it finds no hours, so the earlier lines
// must survive both failed calls.
TEST_F(PayrollFill, NoHoursLeavesThePreviousSheet) {
    Hours(2, "OP1", "A1234", "", 3);
    ASSERT_TRUE(reports::Fill_Payroll(prod, scratch, D(2024, 4, 29), D(2024, 5, 4), D(2030, 1, 2)));
    auto before = Lines();
    EXPECT_FALSE(reports::Fill_Payroll(prod, scratch, D(2024, 6, 3), D(2024, 6, 8), D(2030, 1, 2)));
    // The hours of 2 May lie between these two dates, so a fill that swapped reversed bounds would
    // find them and return true.
    EXPECT_FALSE(reports::Fill_Payroll(prod, scratch, D(2024, 5, 4), D(2024, 4, 29), D(2030, 1, 2)));  // end before start
    EXPECT_EQ(Lines(), before);
}

TEST_F(PayrollFill, TheSheetPrintsTheWeekFromItsTemplate) {
    // Only the printed tests need the event table, so it is created here and not in SetUp.
    prod.CreateTable(*schema::FindProductionTable("TEVP"));
    prod.Execute("INSERT INTO TEVP (TEVP_Code, TEVP_Libelle) VALUES ('CP', 'Congés payés')");
    Hours(1, "OP1", "A1234", "", 3);
    Hours(1, "OP1", "*CP", "CP", 7.5, "*");
    ASSERT_TRUE(reports::Fill_Payroll(prod, scratch, D(2024, 5, 1), D(2024, 5, 4), D(2030, 1, 2)));
    reports::Report_Request_Block q;
    q.Report_File = "IMPPAYE.RPT";
    // Path 1 is the database with the filled lines, path 2 the production base with the event
    // labels.
    q.Report_Db_Paths[1] = scratch.Name();
    q.Report_Db_Paths[2] = prod.Name();
    // The fill began on Wednesday the 1st, but the day headings count from the Monday, so the
    // formula gets 29 April. Given the 1st, the headings would no longer match the columns.
    q.Report_Formula_Texts[7] = reports::Date_Formula(reports::Monday_On_Or_Before(D(2024, 5, 1)));
    q.Report_Formula_Texts[8] = reports::Date_Formula(D(2024, 5, 4));
    q.Report_Formula_Texts[9] = reports::Formula_Literal("Atelier \"Le Lion\"", '"');
    auto doc = reports::Open_Requested_Report(q, KORV_TEMPLATES, {}).Run(report::PlainFormatting());
    // A fatal check, because page 0 is read straight after it.
    ASSERT_EQ(doc->PageCount(), 1);
    auto lines = doc->MakePage(0).TextLines();
    std::vector<std::string> expected = {
        "Atelier \"Le Lion\"",
        "Etat préparatoire de paye",
        "Semaine du 29/04/2024 au 04/05/2024",
        "OP1  MARTIN Paul",
        "Nature lundi 29/04 mardi 30/04 mercredi 01/05 jeudi 02/05 vendredi 03/05 samedi 04/05 Total",
        "Travaux 0.00 0.00 3.00 0.00 0.00 0.00 3.00",
        "Congés payés 0.00 0.00 7.50 0.00 0.00 0.00 7.50",
        "Total opérateur 0.00 0.00 10.50 0.00 0.00 0.00 10.50",
        "Total général 10.50",
        "Page 1 / 1",
    };
    EXPECT_EQ(lines, expected);
}

// Letter case and trailing blanks do not separate operators or codes, but accents do: léa and LÉA
// share a line and lea has its own.
TEST_F(PayrollFill, OperatorsAndEventCodesAsTheDatabaseComparesThem) {
    prod.CreateTable(*schema::FindProductionTable("TEVP"));
    prod.Execute("INSERT INTO TEVP (TEVP_Code, TEVP_Libelle) VALUES ('CP', 'Congés payés')");
    prod.Execute("INSERT INTO TOPE (TOPE_CodOpe, TOPE_NomOpe, TOPE_Prenom) VALUES ('LAUR', 'LAURENT', 'Marc')");
    // One operator typed in three letter cases; accents kept apart; an event code stored with a
    // trailing blank, then in small letters, and known to no event.
    Hours(1, "laur", "A1", "", 3);
    Hours(2, "LAUR", "A1", "", 2);
    Hours(3, "Laur", "*", "ABS ", 7, "*");
    Hours(4, "laur", "*", "abs", 1, "*");
    Hours(1, "léa", "A1", "", 1);
    Hours(2, "LÉA", "A1", "", 1);
    Hours(2, "lea", "A1", "", 4);
    ASSERT_TRUE(reports::Fill_Payroll(prod, scratch, D(2024, 5, 1), D(2024, 5, 4), D(2030, 1, 2)));
    // Lines follow the date of their first hours, and each keeps the spelling met first: laur on
    // the 1st for work, Laur on the 3rd for the absence. ABS with its blank and abs add up to 7+1
    // = 8, under the trimmed code.
    std::vector<std::string> expected = {
        "laur|LAURENT Marc||5|0|0|3|2|0|0",
        "léa| ||2|0|0|1|1|0|0",
        "lea| ||4|0|0|0|4|0|0",
        "Laur|LAURENT Marc|ABS|8|0|0|0|0|7|1",
    };
    EXPECT_EQ(Lines(), expected);

    // Printed: one group per operator, the unknown event shown by its code.
    reports::Report_Request_Block q;
    q.Report_File = "IMPPAYE.RPT";
    q.Report_Db_Paths[1] = scratch.Name();
    q.Report_Db_Paths[2] = prod.Name();
    q.Report_Formula_Texts[7] = reports::Date_Formula(D(2024, 4, 29));
    q.Report_Formula_Texts[8] = reports::Date_Formula(D(2024, 5, 4));
    auto doc = reports::Open_Requested_Report(q, KORV_TEMPLATES, {}).Run(report::PlainFormatting());
    ASSERT_EQ(doc->PageCount(), 1);
    // The day headings and the page footer are left out, as the previous test compares them in
    // full.
    std::vector<std::string> body;
    for (const std::string& l : doc->MakePage(0).TextLines())
        if (l.rfind("Nature", 0) != 0 && l.find("Page") == std::string::npos) body.push_back(l);
    // Formula 9 is not set here, so no company line precedes the title. The lines spelled laur and
    // Laur fall into one group, 5+8 = 13 hours, and the groups come in the report's own order, lea
    // before léa. With their 4 and 2 hours the grand total is 19.
    std::vector<std::string> printed = {
        "Etat préparatoire de paye",
        "Semaine du 29/04/2024 au 04/05/2024",
        "laur  LAURENT Marc",
        "Travaux 0.00 0.00 3.00 2.00 0.00 0.00 5.00",
        "ABS 0.00 0.00 0.00 0.00 7.00 1.00 8.00",
        "Total opérateur 0.00 0.00 3.00 2.00 7.00 1.00 13.00",
        "lea   ",  // no name: the code and its blanks
        "Travaux 0.00 0.00 0.00 4.00 0.00 0.00 4.00",
        "Total opérateur 0.00 0.00 0.00 4.00 0.00 0.00 4.00",
        "léa   ",
        "Travaux 0.00 0.00 1.00 1.00 0.00 0.00 2.00",
        "Total opérateur 0.00 0.00 1.00 1.00 0.00 0.00 2.00",
        "Total général 19.00",
    };
    EXPECT_EQ(body, printed);
}

TEST(Templates, BothReadWithTheFormulasThePrintsSet) {
    for (const char* name : {"IMPPAYE.rpt", "IMPHTMPS.rpt"}) {
        auto r = report::Report::Load(std::string(KORV_TEMPLATES) + "/" + name);
        // The counts are minimums: a template may gain formulas, but IMPPAYE with fewer than nine
        // or IMPHTMPS with fewer than seven fails.
        EXPECT_GE(r.FormulaCount(), std::string(name) == "IMPPAYE.rpt" ? 9 : 7) << name;
    }
}

}  // namespace
