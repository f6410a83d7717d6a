// Keyboard macros: the player's splitting and printing, the runner with its choice window, and
// the editor.
#include "printed.h"
#include "production.h"

#include "admin/macros.h"
#include "ui/design.h"

namespace admin_test {

using core::Macro_Step;
using ui::testing::Driver;

namespace {

// A window to play macros into: a text box and a button that runs the window's macros.
class FESSAI : public ui::Form {
public:
    explicit FESSAI(ui::App& app) : Form(app, Layout()) {
        Ctl<ui::PressButton>("TLB_MACRO").Click = [] { core::Run_Form_Macro(); };
    }
    static const ui::FormDesign& Layout() {
        using namespace ui::design;
        // FocusOnPress is off so that a click on the button leaves the focus in the text box; the
        // macro's keys go to whichever control has the focus.
        static const ui::FormDesign d = Window("FESSAI", "Essai", 6000, 3000).Controls({
            TextBox("CTX_A", {120, 120, 3000, 315}).Tab(0),
            TextBox("CTX_B", {120, 600, 3000, 315}).Tab(1),
            PressButton("TLB_MACRO", {3300, 120, 495, 360}, "Macro").Set("FocusOnPress", false),
        });
        return d;
    }
};

}  // namespace

TEST(Split_Macro, MarkersCutTheText) {
    struct Case {
        const char* text;
        std::vector<Macro_Step> steps;
    };
    // A step is either a print, with no keys, or a run of keys with the flag false.
    const Macro_Step print{true, {}};
    // Keys between markers stay together as one step, and no empty step is made between two
    // adjacent markers or after a last one: "a[ImpEcran]b[ImpEcran]" gives four steps, not five. A
    // marker without its closing bracket is left as keys.
    const Case cases[] = {
        {"", {}},
        {"{TAB}{TAB}[ImpEcran]{ESC}", {{false, "{TAB}{TAB}"}, print, {false, "{ESC}"}}},
        {"[ImpEcran]", {print}},
        {"[ImpEcran][ImpEcran]", {print, print}},
        {"a[ImpEcran]b[ImpEcran]", {{false, "a"}, print, {false, "b"}, print}},
        {"[impecran]{ESC}", {{false, "[impecran]{ESC}"}}},  // small letters: keys, not a marker
        {"[ImpEcran", {{false, "[ImpEcran"}}},
    };
    for (const Case& c : cases) EXPECT_EQ(core::Split_Macro(c.text), c.steps) << c.text;
    // An empty result means that the text can be played. The print marker is accepted among the
    // keys, while an unknown key name is reported with its braces.
    EXPECT_EQ(core::Macro_Text_Error("7.5{TAB}[ImpEcran]{ESC}"), "");
    EXPECT_NE(core::Macro_Text_Error("{TAB}[ImpEcran]{ECHAP}").find("touche inconnue {ECHAP}"), std::string::npos);
}

// Base for the player, runner and editor tests: adds TMACRO rows directly in the database and
// opens a window to receive the keys.
class Macros : public Production {
protected:
    std::vector<Printed_Window> Printed() { return Printed_Windows(*app); }
    void Add(const char* name, const char* form, const char* detail) {
        Db().Execute("INSERT INTO TMACRO (TMACRO_NomMacro, TMACRO_Form, TMACRO_Detail) VALUES (?, ?, ?)", {name, form, detail});
    }
    // Leaves the focus in CTX_A, so that each test knows where the first key of a macro lands.
    FESSAI& Window() {
        auto& w = app->Get<FESSAI>();
        app->Dispatch([&] { w.Show(); });
        d().Focus("CTX_A");
        return w;
    }
};

TEST_F(Macros, ThePlayerSendsTheKeysAndPrintsAtEachMarker) {
    Window();
    // Traced: "ab" goes into CTX_A, Tab moves to CTX_B for "cd", the first marker prints, Tab
    // returns to CTX_A where "e" is added after "ab", and the second marker prints.
    app->Dispatch([] { core::Play_Macro("ab{TAB}cd[ImpEcran]{TAB}e[ImpEcran]"); });
    EXPECT_EQ(d().Text("CTX_A"), "abe");  // the second Tab went round to the first box
    EXPECT_EQ(d().Text("CTX_B"), "cd");
    EXPECT_EQ(Printed(), (std::vector<Printed_Window>{{"FESSAI", true}, {"FESSAI", true}}));  // in landscape
    EXPECT_EQ(app->GetPrinter().Orientation(), 1);                                           // and back
    // A marker alone prints without a key; the marker in small letters is typed.
    d().Focus("CTX_B");
    app->Dispatch([] { core::Play_Macro("[ImpEcran]"); });
    // The list of printed windows is cumulative: two from the first macro and one from this
    // marker.
    EXPECT_EQ(Printed().size(), 3u);
    app->Dispatch([] { core::Play_Macro("[impecran]"); });
    EXPECT_EQ(Printed().size(), 3u);
    EXPECT_EQ(d().Text("CTX_B"), "cd[impecran]");
    // A text that is not keystroke notation plays nothing.
    d().ExpectMsgBox("Cette macro ne peut pas être exécutée : touche inconnue {XYZ}");
    // The whole text is checked before the first step is played: "zz" and the marker both come
    // before the unknown key, yet nothing is typed and nothing printed.
    app->Dispatch([] { core::Play_Macro("zz[ImpEcran]{XYZ}"); });
    EXPECT_EQ(d().Text("CTX_B"), "cd[impecran]");
    EXPECT_EQ(Printed().size(), 3u);
    app->Dispatch([] { core::Play_Macro(""); });
    // The one box is that of the refused macro; an empty macro is silent.
    EXPECT_TRUE(d().Boxes().size() == 1);
}

TEST_F(Macros, TheRunnerPlaysOneAndOffersSeveral) {
    Window();
    d().Click("TLB_MACRO");  // no macro: nothing
    EXPECT_EQ(d().Text("CTX_A"), "");
    // Belongs to another window, so that the next click still finds a single macro for FESSAI and
    // plays it without asking.
    Add("Autre fenêtre", "FHEU", "non");
    Add("Jour", "FESSAI", "7,5{TAB}");
    d().Click("TLB_MACRO");  // one: played at once, into the box that has the focus
    EXPECT_EQ(d().Text("CTX_A"), "7,5");
    EXPECT_EQ(d().FocusName(), "CTX_B");
    // Running a macro also leaves the name of the database in the shared macro state.
    EXPECT_EQ(core::Macro_State().Macro_Db_Name, Db().Name());

    // The form "*" makes a macro available here as well, so FESSAI now has two and the choice
    // window opens.
    Add("Partout", "*", "x");
    // Both of the window's macros are offered (the other window's is not), in the engine's order.
    auto row_of = [](Driver& m, const std::string& name) {
        auto& g = m.Get<ui::Grid>("DBG_LSTMAC");
        for (int r = 1; r <= g.MaxRows(); ++r)
            if (g.Text(1, r) == name) return r;
        // Grid rows count from 1, which leaves 0 free to mean that the name isn't listed.
        return 0;
    };
    d().Focus("CTX_A");
    // The handler must be in place before the click below, because the choice window is modal and
    // is driven from inside that click.
    d().OnModal("FSELMACRO", [&](Driver& m) {
        EXPECT_EQ(m.Active().Caption(), "Selectionnez la macro à exécuter :");
        EXPECT_EQ(m.Get<ui::Grid>("DBG_LSTMAC").MaxRows(), 2);
        ASSERT_NE(row_of(m, "Jour"), 0);
        EXPECT_EQ(m.FocusName(), "DBG_LSTMAC");
        EXPECT_EQ(m.Get<ui::Grid>("DBG_LSTMAC").ActiveRow(), 1);
        // The order of the two rows isn't fixed by the test. The selection starts on row 1, so
        // Down is needed just when "Partout" is in row 2.
        if (row_of(m, "Partout") == 2) m.Press(ui::key::Down);
        m.Press(ui::key::Return);
    });
    d().Click("TLB_MACRO");
    // The "x" of the chosen macro follows the "7,5" already there: the choice window closed first
    // and the focus was back in CTX_A when the keys were sent.
    EXPECT_EQ(d().Text("CTX_A"), "7,5x");
    EXPECT_EQ(app->FormByName("FSELMACRO", false), nullptr);

    d().OnModal("FSELMACRO", [](Driver& m) { m.Press(ui::key::Escape); });
    d().Click("TLB_MACRO");
    d().OnModal("FSELMACRO", [](Driver& m) { m.Click("Cmd_Quitter"); });
    d().Click("TLB_MACRO");
    EXPECT_EQ(d().Text("CTX_A"), "7,5x");  // nothing played
    // A double click and the button's release play the row.
    d().OnModal("FSELMACRO", [&](Driver& m) {
        m.DoubleClickCell("DBG_LSTMAC", 1, row_of(m, "Partout")).MouseUp("DBG_LSTMAC", 300, 400);
    });
    d().Focus("CTX_B");
    d().Click("TLB_MACRO");
    EXPECT_EQ(d().Text("CTX_B"), "x");
}

}  // namespace admin_test

