// FHEUPLAN: what the board tells about a row and a cell. A double click on a row header shows the
// row's detail frame (the job or order on tabs 0 and 1, the section on tab 2, the operator on tab
// 3): its planned hours from the board's start on, day by day, and their total. F5 shows in the
// information strip what the active cell stands for. Nothing here writes.
#include "planning/fheuplan.h"

#include "plan_internal.h"
#include "services/declare.h"
#include "services/helpers.h"
#include "services/runtime.h"
#include "services/stock.h"
#include "services/trad.h"
#include "ui/ui.h"

namespace planning {

namespace {

// Shared by the detail rows and the totals, so that hours and their sum read alike in the frames;
// the F5 strip uses its own format.
constexpr const char* kHours = "### ##0.00";

// An order: six characters, the first a digit.
bool Is_Order(const std::string& number) { return number.size() == 6 && number[0] >= '0' && number[0] <= '9'; }

// A null day gives an empty text, so AsDate is not asked of a null value.
std::string Day_Text(const db::Value& v) { return v.IsNull() ? std::string() : core::Format(v.AsDate(), "dd/mm/yyyy"); }

// A number written plainly: its shortest decimal form with a full stop, a blank before it when
// it is not negative.
std::string Plain(double v) { return (v < 0 ? "" : " ") + db::Value(v).AsText(); }

// Adds one row at the bottom. Cells are counted from 0 and grid columns from 1, column 0 being the
// row header: cells[0] lands in column 1. The grid is never emptied here; callers set it to 0 rows
// first, or the new run would follow the previous one.
void Append(ui::Grid& g, const std::vector<std::string>& cells) {
    const int r = g.MaxRows() + 1;
    g.SetMaxRows(r);
    for (std::size_t i = 0; i < cells.size(); ++i) g.SetText(static_cast<int>(i) + 1, r, cells[i]);
}

// The run of rows of `q` (sorted on `key`) whose `key` is `code`, appended to `g` as day, job
// number, hours and the number's client; their hours summed. A closed query appends nothing.
template <class Client>
double Append_Run(db::Recordset& q, const char* key, const std::string& code, ui::Grid& g,
                  const Client& client) {
    double total = 0;
    if (!q.IsOpen()) return total;
    bool seen = false;
    for (q.MoveFirst(); !q.EOF(); q.MoveNext()) {
        // Rows before the run are skipped and the first other code after it ends the walk. With
        // codes A, B, B, C and B asked for, A is passed over, both B rows are appended and C stops
        // the loop. On an unsorted query the later rows of the code would be missed and the total
        // too low.
        if (Text_Of(q.Get(key)) != code) {
            if (seen) break;
            continue;
        }
        seen = true;
        const std::string number = Text_Of(q.Get("NumAff"));
        const double hours = Number_Of(q.Get("HEURES"));
        Append(g, {Day_Text(q.Get("DATEP")), number, core::Format(hours, kHours), client(number)});
        total += hours;
    }
    return total;
}

}  // namespace

// The focus goes to the total box last, once its frame is in front and visible. For the job frame,
// Wire_Editing hides the frame again as soon as that box loses the focus or receives Esc.
void FHEUPLAN::Show_Frame(ui::Frame& frame, ui::TextBox& focus) {
    frame.ZOrder(0);
    frame.SetVisible(true);
    focus.SetFocus();
}

// Gives the client to show beside a number, or an empty text when a table is closed or nothing
// matches. An order takes two steps: its own record gives TOFA_IMPUT, and that standard job gives
// the client. Any other number is looked up directly among the jobs. The call moves the cursors of
// the tables it seeks in, so a caller must not count on their position afterwards.
std::string FHEUPLAN::Find_Number_Client(const std::string& number) {
    core::Declare_State& s = core::Declare();
    if (Is_Order(number)) {
        if (!Orders_Table.IsOpen()) return {};
        Orders_Table.Seek("=", {db::Value(number)});
        s.Main_Db.ReleaseLocks();
        if (Orders_Table.NoMatch()) return {};
        const std::string standard = Text_Of(Orders_Table.Get("TOFA_IMPUT"));
        // Opened at the first order that needs it and kept in the member for the following calls.
        // The index must be chosen before the Seek below can work.
        if (!Standard_Jobs_Table.IsOpen()) {
            if (s.Commercial_Db_Folder.empty() || !s.Commercial_Db.IsOpen()) return {};
            Standard_Jobs_Table = s.Commercial_Db.OpenRecordset("TAFS", db::RecordsetType::Table, {}, {.readOnly = true});
            Standard_Jobs_Table.SetIndex("PrimaryKey");
        }
        Standard_Jobs_Table.Seek("=", {db::Value(standard)});
        s.Commercial_Db.ReleaseLocks();
        return Standard_Jobs_Table.NoMatch() ? std::string() : Text_Of(Standard_Jobs_Table.Get("TAFS_NOMCLIENT"));
    }
    if (!Jobs_Table.IsOpen()) return {};
    Jobs_Table.Seek("=", {db::Value(number)});
    s.Commercial_Db.ReleaseLocks();
    // A job in state "S" counts as not found, as it does in Look_Up_Item.
    if (Jobs_Table.NoMatch() || Text_Of(Jobs_Table.Get("TAFF_Etat")) == "S") return {};
    // A mark made only of blanks does not hide the client's name; a real one takes its place and
    // is returned untrimmed.
    const std::string mark = Trimmed(Text_Of(Jobs_Table.Get("TAFF_CM")));
    return mark.empty() ? Text_Of(Jobs_Table.Get("TAFF_NomClient")) : Text_Of(Jobs_Table.Get("TAFF_CM"));
}

void FHEUPLAN::DBG_PLANGRAPH_DblClick(int Col, int Row) {
    try {
        // Comes before any frame is filled because Show_Job_Frame reads the stock articles for the
        // order's label. Inside the try, so a failure here ends in the message box too.
        core::Ouvre_Stock();
        Hide_Frame(Frm_detail);
        const int t = SST_PlanGraph.Tab();
        // The job views draw rows in pairs: odd rows are planning rows with the header, even rows
        // their load strips. Row 3 opens a frame, row 4 does nothing.
        if ((t == tab::Summary || t == tab::Detail) && Row % 2 == 0) return;
        if (Col != 0 || Row <= 0 || Row > DBG_PLANGRAPH.MaxRows()) return;
        if (t == tab::Summary || t == tab::Detail) Show_Job_Frame(Row);
        else if (t == tab::Sections) Show_Section_Frame(Row);
        else if (t == tab::Operators) Show_Operator_Frame(Row);
    } catch (const std::exception& e) {
        app().MsgBox(Error_Text("Procédure DBG_PLANGRAPH_CLICK   Erreur : ", e), ui::vbOKOnly, std::string());
    }
}

// Fills the frame in one walk over the number's run in Plan_By_Job, which must keep each number's
// rows together and in day order. The first row fills the identity boxes and the start day, and
// each row adds a line and its hours. The query by job is used on the detail tab as well, so the
// frame lists all sections of the job, not just the one double-clicked.
void FHEUPLAN::Show_Job_Frame(int row) {
    core::Declare_State& s = core::Declare();
    // Emptied before the early returns; the row count then tells, after the loop, whether anything
    // was found.
    DBG_DetAFF.SetMaxRows(0);
    const std::string number = Get_Row_Job(row);
    if (number.empty() || !Plan_By_Job.IsOpen()) return;
    const bool order = Is_Order(number);
    auto box = [this](const char* name, const std::string& text) { Ctl<ui::TextBox>(name).SetText(text); };
    double total = 0;
    bool first = true;
    for (Plan_By_Job.MoveFirst(); !Plan_By_Job.EOF(); Plan_By_Job.MoveNext()) {
        if (Text_Of(Plan_By_Job.Get("NumAff")) != number) {
            if (!first) break;
            continue;
        }
        const std::string day = Day_Text(Plan_By_Job.Get("DATEP"));
        if (first) {
            first = false;
            box("CTX_DetAff_DebFab", day);
            if (order) {
                Orders_Table.Seek("=", {db::Value(number)});
                s.Main_Db.ReleaseLocks();
                if (!Orders_Table.NoMatch()) {
                    const std::string article = Text_Of(Orders_Table.Get("TOFA_codart"));
                    box("CTX_DetAff_Numaff", Text_Of(Orders_Table.Get("TOFA_IMPUT")));
                    box("CTX_DetAff_CODART", article);
                    std::string label;
                    db::Recordset& articles = s.Stock_Articles;
                    if (articles.IsOpen()) {
                        articles.Seek("=", {db::Value(article)});
                        if (!articles.NoMatch()) label = Text_Of(articles.Get("TARTI_LIBART"));
                    }
                    box("CTX_DetAff_Libart", label);
                    box("CTX_DetAff_NumOF", Text_Of(Orders_Table.Get("TOFA_NUMOF")));
                    box("CTX_DetAff_DatDispoMat", Day_Text(Orders_Table.Get("TOFA_DatDispoMat")));
                    box("CTX_DetAff_QteFab", Text_Of(Orders_Table.Get("TOFA_QteReel")));
                    box("CTX_DetAff_Qte", Text_Of(Orders_Table.Get("TOFA_QTE")));
                    // Kept last among the order's boxes: this call seeks in Orders_Table again,
                    // and the fields above are read from the record found before it.
                    box("CTX_DetAff_Nomclient", Find_Number_Client(number));
                } else {
                    // The boxes still hold the texts of the item shown before, so an order without
                    // a record must blank them.
                    for (const char* name : {"CTX_DetAff_Numaff", "CTX_DetAff_CODART", "CTX_DetAff_Libart", "CTX_DetAff_NumOF",
                                             "CTX_DetAff_DatDispoMat", "CTX_DetAff_QteFab", "CTX_DetAff_Qte",
                                             "CTX_DetAff_Nomclient"})
                        box(name, "");
                }
                Pic_DetAff_FRMOF.SetVisible(true);
            } else {
                box("CTX_DetAff_Numaff", number);
                box("CTX_DetAff_Nomclient", Find_Number_Client(number));
                Pic_DetAff_FRMOF.SetVisible(false);
            }
        }
        // Overwritten at each row, so the last day stays: rows on the 3rd, 4th and 7th give a
        // start on the 3rd and an end on the 7th.
        box("CTX_DetAff_FinFab", day);
        const std::string section = Text_Of(Plan_By_Job.Get("CODSEC"));
        const Section_Info& info = Section(section);
        const double hours = Number_Of(Plan_By_Job.Get("HEURES"));
        Append(DBG_DetAFF, {day, section, info.found ? info.label : "???", core::Format(hours, kHours)});
        total += hours;
    }
    if (DBG_DetAFF.MaxRows() == 0) return;
    box("CTX_DetAff_TotH", core::Format(total, kHours));
    // The recorded hours are summed over the whole THEU table for this number, without a date
    // limit, whereas the planned total covers only the rows of the board's query. A sum without
    // grouping returns one row even when no record matches, its value then being null.
    db::Recordset done = s.Main_Db.OpenRecordset("SELECT Sum(THEU_NbrHRea) AS REEL FROM THEU WHERE THEU_NumAff = ?",
                                                 db::RecordsetType::Snapshot, {db::Value(number)}, {.readOnly = true});
    box("CTX_DetAff_Reel", core::Format(done.EOF() ? 0.0 : Number_Of(done.Get(0)), kHours));
    Show_Frame(Frm_DetAff, CTX_DetAff_TotH);
}

// Unlike the job frame, the rows come from Append_Run, which looks up the client of each number it
// appends. With no planned row the frame is not shown, although the capacity box has already been
// set.
void FHEUPLAN::Show_Section_Frame(int row) {
    DBG_DetSec.SetMaxRows(0);
    const std::string code = Row_Code(DBG_PLANGRAPH.Text(0, row));
    const Section_Info& info = Section(code);
    Ctl<ui::TextBox>("CTX_CapaJour").SetText(info.found ? db::Value(info.capacity).AsText() : std::string());
    const double total =
        Append_Run(Plan_By_Section, "CODSEC", code, DBG_DetSec,
                   [&](const std::string& number) { return Find_Number_Client(number); });
    if (DBG_DetSec.MaxRows() == 0) return;
    Ctl<ui::TextBox>("CTX_DetSec_LibSec").SetText(info.found ? info.label : std::string());
    CTX_DetSec_TotH.SetText(core::Format(total, kHours));
    Show_Frame(Frm_DetSec, CTX_DetSec_TotH);
}

void FHEUPLAN::Show_Operator_Frame(int row) {
    DBG_DetOper.SetMaxRows(0);
    const std::string code = Row_Code(DBG_PLANGRAPH.Text(0, row));
    // An operator who is not found only leaves the name box empty; the planned rows are still
    // listed by code.
    const auto name = Find_Operator(code);
    Ctl<ui::TextBox>("CTX_DetOper_NOM").SetText(name ? name->first : std::string());
    const double total =
        Append_Run(Plan_By_Operator, "CODOPE", code, DBG_DetOper,
                   [&](const std::string& number) { return Find_Number_Client(number); });
    if (DBG_DetOper.MaxRows() == 0) return;
    CTX_Detoper_TotH.SetText(core::Format(total, kHours));
    Show_Frame(Frm_DetOper, CTX_Detoper_TotH);
}

// ---------------------------------------------------------------------------------------------
// F5: what the active cell stands for
// ---------------------------------------------------------------------------------------------

void FHEUPLAN::DBG_PLANGRAPH_KeyDown(int& KeyCode, int) {
    if (KeyCode != ui::key::F5) return;
    ui::Grid& g = DBG_PLANGRAPH;
    int r = g.ActiveRow();
    const int c = g.ActiveCol();
    // Headers and an empty board have no day to describe, so they only beep.
    if (r > g.MaxRows() || r < 1 || c < 1) {
        app().Beep();
        return;
    }
    auto box = [this](const char* name) -> ui::TextBox& { return Ctl<ui::TextBox>(name); };
    try {
        const int t = SST_PlanGraph.Tab();
        ui::Grid& head = DBG_Entete_Graph;
        const std::string day = head.Text(c, 1);
        // A column whose first heading row is blank gives an empty date rather than a lone slash.
        box("CTX_INFO_GRAPH_DATE").SetText(Trimmed(day).empty() ? std::string() : day + "/" + head.Text(c, 2));
        ui::Label& sec_oper = Ctl<ui::Label>("CTL_INFO_GRAPH_SecOper");
        // The job number and the capacity are never shown together: job views show the first,
        // section and operator views the second.
        const auto job_boxes = [&](bool shown) {
            for (const char* name : {"CTL_INFO_GRAPH_NUMAFF", "CTX_INFO_GRAPH_NUMAFF"}) Find(name)->SetVisible(shown);
            for (const char* name : {"CTL_INFO_GRAPH_CAPA", "CTX_INFO_GRAPH_CAPA"}) Find(name)->SetVisible(!shown);
        };
        if (t == tab::Summary || t == tab::Detail) {
            // From strip row 6 the reading moves to planning row 5, where the header is found; the
            // load is then taken from r + 1, row 6 again.
            if (r % 2 == 0) --r;  // a load strip: its planning row
            const std::string number = Trimmed(Get_Row_Job(r));
            box("CTX_INFO_GRAPH_NUMAFF").SetText(number);
            std::string section;
            if (t == tab::Detail) {
                const std::string header(First_Line(g.Text(0, r)));
                section = Row_Section(header).value_or("");
                // The label is read from the ninth character on. The limit matters for a shorter
                // header, as substr throws when it starts past the end: five characters give a
                // start of 5 and an empty label.
                const std::size_t rest = std::min<std::size_t>(header.size(), 8);
                box("CTX_INFO_GRAPH_LIBSEC").SetText(Trimmed(header.substr(rest)));
            } else {
                box("CTX_INFO_GRAPH_LIBSEC").SetText("");
            }
            // The whole query is walked and every matching row added, since a day can have
            // several: 4 and 3.5 hours give 7.5. On the summary tab the section is ignored, so all
            // of the job's sections count.
            const db::Date d = Column_To_Date(c);
            double hours = 0;
            db::Recordset& q = t == tab::Summary ? Plan_By_Job : Plan_By_Job_Section;
            if (q.IsOpen())
                for (q.MoveFirst(); !q.EOF(); q.MoveNext())
                    if (Text_Of(q.Get("NumAff")) == number && q.Get("DATEP").AsDate().DayOnly() == d &&
                        (t == tab::Summary || Text_Of(q.Get("CODSEC")) == section))
                        hours += Number_Of(q.Get("HEURES"));
            box("CTX_INFO_GRAPH_DUREE").SetText(core::Format(hours, "###0.00"));
            box("CTX_INFO_GRAPH_CHARGE").SetText(g.Text(c, r + 1) + " %");
            job_boxes(true);
            sec_oper.SetCaption(core::TRAD("Section"));
        } else if (t == tab::Sections) {
            const std::string header = g.Text(0, r);
            // The code up to the first blank; a code missing from the sections heads its row alone.
            const Section_Info& info = Section(header.substr(0, header.find(' ')));
            const double capacity = info.found ? info.capacity : 0;
            box("CTX_INFO_GRAPH_LIBSEC").SetText(info.found ? info.label : "???");
            const double h1 = core::Text_To_Double(g.Text(c, r));
            box("CTX_INFO_GRAPH_DUREE").SetText(Plain(h1));
            box("CTX_INFO_GRAPH_CAPA").SetText(Trimmed(core::Format(capacity, "###0.00")));
            // The load is the day's hours over the section's capacity: 6 hours for 8 give 75 %,
            // and 5 for 7 give 71.43 %. A zero capacity, also used for an unknown section, leaves
            // the box empty instead of dividing by zero.
            box("CTX_INFO_GRAPH_CHARGE")
                .SetText(capacity == 0 ? std::string() : Plain(core::Round_To(h1 / capacity * 100, 2)) + " %");
            job_boxes(false);
            sec_oper.SetCaption(core::TRAD("Section"));
        } else {
            // One daily figure serves for all operators, where each section has its own capacity.
            // At zero the load box stays empty, as above.
            const double theoretical = core::Declare().Theoretical_Hours;
            box("CTX_INFO_GRAPH_LIBSEC").SetText(g.Text(0, r));
            box("CTX_INFO_GRAPH_CAPA").SetText(Plain(theoretical));
            box("CTX_INFO_GRAPH_DUREE").SetText(g.Text(c, r));
            box("CTX_INFO_GRAPH_CHARGE")
                .SetText(theoretical == 0 ? std::string()
                                          : Plain(core::Round_To(core::Text_To_Double(g.Text(c, r)) / theoretical * 100, 2)) +
                                                " %");
            job_boxes(false);
            sec_oper.SetCaption(core::TRAD("Opér."));
        }
        // Reached only when every box is filled; an exception on the way leaves the strip as
        // visible or hidden as it was. A click on the board hides it again (Wire_Editing).
        Frm_info_graph.ZOrder(0);
        Frm_info_graph.SetVisible(true);
    } catch (const std::exception& e) {
        app().MsgBox(Error_Text("Procédure DBG_PLANGRAPH_KeyDown     Erreur : ", e));
    }
}

}  // namespace planning
