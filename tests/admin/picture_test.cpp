// The administration's windows drawn through the Qt view on the offscreen platform, over the demo
// production database: the pictures are written beside the test program and a few of their
// pixels checked.
#include "admin/macros.h"
#include "admin/parameters.h"
#include "admin/profiles.h"
#include "admin/release_notes.h"
#include "templates/templates.h"
#include "support/boxes.h"
#include "support/pictures.h"
#include "support/support.h"

#include "app/app_state.h"
#include "app/menu.h"
#include "app/password.h"
#include "fixtures/fixtures.h"
#include "make_site/make_site.h"
#include "qtview/qt.h"
#include "qtview/view.h"
#include "services/declare.h"
#include "services/host.h"
#include "services/translate_form.h"
#include "ui/design.h"
#include "ui/ui.h"

#include <QApplication>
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

// --- A message box is no change of window: the rights editor's roads through the view, keys sent
// to the widgets, under a window manager that hands the activation to the main menu's strip as
// each box goes (then back to the editor) ---

class Rights_Roads : public Pictures {
protected:
    ui::Form* menu = nullptr;
    core::F_INIMDP* editor = nullptr;

    void Open(int profileRow) {
        app->Dispatch([&] {
            menu = &app->FormFromDesign(core::MENUTMPS::Design());
            menu->Show();
            app->Get<core::F_INIMDP>().Show();
        });
        editor = &app->Get<core::F_INIMDP>();
        app->Dispatch([&] { editor->Ctl<ui::Grid>("DBG_PRF").UserClickCell(1, profileRow); });
    }
    QWidget* Window(ui::Form& f) { return qtview::WindowWidget(qt->view(), f); }
    QWidget* Widget(ui::Control& c) { return qtview::ControlWidget(qt->view(), c); }
    // A cell of a grid made the current one, the keyboard's focus on the grid.
    void Into_Cell(ui::Grid& g, int col, int row) {
        app->Dispatch([&] { g.UserClickCell(col, row); });
        ASSERT_TRUE(support::Wait_For([&] {
            return QApplication::activeWindow() == Window(*editor) && QApplication::focusWidget() == Widget(g);
        }));
    }
    // The events a box leaves behind have run: the window manager's, the editor's return.
    void Settle() {
        qt->view().ProcessEvents();
        EXPECT_TRUE(support::Wait_For([&] { return QApplication::activeWindow() == Window(*editor); }));
        qt->view().ProcessEvents();
    }
    int Access(const char* profile, const char* item) {
        auto rs = core::Declare().Main_Db.OpenRecordset("SELECT TZMN_ACCES FROM TZMN2 WHERE TZMN_PROFIL = ? AND TZMN_NOM = ?",
                                                        db::RecordsetType::Snapshot, {profile, item});
        return rs.EOF() ? -1 : static_cast<int>(rs.Get(0).AsInt());
    }
    std::vector<std::string> Hashes(const char* profile) {
        std::vector<std::string> out;
        auto rs = core::Declare().Main_Db.OpenRecordset("SELECT TZPR_MDP FROM TZPR2 WHERE TZPR_PROFIL = ?",
                                                        db::RecordsetType::Snapshot, {profile});
        for (; !rs.EOF(); rs.MoveNext()) out.push_back(rs.Get(0).AsText());
        return out;
    }
};