namespace admin_test {

// Adds the macro editor to the Macros fixture, whose Add fills the table before the window opens
// and whose Window serves as a second window to switch to.
class Editor : public Macros {
protected:
    core::FMACRO& Open(bool readOnly = false) {
        auto& w = app->Get<core::FMACRO>();
        // The mode is set before Show, so that the window comes up with it already applied.
        w.Set_Read_Only(readOnly);
        app->Dispatch([&] { w.Show(); });
        return w;
    }
    std::string Stored(const std::string& name, const char* field) {
        auto rs = Db().OpenRecordset("SELECT * FROM TMACRO WHERE TMACRO_NomMacro = ?", db::RecordsetType::Snapshot, {name});
        return rs.EOF() ? "<none>" : rs.Get(field).AsText();
    }
};

TEST_F(Editor, CreatesAMacroWithTheWindowBoxStarWhenLeftEmpty) {
    Open();
    // With no row to show there is nothing to edit; the boxes are enabled again by Cmd_ADD.
    EXPECT_FALSE(d().Enabled("CTX_NOMMACRO"));  // an empty table: editing off
    EXPECT_EQ(d().Get<ui::TextBox>("CTX_DETMACRO").BackColor(), ui::kButtonFace);
    EXPECT_EQ(d().Cell("DBG_AIDE", 1, 27), "[ImpEcran]");
    EXPECT_EQ(d().Cell("DBG_AIDE", 2, 4), "Entrée");
    d().Click("Cmd_ADD");
    EXPECT_TRUE(d().Enabled("CTX_NOMMACRO"));
    EXPECT_EQ(d().FocusName(), "CTX_NOMMACRO");
    d().Type("Jour complet").Press(ui::key::Return);  // Enter moves on
    EXPECT_EQ(d().FocusName(), "CTX_FORNAME");
    d().Press(ui::key::Delete).Press(ui::key::Return);  // the default "*" selected, deleted, left empty
    // Leaving the box empty puts the star back, so a macro without a window name is stored for
    // every window.
    EXPECT_EQ(d().Text("CTX_FORNAME"), "*");
    d().Type("CTX_DETMACRO", "7,5{TAB}");
    d().Press(ui::key::F10);  // saves anywhere in the window
    EXPECT_EQ(Stored("Jour complet", "TMACRO_Form"), "*");
    EXPECT_EQ(Stored("Jour complet", "TMACRO_Detail"), "7,5{TAB}");
    // The list is refreshed by the save itself, without reopening the window.
    EXPECT_EQ(d().GridRow("DBG_LSTMAC", 1), std::vector<std::string>{"Jour complet"});
    // A second one, limited to a window; the list and the boxes show it afterwards.
    d().Click("Cmd_ADD").Type("CTX_NOMMACRO", "Imprimer").Type("CTX_FORNAME", "FHEU").Type("CTX_DETMACRO", "[ImpEcran]");
    d().Click("Cmd_Update");
    EXPECT_EQ(Stored("Imprimer", "TMACRO_Form"), "FHEU");
    EXPECT_EQ(d().Text("CTX_NOMMACRO"), "Imprimer");
    EXPECT_EQ(d().Get<ui::Grid>("DBG_LSTMAC").MaxRows(), 2);
    // Choosing a row of the list shows that macro; a change typed there is stored by the save.
    d().ClickCell("DBG_LSTMAC", 1, 1);
    EXPECT_EQ(d().Text("CTX_NOMMACRO"), "Jour complet");
    d().Type("CTX_FORNAME", "FHEUPLAN");
    d().Click("Cmd_Update");
    EXPECT_EQ(Stored("Jour complet", "TMACRO_Form"), "FHEUPLAN");
    // The change to "Jour complet" updated its own row; a save that inserted would leave three.
    EXPECT_EQ(Count("SELECT * FROM TMACRO"), 2);
}

TEST_F(Editor, ASaveTheEngineOrTheNotationRefusesKeepsTheTyping) {
    Add("Jour", "FHEU", "7,5");
    Open();
    d().Click("Cmd_ADD").Type("CTX_DETMACRO", "abc");  // no name: the field requires one
    // The expected text need only be part of the message; here the engine's message has to name
    // the field it misses.
    d().ExpectMsgBox("TMACRO_NomMacro");
    d().Click("Cmd_Update");
    EXPECT_EQ(d().Text("CTX_DETMACRO"), "abc");
    EXPECT_EQ(Count("SELECT * FROM TMACRO"), 1);
    // The refused addition is still pending, so the name typed now completes that same record.
    // "abc%" then fails on the notation, since % must be followed by the key it applies to.
    d().Type("CTX_NOMMACRO", "Test").Type("CTX_DETMACRO", "abc%");
    d().ExpectMsgBox("Cette macro ne peut pas être enregistrée : touche de contrôle (+, ^ ou %) sans touche après");
    d().Click("Cmd_Update");
    // The focus goes to the box at fault, ready for the correction.
    EXPECT_EQ(d().FocusName(), "CTX_DETMACRO");
    EXPECT_EQ(Count("SELECT * FROM TMACRO"), 1);
    // With x after it the % is complete, and the same pending addition is now stored.
    d().Type("CTX_DETMACRO", "abc%x");
    d().Click("Cmd_Update");
    EXPECT_EQ(Stored("Test", "TMACRO_Detail"), "abc%x");
    // Apostrophes and brackets are data.
    d().Click("Cmd_ADD").Type("CTX_NOMMACRO", "l'atelier [1]; drop").Type("CTX_DETMACRO", "'{TAB}\"");
    d().Click("Cmd_Update");
    // The name holds an apostrophe, brackets and a semicolon and is found again through a query
    // parameter, so it was stored character for character.
    EXPECT_EQ(Stored("l'atelier [1]; drop", "TMACRO_Detail"), "'{TAB}\"");
    EXPECT_EQ(d().Text("CTX_NOMMACRO"), "l'atelier [1]; drop");
}

TEST_F(Editor, ACodeOfTheHelpGoesInAtTheCaret) {
    Add("Deux", "*", "ab");
    Open();
    auto& box = d().Get<ui::TextBox>("CTX_DETMACRO");
    d().Focus("CTX_DETMACRO");
    // The caret is put between "a" and "b", to tell an insertion at the caret from one at the end.
    app->Dispatch([&] { box.SetSelStart(1); });
    d().DoubleClickCell("DBG_AIDE", 1, 17);  // {F4}
    EXPECT_EQ(box.Text(), "a{F4}b");
    EXPECT_EQ(d().FocusName(), "CTX_DETMACRO");
    // The caret was at 1 and {F4} has 4 characters, so it now stands at 5, just after the code.
    // The next key typed goes there and not at the end of the text.
    EXPECT_EQ(box.SelStart(), 5);
    d().Type("c");
    EXPECT_EQ(box.Text(), "a{F4}cb");
}

TEST_F(Editor, QuitWithChangesIsRefusedUntilSavedOrCancelled) {
    Add("Jour", "FHEU", "7,5");
    Open();
    d().Type("CTX_DETMACRO", "8");
    d().ExpectMsgBox("Veuillez d'abord enregistrer ou annuler vos modifications");
    d().Click("Cmd_Quitter");
    // The refusal beeps as well as showing its message, and the window stays open.
    EXPECT_EQ(d().Beeps(), 1);
    EXPECT_NE(app->FormByName("FMACRO", false), nullptr);
    // Cancelling brings back the stored text, after which Quit has nothing to refuse.
    d().Click("Cmd_Annul");
    EXPECT_EQ(d().Text("CTX_DETMACRO"), "7,5");
    d().Click("Cmd_Quitter");
    EXPECT_EQ(app->FormByName("FMACRO", false), nullptr);
    EXPECT_EQ(Stored("Jour", "TMACRO_Detail"), "7,5");
    // An addition left untouched is no change, and is not written.
    Open();
    d().Click("Cmd_ADD").Click("Cmd_Quitter");
    EXPECT_EQ(Count("SELECT * FROM TMACRO"), 1);
}

TEST_F(Editor, DeleteAsksAndTheLastOneSwitchesEditingOff) {
    Add("Un", "*", "1");
    Add("Deux", "*", "2");
    Open();
    d().ClickCell("DBG_LSTMAC", 1, 2);
    // The answer No is set up before Delete is pressed, and both rows must still be there
    // afterwards.
    d().ExpectMsgBox("Etes-vous sur de vouloir supprimer cette macro ?", ui::vbNo).Press(ui::key::Delete);
    EXPECT_EQ(Count("SELECT * FROM TMACRO"), 2);
    // Masking tests this one flag whatever the other button bits are. With the second button as
    // default, pressing Enter by reflex doesn't confirm the deletion.
    EXPECT_EQ(d().Boxes().back().buttons & ui::vbDefaultButton2, ui::vbDefaultButton2);
    d().ExpectMsgBox("Etes-vous sur", ui::vbYes).Press(ui::key::Delete);
    EXPECT_EQ(Stored("Deux", "TMACRO_Detail"), "<none>");
    EXPECT_EQ(Stored("Un", "TMACRO_Detail"), "1");
    EXPECT_EQ(d().Get<ui::Grid>("DBG_LSTMAC").MaxRows(), 1);
    d().ClickCell("DBG_LSTMAC", 1, 1);
    d().ExpectMsgBox("Etes-vous sur", ui::vbYes).Press(ui::key::Delete);
    EXPECT_EQ(d().Get<ui::Grid>("DBG_LSTMAC").MaxRows(), 0);
    // Deleting the last row doesn't disable the boxes at once. Editing is switched off when the
    // editor is next activated, which is why the test goes to another window and back.
    EXPECT_TRUE(d().Enabled("CTX_DETMACRO"));
    Window();  // another window, then back to the editor
    app->Dispatch([&] { app->Activate(app->Get<core::FMACRO>()); });
    EXPECT_FALSE(d().Enabled("CTX_DETMACRO"));
}

TEST_F(Editor, ReadOnlyWritesNothing) {
    Add("Jour", "FHEU", "7,5");
    Open(true);
    EXPECT_EQ(d().Active().Caption(), "Création de macros (Lecture seule)");
    for (const char* b : {"Cmd_ADD", "Cmd_Update", "Cmd_Annul"}) EXPECT_FALSE(d().Enabled(b)) << b;
    EXPECT_TRUE(d().Get<ui::TextBox>("CTX_DETMACRO").Locked());
    // The save button is disabled, but F10, Delete and a double click on the help grid reach the
    // same actions without a button, so each is tried as well.
    d().Type("CTX_DETMACRO", "zz").Press(ui::key::F10);
    d().ClickCell("DBG_LSTMAC", 1, 1).Press(ui::key::Delete);
    d().DoubleClickCell("DBG_AIDE", 1, 4);
    EXPECT_EQ(Stored("Jour", "TMACRO_Detail"), "7,5");
    EXPECT_EQ(d().Text("CTX_DETMACRO"), "7,5");
    d().Click("Cmd_Quitter");
    EXPECT_EQ(app->FormByName("FMACRO", false), nullptr);
}

}  // namespace admin_test
