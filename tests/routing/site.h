// A small site for the routing windows: production, stock and purchasing databases opened as the
// program opens them, a few sections, articles, families, suppliers and routings, and the window
// model with its test driver.
#pragma once

#include "app/app_state.h"
#include "app/menu.h"
#include "services/declare.h"
#include "services/host.h"
#include "services/translate_form.h"
#include "ui/testing/driver.h"
#include "ui/ui.h"

#include "fixtures/fixtures.h"
#include "schema/schema.h"
#include "support/program.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace routing_test {

namespace fs = std::filesystem;

// Builds a small site in a temporary folder before a test and takes it down after, so that the
// test drives the routing windows against real database files. SetUp creates the files, opens them
// into the shared state of core::Declare(), fills them and only then starts the window model; the
// steps depend on each other in that order. Tests read the tables through Main() and Stock(), act
// through d() and compare a routing with what Stored() returns. TearDown verifies the driver
// before it ends the model.
class Routing_Site : public ::testing::Test, protected virtual support::Program {
public:
    void SetUp() override {
        ::setenv("LC_ALL", "C", 1);  // a French workshop's separators: ","
        temp = std::make_unique<support::TempDir>("routing");
        dir = temp->path();
        fs::create_directories(dir / "DATA");
        Reset_Core();
        // The returned database is dropped at once: Open_Main_Db below opens the file again, given
        // its folder alone.
        schema::CreateProductionDatabase(dir / "DATA" / "DURVINAS.mdb");
        fixtures::CreateDatabase(dir / "DATA" / "FARNOLIS.mdb", fixtures::StockTables());
        fixtures::CreateDatabase(dir / "DATA" / "SUVELIAN.mdb", fixtures::PurchasingTables());
        support::Open_Main_Db(dir / "DATA");
        core::Declare_State& s = core::Declare();
        // Copied from the main database's folder, so this must follow Open_Main_Db.
        s.Stock_Db_Folder = s.Purchasing_Db_Folder = s.Main_Db_Folder;
        s.Stock_Db_File = "FARNOLIS.mdb";
        s.Purchasing_Db_File = "SUVELIAN.mdb";
        s.Stock_Db = db::Database::Open(dir / "DATA" / "FARNOLIS.mdb");
        s.Purchasing_Db = db::Database::Open(dir / "DATA" / "SUVELIAN.mdb");
        Fill();
        // Comes after Fill, so the model starts on tables that already hold their rows, and before
        // the statement below, which needs app.
        Start_Model();
        // The main menu's strip, without its start-up: the task buttons live there.
        app->FormFromDesign(core::MENUTMPS::Design()).Load();
    }
    void TearDown() override {
        // GoogleTest calls TearDown even when SetUp failed, and the driver may then not exist yet.
        if (driver) driver->Verify();
        End_Model();
        temp.reset();
    }

    db::Database& Main() { return core::Declare().Main_Db; }
    db::Database& Stock() { return core::Declare().Stock_Db; }
    ui::testing::Driver& d() { return *driver; }

    // The stored routing of an article and variant, one line a row: "number section label prep unit".
    std::vector<std::string> Stored(const std::string& article, const std::string& variant = "00") {
        // A Null field is written as "-", which keeps it apart from an empty text. CAI2800AC in
        // variant 00 gives three lines, the first starting with "10 TOL Découpe"; an article
        // without a routing gives an empty vector.
        std::vector<std::string> out;
        auto rs = Main().OpenRecordset(
            "select * from TGAM where TGAM_CodArt = ? and TGAM_VarGam = ? order by TGAM_NumOpe",
            db::RecordsetType::Snapshot, {article, variant});
        for (; !rs.EOF(); rs.MoveNext()) {
            auto text = [&](const char* f) {
                const db::Value v = rs.Get(f);
                return v.IsNull() ? std::string("-") : v.AsText();
            };
            out.push_back(text("TGAM_NumOpe") + " " + text("TGAM_CodSec") + " " + text("TGAM_LibOpe") + " " +
                          text("TGAM_TmpPrep") + " " + text("TGAM_TmpPie"));
        }
        return out;
    }

