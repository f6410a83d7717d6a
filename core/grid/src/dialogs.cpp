/*
 * Lets the user search, sort or filter the records behind a grid's active column. The three
 * dialogs share the block returned by Grid_Dialog(), which holds the column's field and cell type,
 * the data source and the parts of its query; it has to be filled before a dialog loads, since the
 * captions already read it. Search only moves the data source to a record. Sort and selection
 * change one part in the block, have the whole query rebuilt from all parts, then set it and
 * refresh. If the engine refuses it, the old part and the old query are put back.
 */
#include "grid/dialogs.h"

#include "app/menu.h"
#include "grid/grid_edit.h"
#include "grid/grid_sql.h"
#include "grid/toolbar.h"
#include "services/helpers.h"
#include "services/runtime.h"
#include "services/trad.h"
#include "services/translate_form.h"
#include "services/ui_helpers.h"
#include "ui/design.h"
#include "ui/ui.h"

namespace core {

namespace {

constexpr ui::Color Dialog_Back = 0xFDAD7D;
constexpr ui::Color Close_Focused = 0xFFFFC0, Close_Normal = 0xC0C0C0;
const char* const Close_Tip = "Fermer la fenêtre";

// The head has to end inside an open parenthesis, which is closed here: "Recherche (ERR. " with
// number 13 gives "Recherche (ERR. 13): " and the description.
std::string Failure_Text(const std::string& head, int number, const std::string& description) {
    return head + std::to_string(number) + "): " + description;
}

// Enter moves on to the next control, as the dialogs' boxes and option buttons want it.
void Enter_Sends_Tab(int& KeyAscii) {
    // 13 is the character code of Enter. It is consumed first, then a Tab keystroke is sent, so
    // the tab order set in the design decides where the focus goes.
    if (KeyAscii != 13) return;
    KeyAscii = 0;
    Send_Keys("{TAB}");
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// FCHERCHE
// ---------------------------------------------------------------------------------------------

const ui::FormDesign& FCHERCHE::Design() {
    using namespace ui::design;
    // The index of each FND3_OPTRECH button is the match mode passed to the search, so renumbering
    // them changes what is searched. The dialog starts on index 2, anywhere in the field.
    static const ui::FormDesign design =
        Window("FCHERCHE", "Recherche", 4020, 2970)
            .Border(ui::BorderStyle::FixedToolWindow).NoControlBox().NoMinButton().NoMaxButton().NotInTaskbar()
            .Back(Dialog_Back)
            .Controls({
                Label("FND_LabelRech",         {120, 120, 3000, 255}, "Chaine recherchée:").Back(Dialog_Back),
                TextBox("CTX3_CHERCHE",        {120, 390, 3660, 345}).Back(0xFBC2B9)
                    .Font(ui::Font{"Arial", 9.75, true}).Tab(0),
                OptionButton("FND3_OPTRECH",   {240, 870, 3480, 255}, "Champ entier").Index(0).Back(Dialog_Back).Tab(1),
                OptionButton("FND3_OPTRECH",   {240, 1140, 3480, 255}, "Début de champ").Index(1).Back(Dialog_Back).Tab(2),
                OptionButton("FND3_OPTRECH",   {240, 1410, 3480, 255}, "N'importe où dans le champ").Index(2)
                    .Back(Dialog_Back).Set("Value", true).Tab(3),
                CommandButton("Cmd_GoCherche", {360, 1890, 1455, 420}, "&Rechercher").Tip("Lancer la recherche").Tab(4),
                CommandButton("Cmd_FinCherche", {2160, 1890, 1455, 420}, "&Fermer").Tip(Close_Tip).Back(Close_Normal).Tab(5),
            });
    return design;
}

FCHERCHE::FCHERCHE(ui::App& app) : Form(app, Design()) {
    Cmd_GoCherche.Click = [this] { Cmd_GoCherche_Click(); };
    Cmd_FinCherche.Click = [this] { Cmd_FinCherche_Click(); };
    Cmd_FinCherche.GotFocus = [this] { Cmd_FinCherche.SetBackColor(Close_Focused); };
    Cmd_FinCherche.LostFocus = [this] { Cmd_FinCherche.SetBackColor(Close_Normal); };
    CTX3_CHERCHE.Change = [this] { CTX3_CHERCHE_Change(); };
    CTX3_CHERCHE.LostFocus = [this] { CTX3_CHERCHE_LostFocus(); };
    CTX3_CHERCHE.KeyPress = [this](int& k) { Enter_To_Tab(k); };
    // The three option buttons share one name, so each is reached by its index to get the same
    // Enter handling as the text box.
    for (int i = 0; i < 3; ++i) Ctl<ui::OptionButton>("FND3_OPTRECH", i).KeyPress = [this](int& k) { Enter_To_Tab(k); };
}

void FCHERCHE::Form_Load() {
    Child_Form_Position(*this);
    if (Mode() < 0) Ctl<ui::OptionButton>("FND3_OPTRECH", 0).SetValue(true);
    Translate_Form(*this);
    SetCaption(TRAD("Recherche sur [") + Grid_Dialog().Grid_Dialog_Header + "]");
}

int FCHERCHE::Mode() const {
    // Takes the first button that is set. The -1 after the loop is what Form_Load tests to fall
    // back on the whole-field mode.
    for (int i = 0; i < 3; ++i)
        if (Ctl<ui::OptionButton>("FND3_OPTRECH", i).Value()) return i;
    return -1;
}

void FCHERCHE::Enter_To_Tab(int& KeyAscii) { Enter_Sends_Tab(KeyAscii); }

void FCHERCHE::Cmd_GoCherche_Click() {
    // There is nothing to look for, so the focus returns to the box before the pointer or the data
    // source is touched.
    if (CTX3_CHERCHE.Text().empty()) {
        CTX3_CHERCHE.SetFocus();
        return;
    }
    const Grid_Dialog_Block& b = Grid_Dialog();
    app().SetMousePointer(ui::vbHourglass);
    try {
        if (b.Grid_Dialog_Cell_Type == ui::cell::CheckBox) CTX3_CHERCHE.SetText(Upper_Text(CTX3_CHERCHE.Text()));
        // A value that cannot be read as the column's date or number throws and is reported below.
        // An empty result, such as a check-box text that is no yes or no word, ends the click
        // without a search or a message.
        auto condition = Search_Condition(b.Grid_Dialog_Cell_Type, Mode(), b.Grid_Dialog_Field, CTX3_CHERCHE.Text());
        if (condition && b.Grid_Dialog_Data) {
            // The button's caption is the search state: "Suivant" means that the last search found
            // a record, so this one goes on from there; any other caption starts at the first
            // record.
            if (Cmd_GoCherche.Caption() == "Suivant") b.Grid_Dialog_Data->FindNext(*condition);
            else b.Grid_Dialog_Data->FindFirst(*condition);
            app().DoEvents();
            if (b.Grid_Dialog_Data->NoMatch()) {
                // The pointer is put back before the message, which would otherwise wait for the
                // user under an hourglass.
                app().SetMousePointer(ui::vbDefault);
                app().MsgBox(TRAD("Elément non trouvé. Fin de la recherche."));
                // Ends the running search, so the next click starts again from the first record.
                Cmd_GoCherche.SetCaption("Rechercher");
                Cmd_FinCherche.SetFocus();
            } else {
                Cmd_GoCherche.SetCaption("Suivant");
            }
        }
    } catch (const ui::Error& e) {
        // The three error types share no handler because a db::Error gives its text through
        // Description(); the report is the same for each, and the dialog stays open for another
        // try.
        app().SetMousePointer(ui::vbDefault);
        app().MsgBox(Failure_Text("Recherche (ERR. ", e.Number(), e.what()));
    } catch (const Runtime_Error& e) {
        app().SetMousePointer(ui::vbDefault);
        app().MsgBox(Failure_Text("Recherche (ERR. ", e.Number(), e.what()));
    } catch (const db::Error& e) {
        app().SetMousePointer(ui::vbDefault);
        app().MsgBox(Failure_Text("Recherche (ERR. ", e.Number(), e.Description()));
    }
    app().SetMousePointer(ui::vbDefault);
}

void FCHERCHE::CTX3_CHERCHE_Change() {
    // A changed text is a new search, so the button leaves "Suivant" and the next click looks from
    // the first record.
    if (Cmd_GoCherche.Caption() != "Rechercher") Cmd_GoCherche.SetCaption("Rechercher");
}

void FCHERCHE::CTX3_CHERCHE_LostFocus() {
    // The check depends on the column's type; for types other than date, float and integer the
    // text is left as typed.
    const int type = Grid_Dialog().Grid_Dialog_Cell_Type;
    const std::string text = CTX3_CHERCHE.Text();
    if (type == ui::cell::Date) {
        // An empty date box may be left without a message; the search button has its own test for
        // that.
        if (text.empty()) return;
        if (auto d = Text_To_Date(text)) {
            // A readable date is rewritten in full, so 5 March 2024 shows as 05/03/2024 however it
            // was typed.
            CTX3_CHERCHE.SetText(Format(*d, "dd/mm/yyyy"));
        } else {
            app().MsgBox(TRAD("Saisie d'une date attendue."));
            // The focus comes back to the box, so the user can correct the date at once.
            CTX3_CHERCHE.SetFocus();
        }
    } else if (type == ui::cell::Float || type == ui::cell::Integer) {
        if (text.empty()) {
            // On a number column an empty box becomes 0 when it is left, so a search that follows
            // looks for zero.
            CTX3_CHERCHE.SetText("0");
            return;
        }
        try {
            // Called only for the exception it throws on a text that is no number; the result is
            // dropped and the text stays as typed.
            Text_To_Double(text);  // either separator
        } catch (const Runtime_Error&) {
            app().MsgBox(TRAD("Saisie d'une valeur numérique attendue."));
            CTX3_CHERCHE.SetFocus();
        }
    }
}

void FCHERCHE::Cmd_FinCherche_Click() {
    // Row sources are detached while the window's controls still exist, hence before Unload.
    Clear_Row_Source(*this);
    Unload();
}

// ---------------------------------------------------------------------------------------------
// FCLASSE
// ---------------------------------------------------------------------------------------------

const ui::FormDesign& FCLASSE::Design() {
    using namespace ui::design;
    // Index 1 is what the sort reads as descending; index 0 is set at the start, so a plain click
    // on the sort button sorts ascending.
    static const ui::FormDesign design =
        Window("FCLASSE", "Classer", 3135, 2325)
            .Border(ui::BorderStyle::FixedToolWindow).NoControlBox().NoMinButton().NoMaxButton().NotInTaskbar()
            .Back(Dialog_Back)
            .Controls({
                Label("FND_LabelClasser",        {120, 120, 2760, 255}, "Ordre de classement:").Back(Dialog_Back),
                OptionButton("FND3_OPTClasser",  {240, 420, 2640, 255}, "croissant").Index(0).Back(Dialog_Back)
                    .Set("Value", true).Tab(0),
                OptionButton("FND3_OPTClasser",  {240, 690, 2640, 255}, "décroissant").Index(1).Back(Dialog_Back).Tab(1),
                CheckBox("CHK_TYPTRI",           {240, 1020, 2640, 255}, "Affiner le classement").Back(Dialog_Back).Tab(2),
                CommandButton("Cmd_GoClasser",   {120, 1410, 1335, 420}, "&Classer").Tab(3),
                CommandButton("Cmd_FinClasser",  {1560, 1410, 1335, 420}, "&Fermer").Tip(Close_Tip).Tab(4),
            });
    return design;
}

FCLASSE::FCLASSE(ui::App& app) : Form(app, Design()) {
    Cmd_GoClasser.Click = [this] { Cmd_GoClasser_Click(); };
    // Closing this way leaves the block and the data source untouched.
    Cmd_FinClasser.Click = [this] { Unload(); };
    Ascending.KeyPress = [](int& k) { Enter_Sends_Tab(k); };
    Descending.KeyPress = [](int& k) { Enter_Sends_Tab(k); };
}

void FCLASSE::Form_Load() {
    Child_Form_Position(*this);
    // Makes sure that one of the two directions is chosen before the user can sort.
    if (!Ascending.Value() && !Descending.Value()) Ascending.SetValue(true);
    SetCaption(TRAD("Classer sur [") + Grid_Dialog().Grid_Dialog_Header + "]");
    Translate_Form(*this);
}

void FCLASSE::Cmd_GoClasser_Click() {
    Grid_Dialog_Block& b = Grid_Dialog();
    app().SetMousePointer(ui::vbHourglass);
    // A copy, because the block's sort list is overwritten below while the old one is still needed
    // for the comparison and for putting it back.
    const std::string previous = b.Grid_Dialog_Sql_Order;
    std::string key;
    const std::string query = Sort_Query(b.Grid_Dialog_Sql_Select, b.Grid_Dialog_Sql_Where, previous,
                                         b.Grid_Dialog_Field, Descending.Value(), CHK_TYPTRI.Value() == 1, key);
    b.Grid_Dialog_Sql_Order = key;
    // Asking for the sort already in force does not query again: with "NOM" stored, NOM ascending
    // gives the same key and the dialog just closes, while NOM descending gives "NOM DESC" and
    // refreshes.
    if (previous != key && b.Grid_Dialog_Data) {
        ui::DataSource& data = *b.Grid_Dialog_Data;
        // Read before it is replaced; the catch below needs the exact text that last worked.
        const std::string before = data.RecordSource();
        try {
            data.SetRecordSource(query);
            data.Refresh();
        } catch (const ui::Error& e) {
            app().SetMousePointer(ui::vbDefault);
            app().MsgBox(Failure_Text("CLASSER (ERR. ", e.Number(), e.what()));
            // A query the engine refused does not stay: the rows come back as they were.
            b.Grid_Dialog_Sql_Order = previous;
            data.SetRecordSource(before);
            try {
                // The user has already been told of the first error, so a second one while
                // restoring stays silent and the dialog still closes.
                data.Refresh();
            } catch (const ui::Error&) {
            }
        }
    }
    app().SetMousePointer(ui::vbDefault);
    // Reached after a sort, an unchanged key and a refused query alike.
    Unload();
}

// ---------------------------------------------------------------------------------------------
// FSELECT
// ---------------------------------------------------------------------------------------------

const ui::FormDesign& FSELECT::Design() {
    using namespace ui::design;
    static const ui::FormDesign design =
        Window("FSELECT", "Sélection", 4770, 1860)
            .Border(ui::BorderStyle::FixedToolWindow).NoControlBox().NoMinButton().NoMaxButton().NotInTaskbar()
            .Back(Dialog_Back)
            .Controls({
                ComboBox("DBC3_SELECTION",        {120, 240, 2055, 315}).Back(0xEEEEEE).Set("Style", 2).Tab(0),
                TextBox("CTX3_SELECTION",         {2280, 240, 2295, 315}).Back(0xEEEEEE).Tab(1),
                CommandButton("Cmd_GoSelection",  {600, 840, 1575, 420}, "&Sélectionner").Tip("Lancer la sélection").Tab(2),
                CommandButton("Cmd_FinSelection", {2580, 840, 1575, 420}, "&Fermer").Tip(Close_Tip).Tab(3),
            });
    return design;
}

FSELECT::FSELECT(ui::App& app) : Form(app, Design()) {
    Cmd_GoSelection.Click = [this] { Cmd_GoSelection_Click(); };
    Cmd_FinSelection.Click = [this] {
        try {
            Unload();
        } catch (...) {
        }
    };
    CTX3_SELECTION.KeyPress = [this](int& k) { CTX3_SELECTION_KeyPress(k); };
    DBC3_SELECTION.KeyPress = [this](int& k) { DBC3_SELECTION_KeyPress(k); };
    // The order must follow the Select_ constants, since the list position is passed on as the
    // comparison: "Différent de" is the third item, position 2, which is Select_Different.
    for (const char* item : {"Commençant par ", "Egal à", "Différent de", "Supérieur à", "Inférieur à", "Contient"})
        DBC3_SELECTION.AddItem(item);
}

void FSELECT::Form_Load() {
    Child_Form_Position(*this);
    if (DBC3_SELECTION.ListIndex() < 0) DBC3_SELECTION.SetListIndex(Select_Begins);
    // Each load starts with an empty box, and running the dialog in that state removes the
    // selections made so far.
    CTX3_SELECTION.SetText("");
    SetCaption(TRAD("Sélection sur [") + Grid_Dialog().Grid_Dialog_Header + "]");
    Translate_Form(*this);
}

void FSELECT::CTX3_SELECTION_KeyPress(int& KeyAscii) {
    // Enter only moves the focus to the button and does not run the selection; 27 is Escape, which
    // closes the window without touching the condition.
    if (KeyAscii == 13) {
        KeyAscii = 0;
        Cmd_GoSelection.SetFocus();
    } else if (KeyAscii == 27) {
        KeyAscii = 0;
        Unload();
    }
}

void FSELECT::DBC3_SELECTION_KeyPress(int& KeyAscii) { Enter_Sends_Tab(KeyAscii); }

void FSELECT::Cmd_GoSelection_Click() {
    using S = Selection_Piece::Status;
    Grid_Dialog_Block& b = Grid_Dialog();
    app().SetMousePointer(ui::vbHourglass);
    // Kept so that a query the engine refuses can be undone after the block's condition has been
    // changed.
    const std::string saved = b.Grid_Dialog_Sql_Where;
    const int comparison = DBC3_SELECTION.ListIndex();
    const int type = b.Grid_Dialog_Cell_Type;
    if (CTX3_SELECTION.Text().empty()) {
        // An empty value cancels the selections: the condition returns to the base one of the
        // window that owns the data source. A base of "***" is taken as no condition, and so is a
        // missing data source.
        const std::string base = b.Grid_Dialog_Data ? Base_Condition(b.Grid_Dialog_Data->Parent()) : std::string();
        b.Grid_Dialog_Sql_Where = base == "***" ? std::string() : base;
    } else {
        // "Contient" is refused on a check-box column, so in that case the text is not rewritten.
        if (type == ui::cell::CheckBox && comparison != Select_Contains)
            CTX3_SELECTION.SetText(Upper_Text(CTX3_SELECTION.Text()));
        const Selection_Piece piece = Make_Selection_Piece(type, comparison, b.Grid_Dialog_Field, CTX3_SELECTION.Text());
        switch (piece.status) {
            case S::Refused:
                // Refused means the comparison cannot work on this column whatever the value, so
                // the dialog closes; the condition has not been changed yet.
                app().SetMousePointer(ui::vbDefault);
                app().MsgBox(TRAD("Ce mode de sélection est impossible sur ce type colonne..."));
                Unload();
                return;
            case S::Bad_Date:
            case S::Bad_Number:
                // A bad value can be corrected, so here the dialog stays open with the text still
                // in the box.
                app().SetMousePointer(ui::vbDefault);
                app().MsgBox("SELECTION ERR. " + std::to_string(Err_Type_Mismatch) +
                             TRAD(piece.status == S::Bad_Date ? " Saisie d'une date attendue "
                                                              : " Saisie d'une valeur numérique attendue "));
                b.Grid_Dialog_Sql_Where = saved;
                return;
            case S::Nothing:
                // No piece to add: the condition stays as it was, and the query below runs again
                // with it.
                break;
            case S::Piece:
                // The piece joins the present condition and does not replace it, so successive
                // selections narrow the rows further.
                b.Grid_Dialog_Sql_Where = Join_Condition(b.Grid_Dialog_Sql_Where, piece.text);
                break;
        }
    }
    const std::string query = Build_Query(b.Grid_Dialog_Sql_Select, b.Grid_Dialog_Sql_Where, b.Grid_Dialog_Sql_Order);
    if (b.Grid_Dialog_Data && b.Grid_Dialog_Grid) {
        ui::DataSource& data = *b.Grid_Dialog_Data;
        ui::Grid& grid = *b.Grid_Dialog_Grid;
        const std::string before = data.RecordSource();
        // Drawing is off while the rows are emptied and filled again; both branches at the end
        // turn it back on.
        grid.SetRedraw(false);
        data.SetRecordSource(query);
        // The old row count is dropped before the refresh, through the property that fits the
        // grid's mode.
        if (grid.VirtualMode()) grid.SetVirtualMaxRows(-1);
        else grid.SetMaxRows(0);
        try {
            data.Refresh();
        } catch (const ui::Error& e) {
            app().SetMousePointer(ui::vbDefault);
            app().MsgBox(Failure_Text("SELECTION (ERREUR ", e.Number(), e.what()));
            // A query the engine refused does not stay: the previous one is put back.
            b.Grid_Dialog_Sql_Where = saved;
            data.SetRecordSource(before);
            try {
                data.Refresh();
            } catch (const ui::Error&) {
            }
        }
        // Also runs after a refused query, and then judges the rows of the restored one.
        if (data.RecordCount() > 0) {
            // Row and Col have to be set before the action, which moves the cursor to the cell
            // they name: first row, in the column the dialog was opened on.
            grid.SetRow(1);
            grid.SetCol(b.Grid_Dialog_Active_Col);
            grid.SetAction(ui::action::ActiveCell);
            grid.SetRedraw(true);
        } else {
            app().MsgBox(TRAD("Sélection vide."));
            grid.SetRedraw(true);
        }
    }
    // An empty result closes the dialog too, and the new condition stays in the block.
    Unload();
    app().SetMousePointer(ui::vbDefault);
}

}  // namespace core
