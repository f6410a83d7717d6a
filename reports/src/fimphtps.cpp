/*
 * Prints the history of recorded times, filtered by period, operator, section and one charging
 * option such as an order, a job or an event. Choosing an option shows its value box and loads a
 * matching pick list, from the production or the commercial base; clicking a row copies its code
 * into the box. A print button gathers the boxes into a History_Selection, turns it into criteria,
 * fills the local table with them and shows F_RPT through the shared request block. The option
 * number ties together the buttons, the boxes and the lists.
 */
#include "reports/fimphtps.h"

#include "app/menu.h"
#include "grid/grid_edit.h"
#include "korvsys/files.h"
#include "reports/f_rpt.h"
#include "reports/history.h"
#include "reports/payroll.h"
#include "reports/period_boxes.h"
#include "reports/report_request.h"
#include "services/declare.h"
#include "services/paths.h"
#include "services/runtime.h"
#include "services/trad.h"
#include "services/translate_form.h"
#include "services/ui_helpers.h"
#include "templates/templates.h"
#include "text/utf8.h"
#include "ui/design.h"

namespace reports {

namespace {

// Indexed by option number, not by place on the form. Slot 3 is null because the option for no
// selection has no box, which is why the loops over the boxes run through 0, 1, 2, 4 and 5.
const char* const kValueBoxes[] = {"CTX_NumOF", "CTX_AffSTD", "CTX_AffSM", nullptr, "CTX_EVP", "CTX_TYPTRAV"};

std::string Production_Path() {
    const auto& d = core::Declare();
    return core::Join_Path(d.Main_Db_Folder, d.Main_Db_File);
}
std::string Commercial_Path() {
    const auto& d = core::Declare();
    // An empty folder gives an empty path and not a bare file name, so the result still tells that
    // there is no commercial base.
    return d.Commercial_Db_Folder.empty() ? std::string() : core::Join_Path(d.Commercial_Db_Folder, d.Commercial_Db_File);
}

}  // namespace

const ui::FormDesign& FIMPHTPS::Design() {
    using namespace ui::design;
    static const Style date{.font = ui::Font{"Arial", 11.25, true}, .props = {{"BackColor", 0xEEEEEE}, {"MaxLength", 10}}};
    // Value boxes start hidden and outside the tab order; choosing an option shows the one that
    // belongs to it.
    static const Style value{.font = ui::Font{"Arial", 11.25, true}, .props = {{"BackColor", 0xEEEEEE}, {"Visible", false}, {"TabStop", false}}};
    static const Style option{.props = {{"BackColor", 0xFFFFFF}}};
    static const Style label{.props = {{"BackColor", 0xC0FFFF}}};
    static const ui::FormDesign design =
        Window("FIMPHTPS", "Historique des temps", 11910, 7620)
            .Border(ui::BorderStyle::FixedSingle).NoControlBox().NoMinButton().NoMaxButton().NotInTaskbar()
            .Back(0xC0FFFF).Font(ui::Font{"Arial", 8.25}).Help(646)
            .Controls({
                DataSource("DBD_OPE", "select * from TOPE ORDER BY TOPE_CODOPE").Set("ReadOnly", true),
                DataSource("DBD_SEC", "select * from TSEC order by TSEC_CODSEC").Set("ReadOnly", true),
                DataSource("DBD_Liste").Set("ReadOnly", true),
                Label("CTL_Label1", {240, 465, 1200, 255}, "Période du").Index(0).Like(label),
                TextBox("CTX_DATE", {1560, 420, 1500, 375}).Index(0).Like(date).Tab(0),
                CommandButton("Cmd_Cal_Date", {3090, 420, 375, 375}, "...").Tip("Appel calendrier").NoTabStop(),
                Label("CTL_Label1", {3780, 465, 400, 255}, "au").Index(1).Like(label),
                TextBox("CTX_DATE", {4260, 420, 1500, 375}).Index(1).Like(date).Tab(1),
                CommandButton("fpBtn1", {5790, 420, 375, 375}, "...").Tip("Appel calendrier").NoTabStop(),
                Label("CTL_Label1", {240, 1245, 1200, 255}, "Opérateur").Index(2).Like(label),
                DataCombo("DBC_OPE", {1560, 1200, 6015, 315}).Set("RowSource", "DBD_OPE").Tab(2)
                    .Columns({Column("Code", "TOPE_CodOpe", 800), Column("NOM", "TOPE_NomOpe", 2400),
                              Column("Prénom", "TOPE_Prenom", 2000)}),
                CommandButton("CMD_ClearOpe", {7620, 1200, 375, 315}, "X").Tip("Effacer la sélection").NoTabStop(),
                Label("CTL_Label1", {240, 1965, 1200, 255}, "Section").Index(3).Like(label),
                DataCombo("DBC_SEC", {1560, 1920, 4000, 315}).Set("RowSource", "DBD_SEC").Tab(3)
                    .Columns({Column("Code", "TSEC_CodSec", 800), Column("Libellé", "TSEC_LibSec", 2800)}),
                CommandButton("CMD_ClearSec", {5610, 1920, 375, 315}, "X").Tip("Effacer la sélection").NoTabStop(),
                Label("CTL_Label1", {60, 2580, 6500, 255}, "Imputation (N° affaire, n° de lancement, n° d'OF, code évènement)").Index(4).Like(label),
                CommandButton("CMD_ClearAff", {11460, 2460, 375, 315}, "X").Tip("Effacer la sélection").NoTabStop().Hidden(),
                Frame("Frm_AFFOF", {60, 2820, 11775, 3795}).Back(0xFFFFFF),
                OptionButton("BXO_AFFOF", {120, 240, 2820, 300}, "&Pas de sélection (tout)").In("Frm_AFFOF").Index(3).Like(option).Tab(4),
                OptionButton("BXO_AFFOF", {120, 660, 2820, 300}, "&O.F. individuel").In("Frm_AFFOF").Index(0).Like(option).Tab(5),
                OptionButton("BXO_AFFOF", {120, 1080, 2820, 300}, "OFs d'une affaire &standard").In("Frm_AFFOF").Index(1).Like(option).Tab(6),
                Line("LIN_Separ", {120, 1530, 4200, 0}).In("Frm_AFFOF"),
                OptionButton("BXO_AFFOF", {120, 1680, 2820, 300}, "Affaires sur &mesure").In("Frm_AFFOF").Index(2).Like(option).Tab(7),
                OptionButton("BXO_AFFOF", {120, 2100, 2820, 300}, "Type de travaux (sur mesure)").In("Frm_AFFOF").Index(5).Like(option).Tab(8),
                OptionButton("BXO_AFFOF", {120, 2520, 2820, 300}, "&Evènements spéciaux").In("Frm_AFFOF").Index(4).Like(option).Tab(9),
                TextBox("CTX_NumOF", {3000, 615, 1260, 375}).In("Frm_AFFOF").Like(value).Set("MaxLength", 6),
                TextBox("CTX_AffSTD", {3000, 1035, 1260, 375}).In("Frm_AFFOF").Like(value).Set("MaxLength", 5),
                TextBox("CTX_AffSM", {3000, 1635, 1260, 375}).In("Frm_AFFOF").Like(value).Set("MaxLength", 5),
                TextBox("CTX_TYPTRAV", {3000, 2055, 1260, 375}).In("Frm_AFFOF").Like(value).Set("MaxLength", 3),
                TextBox("CTX_EVP", {3000, 2475, 1260, 375}).In("Frm_AFFOF").Like(value).Set("MaxLength", 4),
                Label("CTL_TitreChoix", {4560, 120, 7000, 255}, "Liste de choix").In("Frm_AFFOF").Hidden()
                    .Font(ui::Font{"Arial", 9, true}).Back(0xFFFFFF),
                Label("CTL_Infos", {4560, 1560, 7080, 600}, "Aucune sélection").In("Frm_AFFOF")
                    .Font(ui::Font{"Arial", 20.25, true}).Fore(0x808080).Back(0xFFFFFF).Set("Alignment", 2),
                Grid("DBG_Liste", {4560, 420, 7080, 3240}).In("Frm_AFFOF").Bound("DBD_Liste").Hidden()
                    .Set({{"OperationMode", 2}, {"MaxCols", 3}})
                    .Columns({Column("    ", "col1", 9).Locked(), Column("    ", "col2", 22).Locked(),
                              Column("    ", "col3", 17).Locked()}),
                CommandButton("Cmd_Imprimer", {240, 6690, 1215, 375}, "&Aperçu").Index(0).Tip("Aperçu").Tab(10),
                CommandButton("Cmd_Imprimer", {1560, 6690, 1215, 375}, "&Impr").Index(1).Tip("Impression par défaut").Tab(11),
                CommandButton("Cmd_Imprimer", {2880, 6690, 1215, 375}, "I&mpr/chx").Index(2).Tip("Impression avec choix").Tab(12),
                CommandButton("Cmd_Quitter", {10440, 6690, 1215, 375}, "&Quit").Tab(13),
            });
    return design;
}

FIMPHTPS::FIMPHTPS(ui::App& app) : Form(app, Design()) {
    Wire_Period_Boxes(*this, "Cmd_Cal_Date", "fpBtn1", [this](int i) { Check_Date_Box(Date_Box(i)); });
    DBC_OPE.KeyDown = [this](int& KeyCode, int) { List_KeyDown(DBC_OPE, KeyCode); };
    DBC_SEC.KeyDown = [this](int& KeyCode, int) { List_KeyDown(DBC_SEC, KeyCode); };
    Ctl<ui::CommandButton>("CMD_ClearOpe").Click = [this] {
        DBC_OPE.SetText("");
        DBC_OPE.SetFocus();
    };
    Ctl<ui::CommandButton>("CMD_ClearSec").Click = [this] {
        DBC_SEC.SetText("");
        DBC_SEC.SetFocus();
    };
    CMD_ClearAff.Click = [this] {
        // Clears all five boxes, though at most one is showing. The chosen option and its list
        // stay as they are, so another row can be picked at once.
        for (int o : {0, 1, 2, 4, 5}) Value_Box(o)->SetText("");
    };
    for (int i = 0; i <= 5; ++i) Ctl<ui::OptionButton>("BXO_AFFOF", i).Click = [this, i] { BXO_AFFOF_Click(i); };
    DBG_Liste.Click = [this](int c, int r) { DBG_Liste_Click(c, r); };
    DBG_Liste.DblClick = [this](int c, int r) { DBG_Liste_Click(c, r); };
    // Only these three boxes search the list while the user types; the order and standard job
    // boxes are filled by hand or by a click on a row.
    for (const char* name : {"CTX_AffSM", "CTX_EVP", "CTX_TYPTRAV"}) {
        ui::TextBox& box = Ctl<ui::TextBox>(name);
        // Capturing box by reference binds to the control itself and not to the loop's local name,
        // so the handler remains valid after the loop.
        box.Change = [this, &box] {
            std::string t = box.Text();
            // Spaces around the text are left out of the search: for two spaces, AB and one space,
            // b is 2 and e is 3, which gives AB. A box with nothing but spaces starts no search
            // and leaves the active row where it is.
            size_t b = t.find_first_not_of(' '), e = t.find_last_not_of(' ');
            if (b != std::string::npos) Find_In_List(t.substr(b, e - b + 1));
        };
    }
    for (int i = 0; i <= 2; ++i) Ctl<ui::CommandButton>("Cmd_Imprimer", i).Click = [this, i] { Cmd_Imprimer_Click(i); };
    Ctl<ui::CommandButton>("Cmd_Quitter").Click = [this] { Cmd_Quitter_Click(); };
}

// Gives null for option 3 and for numbers outside 0 to 5. Code that passes a number it has not
// narrowed down must test the result before using it.
ui::TextBox* FIMPHTPS::Value_Box(int option) const {
    if (option < 0 || option > 5 || !kValueBoxes[option]) return nullptr;
    return &Ctl<ui::TextBox>(kValueBoxes[option]);
}

// Falls back to Option_None when no button is set, so callers treat that case like the button for
// no selection.
int FIMPHTPS::Chosen_Option() const {
    for (int i = 0; i <= 5; ++i)
        if (Ctl<ui::OptionButton>("BXO_AFFOF", i).Value()) return i;
    return Option_None;
}

void FIMPHTPS::Form_Load() {
    core::Child_Form_Position(*this);
    core::Set_Data_Controls(*this, Production_Path());
    // The job and works type lists are read from the commercial base, so without one their two
    // options are hidden.
    if (core::Declare().Commercial_Db_Folder.empty()) {
        Ctl<ui::OptionButton>("BXO_AFFOF", 2).SetVisible(false);
        Ctl<ui::OptionButton>("BXO_AFFOF", 5).SetVisible(false);
    }
    Ctl<ui::OptionButton>("BXO_AFFOF", 3).SetValue(true);
    SetCaption(Caption() + std::string(20, ' ') + core::Declare().Data_Folder_Name);
}

void FIMPHTPS::Form_Activate() { app().SetMousePointer(ui::vbDefault); }

// Switches the form to another option in four steps: empty the boxes, pick the database, query and
// headings, load the list, then show either the grid or a notice. The order matters because the
// later steps rely on the boxes being hidden and the source being loaded.
void FIMPHTPS::BXO_AFFOF_Click(int Index) {
    for (int o : {0, 1, 2, 4, 5}) {
        Value_Box(o)->SetVisible(false);
        // Emptied as well as hidden, so a code typed under one option cannot be taken for a value
        // of the next.
        Value_Box(o)->SetText("");
    }
    CTL_TitreChoix.SetVisible(true);
    for (int c = 1; c <= 3; ++c) DBG_Liste.SetText(c, 0, "    ");
    const bool commercial = !core::Declare().Commercial_Db_Folder.empty();
    struct List { std::string database, query; const char* headers[3]; };
    List list;
    // Every query names its columns col1 to col3, since the grid is bound to those names, and
    // fills a missing third one with an empty text. The first column must hold the code: it is the
    // one copied on a click and compared while typing.
    switch (Index) {
    case Option_Order:
        list = {Production_Path(), "select TOFA_NUMOF as col1, TOFA_CODART as col2, TOFA_IMPUT as col3 from TOFA order by TOFA_NUMOF Desc;",
                {"N° OF", "Article", "Imput."}};
        break;
    case Option_Standard_Job:
        // The query stays empty here because it depends on whether there is a commercial base; it
        // is built below, once the database is set.
        list = {Production_Path(), "", {" ", "Article", " "}};
        break;
    case Option_Job:
        list = {Commercial_Path(),
                "select TAFF_NumAff as col1, TAFF_CODCLI as col2, TAFF_LIBOPE as col3 from TAFF order by TAFF_DatCrea desc, TAFF_NumAff desc;",
                {"N° aff", "Client", "Lib. opé. "}};
        break;
    case Option_Works_Type:
        list = {Commercial_Path(), "select TTYP_Code as col1, TTYP_Libelle as col2, '' as col3 from TTYP order by TTYP_Code;",
                {"Code", "Libellé", " "}};
        break;
    case Option_Event:
        list = {Production_Path(), "select TEVP_Code as col1, TEVP_LIBELLE as col2, '' as col3 from TEVP order by TEVP_code;",
                {"Code", "Libellé", " "}};
        break;
    default: break;
    }
    try {
        // This branch leaves the method early and skips the headings and the row count below, so
        // it has to set the visibility of the title, button, grid and notice itself.
        if (Index == Option_None) {
            CTL_TitreChoix.SetCaption("");
            CTL_TitreChoix.SetVisible(false);
            CMD_ClearAff.SetVisible(false);
            DBD_Liste.SetRecordSource("");
            DBD_Liste.Refresh();
            DBG_Liste.SetVisible(false);
            CTL_Infos.SetVisible(true);
            CTL_Infos.SetCaption("Aucun sélection");
            return;
        }
        CTL_TitreChoix.SetCaption(Ctl<ui::OptionButton>("BXO_AFFOF", Index).Caption());
        CMD_ClearAff.SetVisible(true);
        Value_Box(Index)->SetVisible(true);
        // Set before the refresh, because the lists come from two different bases and a query run
        // on the wrong one would not find its table.
        DBD_Liste.SetDatabaseName(list.database);
        if (Index == Option_Standard_Job) {
            // The standard jobs' base is attached to the list's database: its path is no SQL text.
            if (commercial) {
                // The source may still be the query of the previous option, perhaps written for
                // the other base. Clearing it keeps this refresh from running that query on the
                // production base.
                DBD_Liste.SetRecordSource("");
                DBD_Liste.Refresh();
                // Opened here when no list was shown before; attached once per connection.
                attached_ = DBD_Liste.OpenedDatabase().Attach(Commercial_Path());
                // The left join keeps orders whose TOFA_IMPUT matches no job: the TAFS columns are
                // then null and col1 falls back on TOFA_IMPUT. Grouping by label and TOFA_IMPUT
                // gives one row per job, so twenty orders charged to the same job show once. The
                // attached base is named by attached_, which is why the query is put together
                // here.
                list.query = "SELECT First(IIf([TAFS].[TAFS_CODCLI] Is Null,[TOFA].[TOFA_IMPUT],[TAFS_NumAff])) AS col1, "
                             "First(TOFA.TOFA_CodArt) AS col2, TAFS.TAFS_LibOpe AS col3 FROM TOFA LEFT JOIN [" + attached_ +
                             "].TAFS AS TAFS ON TOFA.TOFA_IMPUT = TAFS.TAFS_Numaff GROUP BY TAFS.TAFS_LibOpe, TOFA.TOFA_IMPUT "
                             "ORDER BY First(TOFA.TOFA_NumOF) DESC;";
            } else {
                // Without the commercial base there are no job labels to join, so the rows are the
                // distinct TOFA_IMPUT values alone, with col3 empty.
                list.query = "SELECT First(TOFA.TOFA_IMPUT) AS col1, First(TOFA.TOFA_CodArt) AS col2, '' AS col3 FROM TOFA "
                             "GROUP BY TOFA.TOFA_IMPUT ORDER BY First(TOFA.TOFA_NumOF) DESC;";
            }
        }
        DBD_Liste.SetRecordSource(list.query);
        DBD_Liste.Refresh();
    } catch (const std::exception& e) {
        // A failed load does not end the method: the headings and visibility are still set below
        // from whatever count the data source gives.
        app().MsgBox(e.what(), ui::vbOKOnly, std::string());
    }
    // Grid columns count from 1 and the headings array from 0, hence the shift by one; row 0 is
    // the heading row.
    for (int c = 1; c <= 3; ++c) DBG_Liste.SetText(c, 0, list.headers[c - 1]);
    // One test drives both controls, so the grid and the notice are never asked to show together.
    const bool rows = DBD_Liste.RecordCount() > 0;
    DBG_Liste.SetVisible(rows);
    CTL_Infos.SetVisible(!rows);
    if (!rows) CTL_Infos.SetCaption("Aucun élément");
    if (DBG_Liste.Visible()) DBG_Liste.SetFocus();
}

void FIMPHTPS::DBG_Liste_Click(int /*Col*/, int Row) {
    if (Row < 1) return;  // the header row chooses nothing
    DBG_Liste.SetActiveCell(1, Row);
    // The code goes to the box of the option chosen now. With no selection there is no box, and
    // the click only moves the active cell.
    if (ui::TextBox* box = Value_Box(Chosen_Option())) box->SetText(DBG_Liste.Text(1, Row));
}

// Moves the active cell to the first matching row and leaves the value box untouched. With codes
// 0123, 1199, 1204 and 1210, typing 12 stops at the third row, since 0123 contains it but does not
// begin with it. When nothing matches, the active cell stays where it was.
void FIMPHTPS::Find_In_List(const std::string& text) {
    const int n = DBG_Liste.MaxRows();
    if (n == 0 || DBD_Liste.RecordCount() == 0) return;
    // The rows are searched here, in the list's order: what was typed never enters a statement.
    // The first code that begins with it, as the database compares texts (letter case set aside).
    const size_t typed = utf8::Length(text);
    for (int r = 1; r <= n; ++r) {
        const std::string code = DBG_Liste.Text(1, r);
        // Lengths are counted in characters and not bytes, so an accented letter is never cut in
        // half. A code shorter than the typed text cannot begin with it and is passed over before
        // the comparison.
        if (utf8::Length(code) >= typed && db::CompareText(utf8::Left(code, typed), text) == 0) {
            DBG_Liste.SetActiveCell(1, r);
            return;
        }
    }
}

// Serves both the operator and the section list. KeyCode is a reference, and setting it to zero
// tells the list that the key has been dealt with. Delete empties the whole text, which lifts that
// filter.
void FIMPHTPS::List_KeyDown(ui::DataCombo& list, int& KeyCode) {
    if (KeyCode == ui::key::Return) {
        KeyCode = 0;
        core::Send_Keys("{TAB}");
    } else if (KeyCode == ui::key::Delete) {
        KeyCode = 0;
        list.SetText("");
    }
}

// Checks and collects everything first, and only then fills the local table and writes the
// request. Each refusal before the fill therefore returns with the earlier data and the request
// block untouched.
void FIMPHTPS::Cmd_Imprimer_Click(int Index) {
    for (int i = 0; i <= 1; ++i)
        if (!Check_Date_Box(Date_Box(i))) return;
    History_Selection s;
    // An empty box is not converted, and that bound keeps its default in the selection, so the
    // period may be given on one side only.
    if (!Date_Box(0).Text().empty()) s.start = core::Text_To_Date(Date_Box(0).Text());
    if (!Date_Box(1).Text().empty()) s.end = core::Text_To_Date(Date_Box(1).Text());
    // Turns the text of a list into the code in the first column of its row. A text that matches
    // no row gives a message, puts the focus back on the list and returns an empty optional, on
    // which the caller must stop. Callers use it only when there is a text, because an empty one
    // means no filter and not an unknown code.
    auto chosen = [&](ui::DataCombo& list, const std::string& text, const char* unknown) -> std::optional<std::string> {
        if (!list.MatchedWithList() && !list.ChooseText(text)) {
            app().MsgBox(core::TRAD(unknown), ui::vbOKOnly);
            list.SetFocus();
            return std::nullopt;
        }
        return list.RowCells(list.SelectedRow()).at(0);
    };
    std::string ope = DBC_OPE.Text();
    // An operator box holding only spaces counts as empty and sets no filter.
    if (ope.find_first_not_of(' ') != std::string::npos) {
        s.operatorCode = chosen(DBC_OPE, ope, "Opérateur inconnu");
        if (!s.operatorCode) return;
        // The text is kept beside the code: one is what the user saw, the other is what identifies
        // the row.
        s.operatorText = ope;
    }
    if (!DBC_SEC.Text().empty()) {
        s.sectionCode = chosen(DBC_SEC, DBC_SEC.Text(), "Section main d'oeuvre inconnue !!!");
        if (!s.sectionCode) return;
        s.sectionText = DBC_SEC.Text();
    }
    s.option = Chosen_Option();
    // With no selection there is no box, and the value keeps its default.
    if (ui::TextBox* box = Value_Box(s.option)) s.value = box->Text();
    // The pick list travels with the selection as pairs of first and second column, from row 1 so
    // that the headings are left out. It must still be the list of the chosen option when this
    // runs.
    for (int r = 1; r <= DBG_Liste.MaxRows(); ++r) s.list.emplace_back(DBG_Liste.Text(1, r), DBG_Liste.Text(2, r));
    auto& d = core::Declare();
    const History_Criteria criteria = Build_History_Criteria(s, !d.Commercial_Db_Folder.empty());
    app().SetMousePointer(ui::vbHourglass);
    try {
        long rows = Fill_History(d.Local_Db, Production_Path(), Commercial_Path(), criteria);
        if (rows == 0) {
            // The pointer goes back to normal before the question. Cancel stops here with the
            // request block unwritten; OK goes on and produces a report without rows.
            app().SetMousePointer(ui::vbDefault);
            if (app().MsgBox("Sélection vide ... Continuer ?", ui::vbOKCancel) == ui::vbCancel) return;
        }
        Report_Request_Block& q = Report_Request();
        // A path and a table name with the same index belong together: 1 is the local table just
        // filled, 2 the sections in the production base, 3 the jobs in the commercial base.
        q.Report_Db_Paths[1] = d.Local_Db.Name();
        q.Report_Table_Names[1] = "TMP_HTMPS";
        q.Report_Db_Paths[2] = Production_Path();
        q.Report_Table_Names[2] = "TSEC";
        q.Report_Db_Paths[3] = Commercial_Path();
        q.Report_Table_Names[3] = "TAFF";
        q.Report_File = core::Choose_Report_Template(sys::ProgramFolder(), "IMPHTMPS");
        // Each formula is tied to its slot by number, so the order of these lines is free. The
        // texts become quoted literals inside formulas, which is why they pass through
        // Formula_Literal with the quote mark to use.
        q.Report_Formula_Texts[6] = Formula_Literal(Date_Box(0).Text(), '\'');
        q.Report_Formula_Texts[7] = Formula_Literal(Date_Box(1).Text(), '\'');
        q.Report_Formula_Texts[5] = Formula_Literal(d.Company_Title, '"');
        q.Report_Formula_Texts[3] = Formula_Literal(criteria.text, '\'');
        // The button numbers have to stay in step with the cases in F_RPT: 0 shows the pages, 1
        // prints with the defaults and 2 prints through the dialogs.
        q.Report_Print_Mode = static_cast<std::int16_t>(Index);
        app().Get<F_RPT>().Show(ui::vbModal);
    } catch (const std::exception& e) {
        app().SetMousePointer(ui::vbDefault);
        app().MsgBox(e.what(), ui::vbOKOnly, std::string());
    }
    app().SetMousePointer(ui::vbDefault);
}

void FIMPHTPS::Cmd_Quitter_Click() {
    // The row sources are cleared while the form is still loaded, so this has to come before
    // Unload.
    core::Clear_Row_Source(*this);
    Unload();
}

}  // namespace reports