    std::unique_ptr<support::TempDir> temp;
    fs::path dir;

private:
    void Fill() {
        db::Database& m = Main();
        for (const auto& [code, label, cost] : std::vector<std::tuple<const char*, const char*, double>>{
                 {"MEC", "Mécanique", 35}, {"PEI", "Peinture", 30}, {"TOL", "Tôlerie", 40}})
            m.Execute("INSERT INTO TSEC (TSEC_CodSec, TSEC_LibSec, TSEC_CoutHRevient) VALUES (?, ?, ?)", {code, label, cost});
        auto add = [&](const char* article, const char* variant, int number, const char* section, const char* label,
                       double prep, double unit) {
            m.Execute("INSERT INTO TGAM (TGAM_CodArt, TGAM_VarGam, TGAM_NumOpe, TGAM_CodSec, TGAM_LibOpe, TGAM_TmpPrep, "
                      "TGAM_TmpPie) VALUES (?, ?, ?, ?, ?, ?, ?)",
                      {article, variant, number, section, label, prep, unit});
        };
        // The three prep times of this routing add up to 1.5 and its unit times to 0.85.
        add("CAI2800AC", "00", 10, "TOL", "Découpe", 0.5, 0.1);
        add("CAI2800AC", "00", 20, "PEI", "Peinture", 0, 0.25);
        add("CAI2800AC", "00", 30, "MEC", "Montage", 1, 0.5);
        // The same article and number as above: the variant, part of the table's key, keeps the
        // two rows apart.
        add("CAI2800AC", "01", 10, "TOL", "Découpe seule", 0.5, 0.2);
        add("HAY0750AL", "00", 10, "MEC", "Vérin", 0.2, 1);
        add("HAY0750AL", "00", 20, "PEI", "Laque", 0, 0.3);
        add("FORFAIT", "00", 10, "MEC", "Forfait pose", 2, 0);

        db::Database& s = Stock();
        s.Execute("INSERT INTO TPARA VALUES ('Chantier', 'Client', 3, False, False)");
        // An empty sub-type is stored as Null. The codes are bound as parameters, so the
        // apostrophe of L'ART[1] needs no doubling.
        for (const auto& [code, label, sub] : std::vector<std::tuple<const char*, const char*, const char*>>{
                 {"CAI2800AC", "Caisse L. 2800 mm", ""}, {"FORFAIT", "Pose au forfait", "FOR"},
                 {"HAY0750AL", "Hayon charge 750 kg", ""}, {"L'ART[1]", "Article à apostrophe", ""},
                 {"ROBXIN012.50", "Robinet inox 12,5", ""}})
            s.Execute("INSERT INTO TARTI (TARTI_CODART, TARTI_LIBART, TARTI_TYPE, TARTI_SOUS_TYPE) VALUES (?, ?, 'F', ?)",
                      {code, label, *sub ? db::Value(sub) : db::Value()});
        s.Execute("INSERT INTO TFAM (TFAM_CODE, TFAM_LIBELLE) VALUES ('ROB', 'Robinets')");
        s.Execute("INSERT INTO TFAM (TFAM_CODE, TFAM_LIBELLE) VALUES ('KST', 'Constantes')");
        // The pieces of a composed code, in their order. For ROB they read ROBXIN012.50 as ROB,
        // the constant X, the two characters IN, then the six characters 012.50, the point
        // included, with two decimals. KST is made of constants alone.
        for (const auto& [family, order, kind, length, decimals, title] :
             std::vector<std::tuple<const char*, int, const char*, int, db::Value, const char*>>{
                 {"ROB", 1, "K", 1, db::Value(), "X"}, {"ROB", 2, "C", 2, 0, "Matière"}, {"ROB", 3, "N", 6, 2, "Diamètre"},
                 {"KST", 1, "K", 2, db::Value(), "AB"}, {"KST", 2, "K", 2, db::Value(), "CD"}})
            s.Execute("INSERT INTO TFAM_DETAIL VALUES (?, ?, ?, ?, ?, ?)", {family, order, kind, length, decimals, title});
        s.Execute("INSERT INTO TSite VALUES ('TOURS')");

        db::Database& p = core::Declare().Purchasing_Db;
        p.Execute("INSERT INTO TFOU (TFOU_CodFourn, TFOU_RSFourn, TFOU_CmdeVille) VALUES ('F001', 'Galva Centre', 'Tours')");
        p.Execute("INSERT INTO TFOU (TFOU_CodFourn, TFOU_RSFourn, TFOU_CmdeVille) VALUES ('S200', 'Sablage Ouest', 'Angers')");
    }
};

}  // namespace routing_test
