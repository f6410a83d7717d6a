// The administration's windows drawn through the Qt view on the offscreen platform, over the demo
// production database: the pictures are written beside the test program and a few of their
// pixels checked.
#include "admin/macros.h"
#include "admin/parameters.h"
#include "admin/profiles.h"
#include "admin/release_notes.h"
#include "templates/templates.h"
#include "support/pictures.h"
#include "support/support.h"

#include "app/app_state.h"
#include "fixtures/fixtures.h"
#include "make_site/make_site.h"
#include "qtview/view.h"
#include "services/declare.h"
#include "services/host.h"
#include "services/translate_form.h"
#include "ui/design.h"
#include "ui/ui.h"

#include <QImage>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// A window with protected controls for the rights editor's second face.
class FOPE : public ui::Form {
public:
    explicit FOPE(ui::App& app) : Form(app, Layout()) {}
    static const ui::FormDesign& Layout() {
        using namespace ui::design;
        static const ui::FormDesign d = Window("FOPE", "Gestion des opérateurs", 6000, 3000).Controls({
            Grid("DBG_TOPE", {0, 0, 5800, 2000}).Tag("Grille de saisie"),
            CommandButton("Cmd_Supprimer", {120, 2100, 1215, 375}, "Supprimer").Tag("Supprimer un opérateur"),
            TextBox("CTX_NOTES", {1440, 2100, 3000, 315}).Tag("Notes"),
        });
        return d;
    }
};

class Pictures : public ::testing::Test, protected support::Pictures {
protected:
    support::TempDir temp{"admin_pictures"};
    fs::path dir = temp.path();

    void SetUp() override {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("KORV_SCREEN_TWIPS", "15360x11520", 1);
        fs::create_directories(dir / "DATA");
        fs::create_directories(dir / "MALTRESO");
        make_site::MakeDemoProductionDatabase(dir / "DATA" / "DURVINAS.mdb", db::Date::FromYmd(2024, 3, 15));
        {
            auto n = fixtures::CreateDatabase(dir / "MALTRESO" / "EvolutionV95.MDB", fixtures::ReleaseNotesTables());
            n.Execute("INSERT INTO TNUMAPPLI VALUES (6, 'KORVATEL')");
            n.Execute("INSERT INTO TEVOLUTION VALUES (6, 96, #03/05/2024#, 'Saisie des temps : F4 ouvre la liste des opérateurs.')");
            n.Execute("INSERT INTO TEVOLUTION VALUES (6, 96, #03/05/2024#, 'Planning : couleurs de charge par section.')");
            n.Execute("INSERT INTO TEVOLUTION VALUES (6, 95, #11/20/2023#, 'Import des pointages de la badgeuse.')");
        }
        for (const char* f : {"IMPCHTM.rpt", "IMPCHTMA3.rpt", "IMPCHTMpaysage.rpt"}) std::ofstream(dir / f) << "";
        Reset_Core();
        support::Open_Main_Db(dir / "DATA");
        core::Declare_State& s = core::Declare();
        s.App_Code = 6;
        s.Drive_Folders.defaultFolder = dir.string() + "/";
        core::App_Vars().Current_Profile = "ADMIN";
        Start_View(KORV_TEST_OUTPUT);
    }
    void TearDown() override { End_View(); }
};

TEST_F(Pictures, SettingsMacrosReleaseNotesAndTemplates) {
    app->Dispatch([&] { app->Get<core::FPARTMPS>().Show(); });
    auto settings = Draw(app->Get<core::FPARTMPS>(), "snapshot_fpartmps.png");
    EXPECT_EQ(settings.width(), int(app->Get<core::FPARTMPS>().ScaleWidth() / 15));

    app->Dispatch([&] {
        app->Get<core::FPARTMPS>().Unload();
        app->Get<core::FMACRO>().Show();
    });
    auto macros = Draw(app->Get<core::FMACRO>(), "snapshot_fmacro.png");
    EXPECT_EQ(At(macros, 3600, 2000), qRgb(255, 255, 255));  // the macro text, editing on

    core::Macro_State().Macro_Db_Name = core::Declare().Main_Db.Name();
    core::Macro_State().Macro_List_Sql = "select * from TMACRO where TMACRO_FORM = 'FHEU' or TMACRO_FORM = '*'";
    app->Dispatch([&] {
        app->Get<core::FMACRO>().Unload();
        auto& choice = app->Get<core::FSELMACRO>();
        choice.Show();
    });
    Draw(app->Get<core::FSELMACRO>(), "snapshot_fselmacro.png");

    app->Dispatch([&] {
        app->Get<core::FSELMACRO>().Unload();
        app->Get<core::F_EVOLUTION>().Show();
    });
    auto notes = Draw(app->Get<core::F_EVOLUTION>(), "snapshot_f_evolution.png");
    EXPECT_EQ(At(notes, 6000, 4500), qRgb(255, 255, 192));  // the notes' pale yellow

    app->Dispatch([&] {
        app->Get<core::F_EVOLUTION>().Unload();
        auto& chooser = app->Get<core::FCHXRPT>();
        chooser.Load();
        chooser.Ctl<ui::TextBox>("CTX_PATH").SetText(dir.string());
        chooser.Ctl<ui::TextBox>("CTX_PREFRPT").SetText("IMPCHTM");
        chooser.Show();
    });
    auto chooser = Draw(app->Get<core::FCHXRPT>(), "snapshot_fchxrpt.png");
    EXPECT_EQ(At(chooser, 6000, 2780), qRgb(192, 255, 192));  // the window's light green
}

TEST_F(Pictures, RightsEditorBothFaces) {
    app->Dispatch([&] { app->Get<core::F_INIMDP>().Show(); });
    auto& editor = app->Get<core::F_INIMDP>();
    app->Dispatch([&] { editor.Ctl<ui::Grid>("DBG_PRF").UserClickCell(1, 2); });  // ATELIER
    auto menus = Draw(editor, "snapshot_f_inimdp.png");
    EXPECT_EQ(editor.Ctl<ui::Grid>("DBG_MDP").Text(1, 1), "****");
    app->Dispatch([&] {
        app->Get<FOPE>().Show();
        app->Activate(editor);
        editor.Ctl<ui::CommandButton>("Cmd_avance").UserClick();
    });
    auto advanced = Draw(editor, "snapshot_f_inimdp_avance.png");
    EXPECT_EQ(At(advanced, 9750, 7260), qRgb(192, 255, 255));  // the frame of the controls' list
    EXPECT_NE(At(menus, 9750, 7260), qRgb(192, 255, 255));
}

}  // namespace
