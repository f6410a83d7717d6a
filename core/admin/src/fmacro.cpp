/*
 * Edits the rows of TMACRO: a grid lists the macro names, and text boxes bound to the same data
 * source hold the name, form and key text of the current row. A second grid shows Key_Codes, and a
 * double click there inserts the code into the text. Form_Load connects the data source before
 * refreshing it, and reads read_only_, which must be set by then. adding_ stays true from
 * Cmd_ADD_Click until a successful save or a cancel, and makes the save reload the list. Saving
 * goes through Macro_Text_Error, the same check Play_Macro applies before playing.
 */
#include "admin/macros.h"

#include "app/menu.h"
#include "db/db.h"
#include "services/declare.h"
#include "services/trad.h"
#include "services/translate_form.h"
#include "services/ui_helpers.h"
#include "ui/design.h"
#include "ui/ui.h"

#include <filesystem>

namespace core {

namespace {

// The key-code help: the code inserted into the macro, and its label.
constexpr std::pair<const char*, const char*> Key_Codes[] = {
    {"%", "Alt."},          {"^", "Ctrl."},         {"+", "Majuscule"},     {"{ENTER}", "Entrée"},
    {"{TAB}", "Tab."},      {"{DEL}", "Suppr."},    {"{BKSP}", "Retour"},   {"{HOME}", "Début"},
    {"{RIGHT}", "  ->"},    {"{LEFT}", "  <-"},     {"{UP}", "Fl. Haut"},   {"{DOWN}", "Fl. Bas"},
    {"{END}", "Fin"},       {"{ESC}", "Echap."},    {"{CAPSLOCK}", "Verr.Maju."}, {"{F2}", "  F2"},
    {"{F4}", "  F4"},       {"{F5}", "  F5"},       {"{F6}", "  F6"},       {"{F7}", "  F7"},
    {"{F8}", "  F8"},       {"{F9}", "  F9"},       {"{F10}", "  F10"},     {"{F11}", "  F11"},
    {"{F12}", "  F12"},     {"{PRTSC}", "Imp. Ecran"}, {"[ImpEcran]", "Imp. Form"},
};
// Limit of the macro text in characters, shared by the text box and by the insertion from the help
// grid, so both stop at the same length.
constexpr int Detail_Size = 255;

// Counts characters, not UTF-8 bytes: "é" takes two bytes but counts as 1, in line with
// Detail_Size and the caret position.
int Length(const std::string& s) { return static_cast<int>(ui::Utf32(s).size()); }

}  // namespace

// The design is built on the first call and the same object is returned afterwards. The help
// grid's MaxRows of 27 equals the number of entries in Key_Codes; a new entry needs a higher value
// here as well, since Form_Load writes one row per entry.
const ui::FormDesign& FMACRO::Design() {
    using namespace ui::design;
    static const ui::Font bold{"MS Sans Serif", 8.25, true};
    static const ui::FormDesign design =
        Window("FMACRO", "Création de macros", 11910, 8550)
            .Border(ui::BorderStyle::FixedSingle).NoControlBox().NoMinButton().NoMaxButton().NotInTaskbar()
            .KeyPreview()
            .Controls({
                DataSource("DBD_LSTMAC", "TMACRO"),
                Grid("DBG_LSTMAC", {120, 120, 3135, 7020}).Bound("DBD_LSTMAC").Tab(0)
                    .Set({{"MaxCols", 1}, {"HeaderFontBold", true}, {"DisplayRowHeaders", false}})
                    .Columns({Column("Macros", "TMACRO_NomMacro", 23.5).Locked()}),
                Label("CTL_FormEt", {3480, 165, 1935, 255}, "Nom de la macro :").Index(1).Font(bold),
                TextBox("CTX_NOMMACRO", {5460, 120, 3240, 315}).Bound("DBD_LSTMAC", "TMACRO_NomMacro").Tab(1)
                    .Set("MaxLength", 50),
                Label("CTL_FormEt", {3480, 585, 1935, 255}, "Limitée au formulaire :").Index(0).Font(bold),
                TextBox("CTX_FORNAME", {5460, 540, 1935, 315}).Bound("DBD_LSTMAC", "TMACRO_Form").Tab(2)
                    .Set("MaxLength", 40),
                Label("CTL_CONSEIL", {3480, 975, 5220, 255},
                      "Le signe * signifie que la macro est applicable à tous les formulaires").Fore(0x800000),
                TextBox("CTX_DETMACRO", {3480, 1380, 5220, 4980}).Bound("DBD_LSTMAC", "TMACRO_Detail").Tab(3)
                    .Set({{"MaxLength", Detail_Size}, {"MultiLine", true}, {"ScrollBars", 2}}),
                Label("Label1", {3480, 6480, 5220, 480},
                      "Choisissez [Imp. Form] si vous souhaitez imprimer la fenêtre active au moment de l'execution."),
                Grid("DBG_AIDE", {8880, 120, 2820, 7020}).NoTabStop()
                    .Set({{"MaxCols", 2}, {"MaxRows", 27}, {"HeaderFontBold", true}, {"DisplayRowHeaders", false}})
                    .Columns({Column("Code", "", 10).Locked().Type(ui::cell::StaticText),
                              Column("Touche", "", 9.5).Locked().Type(ui::cell::StaticText)}),
                Frame("Frm_Boutons_Barre", {0, 7260, 11820, 780}),
                CommandButton("Cmd_ADD", {120, 210, 1215, 375}, "&Créer").In("Frm_Boutons_Barre").Tab(4)
                    .Tip("Saisir une nouvelle fiche"),
                CommandButton("Cmd_Update", {1440, 210, 1215, 375}, "&Enreg.").In("Frm_Boutons_Barre").Tab(5)
                    .Tip("Enregistrer la saisie (F10)"),
                CommandButton("Cmd_Annul", {2760, 210, 1215, 375}, "A&nnul").In("Frm_Boutons_Barre").Tab(6)
                    .Tip("Annuler les modifications"),
                CommandButton("Cmd_Quitter", {10440, 210, 1215, 375}, "&Quit").In("Frm_Boutons_Barre").Tab(7),
            });
    return design;
}

FMACRO::FMACRO(ui::App& app) : Form(app, Design()) {
    Cmd_ADD.Click = [this] { Cmd_ADD_Click(); };
    Cmd_Update.Click = [this] { Cmd_Update_Click(); };
    Cmd_Annul.Click = [this] { Cmd_Annul_Click(); };
    Cmd_Quitter.Click = [this] { Cmd_Quitter_Click(); };
    // Enter acts as Tab in these two boxes. CTX_DETMACRO is left out because it is multi-line and
    // needs Enter for itself.
    for (ui::TextBox* box : {&CTX_NOMMACRO, &CTX_FORNAME}) {
        box->GotFocus = [] { Select_Active_Text(); };
        box->KeyPress = [this](int& k) { Entry_KeyPress(k); };
    }
    CTX_FORNAME.LostFocus = [this] { CTX_FORNAME_LostFocus(); };
    DBG_AIDE.DblClick = [this](int c, int r) { DBG_AIDE_DblClick(c, r); };
    DBG_LSTMAC.KeyDown = [this](int& k, int s) { DBG_LSTMAC_KeyDown(k, s); };
}

void FMACRO::Form_Load() {
    Child_Form_Position(*this);
    const Declare_State& s = Declare();
    // The data source needs its database before RefreshReporting can read the table.
    Set_Data_Controls(*this, (std::filesystem::path(s.Main_Db_Folder) / s.Main_Db_File).string());
    DBD_LSTMAC.RefreshReporting();
    DBG_AIDE.SetRowHeight(-1, 12);  // the whole help in sight
    // Grid rows start at 1 and the array at 0, so row 1 shows Key_Codes[0], "%" with "Alt.". Only
    // the label is translated; the code is what goes into the macro and must stay as it is.
    for (int r = 1; r <= static_cast<int>(std::size(Key_Codes)); ++r) {
        DBG_AIDE.SetText(1, r, Key_Codes[r - 1].first);
        DBG_AIDE.SetText(2, r, TRAD(Key_Codes[r - 1].second));
    }
    // Locking is separate from enabling: Form_Activate may enable the boxes again, but they stay
    // locked. The lock on CTX_DETMACRO also makes DBG_AIDE_DblClick refuse to insert.
    if (read_only_) {
        SetCaption(Caption() + " (Lecture seule)");
        for (ui::TextBox* box : {&CTX_NOMMACRO, &CTX_FORNAME, &CTX_DETMACRO}) box->SetLocked(true);
        for (ui::CommandButton* b : {&Cmd_ADD, &Cmd_Update, &Cmd_Annul}) b->SetEnabled(false);
    }
}

// Runs at each activation, so the boxes are usable only when there is a row to edit or one being
// added.
void FMACRO::Form_Activate() {
    if (Table_Empty()) Disable_Macro_Editing();
    else Enable_Macro_Editing();
}

// A row being added counts as content: with RecordCount at 0 and an add under way the result is
// false, so reactivating the window does not grey out the first macro while it is typed.
bool FMACRO::Table_Empty() { return DBD_LSTMAC.RecordCount() == 0 && !DBD_LSTMAC.Adding(); }

void FMACRO::Disable_Macro_Editing() {
    for (ui::Control* c : std::initializer_list<ui::Control*>{&CTX_NOMMACRO, &CTX_FORNAME, &CTX_DETMACRO, &DBG_AIDE}) {
        c->SetEnabled(false);
        c->SetBackColor(ui::kButtonFace);
    }
}

void FMACRO::Enable_Macro_Editing() {
    for (ui::Control* c : std::initializer_list<ui::Control*>{&CTX_NOMMACRO, &CTX_FORNAME, &CTX_DETMACRO, &DBG_AIDE}) {
        c->SetEnabled(true);
        c->SetBackColor(ui::kWhite);
    }
}

// F10 saves from any control, as the design sets KeyPreview. The key is cleared so that it has no
// further effect, and the disabled button of read-only mode blocks this route too.
void FMACRO::Form_KeyDown(int& KeyCode, int) {
    if (KeyCode != ui::key::F10) return;
    KeyCode = 0;
    if (Cmd_Update.Enabled()) Cmd_Update_Click();
}

void FMACRO::Cmd_ADD_Click() {
    if (read_only_) return;
    // The boxes may be disabled because the table was empty; they must be enabled before
    // CTX_NOMMACRO can take the focus.
    Enable_Macro_Editing();
    adding_ = true;
    app().SetMousePointer(ui::vbHourglass);
    // A click during an add starts no second one; the row being typed is kept.
    if (!DBD_LSTMAC.Adding() && DBD_LSTMAC.HasRecordset()) {
        DBD_LSTMAC.AddNew();
        CTX_NOMMACRO.SetFocus();
    }
    app().SetMousePointer(ui::vbDefault);
}

void FMACRO::Cmd_Update_Click() {
    if (read_only_ || !DBD_LSTMAC.HasRecordset()) return;
    // A text the player could not play is not stored.
    if (const std::string error = Macro_Text_Error(CTX_DETMACRO.Text()); !error.empty()) {
        app().MsgBox(TRAD("Cette macro ne peut pas être enregistrée : ") + error, ui::vbOKOnly | ui::vbExclamation);
        CTX_DETMACRO.SetFocus();
        return;
    }
    // F10 can save while the focus is still in CTX_FORNAME, before its LostFocus has run.
    // Run_Form_Macro looks for the window's name or "*", so a row with an empty form would not be
    // found.
    if (CTX_FORNAME.Text().empty()) CTX_FORNAME.SetText("*");
    // Read before the refresh below, which reloads the bound boxes and may show another row.
    const std::string name = CTX_NOMMACRO.Text();
    // On failure adding_ keeps its value, so a later successful save still reloads the list and
    // selects the new macro.
    if (!DBD_LSTMAC.UpdateRecord()) return;  // the engine's message was shown; the typing stays
    if (adding_) {
        DBD_LSTMAC.RefreshReporting();
        Go_To_Macro(name);
    }
    adding_ = false;
}

// Makes the first macro of that name the current one.
bool FMACRO::Go_To_Macro(const std::string& name) {
    // Walks the data source's own recordset, so the search moves the current row. The comparison
    // is exact, including case.
    if (!DBD_LSTMAC.HasRecordset()) return false;
    db::Recordset& rs = DBD_LSTMAC.Recordset();
    if (rs.RecordCount() == 0) return false;
    for (rs.MoveFirst(); !rs.EOF(); rs.MoveNext())
        if (rs.Get("TMACRO_NomMacro").AsText() == name) return DBD_LSTMAC.MoveTo(rs.GetBookmark());
    // The loop has run to EOF, where there is no current row; going back to the first one gives
    // the boxes something to show.
    rs.MoveFirst();
    DBD_LSTMAC.UpdateControls();
    return false;
}

void FMACRO::Cmd_Annul_Click() {
    if (read_only_) return;
    // Must come before Table_Empty, which returns false while an add is open. After cancelling the
    // first macro of an empty table, RecordCount is 0 and Adding is false, so the boxes are
    // disabled again.
    DBD_LSTMAC.CancelUpdate();
    if (adding_ && Table_Empty()) Disable_Macro_Editing();
    adding_ = false;
}

void FMACRO::Cmd_Quitter_Click() {
    // Cell editing is ended in both grids before Dirty looks for unsaved changes. With changes
    // pending the window stays open.
    DBG_LSTMAC.SetEditMode(false);
    DBG_AIDE.SetEditMode(false);
    if (Dirty(*this)) {
        app().Beep();
        app().MsgBox(TRAD("Veuillez d'abord enregistrer ou annuler vos modifications"), ui::vbOKOnly);
        return;
    }
    Unload();
}

// Drops an add that is still open when the window closes, for instance one that Dirty did not
// report.
void FMACRO::Form_Unload(int&) {
    if (DBD_LSTMAC.Adding()) DBD_LSTMAC.CancelUpdate();
}

void FMACRO::Entry_KeyPress(int& KeyAscii) {
    // 13 is Enter; zeroing it swallows the key, and Tab moves to the next control instead.
    if (KeyAscii != 13) return;
    KeyAscii = 0;
    Send_Keys("{TAB}");
}

void FMACRO::CTX_FORNAME_LostFocus() {
    // A locked box is left alone, since filling it would change a bound field in read-only mode.
    if (CTX_FORNAME.Text().empty() && !CTX_FORNAME.Locked()) CTX_FORNAME.SetText("*");
}

// The code of the row goes into the macro at the caret, and the caret after it.
void FMACRO::DBG_AIDE_DblClick(int, int Row) {
    // Rows below 1 are headers and have no code.
    if (Row < 1 || Row > static_cast<int>(std::size(Key_Codes)) || CTX_DETMACRO.Locked()) return;
    const std::string code = Key_Codes[Row - 1].first;
    const std::u32string text = ui::Utf32(CTX_DETMACRO.Text());
    // With 248 characters "{ENTER}" just fits, 248 + 7 = 255; with 249 the result would be 256, so
    // it beeps and leaves the text unchanged.
    if (Length(CTX_DETMACRO.Text()) + Length(code) > Detail_Size) {
        app().Beep();
        return;
    }
    // The caret counts characters, so the text is cut in its UTF-32 form; a cut by bytes could
    // split an accented letter. With the caret at 3, inserting "{TAB}" leaves it at 3 + 5 = 8.
    const std::size_t caret = std::min<std::size_t>(CTX_DETMACRO.SelStart(), text.size());
    CTX_DETMACRO.SetText(ui::Utf8(text.substr(0, caret)) + code + ui::Utf8(text.substr(caret)));
    CTX_DETMACRO.SetFocus();
    CTX_DETMACRO.SetSelStart(static_cast<int>(caret) + Length(code));
}

void FMACRO::DBG_LSTMAC_KeyDown(int& KeyCode, int) {
    if (KeyCode != ui::key::Delete || read_only_ || DBD_LSTMAC.Adding()) return;
    // Cleared before the question, so the grid does not handle Delete itself whatever the answer.
    // The default button is No.
    KeyCode = 0;
    if (!DBD_LSTMAC.HasRecordset() || DBD_LSTMAC.RecordCount() == 0) return;
    if (app().MsgBox(TRAD("Etes-vous sur de vouloir supprimer cette macro ?"),
                     ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2) != ui::vbYes)
        return;
    // The grid is emptied before the row goes away, and the refresh at the end fills it again.
    // That refresh must also run after a failed delete, or the list would stay empty.
    DBG_LSTMAC.SetMaxRows(0);
    try {
        DBD_LSTMAC.Delete();
    } catch (const db::Error& e) {
        app().MsgBox(e.Description(), ui::vbOKOnly | ui::vbExclamation);
    }
    DBD_LSTMAC.RefreshReporting();
}

}  // namespace core
