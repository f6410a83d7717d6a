// Rights of a protected window's controls, by the rows of TZCH2 and the read-only mark of the
// menu item named by the window's key.
#include "site.h"

#include "app/menu.h"
#include "app/rights.h"
#include "ui/design.h"

namespace app_test {

namespace {

// A protected window with one control of each kind the rights act on.
class FPROT : public ui::Form {
public:
    explicit FPROT(ui::App& app) : Form(app, Design()) {}
    static const ui::FormDesign& Design() {
        using namespace ui::design;
        const Rect box{0, 0, 1000, 300};
        static const ui::FormDesign d = Window("FPROT", "Protégée", 12000, 9000).Controls({
            Label("LBL_CODE", box, "Code opérateur"),
            TextBox("CTX_CODE", box).Tag("Code opérateur"),
            TextBox("CTX_NOM", box),
            CheckBox("CHK_ACTIF", box),
            ComboBox("DBC_SEC", box),
            CommandButton("Cmd_Supprimer", box).Tag("Supprimer l'opérateur"),
            CommandButton("Cmd_Fermer", box),
            PressButton("Cmd_Nouveau", box).Tag("Nouvel opérateur"),
            Grid("DBG_OPE", box).Tag("Grille de saisie").Set({{"MaxCols", 3}, {"MaxRows", 2}}),
        });
        return d;
    }
};

}  // namespace

class Rights : public Small_Site {
protected:
    void SetUp() override {
        Small_Site::SetUp();
        schema::CreateProductionDatabase(Production());
        database = Open_Production();
        core::App_Vars().Current_Profile = "ATELIER";
    }
    void Row(const char* control, db::Value access, const char* profile = "ATELIER") {
        database.Execute("INSERT INTO TZCH2 (TZCH_PROFIL, TZCH_FRMNOM, TZCH_CHPNOM, TZCH_CHPTAG, TZCH_ACCES) "
                         "VALUES (?, 'FPROT', ?, 'x', ?)",
                         {profile, control, access});
    }
    // The main menu's design, loaded first as the program loads it (without its start-up).
    ui::Form& Menu_Loaded() {
        ui::Form& m = app->FormFromDesign(core::MENUTMPS::Design());
        m.Load();
        return m;
    }
    FPROT& Window() {
        auto& w = app->Get<FPROT>();
        w.Load();
        return w;
    }
    db::Database database;
};

TEST_F(Rights, ControlLevelsByTag) {
    Menu_Loaded();
    Row("CTX_CODE", 0);
    Row("Cmd_Supprimer", 1);
    Row("Cmd_Nouveau", 1);
    Row("DBG_OPE", 1);
    Row("CHK_ACTIF", 1);
    Row("CTX_NOM", 2);
    Row("Cmd_Fermer", 0);  // untagged: cannot be hidden
    Row("DBC_SEC", 1, "ADMIN");
    FPROT& w = Window();
    EXPECT_EQ(core::Init_Acces_controles(database, w, "M_OPE"), core::Access_Read_Write);
    EXPECT_EQ(w.Caption(), "Protégée");
    EXPECT_FALSE(w.Find("CTX_CODE")->Visible());
    EXPECT_FALSE(w.Find("LBL_CODE")->Visible());  // the label captioned as the box's tag
    EXPECT_FALSE(w.Find("Cmd_Supprimer")->Enabled());
    EXPECT_FALSE(w.Find("Cmd_Nouveau")->Enabled());
    EXPECT_FALSE(w.Find("CHK_ACTIF")->Enabled());
    EXPECT_TRUE(w.Find("Cmd_Fermer")->Visible());
    EXPECT_TRUE(w.Find("DBC_SEC")->Enabled());  // another profile's row
    EXPECT_FALSE(w.Ctl<ui::TextBox>("CTX_NOM").Locked());
    auto& grid = w.Ctl<ui::Grid>("DBG_OPE");
    EXPECT_TRUE(grid.IsLocked(1, 1));
    EXPECT_TRUE(grid.IsLocked(3, 2));
    EXPECT_FALSE(grid.CellEditable(2, 1));
}

TEST_F(Rights, ReadOnlyMenuItemMakesTheWholeWindowReadOnly) {
    ui::Form& menu = Menu_Loaded();
    menu.Find("M_OPE")->SetTag("*RO*");
    Row("CTX_NOM", 2);       // never more than the window
    Row("DBG_OPE", 0);       // hidden still
    FPROT& w = Window();
    EXPECT_EQ(core::Init_Acces_controles(database, w, "m_ope"), core::Access_Read_Only);
    EXPECT_EQ(w.Caption(), "Protégée (Lecture seule)");
    EXPECT_TRUE(w.Ctl<ui::TextBox>("CTX_NOM").Locked());
    EXPECT_TRUE(w.Ctl<ui::TextBox>("CTX_CODE").Locked());
    EXPECT_FALSE(w.Find("DBG_OPE")->Visible());
    EXPECT_FALSE(w.Find("DBC_SEC")->Enabled());
    EXPECT_FALSE(w.Find("Cmd_Nouveau")->Enabled());
    EXPECT_TRUE(w.Find("Cmd_Fermer")->Enabled());  // untagged buttons stay usable

    // A key that names no menu item: only the rows apply.
    ui::FormDesign design = FPROT::Design();
    design.name = "FAUTRE";
    ui::Form& other = app->FormFromDesign(design);
    other.Load();
    EXPECT_EQ(core::Init_Acces_controles(database, other, "M_OPER"), core::Access_Read_Write);
}

TEST_F(Rights, NoProfileChangesNothing) {
    Menu_Loaded().Find("M_OPE")->SetTag("*RO*");
    core::App_Vars().All_Rights = true;
    core::App_Vars().Current_Profile = "*";
    Row("CTX_CODE", 0, "*");
    FPROT& w = Window();
    EXPECT_EQ(core::Init_Acces_controles(database, w, "M_OPE"), core::Access_Read_Write);
    EXPECT_TRUE(w.Find("CTX_CODE")->Visible());
    EXPECT_EQ(w.Caption(), "Protégée");
}

}  // namespace app_test
