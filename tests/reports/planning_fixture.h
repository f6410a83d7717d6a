// A small workshop for the planning prints: hours planned and done in January 2024 and around the
// end of 2024, operators, sections (one without capacity), made-to-measure jobs (one without a
// delivery date, one delivered), the scratch tables TMP_PLANQ and TMP_CHA with the key the office
// gives TMP_CHA. The core's module variables point at the three files.
#pragma once

#include <gtest/gtest.h>

#include "reports/report_request.h"
#include "schema/schema.h"
#include "services/declare.h"
#include "support/support.h"
#include "ui/ui.h"

namespace reports_test {

inline db::Date Day(int y, int m, int d) { return db::Date::FromYmd(y, m, d); }

class Planning : public ::testing::Test {
protected:
    void SetUp() override {
        using namespace support;
        auto prod = db::Database::Create(dir / "prod.mdb");
        for (const char* t : {"THEU", "TOPE", "TSEC"}) prod.CreateTable(*schema::FindProductionTable(t));
        prod.Execute("INSERT INTO TOPE (TOPE_CodOpe, TOPE_NomOpe, TOPE_Prenom) VALUES ('OP1', 'D''ALMEIDA', 'José')");
        prod.Execute("INSERT INTO TOPE (TOPE_CodOpe, TOPE_NomOpe, TOPE_Prenom) VALUES ('OP2', 'MARTIN', 'Paul')");
        prod.Execute("INSERT INTO TSEC (TSEC_CodSec, TSEC_LibSec, TSEC_capa) VALUES ('MEC', 'Mécanique', 8)");
        prod.Execute("INSERT INTO TSEC (TSEC_CodSec, TSEC_LibSec, TSEC_capa) VALUES ('PEI', 'Peinture', 0)");
        prod.Execute("INSERT INTO TSEC (TSEC_CodSec, TSEC_LibSec) VALUES ('T''L', 'Tôlerie')");
        // Wednesday 10/01/2024 is the period's first typed day below; its week runs from Monday 8.
        H(prod, Day(2024, 1, 7), "OP1", "A1001", "MEC", 9, 0);     // Sunday before: outside the weekly fill
        H(prod, Day(2024, 1, 8), "OP1", "A1001", "MEC", 3, 1);     // Monday
        H(prod, Day(2024, 1, 9), "OP1", "A1001", "MEC", 2, 0);     // Tuesday
        H(prod, Day(2024, 1, 9), "OP2", "A1001", "MEC", 4, 0);     // a second operator the same day
        H(prod, Day(2024, 1, 9), "OP2", "A1001", "PEI", 1.5, 0);
        H(prod, Day(2024, 1, 9), "OP3", "A1002", "XYZ", 2, 0);     // operator and section unknown
        H(prod, Day(2024, 1, 9), "OP1", "*CP", "*", 0, 7.5, "CP");  // payroll event
        H(prod, Day(2024, 1, 9), "OP1", "A1003", "MEC", 5, 0, "", true);  // closed
        H(prod, Day(2024, 1, 9), "****", "A1002", "T'L", 1.25, 0);
        H(prod, Day(2024, 1, 11), "OP1", "A1001", "MEC", 1, 0);   // Thursday
        H(prod, Day(2024, 1, 15), "OP1", "A1001", "MEC", 6, 0);   // Monday of the next week
        H(prod, Day(2024, 1, 18), "OP2", "A1002", "MEC", 7.125, 0);  // Thursday: the adjusted end
        H(prod, Day(2024, 1, 19), "OP2", "A1002", "MEC", 8, 0);   // Friday: after it
        H(prod, Day(2024, 1, 9), "OP1", "001234", "MEC", 3, 0);   // an order, not a job
        H(prod, Day(2024, 1, 9), "OP2", "A1004", "MEC", 0, 0);    // nothing planned
        H(prod, Day(2024, 1, 12), "OP1", "A1005", "MEC", 0, 0, "", true);  // a day of closed rows only
        auto comm = db::Database::Create(dir / "comm.mdb");
        comm.CreateTable({"TAFF",
                          {Text("TAFF_NumAff", 8), Text("TAFF_CODCLI", 12), Text("TAFF_NomClient", 30),
                           Text("TAFF_LibOpe", 30), Text("TAFF_NatVeh", 20), DateField("TAFF_DatlivrPrev"),
                           DateField("TAFF_DatSortieEff"), Num("TAFF_TmpsPrev", db::FieldType::Double)},
                          {}});
        comm.Execute("INSERT INTO TAFF VALUES ('A1001', 'GARAGE', 'Garage du Lion', 'Caisse frigo', 'Renault', ?, Null, 40)",
                     {Day(2024, 1, 10)});
        comm.Execute("INSERT INTO TAFF VALUES ('A1002', 'CARROS', 'Carrosserie', 'Hayon', 'Iveco', Null, Null, 20)");
        comm.Execute("INSERT INTO TAFF VALUES ('A1003', 'LIVRE', 'Livré', 'Bâche', 'Volvo', ?, ?, 10)",
                     {Day(2024, 1, 5), Day(2024, 1, 6)});
        auto loc = db::Database::Create(dir / "loc.mdb");
        for (const auto& t : schema::TemplateTables())
            if (t.name == "TMP_PLANQ" || t.name == "TMP_CHA") loc.CreateTable(t);
        loc.CreateIndex("TMP_CHA", db::IndexDef{"PrimaryKey", {"TCHA_CodSec", "TCHA_date"}, true, true});
        auto& d = core::Declare();
        d.Main_Db_Folder = dir.path().string() + "/";
        d.Main_Db_File = "prod.mdb";
        d.Main_Db = std::move(prod);
        d.Commercial_Db_Folder = dir.path().string() + "/";
        d.Commercial_Db_File = "comm.mdb";
        d.Local_Db = std::move(loc);
        d.Company_Title = "Atelier \"Le Lion\"";
    }
    void TearDown() override {
        reports::Report_Request().Clear();
        core::Reset_Declare();
    }
    static void H(db::Database& prod, const db::Date& day, const char* ope, const char* aff, const char* sec, double plan,
                  double done, const char* event = "", bool closed = false) {
        prod.Execute("INSERT INTO THEU (THEU_Date, THEU_CodOpe, THEU_NumAff, THEU_CodSec, THEU_NbrHPlan, THEU_NbrHRea, "
                     "THEU_EvenPaye, THEU_Notes, THEU_Cloture) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                     {day, ope, aff, sec, plan == 0 ? db::Value() : db::Value(plan), done == 0 ? db::Value() : db::Value(done),
                      event, std::string("note ") + aff, closed});
    }
    std::string Prod() const { return (dir / "prod.mdb").string(); }
    std::string Comm() const { return (dir / "comm.mdb").string(); }
    db::Database& Local() { return core::Declare().Local_Db; }
    // The rows of a scratch table, each as its fields' texts joined by "|".
    std::vector<std::string> Rows(const std::string& sql) {
        std::vector<std::string> out;
        db::Recordset r = Local().OpenRecordset(sql, db::RecordsetType::Snapshot);
        for (; !r.EOF(); r.MoveNext()) {
            std::string line;
            for (int i = 0; i < r.FieldCount(); ++i) {
                db::Value v = r.Get(i);
                if (i) line += "|";
                if (v.IsNull()) line += "-";
                else if (v.kind() == db::Value::Kind::Date) line += std::to_string(v.AsDate().Day()) + "/" + std::to_string(v.AsDate().Month());
                else if (v.kind() == db::Value::Kind::Double) {
                    char b[32];
                    std::snprintf(b, sizeof b, "%g", v.AsDouble());
                    line += b;
                } else line += v.AsText();
            }
            out.push_back(line);
        }
        return out;
    }
    support::TempDir dir;
    ui::App app;
};

}  // namespace reports_test
