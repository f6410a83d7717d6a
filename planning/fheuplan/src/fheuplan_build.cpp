// FHEUPLAN: the board's construction. Affich_Graph opens the four grouped hours queries from
// Board_Start_Date on, works out the range of days, writes the day header and the week row, and
// has the current tab drawn; Recaler_Graph lines the board's day columns up under the header.
#include "planning/fheuplan.h"

#include "calendar/calendar.h"
#include "plan_internal.h"
#include "services/declare.h"
#include "services/runtime.h"
#include "services/trad.h"
#include "ui/ui.h"

namespace planning {

namespace {

// Turns the hours recorded from a start date on into the planning board. Affich_Graph drives the
// work: it opens the queries the tabs draw from, empties the look-ups and, for scope -1, works out
// the days, the header and the weeks before the current tab is drawn. Another scope keeps the
// existing range and only redraws. Calendar_Has, Section and Section_Load fill their look-ups on
// first use, and these hold for one build. Start_Literal writes the month before the day between #
// signs, as Access SQL reads dates: 5 March starts with #03/05.
std::string Start_Literal(const db::Date& d) { return "#" + core::Format(d, "mm/dd/yyyy") + "#  "; }

}  // namespace

// Gives one row per job, day and section, in that order, so the sections a job uses on one day
// follow each other. A row with 0 planned and 4 worked hours is kept; one with neither is dropped.
// Job numbers starting with * are left out.
std::string Job_Summary_Sql(const db::Date& start) {
    return "select THEU.THEU_NumAff as NumAff,THEU.THEU_CodSec as CODSEC, THEU.THEU_Date as DATEP,  "
           "Sum(THEU.THEU_NbrHPlan) AS HEURES, Sum(THEU.THEU_NbrHRea) as HReel  From THEU "
           "Where THEU.THEU_Cloture = false and left(THEU.THEU_NUMAFF,1) <> '*' "
           "and (THEU.THEU_NbrHPlan <> 0 or THEU.THEU_NbrHrea <> 0) "
           "GROUP BY THEU.THEU_NumAff, THEU.THEU_Date, THEU.THEU_CodSec "
           "having THEU.THEU_DATE >= " +
           Start_Literal(start) + "order by THEU.THEU_NUMAFF,THEU.THEU_DATE, THEU.THEU_CODSEC ";
}

// The detail query also says whether some row of the group on the unassigned operator carries
// planned hours (UNASSIGNED): the day is then black, dark grey otherwise.
std::string Job_Section_Sql(const db::Date& start) {
    // Here the section sorts before the day, so the days of one section of a job run on without a
    // break. Max turns the per-row 1 or 0 into one answer: a single '****' row with planned hours
    // gives 1, while planned hours on named operators alone give 0. CODOPE is one operator of the
    // group, not a list.
    return "select THEU.THEU_NumAff as NumAff,THEU.THEU_CodSec as CODSEC, THEU.THEU_Date as DATEP,  "
           "Sum(THEU.THEU_NbrHPlan) AS HEURES, Sum(THEU.THEU_NbrHRea) as HReel, last(THEU.THEU_CODOPE) as CODOPE, "
           "Max(IIf(THEU.THEU_CODOPE = '****' and THEU.THEU_NbrHPlan <> 0, 1, 0)) as UNASSIGNED  From THEU "
           "Where THEU.THEU_Cloture = false and left(THEU.THEU_NUMAFF,1) <> '*' "
           "and (THEU.THEU_NbrHPlan <> 0 or THEU.THEU_NbrHrea <> 0) "
           "GROUP BY THEU.THEU_NumAff, THEU.THEU_CodSec, THEU.THEU_Date "
           "having THEU.THEU_DATE >= " +
           Start_Literal(start) + "order by THEU.THEU_NUMAFF, THEU.THEU_CODSEC,THEU.THEU_DATE";
}

// Counts planned hours only, so a day with nothing but worked hours does not appear. The job is
// part of the grouping: a section used by three jobs on one day gives three rows, next to each
// other, to be added up for the day's load.
std::string Section_Load_Sql(const db::Date& start) {
    return "select THEU.THEU_NumAff as NumAff,THEU.THEU_CodSec as CODSEC, THEU.THEU_Date as DATEP,  "
           "Sum(THEU.THEU_NbrHPlan) AS HEURES From THEU "
           "Where THEU.THEU_Cloture = false and left(THEU.THEU_NUMAFF,1) <> '*' and THEU.THEU_NbrHPlan <> 0 "
           "GROUP BY THEU.THEU_CodSec, THEU.THEU_Date, THEU.THEU_NUMAFF "
           "having THEU.THEU_DATE >= " +
           Start_Literal(start) + "order by THEU.THEU_CODSEC, THEU.THEU_DATE, THEU.THEU_NUMAFF ";
}

// The section is not part of the grouping: 3 hours in one section and 4 in another, for the same
// operator, job and day, come out as one row of 7.
std::string Operator_Load_Sql(const db::Date& start) {
    return "select THEU.THEU_NumAff as NumAff,THEU.THEU_CodOpe as CODOPE, THEU.THEU_Date as DATEP,  "
           "Sum(THEU.THEU_NbrHPlan) AS HEURES From THEU "
           "Where THEU.THEU_Cloture = false and left(THEU.THEU_NUMAFF,1) <> '*' and THEU.THEU_NbrHPlan <> 0 "
           "GROUP BY THEU.THEU_Codope, THEU.THEU_Date, THEU.THEU_NUMAFF "
           "having THEU.THEU_DATE >= " +
           Start_Literal(start) + "order by THEU.THEU_CODOPE, THEU.THEU_DATE, THEU.THEU_NUMAFF ";
}

// The planned load of every section and day from the start on (closed rows left out), summed
// once per build in place of one query per item, day and section.
std::string Day_Section_Loads_Sql() {
    // Unlike the four board queries, this one does not leave out job numbers starting with *, so a
    // section's total can be higher than the sum of the rows on the board.
    return "SELECT THEU_CodSec AS CODSEC, THEU_Date AS DATEP, Sum(THEU_NbrHPlan) AS HEURES FROM THEU "
           "WHERE THEU_Cloture = false AND THEU_Date >= ? GROUP BY THEU_CodSec, THEU_Date";
}

// Returns true once the board has been drawn and shown. False has two meanings that the caller
// tells apart by graph_failed_: set when the first query failed, clear when it found no rows. The
// width is used only with scope -1.
bool FHEUPLAN::Affich_Graph(int scope, std::optional<double> width) {
    core::Declare_State& s = core::Declare();
    const std::string label = "Procédure Affich_Graph  Erreur : ";
    drawing_error_shown_ = false;
    selection_error_shown_ = false;
    graph_failed_ = false;
    pairs_[0] = pairs_[1] = -1;
    s.Main_Db.ReleaseLocks();
    try {
        // This query decides whether there is a board at all, so its failure ends the build,
        // whereas a failure of the three opened later does not.
        Plan_By_Job = s.Main_Db.OpenRecordset(Job_Summary_Sql(Board_Start_Date), db::RecordsetType::Snapshot, {},
                                              {.readOnly = true});
    } catch (const std::exception& e) {
        Plan_By_Job.Close();
        graph_failed_ = true;
        app().MsgBox(Error_Text(label, e));
        return false;
    }
    if (Plan_By_Job.EOF()) {
        app().MsgBox(core::TRAD("Aucune planification n'a été faite à partir d'aujourd'hui"));
        Cmd_Close_Graph_Click();
        return false;
    }
    // A query that fails leaves its recordset closed and the build goes on. Code that reads one of
    // these three has to test IsOpen first, as the range calculation does.
    auto open = [&](db::Recordset& rs, const std::string& sql) {
        try {
            rs = s.Main_Db.OpenRecordset(sql, db::RecordsetType::Snapshot, {}, {.readOnly = true});
        } catch (const std::exception& e) {
            rs.Close();
            Drawing_Error(label, e);
        }
    };
    open(Plan_By_Job_Section, Job_Section_Sql(Board_Start_Date));
    open(Plan_By_Section, Section_Load_Sql(Board_Start_Date));
    open(Plan_By_Operator, Operator_Load_Sql(Board_Start_Date));
    // Must come after a change of start date and before drawing: the calendar look-up is indexed
    // by column, and column 1 is Board_Start_Date.
    Forget_Lookups();

    if (scope == -1) {
        try {
            std::vector<db::Date> days;
            if (Plan_By_Job_Section.IsOpen()) {
                // The latest day planned or done from the start on.
                for (Plan_By_Job_Section.MoveFirst(); !Plan_By_Job_Section.EOF(); Plan_By_Job_Section.MoveNext()) {
                    const db::Value& d = Plan_By_Job_Section.Get("DATEP");
                    if (!d.IsNull()) days.push_back(d.AsDate());
                }
            }
            if (std::optional<db::Date> delivery = Latest_Delivery()) days.push_back(*delivery);
            const db::Date end = Range_End(Board_Start_Date, days);
            // The namespace is needed because the member Day_Count hides the function of the same
            // name.
            Day_Count = planning::Day_Count(Board_Start_Date, end);
            Column_Width = width.value_or(kDefaultColumnWidth);
            Columns_Per_Day = 1;
            // The header comes before the weeks: Calcul_Semaines counts the header columns that
            // are filled and reads the header's left column.
            Write_Day_Header();
            Calcul_Semaines();
        } catch (const std::exception& e) {
            Drawing_Error(label, e);
        }
    }
    Draw_Current_Tab(scope);
    // Noted before the board is shown. The focus moves to the grid only when the board was hidden,
    // so a rebuild of a visible board leaves it where the user had it.
    const bool was_hidden = !Frm_plangraph.Visible();
    Show_Board_Face();
    if (was_hidden) DBG_PLANGRAPH.SetFocus();
    return true;
}

// The latest planned delivery of the jobs not in state "S"; none without the commercial product.
std::optional<db::Date> FHEUPLAN::Latest_Delivery() {
    core::Declare_State& s = core::Declare();
    if (s.Commercial_Db_Folder.empty() || !s.Commercial_Db.IsOpen()) return std::nullopt;
    // A job whose state is Null is left out too, since comparing Null with <> is not true in SQL.
    db::Recordset rs = s.Commercial_Db.OpenRecordset(
        "SELECT Max(TAFF_DatlivrPrev) AS FIN FROM TAFF WHERE TAFF_Etat <> ?", db::RecordsetType::Snapshot,
        {db::Value("S")}, {.readOnly = true});
    s.Commercial_Db.ReleaseLocks();
    // Max over no rows still gives one row, holding Null, so the test for Null is the one that
    // catches an empty result.
    if (rs.EOF() || rs.Get("FIN").IsNull()) return std::nullopt;
    return rs.Get("FIN").AsDate();
}

void FHEUPLAN::Write_Day_Header() {
    ui::Grid& h = DBG_Entete_Graph;
    h.SetRedraw(false);
    h.ClearRange(1, 1, h.MaxCols(), h.MaxRows());
    h.SetLeftCol(1);
    // Header and board go back to their first column together, otherwise the dates would stand
    // over the wrong days.
    DBG_PLANGRAPH.SetLeftCol(1);
    // One header column spans the board columns of a day and the grid lines between them: 3
    // columns of width 2 give 6 plus two lines. With one column per day it is just Column_Width.
    const double width = Columns_Per_Day * Column_Width + (Columns_Per_Day - 1) * kGridLine;
    for (int r = 1; r <= 2; ++r) {
        h.SetRow(r);
        // Column -1 stands for the whole row, so the font and alignment apply to each cell of it.
        h.SetCol(-1);
        h.SetCellFontSize(6);
        h.SetTypeHAlign(2);
    }
    // The last column is left blank, which gives Filled_Header_Columns an empty cell to stop at.
    for (int c = 1; c <= h.MaxCols() - 1; ++c) {
        const db::Date d = Column_To_Date(c);
        const std::string text = core::Format(d, "dd/mm/yyyy");
        h.SetColWidth(c, width);
        // From 07/11/yyyy the first row takes 07, the day, and the second takes 11, the month.
        h.SetText(c, 1, text.substr(0, 2));
        h.SetText(c, 2, text.substr(3, 2));
    }
    h.SetRedraw(true);
}

void FHEUPLAN::Calcul_Semaines() {
    try {
        ui::Grid& w = DBG_SEM;
        // Weeks are laid out only over header columns that carry a date, starting from the one at
        // the left edge.
        const int n = Filled_Header_Columns();
        const int columns = Week_Columns(DBG_PLANGRAPH.MaxCols());
        w.SetRedraw(false);
        w.ClearRange(1, 1, w.MaxCols(), 1);
        w.SetMaxCols(columns);
        w.SetLeftCol(1);
        const std::vector<Week_Cell> cells =
            Week_Cells(Board_Start_Date, DBG_Entete_Graph.LeftCol(), n, Column_Width, columns);
        int i = 1;
        for (const Week_Cell& cell : cells) {
            w.SetColWidth(i, cell.width);
            w.SetCol(i);
            w.SetRow(1);
            w.SetCellFontSize(10);
            w.SetCellFontBold(false);
            w.SetTypeHAlign(2);
            w.SetCellBackColor(colour::Yellow);
            w.SetText(cell.text);
            w.SetLock(true);
            ++i;
        }
        // After the loop i is the first column without a week. With 5 cells in 8 columns it is 6,
        // and columns 6 to 8 are painted to match; when the cells fill the row there is nothing
        // left to paint.
        if (i <= columns) w.SetBackColorRange(i, 1, columns, 1, colour::Yellow);
        w.SetRedraw(true);
    } catch (const std::exception& e) {
        // Without this, an error raised while redraw is off would leave the week row frozen on
        // screen.
        DBG_SEM.SetRedraw(true);
        app().MsgBox(Error_Text("Procédure Calcul_Semaines   Erreur : ", e));
    }
}

// Counts the dated columns from the left, stopping at the first blank: a blank in column 31 gives
// 30, a blank in column 1 gives 0. With no blank the answer is the smaller of the grid's width and
// kBoardColumns.
int FHEUPLAN::Filled_Header_Columns() const {
    const ui::Grid& h = DBG_Entete_Graph;
    const int last = std::min(h.MaxCols(), kBoardColumns);
    for (int c = 1; c <= last; ++c)
        if (Trimmed(h.Text(c, 1)).empty()) return c - 1;
    return last;
}

void FHEUPLAN::Recaler_Graph() {
    try {
        // Column 0 of the board is made as wide as the gap between the two grids' left edges, so
        // that day 1 starts under the header's first column. Positions are in twips, hence the
        // division into grid units.
        DBG_PLANGRAPH.SetColWidth(0, (DBG_Entete_Graph.Left() - DBG_PLANGRAPH.Left()) / kTwipsPerUnit);
    } catch (const std::exception& e) {
        app().MsgBox(Error_Text("Procédure Recaler_Graph   Erreur : ", e));
    }
}

// Expects the recordsets of Affich_Graph. The scope reaches only the two job views; the section
// and operator views are called without one.
void FHEUPLAN::Draw_Current_Tab(int scope) {
    switch (SST_PlanGraph.Tab()) {
    case tab::Summary: Affiche_Graph_Affaires(scope); break;
    case tab::Detail: Affiche_Graph_DetAff(scope); break;
    case tab::Sections: Affiche_Graph_Sections(); break;
    case tab::Operators: Affiche_Graph_Oper(); break;
    default: break;
    }
}

void FHEUPLAN::Drawing_Error(const std::string& label, const std::exception& e) {
    // Only the first error is shown until Affich_Graph or a click on a tab clears the flag: three
    // failing queries give one message, not three.
    if (drawing_error_shown_) return;
    drawing_error_shown_ = true;
    app().MsgBox(Error_Text(label, e));
}

// ---------------------------------------------------------------------------------------------
// Look-ups shared by the views, made once per build.
// ---------------------------------------------------------------------------------------------

void FHEUPLAN::Forget_Lookups() {
    day_off_.clear();
    sections_.clear();
    section_loads_.clear();
    // The loads need a flag of their own because an empty map is also a valid result of reading
    // them.
    section_loads_read_ = false;
    operator_names_.clear();
    operator_names_read_ = false;
}

bool FHEUPLAN::Calendar_Has(const db::Date& d) {
    if (day_off_.empty()) {
        // Entry 0 is unused so that the index equals the column number. Even with no days the
        // table gets one entry, so it is not empty and is not rebuilt at each call.
        const int last = std::min<long long>(Day_Count, kLastDayColumn);
        day_off_.assign(static_cast<std::size_t>(std::max(last, 0)) + 1, 0);
        for (int c = 1; c <= last; ++c)
            day_off_[c] = calendar::Calendar_Day(Calendar_Table, Column_To_Date(c)) == calendar::Day_Kind::Not_In_Calendar;
        core::Declare().Main_Db.ReleaseLocks();
    }
    // The start date gives column 1 and the day nine days later gives column 10. A day outside the
    // table is read from the calendar directly.
    const int c = d.days - Board_Start_Date.days + 1;
    if (c >= 1 && c < static_cast<int>(day_off_.size())) return !day_off_[c];
    const bool in = calendar::Calendar_Day(Calendar_Table, d) != calendar::Day_Kind::Not_In_Calendar;
    core::Declare().Main_Db.ReleaseLocks();
    return in;
}

// An unknown code is kept as well, with found left false, so it is sought only once per build. The
// reference points into the look-up and must not be used after Forget_Lookups.
const FHEUPLAN::Section_Info& FHEUPLAN::Section(const std::string& code) {
    auto it = sections_.find(code);
    if (it != sections_.end()) return it->second;
    Section_Info info;
    if (DBD_SEC.HasRecordset()) {
        db::Recordset& t = DBD_SEC.Recordset();
        t.Seek("=", {db::Value(code)});
        core::Declare().Main_Db.ReleaseLocks();
        if (!t.NoMatch()) {
            info.found = true;
            const db::Value& capa = t.Get("TSEC_CAPA");
            // Thrown before anything is stored, so a section with a Null capacity raises the error
            // again at the next call instead of passing as one with capacity 0.
            if (capa.IsNull()) throw db::Error(94, "Utilisation incorrecte de Null (TSEC_CAPA)");
            info.capacity = capa.AsDouble();
            info.label = Text_Of(t.Get("TSEC_LIBSEC"));
        }
    }
    return sections_.emplace(code, std::move(info)).first->second;
}

double FHEUPLAN::Section_Load(const db::Date& day, const std::string& section) {
    if (!section_loads_read_) {
        // Set before the query runs: if that throws, later calls do not repeat it and find no
        // loads.
        section_loads_read_ = true;
        db::Recordset rs = core::Declare().Main_Db.OpenRecordset(Day_Section_Loads_Sql(), db::RecordsetType::Snapshot,
                                                                 {db::Value(Board_Start_Date)}, {.readOnly = true});
        for (; !rs.EOF(); rs.MoveNext()) {
            const db::Value& d = rs.Get("DATEP");
            if (d.IsNull()) continue;
            section_loads_[{d.AsDate().days, Text_Of(rs.Get("CODSEC"))}] = Number_Of(rs.Get("HEURES"));
        }
    }
    const auto it = section_loads_.find({day.days, section});
    if (it != section_loads_.end()) return it->second;
    // The map starts at Board_Start_Date, so an earlier day is summed by its own query, and that
    // result is not kept. From the start date on, a missing entry means no planned hours.
    if (day < Board_Start_Date) {
        db::Recordset rs = core::Declare().Main_Db.OpenRecordset(
            "SELECT Sum(THEU_NbrHPlan) AS HEURES FROM THEU WHERE THEU_Date = ? AND THEU_CodSec = ? AND THEU_Cloture = false",
            db::RecordsetType::Snapshot, {db::Value(day.DayOnly()), db::Value(section)}, {.readOnly = true});
        return rs.EOF() ? 0 : Number_Of(rs.Get("HEURES"));
    }
    return 0;
}

}  // namespace planning
