// The profile and rights editor, and a profile made there logging in at the next start.
#include "production.h"

#include "admin/profiles.h"
#include "app/password.h"
#include "app/menu.h"
#include "ui/design.h"

namespace admin_test {

using ui::testing::Driver;

namespace {

// A window with protected controls, as the rights editor finds it open.
class FOUTIL : public ui::Form {
public:
    explicit FOUTIL(ui::App& app) : Form(app, Layout()) {}
    // The design is a static local, built at the first call and shared by each later window of the
    // class. It has to be static because the constructor hands it to the Form base before the
    // object itself is complete.
    static const ui::FormDesign& Layout() {
        using namespace ui::design;
        // CTX_LIBRE carries no Tag on purpose: the editor's list of controls is expected to leave
        // it out. The button's Tag is long enough to show where the list cuts its labels.
        static const ui::FormDesign d = Window("FOUTIL", "Outil", 6000, 3000).Controls({
            DataSource("DBD_X", "TOPE"),
            TextBox("CTX_NOM", {120, 120, 3000, 315}).Tag("Nom de l'opérateur").Bound("DBD_X", "TOPE_NomOpe"),
            TextBox("CTX_LIBRE", {120, 600, 3000, 315}),
            CommandButton("Cmd_Suppr", {120, 1000, 1215, 375}, "Supprimer").Tag("Supprimer un opérateur avec un nom très long"),
        });
        return d;
    }
    // The database lies in a temporary folder made for the test, so its name is not known to the
    // static design and is set here, before the refresh that reads it.
    void Form_Load() override {
        auto& ds = Ctl<ui::DataSource>("DBD_X");
        ds.SetDatabaseName(core::Declare().Main_Db.Name());
        ds.RefreshReporting();
    }
};

// How many rights a new profile should get: the menu entries named M_..., less the separators,
// whose caption is "-". Counting them from the menu itself keeps the test right when items are
// added.
int Menu_Rows() {
    int n = 0;
    for (const core::Menu_Item_Info& m : core::Menu_Items())
        if (std::string_view(m.name).starts_with("M_") && std::string_view(m.caption) != "-") ++n;
    return n;
}

}  // namespace

// The two rules are plain functions, so this test needs neither window nor database. Whether the
// name is taken is passed in by the caller.
TEST(Profile_Rules, NamesAndMenuLabels) {
    // For a refused name, refusal is a fragment to look for in the message; for an accepted one it
    // is not looked at.
    struct Name_Case {
        const char* typed;
        bool exists;
        const char* name;  // nullptr: refused
        const char* refusal;
    };
    // Blanks around the name are dropped before the length is judged, so " BUREAU " passes as
    // BUREAU while three blanks count as an empty name. TROPLONGS has nine letters, one over the
    // limit.
    const Name_Case names[] = {
        {" BUREAU ", false, "BUREAU", ""},
        {"Atelier2", false, "Atelier2", ""},
        {"ÉQUIPE", false, "ÉQUIPE", ""},  // six characters, more bytes
        {"   ", false, nullptr, "de 1 à 8 caractères"},
        {"TROPLONGS", false, nullptr, "de 1 à 8 caractères"},
        {"*", false, nullptr, "\"*\""},
        {"admin", true, nullptr, "Le profil admin existe déjà."},
    };
    for (const Name_Case& c : names) {
        const auto check = core::Check_Profile_Name(c.typed, c.exists);
        EXPECT_EQ(check.name.has_value(), c.name != nullptr) << c.typed;
        if (c.name) EXPECT_EQ(*check.name, c.name);
        else EXPECT_NE(check.refusal.find(c.refusal), std::string::npos) << check.refusal;
    }
    struct Label_Case {
        int number;
        std::string caption;
        int level;
        std::string label;
    };
    // In these cases the level is the number of non-zero digits after the first: 1000 gives 0,
    // 1100 gives 1, 2310 gives 2, 2311 gives 3. Each level indents by four blanks, a single &
    // goes, && leaves one, and trailing blanks are cut. The last case shows that the indent counts
    // in the length: 4 blanks and 56 letters make 60.
    const Label_Case labels[] = {
        {1000, "Gestion du &planning      ", 0, "Gestion du planning"},
        {1100, "Gestion &manuelle du planning", 1, "    Gestion manuelle du planning"},
        {2310, "Incorporer la saisie par code &barre", 2, "        Incorporer la saisie par code barre"},
        {2311, "A&&B", 3, "            A&B"},
        {4300, std::string(70, 'x'), 1, "    " + std::string(56, 'x')},
    };
    for (const Label_Case& c : labels) {
        const auto line = core::Menu_Right_Label(c.number, c.caption);
        EXPECT_EQ(line.level, c.level) << c.caption;
        EXPECT_EQ(line.label, c.label);
    }
}

// The tests drive the editor through the driver and then look at both sides, the grids and the
// tables, since either could change without the other.
class Rights_Editor : public Production {
protected:
    // The base SetUp resets the core and opens the database, so the two settings come after it.
    // "*" is a name the editor refuses, so the current profile cannot clash with one made in a
    // test.
    void SetUp() override {
        Production::SetUp();
        core::Declare().Default_Password = "ABCD";
        core::App_Vars().Current_Profile = "*";
    }
    // The flag is set on each call, before the window shows, so the editor opens in the right mode
    // the first time and when a test opens it again.
    core::F_INIMDP& Open(bool readOnly = false) {
        auto& w = app->Get<core::F_INIMDP>();
        w.Set_Read_Only(readOnly);
        app->Dispatch([&] { w.Show(); });
        return w;
    }
    // The answer is queued before the click because the input box opens while the click is being
    // handled.
    void Create(const char* name) {
        d().ExpectInputBox("Nom du profil", std::string(name));
        d().Click("Cmd_ADD");
    }
    // Writes the profile straight to the tables, without the editor: one TZPR2 row for each
    // password, so two passwords make two rows under one name, and level 2 for each menu entry
    // that is no separator.
    void Profile(const char* name, std::initializer_list<const char*> passwords) {
        for (const char* p : passwords)
            Db().Execute("INSERT INTO TZPR2 (TZPR_PROFIL, TZPR_MDP, TZPR_NOTE) VALUES (?, ?, 'note')", {name, core::Encode_Password(p)});
        for (const core::Menu_Item_Info& m : core::Menu_Items())
            if (std::string_view(m.caption) != "-")
                Db().Execute("INSERT INTO TZMN2 (TZMN_PROFIL, TZMN_NOM, TZMN_ACCES) VALUES (?, ?, 2)", {name, m.name});
    }
    // The query sets no order, so callers must not count on which code comes first.
    std::vector<std::string> Hashes(const char* profile) {
        std::vector<std::string> out;
        auto rs = Db().OpenRecordset("SELECT TZPR_MDP FROM TZPR2 WHERE TZPR_PROFIL = ?", db::RecordsetType::Snapshot, {profile});
        for (; !rs.EOF(); rs.MoveNext()) out.push_back(rs.Get(0).AsText());
        return out;
    }
    // -1 means that no row is stored, which is different from 0, the level of a hidden item.
    int Access(const char* profile, const char* item) {
        auto rs = Db().OpenRecordset("SELECT TZMN_ACCES FROM TZMN2 WHERE TZMN_PROFIL = ? AND TZMN_NOM = ?",
                                     db::RecordsetType::Snapshot, {profile, item});
        return rs.EOF() ? -1 : static_cast<int>(rs.Get(0).AsInt());
    }
    // Column 3 of the rights grid holds the item's name, while column 1 shows only its label. Rows
    // start at 1, so 0 means not found.
    int Row_Of(const char* item) {
        auto& g = d().Get<ui::Grid>("DBG_AUT");
        for (int r = 1; r <= g.MaxRows(); ++r)
            if (g.Text(3, r) == item) return r;
        return 0;
    }
};

TEST_F(Rights_Editor, CreatesAProfileWithTheDefaultPasswordAndEveryMenuRight) {
    Open();
    EXPECT_EQ(d().Get<ui::Grid>("DBG_PRF").MaxRows(), 0);
    d().Click("Cmd_avance");  // no profile: the focus goes to "Créer"
    EXPECT_EQ(d().FocusName(), "Cmd_ADD");
    Create(" Bureau ");
    const auto hashes = Hashes("Bureau");
    ASSERT_EQ(hashes.size(), 1u);
    EXPECT_TRUE(core::Password_Matches(hashes[0], "ABCD"));  // the setting's password, coded
    EXPECT_EQ(hashes[0].find("ABCD"), std::string::npos);
    // The default password's note is one blank, neither empty nor null.
    EXPECT_EQ(Count("SELECT * FROM TZPR2 WHERE TZPR_NOTE = ' '"), 1);
    EXPECT_EQ(Count("SELECT * FROM TZMN2 WHERE TZMN_PROFIL = 'Bureau' AND TZMN_ACCES = 2"), Menu_Rows());
    EXPECT_EQ(Access("Bureau", "M_SEPAR2"), -1);  // no separator
    EXPECT_EQ(d().GridRow("DBG_PRF", 1), std::vector<std::string>{"Bureau"});
    // The profile is selected: its password shown masked, its rights in the menu's order.
    EXPECT_EQ(d().Cell("DBG_MDP", 1, 1), "****");
    EXPECT_EQ(d().Cell("DBG_MDP", 2, 1), " ");
    EXPECT_TRUE(d().Get<ui::Grid>("DBG_MDP").IsColHidden(3));  // the code never shows
    EXPECT_EQ(d().Cell("DBG_AUT", 1, 1), "Gestion du planning");
    EXPECT_EQ(d().Cell("DBG_AUT", 1, 2), "    Gestion manuelle du planning");
    EXPECT_EQ(d().Cell("DBG_AUT", 2, 1), "2");
    // Colour and weight mark the depth: the top item has its own colour, the item under it is
    // bold, and the import item is not.
    EXPECT_EQ(d().CellForeColor("DBG_AUT", 1, 1), 0x0000FFu);
    EXPECT_TRUE(d().Get<ui::Grid>("DBG_AUT").FontAt(1, 2).Bold);
    EXPECT_FALSE(d().Get<ui::Grid>("DBG_AUT").FontAt(1, Row_Of("M_TMPS_IMPORT_CODBAR")).Bold);
}

// Each way a creation can fail is tried in turn, and the row counts show that nothing is left
// behind.
TEST_F(Rights_Editor, RefusedNamesAndAFailedCreationLeaveNothing) {
    // The stored name is in capitals and the typed one below is not: names that differ only by
    // case count as the same.
    Profile("ADMIN", {"CLEF"});
    Open();
    const std::pair<const char*, const char*> refused[] = {
        {"admin", "Le profil admin existe déjà."}, {"*", "\"*\""}, {"NEUFCHARS", "de 1 à 8"}, {"   ", "de 1 à 8"}};
    for (const auto& [typed, message] : refused) {
        // Both boxes are queued in the order they appear: the name is asked for, then refused.
        d().ExpectInputBox("Nom du profil", std::string(typed)).ExpectMsgBox(message);
        d().Click("Cmd_ADD");
    }
    // nullopt answers the box as Cancel does. No message is queued, for giving up is not an error.
    d().ExpectInputBox("Nom du profil", std::nullopt).Click("Cmd_ADD");  // cancelled
    EXPECT_EQ(Count("SELECT * FROM TZPR2"), 1);
    // The menu rows cannot be written: the profile's row goes too.
    Db().DropTable("TZMN2");
    d().ExpectInputBox("Nom du profil", std::string("BUREAU")).ExpectMsgBox("Création d'un profil: ");
    d().Click("Cmd_ADD");
    EXPECT_EQ(Count("SELECT * FROM TZPR2 WHERE TZPR_PROFIL = 'BUREAU'"), 0);
    // Only ADMIN is listed, so the failed profile did not stay in the grid either.
    EXPECT_EQ(d().Get<ui::Grid>("DBG_PRF").MaxRows(), 1);
}

TEST_F(Rights_Editor, PasswordsAreCodedMaskedAndKeptUnique) {
    Profile("ATELIER", {"TOUR"});
    Open();
    auto& g = d().Get<ui::Grid>("DBG_MDP");
    // Enter in the last row's notes: a row for a new password.
    d().GoToCell("DBG_MDP", 2, 1).Press(ui::key::Return);
    ASSERT_EQ(g.MaxRows(), 2);
    EXPECT_EQ(g.ActiveRow(), 2);
    EXPECT_TRUE(g.Format(1, 2).editPassword);
    // Two letters: refused, the cursor stays.
    d().ExpectMsgBox("4 lettres majuscules pour le mot de passe !");
    // Typing alone checks nothing; the password is judged when the cursor tries to leave the cell,
    // in the next call. That is why the message is queued before both.
    d().TypeInCell("DBG_MDP", 1, 2, "ab");
    d().GoToCell("DBG_MDP", 2, 2);
    EXPECT_EQ(g.ActiveCol(), 1);
    // The profile's own password again: the grid's duplicate message.
    d().ExpectMsgBox("(104): Erreur de saisie");
    // "tour" is put in capitals before it is compared, so it meets the stored TOUR. The refused
    // row is still there to be typed over.
    d().TypeInCell("DBG_MDP", 1, 2, "tour");
    d().GoToCell("DBG_MDP", 2, 2);
    EXPECT_EQ(Hashes("ATELIER").size(), 1u);
    // Five characters: the first four, in capitals, coded; the cell shows the mask.
    d().TypeInCell("DBG_MDP", 1, 2, "banc9");
    d().GoToCell("DBG_MDP", 2, 2);
    EXPECT_EQ(d().Cell("DBG_MDP", 1, 2), "****");
    const auto hashes = Hashes("ATELIER");
    ASSERT_EQ(hashes.size(), 2u);
    // Either place will do, as Hashes gives no order.
    EXPECT_TRUE(core::Password_Matches(hashes[0], "BANC") || core::Password_Matches(hashes[1], "BANC"));
    // A stored row's mask left untouched keeps its code; a note is written with its row.
    d().TypeInCell("DBG_MDP", 2, 1, "chef").GoToCell("DBG_MDP", 1, 1).GoToCell("DBG_MDP", 2, 2);
    // Going to row 2 is what leaves row 1 and writes its note. The cursor passes over the masked
    // password on the way, and the count shows that this stores no new one.
    EXPECT_EQ(Hashes("ATELIER").size(), 2u);
    EXPECT_EQ(Count("SELECT * FROM TZPR2 WHERE TZPR_NOTE = 'chef'"), 1);
    // Delete: the selected row goes, from the grid and the table; the last one stays.
    d().ClickCell("DBG_MDP", 0, 2).Press(ui::key::Delete);
    // A click in column 0 selects the whole row, which is what Delete acts on.
    EXPECT_EQ(g.MaxRows(), 1);
    EXPECT_EQ(Hashes("ATELIER").size(), 1u);
    d().ExpectMsgBox("Il doit rester au moins 1 mot de passe pour ce profil !");
    d().ClickCell("DBG_MDP", 0, 1).Press(ui::key::Delete);
    EXPECT_EQ(Hashes("ATELIER").size(), 1u);
}

// A menu item's level rules the items under it, on the screen and in the table.
TEST_F(Rights_Editor, MenuRightsCascadeAndOnlyZeroOneTwo) {
    Profile("ATELIER", {"TOUR"});
    Open();
    // M_OPE stands under M_TAB, and M_SECUR is a top-level item further on, used as the place to
    // move to and as proof that the change stops at its own branch.
    const int top = Row_Of("M_TAB"), child = Row_Of("M_OPE"), next = Row_Of("M_SECUR");
    // A missing child would have row 0 and stop the test here.
    ASSERT_GT(child, top);
    // The new level goes down when the typing ends (the cursor leaves the cell).
    d().TypeInCell("DBG_AUT", 2, top, "0").GoToCell("DBG_AUT", 2, next);
    EXPECT_EQ(d().Cell("DBG_AUT", 2, child), "0");
    EXPECT_EQ(d().CellBackColor("DBG_AUT", 1, child), ui::kButtonFace);
    EXPECT_TRUE(d().Get<ui::Grid>("DBG_AUT").IsLocked(2, child));
    EXPECT_EQ(d().Cell("DBG_AUT", 2, next), "2");  // the next top-level item is not under it
    EXPECT_EQ(Access("ATELIER", "M_TAB"), 0);
    EXPECT_EQ(Access("ATELIER", "M_OPE"), 0);
    EXPECT_EQ(Access("ATELIER", "M_SECUR"), 2);
    d().TypeInCell("DBG_AUT", 2, top, "2").GoToCell("DBG_AUT", 2, next);
    // Giving the parent 2 again unlocks the child and raises it too, and the table follows.
    EXPECT_EQ(d().Cell("DBG_AUT", 2, child), "2");
    EXPECT_FALSE(d().Get<ui::Grid>("DBG_AUT").IsLocked(2, child));
    EXPECT_EQ(d().CellForeColor("DBG_AUT", 1, child), ui::kBlack);
    EXPECT_EQ(Access("ATELIER", "M_OPE"), 2);
    // "3": a beep, the message, the cursor stays.
    d().TypeInCell("DBG_AUT", 2, child, "3");
    d().ExpectMsgBox("0 : invisible,  1 : lecture seule,  2 : lecture/écriture");
    d().GoToCell("DBG_AUT", 2, next);
    // The move to the other row was asked for but held back by the wrong level.
    EXPECT_EQ(d().Get<ui::Grid>("DBG_AUT").ActiveRow(), child);
    EXPECT_EQ(d().Beeps(), 1);
    d().TypeInCell("DBG_AUT", 2, child, "1").GoToCell("DBG_AUT", 2, next);
    // A child may stand lower than its parent: M_OPE is now 1 under M_TAB at 2.
    EXPECT_EQ(Access("ATELIER", "M_OPE"), 1);
    // Opened again, a hidden item's children show hidden and locked.
    Db().Execute("UPDATE TZMN2 SET TZMN_ACCES = 0 WHERE TZMN_NOM = 'M_SUIVI'");
    // Closing and opening makes the editor read the table again. The update touched M_SUIVI alone,
    // so M_TMPS_MAN is still stored as 2; the 0 and the lock seen below come from its parent.
    d().Click("Cmd_Quitter");
    Open();
    EXPECT_EQ(d().Cell("DBG_AUT", 2, Row_Of("M_TMPS_MAN")), "0");
    EXPECT_TRUE(d().Get<ui::Grid>("DBG_AUT").IsLocked(2, Row_Of("M_TMPS_MAN")));
}

TEST_F(Rights_Editor, ControlRightsOfAnotherOpenWindow) {
    Profile("ATELIER", {"TOUR"});
    Open();
    // With no other window open there is nothing to protect, so the button only gives this
    // message.
    d().ExpectMsgBox("Vous devez préalablement activer l'élément du menu");
    d().Click("Cmd_avance");
    app->Dispatch([&] { app->Get<FOUTIL>().Show(); });
    // The order matters: FOUTIL is shown, then the editor is made active again, which leaves
    // FOUTIL as the window it was called over and the one whose controls are listed.
    app->Dispatch([&] { app->Activate(app->Get<core::F_INIMDP>()); });
    d().Click("Cmd_avance");
    EXPECT_TRUE(d().Visible("Frm_avance"));
    EXPECT_TRUE(d().Visible("FRM_ChoixChp"));
    EXPECT_EQ(d().Caption("FRM_ChoixChp"), "Protection de : Outil");
    // Two rows for three visible controls: the text box without a Tag is left out.
    ASSERT_EQ(d().Get<ui::Grid>("DBG_ListeChp").MaxRows(), 2);
    EXPECT_EQ(d().GridRow("DBG_ListeChp", 1), (std::vector<std::string>{"Nom de l'opérateur", "CTX_NOM"}));
    // The cut counts the prefix: "<Btn> " takes 6 characters, leaving 24 for the Tag.
    EXPECT_EQ(d().Cell("DBG_ListeChp", 1, 2), "<Btn> Supprimer un opérateur a");  // 30 characters
    d().DoubleClickCell("DBG_ListeChp", 1, 1);
    d().DoubleClickCell("DBG_ListeChp", 1, 1);  // already there: nothing more
    EXPECT_EQ(Count("SELECT * FROM TZCH2 WHERE TZCH_PROFIL = 'ATELIER' AND TZCH_FRMNOM = 'FOUTIL' AND "
                    "TZCH_CHPNOM = 'CTX_NOM' AND TZCH_ACCES = 1"), 1);
    EXPECT_EQ(d().Get<ui::Grid>("DBG_CHP").MaxRows(), 1);
    // Enter adds the control as a double click does; this time it is the button.
    d().GoToCell("DBG_ListeChp", 1, 2).Press(ui::key::Return);
    EXPECT_EQ(Count("SELECT * FROM TZCH2"), 2);
    // "2": the window's own level, the row goes.
    d().TypeInCell("DBG_CHP", 2, 1, "2").GoToCell("DBG_CHP", 1, 1);
    // Level 2 is not stored for a control: having no row means the same, so typing it deletes the
    // row. The one left in the grid is the button's.
    EXPECT_EQ(Count("SELECT * FROM TZCH2 WHERE TZCH_CHPNOM = 'CTX_NOM'"), 0);
    EXPECT_EQ(d().Get<ui::Grid>("DBG_CHP").MaxRows(), 1);
    // "Voir le résultat" on a window holding a change: the message, the window left as it is.
    d().Type("FOUTIL.CTX_NOM", "x");
    d().ExpectMsgBox("Veuillez d'abord enregistrer ou annuler vos modifications");
    d().Click("F_INIMDP.CMD_Voir_Avance");
    EXPECT_EQ(d().Text("FOUTIL.CTX_NOM").back(), 'x');
    d().Click("F_INIMDP.Cmd_close_avance");
    EXPECT_FALSE(d().Visible("Frm_avance"));
    EXPECT_FALSE(d().Visible("FRM_ChoixChp"));
}

TEST_F(Rights_Editor, DeletingAProfileRemovesItsRowsEverywhere) {
    // Two passwords make two TZPR2 rows but a single line in the profiles grid.
    Profile("ATELIER", {"TOUR", "BANC"});
    Profile("ADMIN", {"CLEF"});
    // Gives the third table a row to lose; the window it names need not be open.
    Db().Execute("INSERT INTO TZCH2 VALUES ('ATELIER', 'FOPE', 'DBG_TOPE', 'Grille', 1)");
    Open();
    // ATELIER was inserted first and yet stands second, so the row to click is checked before
    // anything is deleted.
    ASSERT_EQ(d().GridRow("DBG_PRF", 2), std::vector<std::string>{"ATELIER"});
    d().ClickCell("DBG_PRF", 1, 2);
    EXPECT_EQ(d().Get<ui::Grid>("DBG_MDP").MaxRows(), 2);  // the profile's two passwords
    d().ExpectMsgBox("Confirmez-vous la suppression du profil ATELIER", ui::vbNo).Press(ui::key::Delete);
    // Answering No keeps both rows and the selection, so the next Delete needs no new click.
    EXPECT_EQ(Count("SELECT * FROM TZPR2 WHERE TZPR_PROFIL = 'ATELIER'"), 2);
    d().ExpectMsgBox("Confirmez-vous la suppression du profil ATELIER", ui::vbYes).Press(ui::key::Delete);
    // Each text holds a table and its profile column, and the loop adds the comparison to complete
    // the query.
    for (const char* table : {"TZPR2 WHERE TZPR_PROFIL", "TZMN2 WHERE TZMN_PROFIL", "TZCH2 WHERE TZCH_PROFIL"})
        EXPECT_EQ(Count(std::string("SELECT * FROM ") + table + " = 'ATELIER'"), 0) << table;
    EXPECT_EQ(Count("SELECT * FROM TZPR2"), 1);
    EXPECT_EQ(d().Get<ui::Grid>("DBG_PRF").MaxRows(), 1);
}

// Each change the other tests make is tried again here without queuing any message: in this mode
// the editor ignores them silently.
TEST_F(Rights_Editor, ReadOnlyWritesNothing) {
    Profile("ATELIER", {"TOUR"});
    Open(true);
    EXPECT_NE(d().Active().Caption().find("(Lecture seule)"), std::string::npos);
    EXPECT_FALSE(d().Enabled("Cmd_ADD"));
    d().TypeInCell("DBG_AUT", 2, 1, "0");
    EXPECT_EQ(d().Cell("DBG_AUT", 2, 1), "2");  // locked
    d().TypeInCell("DBG_MDP", 1, 1, "ZZZZ");
    d().GoToCell("DBG_MDP", 2, 1).Press(ui::key::Return);
    // Enter in the last note would otherwise add a row for a new password.
    EXPECT_EQ(d().Get<ui::Grid>("DBG_MDP").MaxRows(), 1);
    d().ClickCell("DBG_PRF", 1, 1).Press(ui::key::Delete);  // no question
    // Comparing two counts shows that every right is still 2 without having to know how many there
    // are.
    EXPECT_EQ(Count("SELECT * FROM TZMN2 WHERE TZMN_ACCES = 2"), Count("SELECT * FROM TZMN2"));
    EXPECT_EQ(Hashes("ATELIER").size(), 1u);
    EXPECT_TRUE(core::Password_Matches(Hashes("ATELIER")[0], "TOUR"));
}

}  // namespace admin_test
