// FHEULISTE, "Liste des Temps": every hour of THEU, newest day first, with the operator's name and
// the section's label looked up as the grid fills a row; payroll-event rows in red; filters on
// productive and non-productive hours; the grid toolbar and a history of its queries; a detail
// frame where a row's done hours are corrected or the row deleted.
#include "hours_tools/windows.h"

#include "app/scaling.h"
#include "grid/grid_edit.h"
#include "grid/toolbar.h"
#include "app/menu.h"
#include "services/declare.h"
#include "services/paths.h"
#include "services/helpers.h"
#include "services/ui_helpers.h"
#include "ui/design.h"
#include "ui/ui.h"

namespace timerec {

namespace {

using namespace ui::design;

// Colours are written blue, green, red from the highest byte down, which is why 0x0000FF is red.
constexpr ui::Color kBack = 0xFDAD7D;
constexpr ui::Color kGreen = 0x80FF80;
constexpr ui::Color kGrey = 0xC0C0C0;
constexpr ui::Color kRed = 0x0000FF;
const ui::Font kGridFont{"MS Sans Serif", 9.75, true};
// Look of the detail boxes at rest: locked, grey and skipped by Tab. Close_Detail puts the
// done-hours box back to this grey and locks it again.
const Style kShown{.font = ui::Font{"MS Sans Serif", 8.25, true}, .props = {{"Locked", true}, {"BackColor", kGrey}, {"TabStop", false}}};
const Style kShownLabel{.font = ui::Font{"MS Sans Serif", 8.25, true}, .props = {{"BackColor", kGrey}, {"BorderStyle", 1}}};
const Style kCaption{.props = {{"BackStyle", 0}}};

constexpr const char* kAllHours = "select * from THEU order by THEU_Date DESC;";
// Splits the list on the section code, where an asterisk marks the non-productive hours. A row
// whose section is null meets neither this condition nor the one below, so it appears only among
// all hours.
constexpr const char* kJobHours = "select * from THEU where THEU_Codsec <> '*' order by THEU_Date DESC;";
constexpr const char* kEventHours = "select * from THEU where THEU_Codsec = '*' order by THEU_Date DESC;";

// Locked cells cannot be typed in. Done hours are corrected through the detail frame, whose
// handler writes the cell itself.
ColumnLine Shown(std::string header, std::string field, double width) {
    return Column(std::move(header), std::move(field), width).Locked();
}

// The order of the grid columns is a contract: the handlers address them by number, from 1 for the
// date to 10 for the notes. Columns 3 and 5 have no field because DBG_Liste_DataFill writes the
// names there. Inserting or moving a column means changing the numbers in DBG_Liste_DataFill,
// Show_Detail and CMD_OKModif_Click.
ui::FormDesign Make() {
    return Window("FHEULISTE", "Liste des Temps", 12900, 8640)
        .Back(kBack).Border(ui::BorderStyle::FixedSingle).NoMinButton().NoMaxButton()
        .Font({"MS Sans Serif", 8.25, true})
        .Controls({
            OptionButton("OPT_Select", {120, 150, 2200, 300}, "Toutes les heures").Back(kBack).Set("Value", true).Tab(1),
            OptionButton("OPT_TypeHeu", {2520, 150, 2700, 300}, "Heures sur affaires/OF").Index(0).Back(kBack).Tab(2),
            OptionButton("OPT_TypeHeu", {5400, 150, 2700, 300}, "Heures non productives").Index(1).Back(kBack).Tab(3),
            CommandButton("Cmd_ToolBar", {8400, 60, 780, 450}, "Sélect.").Index(0).Tip("Sélection").NoTabStop(),
            CommandButton("Cmd_ToolBar", {9195, 60, 780, 450}, "Rech.").Index(1).Tip("Recherche").NoTabStop(),
            CommandButton("Cmd_ToolBar", {9990, 60, 780, 450}, "Tri").Index(2).Tip("Classer").NoTabStop(),
            CommandButton("Cmd_ToolBar", {10785, 60, 780, 450}, "Impr.").Index(3).Tip("Imprimer").NoTabStop(),
            CommandButton("Cmd_ToolBar", {11580, 60, 780, 450}, "Excel").Index(4).Tip("Exporter vers Excel").NoTabStop(),
            CommandButton("Cmd_RestaureSQL", {12375, 60, 390, 450}, "<").Tip("Restauration de la liste initiale").NoTabStop(),
            DataSource("DBD_HEU"),
            Grid("DBG_Liste", {120, 600, 12645, 6840}).Font(kGridFont).Bound("DBD_HEU").Tab(0)
                .Tip("Liste des Temps").Set("VirtualMode", true)
                .Set({{"HeaderFontName", kGridFont.Name}, {"HeaderFontSize", kGridFont.Size}, {"HeaderFontBold", true}})
                .Columns({Shown("Date", "THEU_Date", 9).Type(ui::cell::Date), Shown("Code Opé", "THEU_CodOpe", 8),
                          Shown("Nom", "", 14), Shown("Code Section", "THEU_CodSec", 10), Shown("Section", "", 13),
                          Shown("Even. Paye", "THEU_EvenPaye", 8), Shown("Affaire", "THEU_NumAff", 8),
                          Shown("Nbr HPlan", "THEU_NbrHPlan", 8).Type(ui::cell::Float).Align(1),
                          Shown("NbrH Rea", "THEU_NbrHRea", 8).Type(ui::cell::Float).Align(1),
                          Shown("Notes", "THEU_Notes", 14)}),

            Frame("FRM_Detail", {2400, 1800, 8100, 3600}, "Détail").Back(kGreen).Hidden(),
            Label("LBL_Date", {240, 360, 1500, 285}, "Date").In("FRM_Detail").Like(kCaption),
            TextBox("CTX_Date", {1800, 330, 1500, 315}).In("FRM_Detail").Like(kShown),
            Label("LBL_Ope", {240, 780, 1500, 285}, "Opérateur").In("FRM_Detail").Like(kCaption),
            TextBox("CTX_CodOpe", {1800, 750, 900, 315}).In("FRM_Detail").Like(kShown),
            Label("CTL_NOMOPE", {2760, 750, 3600, 315}).In("FRM_Detail").Like(kShownLabel),
            Label("LBL_Sec", {240, 1200, 1500, 285}, "Section").In("FRM_Detail").Like(kCaption),
            TextBox("CTX_CodSec", {1800, 1170, 900, 315}).In("FRM_Detail").Like(kShown),
            Label("CTL_SECTION", {2760, 1170, 3600, 315}).In("FRM_Detail").Like(kShownLabel),
            Label("LBL_Evp", {240, 1620, 1500, 285}, "Evèn. paye").In("FRM_Detail").Like(kCaption),
            TextBox("CTX_EVP", {1800, 1590, 900, 315}).In("FRM_Detail").Like(kShown),
            Label("LBL_Aff", {3360, 1620, 1300, 285}, "Affaire/OF").In("FRM_Detail").Like(kCaption),
            TextBox("CTX_AFF", {4680, 1590, 1500, 315}).In("FRM_Detail").Like(kShown),
            Label("LBL_Pla", {240, 2040, 1500, 285}, "Nbr H planifié").In("FRM_Detail").Like(kCaption),
            TextBox("CTX_NBRHPLA", {1800, 2010, 900, 315}).In("FRM_Detail").Like(kShown).Set("Alignment", 1),
            Label("LBL_Rea", {3360, 2040, 1300, 285}, "Nbr H relevé").In("FRM_Detail").Like(kCaption),
            TextBox("CTX_NBRHREA", {4680, 2010, 900, 315}).In("FRM_Detail").Like(kShown).Set("Alignment", 1).Set("TabStop", true),
            CommandButton("CMD_Suppr", {240, 2820, 1380, 420}, "Supprimer").In("FRM_Detail"),
            CommandButton("CMD_Modif", {1800, 2820, 1380, 420}, "Modifier").In("FRM_Detail"),
            CommandButton("CMD_OKModif", {3360, 2820, 1380, 420}, "Enregistrer").In("FRM_Detail"),
            CommandButton("CMD_AnnulModif", {4920, 2820, 1380, 420}, "Annuler").In("FRM_Detail"),
            CommandButton("CMD_Fermer", {6480, 2820, 1380, 420}, "Fermer").In("FRM_Detail"),

            PictureBox("PIC_Bas", {0, 7560, 12900, 600}).Back(kBack).Set("Align", 2).Set("BorderStyle", 0),
            CommandButton("CMD_REFRESH", {120, 90, 1100, 420}, "Ac&tu.").In("PIC_Bas").Tip("Actualiser l'affichage"),
            Label("LBL_Hint", {1440, 180, 4800, 285}, "(Double-clic pour modifier la saisie)").In("PIC_Bas").Like(kCaption),
            CommandButton("Cmd_Quitter", {11580, 90, 1100, 420}, "&Quit").In("PIC_Bas"),
        });
}

// A null name or label is shown as an empty cell.
std::string Text_Of(const db::Value& v) { return v.IsNull() ? std::string() : v.AsText(); }

// A number in the user's form: 2.5 reads 2,5 where the decimal separator is a comma.
std::string Local_Number(double v) {
    std::string t = db::Value(v).AsText();
    // Where the separator is a point, the text is returned unchanged.
    if (core::Decimal_Is_Comma())
        for (char& c : t)
            if (c == '.') c = ',';
    return t;
}

}  // namespace

// Built once and kept, so Form_Load can also take the original caption from it.
const ui::FormDesign& FHEULISTE::Design() {
    static const ui::FormDesign design = Make();
    return design;
}

FHEULISTE::FHEULISTE(ui::App& app) : Form(app, Design()) {
    // Only the column and the row are passed on; the other arguments of the event are not used.
    DBG_Liste.DataFill = [this](int c, int r, int, bool, bool&) { DBG_Liste_DataFill(c, r); };
    DBG_Liste.DblClick = [this](int, int r) {
        // Row numbers below 1 are not data rows. Nothing opens while the window is still loading.
        if (r >= 1 && !Window_Loading) Show_Detail(r);
    };
    DBG_Liste.KeyDown = [this](int& k, int s) { DBG_Liste_KeyDown(k, s); };
    DBG_Liste.Click = [this](int c, int r) { DBG_Liste_Click(c, r); };
    Ctl<ui::CommandButton>("CMD_Modif").Click = [this] { CMD_Modif_Click(); };
    Ctl<ui::CommandButton>("CMD_OKModif").Click = [this] { CMD_OKModif_Click(); };
    Ctl<ui::CommandButton>("CMD_Suppr").Click = [this] { CMD_Suppr_Click(); };
    Ctl<ui::CommandButton>("CMD_Fermer").Click = [this] { Close_Detail(); };
    // Cancel and Close do the same thing: a value typed but not saved is simply dropped.
    Ctl<ui::CommandButton>("CMD_AnnulModif").Click = [this] { Close_Detail(); };
    Ctl<ui::CommandButton>("CMD_REFRESH").Click = [this] { CMD_REFRESH_Click(); };
    Ctl<ui::CommandButton>("Cmd_Quitter").Click = [this] { Unload(); };
    Ctl<ui::OptionButton>("OPT_Select").Click = [this] { Filter(kAllHours); };
    Ctl<ui::OptionButton>("OPT_TypeHeu", 0).Click = [this] { Filter(kJobHours); };
    Ctl<ui::OptionButton>("OPT_TypeHeu", 1).Click = [this] { Filter(kEventHours); };
    for (int i = 0; i <= 4; ++i)
        Ctl<ui::CommandButton>("Cmd_ToolBar", i).Click = [this, i] { Cmd_ToolBar_Click(i); };
    Ctl<ui::CommandButton>("Cmd_RestaureSQL").Click = [this] { Cmd_RestaureSQL_Click(); };
}

void FHEULISTE::Open(const core::Menu_Request& request) {
    // Stored before Show because Form_Load disables the writing controls from it.
    read_only_ = request.read_only;
    Show(request.mode);
}

// The order matters: the query and the two lookup tables are in place before the data source is
// refreshed, since filling a row needs all of them.
void FHEULISTE::Form_Load() {
    core::Set_Form_Help(*this);
    // Stays true until Form_Activate. Meanwhile a double-click or F4 on the grid does not open the
    // detail frame.
    Window_Loading = true;
    core::Calibre_Ecran(*this, true);
    core::Declare_State& s = core::Declare();
    // Starts from the caption of the design and not from the current one, so the folder name is
    // not appended twice if the form loads again.
    SetCaption(Design().caption + std::string(20, ' ') + s.Data_Folder_Name);
    if (read_only_) {
        for (const char* b : {"CMD_Modif", "CMD_OKModif", "CMD_Suppr"}) Ctl<ui::CommandButton>(b).SetEnabled(false);
        // Besides the disabled buttons, the data source itself is set to read only.
        DBD_HEU.SetReadOnly(true);
    }
    DBD_HEU.SetDatabaseName(core::Join_Path(s.Main_Db_Folder, s.Main_Db_File));
    DBD_HEU.SetRecordSource(kInitialQuery);
    try {
        // Both lookup tables stay open as long as the window does, because DBG_Liste_DataFill
        // seeks in them for each row it fills. Form_Unload closes them.
        Operators_ = s.Main_Db.OpenRecordset("TOPE", db::RecordsetType::Table, {}, {.readOnly = true});
        Operators_.SetIndex("PrimaryKey");
        Sections_ = s.Main_Db.OpenRecordset("TSEC", db::RecordsetType::Table, {}, {.readOnly = true});
        Sections_.SetIndex("PrimaryKey");
        s.Main_Db.ReleaseLocks();
    } catch (const db::Error& e) {
        // The window still opens after this message. The list is shown, with names or labels blank
        // where their table is not open.
        app().MsgBox("Proc. Form_Load  err. : " + e.Description());
    }
    core::Init_Séparateur(*this);
    DBG_Liste.SetOperationMode(ui::op_mode::SingleSelect);
    DBD_HEU.RefreshReporting();
    // The history starts from the query just loaded, so that the list can be brought back to it.
    history_.Init(DBD_HEU.RecordSource());
    const double bar = Ctl<ui::PictureBox>("PIC_Bas").Height();
    // The grid takes the height left above the bottom bar, less a gap of 120. With an inner height
    // of 8160, a top of 600 and a bar of 600, that gives 6840. The lower limit of zero avoids a
    // negative height in a very small window.
    DBG_Liste.SetHeight(std::max(0.0, ScaleHeight() - DBG_Liste.Top() - bar - 120));
}

// Ends the loading phase opened by Form_Load; from here on the grid reacts to double-click and F4.
void FHEULISTE::Form_Activate() {
    app().SetMousePointer(ui::vbDefault);
    DBG_Liste.SetFocus();
    Window_Loading = false;
}

void FHEULISTE::Form_Unload(int&) {
    // The row source is cleared before the lookup tables are closed. A fill arriving later would
    // find them closed and write blank names, since look_up tests for that.
    core::Clear_Row_Source(*this);
    Operators_.Close();
    Sections_.Close();
}

void FHEULISTE::DBG_Liste_DataFill(int Col, int Row) {
    if (Col != 1) return;  // the whole row once: its bound cells are in
    // Takes the code from one cell of the row, seeks it in the table and writes the text found
    // into another cell.
    const auto look_up = [&](db::Recordset& table, int keyCol, int toCol, const char* field) {
        std::string shown;
        try {
            const std::string key = DBG_Liste.Text(keyCol, Row);
            // An empty code is not searched for, and neither is a table that failed to open.
            if (table.IsOpen() && !key.empty()) {
                table.Seek("=", {key});
                if (!table.NoMatch()) shown = Text_Of(table.Get(field));
            }
        } catch (const db::Error& e) {
            app().MsgBox("Proc. FCMD_DataFill  err. : " + e.Description() + "  (0)");
        }
        // Written in every case, even when nothing was found, so that a row filled again does not
        // keep the name of its previous record.
        DBG_Liste.SetText(toCol, Row, shown);
    };
    look_up(Operators_, 2, 3, "TOPE_NOMOPE");
    look_up(Sections_, 4, 5, "TSEC_LIBSEC");
    // A payroll event in column 6 turns the whole row red. Black is set explicitly for the others,
    // otherwise a row that was red would stay so when it is filled with other data.
    DBG_Liste.SetForeColorRange(1, Row, DBG_Liste.MaxCols(), Row,
                                DBG_Liste.Text(6, Row).empty() ? ui::kBlack : kRed);
}

// Switches the grid between two modes: a click in column 0 allows several rows to be selected, and
// a click in a data cell returns to one.
void FHEULISTE::DBG_Liste_Click(int Col, int Row) {
    if (Row < 1) return;
    if (Col == 0) {
        DBG_Liste.SetOperationMode(ui::op_mode::MultiSelect);
        return;
    }
    if (DBG_Liste.OperationMode() == ui::op_mode::MultiSelect) {
        // The rows selected so far are released before the mode changes, then the clicked row is
        // made the active and only selected one.
        Clear_Row_Selection();
        DBG_Liste.SetActiveCell(1, Row);
        DBG_Liste.SetOperationMode(ui::op_mode::SingleSelect);
        DBG_Liste.SetSelModeSelected(Row, true);
    }
    core::Grid_Mark_Column(DBG_Liste);
}

void FHEULISTE::Clear_Row_Selection() {
    if (DBG_Liste.SelModeSelCount() > 0) DBG_Liste.ClearRowSelection();
}

void FHEULISTE::DBG_Liste_KeyDown(int& KeyCode, int) {
    // F4 is the keyboard equivalent of the double-click and obeys the same loading condition.
    if (KeyCode != ui::key::F4 || Window_Loading) return;
    if (DBG_Liste.ActiveRow() >= 1) Show_Detail(DBG_Liste.ActiveRow());
}

// Fills the frame from the cells of the grid and not from the database, so the name and label are
// those already looked up by DBG_Liste_DataFill.
void FHEULISTE::Show_Detail(int row) {
    // In virtual mode a row number may be within the grid and yet have no record behind it, hence
    // the third test.
    if (row < 1 || row > DBG_Liste.MaxRows() || !DBG_Liste.RowHasRecord(row)) return;
    // This number is what CMD_OKModif_Click and CMD_Suppr_Click act on later; Close_Detail sets it
    // back to -1.
    detail_row_ = row;
    // The frame lies over the grid, so it is brought to the front before it is shown.
    FRM_Detail.ZOrder(0);
    FRM_Detail.SetVisible(true);
    Ctl<ui::TextBox>("CTX_Date").SetText(DBG_Liste.Text(1, row));
    Ctl<ui::TextBox>("CTX_CodOpe").SetText(DBG_Liste.Text(2, row));
    Ctl<ui::Label>("CTL_NOMOPE").SetCaption(DBG_Liste.Text(3, row));
    Ctl<ui::TextBox>("CTX_CodSec").SetText(DBG_Liste.Text(4, row));
    Ctl<ui::Label>("CTL_SECTION").SetCaption(DBG_Liste.Text(5, row));
    Ctl<ui::TextBox>("CTX_EVP").SetText(DBG_Liste.Text(6, row));
    Ctl<ui::TextBox>("CTX_AFF").SetText(DBG_Liste.Text(7, row));
    Ctl<ui::TextBox>("CTX_NBRHPLA").SetText(Local_Number(DBG_Liste.NumberValue(8, row)));
    // The value is shown with the user's decimal separator. The box remains locked until
    // CMD_Modif_Click opens it.
    CTX_NBRHREA.SetText(Local_Number(DBG_Liste.NumberValue(9, row)));
    CTX_NBRHREA.SetFocus();
}

// Read only: the writing buttons are disabled, and their handlers do nothing either.
bool FHEULISTE::Refuse_Read_Only() { return read_only_; }

// Opens only the done hours for typing; the other boxes stay locked. Nothing is saved until
// CMD_OKModif_Click.
void FHEULISTE::CMD_Modif_Click() {
    if (Refuse_Read_Only()) return;
    CTX_NBRHREA.SetBackColor(ui::kWhite);
    CTX_NBRHREA.SetLocked(false);
    CTX_NBRHREA.SetFocus();
}

void FHEULISTE::CMD_OKModif_Click() {
    if (Refuse_Read_Only()) return;
    double hours = 0;
    try {
        // The text is converted before the question is asked. If it is not a number, the frame
        // stays open with the focus on the box, and the row is unchanged.
        hours = core::Text_To_Double(CTX_NBRHREA.Text());
    } catch (const core::Runtime_Error&) {
        app().MsgBox("Saisie incorrecte");
        CTX_NBRHREA.SetFocus();
        return;
    }
    // Answering Cancel writes nothing but still closes the frame, so the typed value is lost.
    if (app().MsgBox("Modifier cette saisie de temps ?", ui::vbOKCancel) == ui::vbOK) {
        // The row shown in the frame, wherever the data source's cursor is now.
        const int row = detail_row_;
        // The number is tested again, since the list may have become shorter after the frame was
        // opened.
        if (row >= 1 && row <= DBG_Liste.MaxRows() && DBG_Liste.RowHasRecord(row)) {
            DBG_Liste.SetText(9, row, Local_Number(hours));
            // The row is flagged as changed by hand because the cell was set from code; SaveRow
            // then sends it to the data source.
            DBG_Liste.SetRowChanged(row, true);
            DBG_Liste.SaveRow(row);
        }
    }
    Close_Detail();
}

// Deletes through the grid, which passes the deletion on to its data source. The frame closes
// whether the user agrees, cancels or gets an error.
void FHEULISTE::CMD_Suppr_Click() {
    if (Refuse_Read_Only()) return;
    if (app().MsgBox("Supprimer cette saisie de temps ?", ui::vbOKCancel) == ui::vbOK) {
        const int row = detail_row_;
        if (row >= 1 && row <= DBG_Liste.MaxRows() && DBG_Liste.RowHasRecord(row)) {
            try {
                // The action works on a range of rows; giving the same number to both ends limits
                // it to this one.
                DBG_Liste.SetRow(row);
                DBG_Liste.SetRow2(row);
                DBG_Liste.SetAction(ui::action::DeleteRow);
            } catch (const db::Error& e) {
                app().MsgBox(e.Description());
            }
        }
    }
    Close_Detail();
}

// Common way out of the frame for saving, deleting, cancelling and closing. It undoes what
// CMD_Modif_Click did to the box, so the next row opens locked.
void FHEULISTE::Close_Detail() {
    CTX_NBRHREA.SetBackColor(kGrey);
    CTX_NBRHREA.SetLocked(true);
    FRM_Detail.SetVisible(false);
    // With -1 the writing handlers fail their row test, so they cannot act on a row that is no
    // longer displayed.
    detail_row_ = -1;
    DBG_Liste.SetFocus();
}

// Replaces the whole query of the list with one of the three fixed ones. The new query is not
// added to history_, which records selections and sorts.
void FHEULISTE::Filter(const std::string& query) {
    app().SetMousePointer(ui::vbHourglass);
    DBG_Liste.SetFocus();
    // Done before the new query is set, so that a condition belonging to the previous list does
    // not carry over.
    core::Clear_Base_Condition(*this);
    DBD_HEU.SetRecordSource(query);
    try {
        DBD_HEU.Refresh();
        // An empty result has no first record to move to.
        if (DBD_HEU.RecordCount() > 0) DBD_HEU.MoveFirst();
    } catch (const ui::Error& e) {
        app().MsgBox(e.what());
    }
    // The grid is given as many rows as the new query returned; without this it would keep the
    // length of the previous list.
    DBG_Liste.SetMaxRows(DBD_HEU.RecordCount());
    app().SetMousePointer(ui::vbDefault);
}

void FHEULISTE::Cmd_ToolBar_Click(int index) {
    // Before printing, the source is moved to its last record and back, so it has been read to the
    // end and starts from the first one.
    if (index == core::Op_Print && DBD_HEU.RecordCount() > 0) {
        DBD_HEU.MoveLast();
        DBD_HEU.MoveFirst();
    }
    // Printing an empty list does nothing. The other operations run even then, so a selection that
    // returned no row can still be changed.
    if (index != core::Op_Print || DBD_HEU.RecordCount() > 0) {
        core::Opération_liste(index, DBG_Liste, DBD_HEU);
        // Pushed after the operation, when the data source already holds the query that the
        // selection or sort produced.
        if (index == core::Op_Selection || index == core::Op_Sort) history_.Push(DBD_HEU.RecordSource());
        // Puts the cursor back on the first record after printing.
        if (index == core::Op_Print && DBD_HEU.RecordCount() > 0) DBD_HEU.MoveFirst();
    }
    DBG_Liste.SetFocus();
}

// Takes a query from the history and reloads the list with it, but only if it differs from the one
// displayed.
void FHEULISTE::Cmd_RestaureSQL_Click() {
    const std::string q = history_.Pop();
    if (q != DBD_HEU.RecordSource()) {
        DBD_HEU.SetRecordSource(q);
        // Drawing is suspended while the rows are replaced. It is turned on again after the try
        // block, so a failed refresh does not leave the grid frozen.
        DBG_Liste.SetRedraw(false);
        // Drops the row count held for the previous query, which need not fit the restored one.
        if (DBG_Liste.VirtualMode()) DBG_Liste.SetVirtualMaxRows(-1);
        try {
            DBD_HEU.Refresh();
        } catch (const ui::Error& e) {
            app().MsgBox(e.what());
        }
        DBG_Liste.SetRedraw(true);
    }
    DBG_Liste.SetFocus();
}

// Runs the current query again, so the filter, selection and sort in force are kept while changes
// made elsewhere to THEU appear.
void FHEULISTE::CMD_REFRESH_Click() {
    try {
        DBD_HEU.Refresh();
    } catch (const ui::Error& e) {
        app().MsgBox(e.what());
    }
    DBG_Liste.SetFocus();
}

}  // namespace timerec
