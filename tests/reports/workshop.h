// A small workshop for the print windows' tests: production, commercial and scratch databases in
// a scratch folder, the core's module variables pointing at them.
#pragma once

#include <gtest/gtest.h>

#include "support/support.h"
#include "reports/report_request.h"
#include "schema/schema.h"
#include "services/declare.h"
#include "ui/testing/driver.h"

namespace reports_test {

using ui::testing::Driver;

// Shortens dates passed as query parameters, so the rows below don't depend on how a date literal
// is written in SQL.
inline db::Date D(int y, int m, int d) { return db::Date::FromYmd(y, m, d); }

// The fixture leaves production and scratch open in the shared state, but hands over the
// commercial base by folder and file name alone, so a window that needs it must open or attach the
// file itself.
class Workshop : public ::testing::Test {
protected:
    void SetUp() override {
        using namespace support;
        auto prod = db::Database::Create(dir / "prod.mdb");
        for (const char* t : {"THEU", "TOPE", "TSEC", "TOFA", "TGAM", "TEVP"}) prod.CreateTable(*schema::FindProductionTable(t));
        // The doubled quote is SQL's escape: the stored name is D'ALMEIDA, which makes the tests
        // print a name with an apostrophe.
        prod.Execute("INSERT INTO TOPE (TOPE_CodOpe, TOPE_NomOpe, TOPE_Prenom) VALUES ('OP1', 'D''ALMEIDA', 'José')");
        prod.Execute("INSERT INTO TOPE (TOPE_CodOpe, TOPE_NomOpe, TOPE_Prenom) VALUES ('OP2', 'MARTIN', 'Paul')");
        prod.Execute("INSERT INTO TSEC (TSEC_CodSec, TSEC_LibSec) VALUES ('MEC', 'Mécanique')");
        prod.Execute("INSERT INTO TEVP (TEVP_Code, TEVP_Libelle) VALUES ('CP', 'Congés payés')");
        // Three quotes in a row open the string and give one apostrophe, so the stored code is 'X.
        // It sorts before CP, and the quick search tests count on that order.
        prod.Execute("INSERT INTO TEVP (TEVP_Code, TEVP_Libelle) VALUES ('''X', 'Code apostrophe')");
        // Quantity 10 here and 0.5 per piece in the routing below go with the 5,00 expected at the
        // end of the printed history line.
        prod.Execute("INSERT INTO TOFA (TOFA_NumOF, TOFA_CodArt, TOFA_Qte, TOFA_IMPUT) VALUES ('000123', 'ART1', 10, 'S1000')");
        prod.Execute("INSERT INTO TGAM (TGAM_CodArt, TGAM_VarGam, TGAM_NumOpe, TGAM_CodSec, TGAM_TmpPie) VALUES ('ART1', '1', 10, 'MEC', 0.5)");
        // The day is a day of June 2024. The calls below fall on Tuesday 4 to Thursday 6, inside
        // the week from 03/06 to 08/06 that the payroll test prints.
        auto h = [&](int day, const char* ope, const char* aff, const char* sec, double hrs, const char* evt) {
            prod.Execute("INSERT INTO THEU (THEU_Date, THEU_CodOpe, THEU_NumAff, THEU_CodSec, THEU_NbrHRea, THEU_EvenPaye) "
                         "VALUES (?, ?, ?, ?, ?, ?)", {D(2024, 6, day), ope, aff, sec, hrs, evt});
        };
        h(4, "OP1", "000123", "MEC", 3, "");
        h(5, "OP1", "*CP", "*", 7.5, "CP");
        h(6, "OP2", "A1001", "MEC", 2, "");
        auto comm = db::Database::Create(dir / "comm.mdb");
        comm.CreateTable({"TAFF", {Text("TAFF_NumAff", 8), Text("TAFF_CODCLI", 12), Text("TAFF_TypTrav", 3), Text("TAFF_CM", 30),
                                   Text("TAFF_Cal", 10), Text("TAFF_LIBOPE", 30), DateField("TAFF_DatCrea")}, {}});
        // The creation dates rise from A1001 to B2000, so a list with the newest first reads
        // B2000, A1002, A1001.
        comm.Execute("INSERT INTO TAFF (TAFF_NumAff, TAFF_CODCLI, TAFF_DatCrea) VALUES ('A1001', 'GARAGE', ?)", {D(2024, 5, 1)});
        comm.Execute("INSERT INTO TAFF (TAFF_NumAff, TAFF_CODCLI, TAFF_DatCrea) VALUES ('A1002', 'CARROSSIER', ?)", {D(2024, 5, 2)});
        comm.Execute("INSERT INTO TAFF (TAFF_NumAff, TAFF_CODCLI, TAFF_DatCrea) VALUES ('B2000', 'AUTRE', ?)", {D(2024, 5, 3)});
        comm.CreateTable({"TTYP", {Text("TTYP_Code", 3), Text("TTYP_Libelle", 30)}, {}});
        // TAFS gets no rows: the S1000 that the tests find in the standard jobs' list stands in
        // the order's TOFA_IMPUT, and its last column stays empty.
        comm.CreateTable({"TAFS", {Text("TAFS_NumAff", 8), Text("TAFS_CODCLI", 12), Text("TAFS_LibOpe", 30)}, {}});
        auto loc = db::Database::Create(dir / "loc.mdb");
        for (const auto& t : schema::TemplateTables())
            if (t.name == "TMP_PAYE" || t.name == "TMP_HTMPS") loc.CreateTable(t);
        auto& d = core::Declare();
        d.Main_Db_Folder = dir.path().string() + "/";
        d.Main_Db_File = "prod.mdb";
        // Moved only after the last insert, because the lambda h above writes through this same
        // variable.
        d.Main_Db = std::move(prod);
        d.Commercial_Db_Folder = dir.path().string() + "/";
        d.Commercial_Db_File = "comm.mdb";
        d.Local_Db = std::move(loc);
        d.Company_Title = "Atelier \"Le Lion\"";
    }
    void TearDown() override {
        // TearDown runs before the members are destroyed, so the shared state is reset while the
        // scratch folder still exists.
        reports::Report_Request().Clear();
        core::Reset_Declare();
    }
    // Declared before app and therefore destroyed after it: the folder outlives the windows.
    support::TempDir dir;
    ui::App app;
};


}  // namespace reports_test