// A level out of 0, 1, 2 in "Autoris.": a beep and the message once, the cursor stays in the cell
// (where the next keys go), nothing written until a right level is typed.
TEST_F(Rights_Roads, AWrongLevelIsSaidOnceAndTheCursorStaysInItsCell) {
    Open(2);  // ATELIER
    auto& rights = editor->Ctl<ui::Grid>("DBG_AUT");
    int row = 0;
    for (int r = 1; r <= rights.MaxRows() && !row; ++r)
        if (rights.Text(3, r) == "M_PLAN_MAN") row = r;
    ASSERT_NE(row, 0);
    const int stored = Access("ATELIER", "M_PLAN_MAN");
    const int other = stored == 2 ? 1 : 2;  // a right level the item does not have yet
    Into_Cell(rights, 2, row);
    const int beeps = app->Beeps();
    {
        support::Box_Answers boxes({Window(*menu)}, app.get());
        ASSERT_TRUE(support::Type_Keys("3"));
        ASSERT_TRUE(support::Press_Key(Qt::Key_Tab));
        Settle();
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"0 : invisible,  1 : lecture seule,  2 : lecture/écriture"});
    }
    EXPECT_EQ(app->Beeps(), beeps + 1);
    EXPECT_EQ(app->ActiveForm(), editor);
    EXPECT_EQ(app->ActiveControl(), &rights);
    EXPECT_EQ(rights.ActiveCol(), 2);
    EXPECT_EQ(rights.ActiveRow(), row);
    EXPECT_EQ(Access("ATELIER", "M_PLAN_MAN"), stored);
    // The keyboard still reaches the cell: a right level leaves it and is written.
    EXPECT_EQ(QApplication::focusWidget(), Widget(rights));
    ASSERT_TRUE(support::Press_Key(Qt::Key_Backspace));
    ASSERT_TRUE(support::Type_Keys(QString::number(other)));
    ASSERT_TRUE(support::Press_Key(Qt::Key_Tab));
    EXPECT_EQ(Access("ATELIER", "M_PLAN_MAN"), other);
}

// A password of two letters refused: once the message is answered, typed keys, Tab and the arrows
// reach the passwords grid again, without a click.
TEST_F(Rights_Roads, AfterARefusedPasswordTheKeysStillReachTheGrid) {
    Open(2);  // ATELIER
    auto& passwords = editor->Ctl<ui::Grid>("DBG_MDP");
    ASSERT_EQ(passwords.MaxRows(), 1);
    const std::size_t stored = Hashes("ATELIER").size();
    Into_Cell(passwords, 2, 1);
    ASSERT_TRUE(support::Press_Key(Qt::Key_Return));  // Enter in the last note: a row for a new password
    ASSERT_EQ(passwords.MaxRows(), 2);
    ASSERT_EQ(passwords.ActiveRow(), 2);
    {
        support::Box_Answers boxes({Window(*menu)}, app.get());
        ASSERT_TRUE(support::Type_Keys("ab"));
        ASSERT_TRUE(support::Press_Key(Qt::Key_Tab));
        Settle();
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"4 lettres majuscules pour le mot de passe !"});
    }
    EXPECT_EQ(app->ActiveControl(), &passwords);
    EXPECT_EQ(passwords.ActiveCol(), 1);
    EXPECT_EQ(passwords.ActiveRow(), 2);
    EXPECT_EQ(Hashes("ATELIER").size(), stored);
    ASSERT_EQ(QApplication::focusWidget(), Widget(passwords));
    // Four letters typed over the cell: Right codes and writes them and goes on to the note, Up
    // to the row above; Tab leaves the grid for the next control.
    support::Box_Answers none({}, app.get());
    ASSERT_TRUE(support::Type_Keys("blue"));
    ASSERT_TRUE(support::Press_Key(Qt::Key_Right));
    EXPECT_EQ(passwords.ActiveCol(), 2);
    const auto hashes = Hashes("ATELIER");
    ASSERT_EQ(hashes.size(), stored + 1);
    EXPECT_TRUE(std::any_of(hashes.begin(), hashes.end(), [](const std::string& h) { return core::Password_Matches(h, "BLUE"); }));
    ASSERT_TRUE(support::Press_Key(Qt::Key_Up));
    EXPECT_EQ(passwords.ActiveRow(), 1);
    ASSERT_TRUE(support::Press_Key(Qt::Key_Tab));
    EXPECT_EQ(app->ActiveControl(), &editor->Ctl<ui::CommandButton>("Cmd_avance"));
    EXPECT_EQ(none.Texts(), std::vector<std::string>{});
}

}  // namespace
