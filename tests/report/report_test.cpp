// The report engine: reader errors, formula values and refusals, data across files, layout.
#include <gtest/gtest.h>

#include "support/support.h"
#include "report/report.h"

namespace {

using report::FValue;
using report::Report;
using report::ReportError;

const char* kMinimal = "[Tables]\nT = T\n";

TEST(ReportReader, ErrorsNameTheLineAndTheFault) {
    struct Case { std::string text; std::string expected; };
    const Case cases[] = {
        {"", "ligne 0 : aucune table"},
        {"[Report]\nPaper = Letter\n[Tables]\nT = T\n", "ligne 2 : papier inconnu : Letter"},
        {"[Tables]\nT = T\n[Bands]\n", "ligne 3 : section inconnue : Bands"},
        {"[Tables]\nT = T\nT = U\n", "ligne 3 : table en double : T"},
        {"[Tables]\nT = T\n[Formulas]\nA = 1 +\n", "ligne 4 : formule incomplète"},
        {"[Tables]\nT = T\n[Formulas]\nA = Sum({T.X})\n", "ligne 4 : nom inconnu : Sum"},
        {"[Tables]\nT = T\n[Detail]\nHeight = 300\nField 0 0 100 200 {U.X}\n", "ligne 5 : table inconnue : {U.X}"},
        {"[Tables]\nT = T\n[Detail]\nText 0 0 100 \"x\"\n", "ligne 4 : nombre attendu : \"x\""},
        {"[Tables]\nT = T\n[Detail]\nText 0 0 100 200 \"x\" colour=red\n", "ligne 4 : option inconnue : colour"},
        {"[Tables]\nT = T\n[Detail]\nSum 0 0 100 200 {T.X}\n", "ligne 4 : Sum va dans un pied"},
        {"[Tables]\nT = T\nU = U\n[Links]\nLeft U.A = T.B\n", "ligne 5 : un lien joint une table"},
        {"[Tables]\nT = T\n[Group2]\n{T.A}\n", "ligne 4 : groupes numérotés"},
        {"[Tables]\nT = T\n[Group1Footer]\nHeight = 10\n", "ligne 0 : bande d'un groupe absent"},
        {"[Tables]\nT = T\n[Formulas]\nA = {@B}\n", "ligne 4 : formule inconnue : {@B}"},
        {"[Tables]\nT = T\n[Detail]\nText 0 0 10 10 \"sans fin\n", "ligne 4 : guillemets ou accolade sans fin"},
        {"[Tables]\nT = T\n[Group1Footer]\nRepeat = Yes\n[Group1]\n{T.A}\n", "ligne 4 : Repeat va dans un en-tête de groupe"},
        // A formula that names itself, directly or through others, even when only a group uses it.
        {"[Tables]\nT = T\n[Formulas]\nA = 1\nB = {@B} + 1\n", "ligne 5 : formule qui se cite elle-même : {@B}"},
        {"[Tables]\nT = T\n[Formulas]\nK = {@K}\n[Group1]\n{@K}\n", "ligne 4 : formule qui se cite elle-même : {@K}"},
        {"[Tables]\nT = T\n[Formulas]\nA = 'x' & {@B}\n; between\nB = if True then {@A} else ''\n",
         "ligne 4 : formule qui se cite elle-même par d'autres : {@A} → {@B} → {@A}"},
    };
    for (const auto& c : cases) {
        try {
            Report::Parse(c.text, "essai.rpt");
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const ReportError& e) {
            EXPECT_NE(std::string(e.what()).find("essai.rpt, " + c.expected), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(Report::Load("/nonexistent/IMPX.rpt"), ReportError);
    EXPECT_NO_THROW(Report::Parse(kMinimal));
}

TEST(Formulas, Values) {
    report::Formatting fmt = report::PlainFormatting();
    fmt.number = [](double v, std::string_view pattern) {  // decimal comma, as the system gives it
        std::string s = report::PlainFormatting().number(v, pattern);
        for (char& c : s)
            if (c == '.') c = ',';
        return s;
    };
    fmt.trad = [](std::string_view s) { return s == "lundi" ? std::string("Montag") : std::string(s); };
    struct Case { const char* formula; const char* printed; };
    const Case cases[] = {
        {"1 + 2 * 3", "7"},
        {"(1 + 2) * 3", "9"},
        {"7 / 2", "3,50"},
        {"7 / 0", ""},                        // x / 0 is Null and prints empty
        {"IsNull(7 / 0)", "Vrai"},
        {"'D''Almeida'", "D'Almeida"},
        {"\"Société \"\"Test\"\"\"", "Société \"Test\""},
        {"'a' & 1.5 & 'b'", "a1,50b"},
        {"date(2024,6,3) + 5", "08/06/2024"},
        {"date(2024,6,8) - date(2024,6,3)", "5"},
        {"ToText(date(2024,6,3), 'dddd dd/mm')", "Montag 03/06"},
        {"ToText(date(2024,6,4), 'dddd')", "mardi"},
        {"ToText(12.345, '0.0')", "12,3"},
        {"ToNumber( 23) + 1", "24"},
        {"ToNumber('1,5') * 2", "3"},
        {"if 2 > 1 and not (1 = 2) then 'oui' else 'non'", "oui"},
        {"if 'b' < 'a' or False then 'oui' else 'non'", "non"},
        {"Trim('  x  ') & '|'", "x|"},
        {"date(2024,2,30)", ""},
        {"-3 + 1", "-2"},
        // Texts compare in the database's order: letter case set aside, accents kept.
        {"'laur' = 'LAUR'", "Vrai"},
        {"'a' < 'B'", "Vrai"},
        {"'léa' = 'LÉA'", "Vrai"},
        {"'léa' = 'lea'", "Faux"},
        {"'lea' < 'léa' and 'léa' < 'LFA'", "Vrai"},
        // <= and >= on the equal value and on both sides of it: numbers, dates, texts.
        {"(2 <= 2) & (1 <= 2) & (3 <= 2)", "VraiVraiFaux"},
        {"(2 >= 2) & (3 >= 2) & (1 >= 2)", "VraiVraiFaux"},
        {"(date(2024,3,15) <= date(2024,3,15)) & (date(2024,3,16) <= date(2024,3,15))", "VraiFaux"},
        {"(date(2024,3,15) >= date(2024,3,15)) & (date(2024,3,14) >= date(2024,3,15))", "VraiFaux"},
        {"('LAUR' <= 'laur') & ('b' <= 'A') & ('a' >= 'B') & ('léa' >= 'LEA')", "VraiFauxFauxVrai"},
    };
    for (const auto& c : cases) {
        try {
            EXPECT_EQ(report::Print(report::Evaluate(c.formula, fmt), "", fmt), c.printed) << c.formula;
        } catch (const std::exception& e) {
            ADD_FAILURE() << c.formula << ": " << e.what();
        }
    }
    for (const char* refused : {"Sum(1)", "1 +", "'abc", "{T.F}", "1 ! 2", "ToText()", "if 1 then 2", "date(1,2)"})
        EXPECT_THROW(report::Evaluate(refused), ReportError) << refused;
}

// A workshop's hours in one file, section labels and an optional job table in others.
class ReportData : public ::testing::Test {
protected:
    void SetUp() override {
        using namespace support;
        auto main = db::Database::Create(dir / "hours.mdb");
        main.CreateTable({"H", {Text("OPE", 4), DateField("DAY"), Text("SEC", 4), Num("HRS", db::FieldType::Double), Text("AFF", 8)}, {}});
        struct Row { const char* ope; int day; const char* sec; std::optional<double> hrs; const char* aff; };
        const Row rows[] = {{"B", 3, "MEC", 2, "A1"}, {"A", 4, "PEI", 1.5, "A2"}, {"A", 3, "MEC", 3, "A1"},
                            {"B", 4, "XXX", std::nullopt, "Z9"}, {"C", 5, "MEC", 4, "A1"}};
        for (const auto& r : rows)
            main.Execute("INSERT INTO H (OPE, DAY, SEC, HRS, AFF) VALUES (?, ?, ?, ?, ?)",
                         {r.ope, db::Date::FromYmd(2024, 6, r.day), r.sec, r.hrs ? db::Value(*r.hrs) : db::Value(), r.aff});
        auto ref = db::Database::Create(dir / "ref.mdb");
        ref.CreateTable({"S", {Text("CODE", 4), Text("LIB", 30)}, {}});
        ref.Execute("INSERT INTO S VALUES ('MEC', 'Mécanique')");
        ref.Execute("INSERT INTO S VALUES ('PEI', 'Peinture')");
        auto jobs = db::Database::Create(dir / "jobs.mdb");
        jobs.CreateTable({"J", {Text("NUM", 8), Text("CLI", 20)}, {}});
        jobs.Execute("INSERT INTO J VALUES ('A1', 'Garage Martin')");
    }
    std::string Path(const char* f) { return (dir / f).string(); }
    Report Template(const std::string& bands) {
        Report r = Report::Parse(
            "[Report]\nOrientation = Portrait\nMargins = 500, 500, 500, 500\n"
            "[Tables]\nH = H\nS = S\nJ = J\n"
            "[Links]\nLeft H.SEC = S.CODE\nLeft Optional H.AFF = J.NUM\n"
            "[Formulas]\nTitre = 'Heures'\nDouble = {H.HRS} * 2\nOpe = 'Opérateur ' & {H.OPE}\n"
            "Pages = ToText(PageNumber) & ' / ' & ToText(TotalPageCount)\n"
            "[Group1]\n{H.OPE}\n" + bands);
        r.SetTableLocation(1, Path("hours.mdb"));
        r.SetTableLocation(2, Path("ref.mdb"));
        return r;
    }
    support::TempDir dir;
};

TEST_F(ReportData, LayoutByOperatorWithSums) {
    Report r = Template(
        "[Sort]\n{H.DAY}\n"
        "[PageHeader]\nHeight = 300\nField 0 0 3000 300 {@Titre}\n"
        "[Group1Header]\nHeight = 300\nField 0 0 1000 300 {@Ope}\n"
        "[Detail]\nHeight = 250\nField 200 0 1200 250 {H.DAY}\nField 1500 0 2000 250 {S.LIB}\n"
        "Field 3600 0 800 250 {H.HRS} pattern=\"0.00\"\nField 4500 0 2000 250 {J.CLI}\n"
        "[Group1Footer]\nHeight = 300\nSum 3600 0 800 300 {H.HRS} pattern=\"0.00\"\nCount 4500 0 500 300 {H.HRS}\n"
        "[ReportFooter]\nHeight = 300\nText 0 0 1000 300 \"Total\"\nSum 3600 0 800 300 {@Double} pattern=\"0.0\"\n"
        "[PageFooter]\nHeight = 300\nField 0 0 2000 300 {@Pages}\n");
    // The job table has no location: its optional link is left out and its field prints empty.
    auto doc = r.Run(report::PlainFormatting());
    ASSERT_EQ(doc->PageCount(), 1);
    std::vector<std::string> expected = {
        "Heures",
        "Opérateur A",
        "03/06/2024 Mécanique 3.00",
        "04/06/2024 Peinture 1.50",
        "4.50 2",
        "Opérateur B",
        "03/06/2024 Mécanique 2.00",
        "04/06/2024",            // no section label, no hours: Null prints empty
        "2.00 1",                // the Null is not counted
        "Opérateur C",
        "05/06/2024 Mécanique 4.00",
        "4.00 1",
        "Total 21.0",
        "1 / 1",
    };
    EXPECT_EQ(doc->MakePage(0).TextLines(), expected);

    // With the job file located, the customer comes through the attached file.
    r.SetTableLocation(3, Path("jobs.mdb"));
    auto withJobs = r.Run(report::PlainFormatting());
    EXPECT_EQ(withJobs->MakePage(0).TextLines().at(2), "03/06/2024 Mécanique 3.00 Garage Martin");
}

TEST_F(ReportData, PagesBreakBetweenBandsAndKeepHeadersWithTheirRows) {
    // A page body of 1000 twips: header 300 + detail 250 each.
    auto make = [&](const std::string& extra) {
        Report r = Report::Parse(
            "[Report]\nMargins = 0, 0, 0, 0\n[Tables]\nH = H\n[Formulas]\nG = 'G ' & {H.OPE}\n[Sort]\n{H.DAY}\n[Group1]\n{H.OPE}\n"
            "[Group1Header]\nHeight = 300\nField 0 0 1000 300 {@G}\n"
            "[Detail]\nHeight = 250\nField 0 0 1000 250 {H.SEC}\n"
            "[Group1Footer]\nHeight = 250\nSum 0 0 1000 250 {H.HRS} pattern=\"0.0\"\n" + extra);
        r.SetTableLocation(1, Path("hours.mdb"));
        return r;
    };
    // Sheet 1000 twips high with a 1000 page footer and header... use the paper margins instead.
    Report r = make("[PageHeader]\nHeight = 15838\n[PageFooter]\nHeight = 0\n");  // 16838 - 15838 = 1000 left
    auto doc = r.Run(report::PlainFormatting());
    std::vector<std::vector<std::string>> pages;
    for (int i = 0; i < doc->PageCount(); ++i) pages.push_back(doc->MakePage(i).TextLines());
    // Page 1: A's header and rows (800); its footer (250) goes on. Page 2: footer, B's header
    // with its first row (800); XXX goes on. Page 3: XXX, B's footer (500); C's header would fit
    // (800) but not with its row, so it moves with it to page 4.
    std::vector<std::vector<std::string>> expected = {
        {"G A", "MEC", "PEI"},
        {"4.5", "G B", "MEC"},
        {"XXX", "2.0"},
        {"G C", "MEC", "4.0"},
    };
    EXPECT_EQ(pages, expected);
    // Pages are made alike whatever the order they are asked in.
    EXPECT_EQ(doc->MakePage(1).TextLines(), expected[1]);
    EXPECT_EQ(doc->MakePage(0).TextLines(), expected[0]);
}

TEST_F(ReportData, RepeatedGroupHeadersOnPagesThatContinueTheirGroup) {
    // The same page body of 1000 twips as above, the group header asked again on continuing pages.
    Report r = Report::Parse(
        "[Report]\nMargins = 0, 0, 0, 0\n[Tables]\nH = H\n[Formulas]\nG = 'G ' & {H.OPE} & ' ' & {H.SEC}\n[Sort]\n{H.DAY}\n"
        "[Group1]\n{H.OPE}\n[PageHeader]\nHeight = 15838\n"
        "[Group1Header]\nHeight = 300\nRepeat = Yes\nField 0 0 1000 300 {@G}\n"
        "[Detail]\nHeight = 250\nField 0 0 1000 250 {H.SEC}\n"
        "[Group1Footer]\nHeight = 250\nSum 0 0 1000 250 {H.HRS} pattern=\"0.0\"\n");
    r.SetTableLocation(1, Path("hours.mdb"));
    auto doc = r.Run(report::PlainFormatting());
    std::vector<std::vector<std::string>> pages;
    for (int i = 0; i < doc->PageCount(); ++i) pages.push_back(doc->MakePage(i).TextLines());
    // A's footer goes on to page 2 under A's header again, drawn on the group's first row, its sum
    // whole; B's header and first row no longer fit beside them.
    std::vector<std::vector<std::string>> expected = {
        {"G A MEC", "MEC", "PEI"}, {"G A MEC", "4.5"}, {"G B MEC", "MEC", "XXX"}, {"G B MEC", "2.0"}, {"G C MEC", "MEC", "4.0"},
    };
    EXPECT_EQ(pages, expected);
}

TEST_F(ReportData, GroupsAndSortsFollowTheDatabaseTextOrder) {
    // Operators typed in several letter cases, rows mixed: one group each, whatever the case.
    auto main = db::Database::Open(Path("hours.mdb"));
    main.CreateTable({"C", {support::Text("OPE", 8), support::Num("HRS", db::FieldType::Double), support::Num("N", db::FieldType::Long)}, {}});
    struct Row { const char* ope; double hrs; int n; };
    const Row rows[] = {{"laur", 1, 1}, {"LAUR", 2, 2}, {"léa", 4, 3}, {"Laur", 8, 4}, {"LÉA", 16, 5}, {"lea", 32, 6}, {"Bob", 64, 7}};
    for (const auto& row : rows) main.Execute("INSERT INTO C (OPE, HRS, N) VALUES (?, ?, ?)", {row.ope, row.hrs, row.n});
    main.Close();
    auto run = [&](const std::string& group, const std::string& sort) {
        Report r = Report::Parse("[Tables]\nC = C\n[Formulas]\nK = Trim({C.OPE})\n[Sort]\n" + sort + "\n[Group1]\n" + group +
                                 "\n[Group1Header]\nHeight = 250\nField 0 0 1000 250 {C.OPE}\n"
                                 "[Group1Footer]\nHeight = 250\nSum 0 0 1000 250 {C.HRS} pattern=\"0\"\n");
        r.SetTableLocation(1, Path("hours.mdb"));
        return r.Run(report::PlainFormatting())->MakePage(0).TextLines();
    };
    // A field key is ordered by the query, a formula key by the engine: both the same way.
    const std::vector<std::string> expected = {"Bob", "64", "laur", "11", "lea", "32", "léa", "20"};
    EXPECT_EQ(run("{C.OPE}", "{C.N}"), expected);
    EXPECT_EQ(run("{@K}", "{C.N}"), expected);
}

TEST_F(ReportData, SelectionSortAndRefusals) {
    Report r = Report::Parse("[Tables]\nH = H\nS = S\n[Links]\nLeft H.SEC = S.CODE\n"
                             "[Formulas]\nMin = 0\n[Detail]\nHeight = 200\nField 0 0 900 200 {H.OPE}\n");
    r.SetTableLocation(1, Path("hours.mdb"));
    // S is used by nothing: it needs no location and is not read.
    r.SetSelectionFormula("{H.HRS} > {@Min} and {H.SEC} <> 'PEI'");
    r.AddSortField(1, "OPE");
    EXPECT_EQ(r.Run(report::PlainFormatting())->MakePage(0).TextLines(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_THROW(r.SetSelectionFormula("{H.HRS} >"), ReportError);
    EXPECT_THROW(r.SetFormulaText(1, "Bogus(1)"), ReportError);
    EXPECT_EQ(r.FormulaText(1), "0");  // a refused text leaves the formula as it was
    EXPECT_EQ(r.FormulaName(1), "{@Min}");
    try {
        r.SetFormulaText(1, "{@Min} + 1");
        ADD_FAILURE() << "a formula set to name itself must be refused";
    } catch (const ReportError& e) {
        EXPECT_STREQ(e.what(), "Formule {@Min} : formule qui se cite elle-même : {@Min}");
    }
    EXPECT_EQ(r.Run(report::PlainFormatting())->MakePage(0).TextLines(), (std::vector<std::string>{"A", "B", "C"}));

    // A formula that fails while its page is made: the file, the formula and its line.
    Report failing = Report::Parse("[Tables]\nH = H\n[Detail]\nHeight = 200\nField 0 0 900 200 {H.OPE}\n"
                                   "Field 1000 0 900 200 {H.HRS} pattern=\"0.00\"\n", "essai.rpt");
    failing.SetTableLocation(1, Path("hours.mdb"));
    report::Formatting refusing = report::PlainFormatting();
    refusing.number = [](double, std::string_view) -> std::string { throw std::runtime_error("format refusé"); };
    auto failingDoc = failing.Run(refusing);
    try {
        failingDoc->MakePage(0);
        ADD_FAILURE() << "a failing formula must be reported";
    } catch (const ReportError& e) {
        EXPECT_STREQ(e.what(), "essai.rpt, ligne 6 : la formule {H.HRS} a échoué : format refusé");
    }

    Report needsS = Report::Parse("[Tables]\nH = H\nS = S\n[Links]\nLeft H.SEC = S.CODE\n"
                                  "[Detail]\nHeight = 200\nField 0 0 900 200 {S.LIB}\n");
    needsS.SetTableLocation(1, Path("hours.mdb"));
    try {
        needsS.Run(report::PlainFormatting());
        ADD_FAILURE() << "a used table without location must be refused";
    } catch (const ReportError& e) {
        EXPECT_STREQ(e.what(), "La table S n'a pas d'emplacement.");
    }
    needsS.SetTableLocation(2, Path("missing.mdb"));
    EXPECT_THROW(needsS.Run(report::PlainFormatting()), db::Error);
}

}  // namespace
