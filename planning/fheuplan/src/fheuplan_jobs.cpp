// FHEUPLAN: the two job views. Tab 0 " Synthèse affaires/OF": a row pair per job or order, the
// planning row (black planned days, "---" recorded, planned start and end marks) and the load
// strip (the day's highest section load). Tab 1 " Détail affaires/OF": a row pair per job or
// order and section, dark grey once the day is given to operators. Both redraw all their rows
// (-1) or one pair (its planning row); the row helpers read the headers they write.
#include "planning/fheuplan.h"

#include "hours/rules.h"
#include "plan_internal.h"
#include "services/declare.h"
#include "services/trad.h"
#include "ui/ui.h"

namespace planning {

namespace {

const char* kSummaryLabel = "Procédure Affiche_Graph_Affaires    Erreur : ";
const char* kDetailLabel = "Procédure Affiche_Graph_DetAff   Erreur : ";

bool Is_Job(const std::string& number) { return !number.empty() && number.front() >= 'A' && number.front() <= 'Z'; }

db::Date Date_Or_None(const db::Value& v) { return v.IsNull() ? No_Date() : v.AsDate().DayOnly(); }

std::string Field_Text(db::Recordset& rs, std::string_view field) {
    const int i = rs.FieldIndex(field);
    return i < 0 ? std::string() : Text_Of(rs.Get(i));
}

// A job view's query read by field positions found once, texts compared where the recordset
// keeps them.
struct Query_Cursor {
    db::Recordset& q;
    int num = -1, sec = -1, day = -1, heures = -1, hreel = -1, unassigned = -1;
    explicit Query_Cursor(db::Recordset& rs) : q(rs) {
        if (!rs.IsOpen()) return;
        num = rs.FieldIndex("NumAff");
        sec = rs.FieldIndex("CODSEC");
        day = rs.FieldIndex("DATEP");
        heures = rs.FieldIndex("HEURES");
        hreel = rs.FieldIndex("HReel");
        unassigned = rs.FieldIndex("UNASSIGNED");
    }
    bool Is(int f, const std::string& v) const {
        const db::Value& x = q.Get(f);
        if (const std::string* t = x.TextIf()) return *t == v;
        return Text_Of(x) == v;
    }
    std::string Text(int f) const { return Text_Of(q.Get(f)); }
    db::Date Day() const { return q.Get(day).AsDate().DayOnly(); }
    double Number(int f) const { return f < 0 ? 0 : Number_Of(q.Get(f)); }
};

}  // namespace

// What a job view knows of an item from the sibling products.
struct FHEUPLAN::Item {
    std::string first, second;
    db::Date start = No_Date(), end = No_Date();
    bool selected = true;
};

FHEUPLAN::Item FHEUPLAN::Look_Up_Item(const std::string& number, bool detail) {
    core::Declare_State& s = core::Declare();
    Item item;
    const std::string key = Trimmed(number);
    if (!Is_Job(number)) {
        if (!Orders_Table.IsOpen()) throw db::Error(91, "La table des OF n'est pas ouverte");
        Orders_Table.Seek("=", {db::Value(key)});
        s.Main_Db.ReleaseLocks();
        if (Orders_Table.NoMatch()) return item;
        item.first = Field_Text(Orders_Table, "TOFA_CodArt");
        item.second = Field_Text(Orders_Table, "TOFA_IMPUT");
        if (!detail) item.second += "\r\n" + hours::Hours_Text(Number_Of(Orders_Table.Get("TOFA_QTE")));
        item.start = Date_Or_None(Orders_Table.Get("TOFA_DebPrev"));
        item.end = Date_Or_None(Orders_Table.Get("TOFA_FinPrev"));
        item.selected = Calc_Sel_OF(number);
        return item;
    }
    if (s.Commercial_Db_Folder.empty() || !Jobs_Table.IsOpen()) return item;
    Jobs_Table.Seek("=", {db::Value(key)});
    s.Commercial_Db.ReleaseLocks();
    if (Jobs_Table.NoMatch() || Field_Text(Jobs_Table, "TAFF_Etat") == "S") return item;
    const std::string client = Field_Text(Jobs_Table, "TAFF_NomClient"), mark = Field_Text(Jobs_Table, "TAFF_CM");
    item.first = detail || mark.empty() ? client : mark;
    item.second = Field_Text(Jobs_Table, "TAFF_NatVeh") + (detail ? "   " : "  ") + Field_Text(Jobs_Table, "TAFF_Immatr") +
                  "\r\n" + Field_Text(Jobs_Table, "TAFF_LibOpe");
    const db::Value& deposit = Jobs_Table.Get("TAFF_DatDepot");
    item.start = Date_Or_None(deposit.IsNull() ? Jobs_Table.Get("TAFF_DatCrea") : deposit);
    item.end = Date_Or_None(Jobs_Table.Get("TAFF_DatlivrPrev"));
    item.selected = Calc_Select_Aff(number);
    return item;
}

// ---------------------------------------------------------------------------------------------
// Preparing the board
// ---------------------------------------------------------------------------------------------

void FHEUPLAN::Set_Day_Widths() {
    const double header = DBG_PLANGRAPH.ColWidth(0);
    DBG_PLANGRAPH.SetColWidth(-1, Column_Width);
    DBG_PLANGRAPH.SetColWidth(0, header);
}

void FHEUPLAN::Prepare_Job_Board() {
    ui::Grid& g = DBG_PLANGRAPH;
    g.SetMaxRows(0);
    Set_Day_Widths();
    g.SetMaxRows(2);
    g.SetRowHeight(2, static_cast<int>(g.RowHeight(1) / 6));
    rows_drawn_ = 2;
    g.SetRow(-1);
    g.SetCol(-1);
    g.SetCellBackColor(colour::White);
    g.SetBackColorRange(1, 0, g.MaxCols(), 0, ui::kButtonFace);  // no silver left by a load view
    const int last = std::min<long long>(Day_Count, kLastDayColumn);
    for (int c = 1; c <= last; ++c)
        if (!Calendar_Has(Column_To_Date(c))) {
            g.SetCol(c);
            g.SetRow(-1);
            g.SetCellBackColor(colour::Silver);
        }
}

void FHEUPLAN::Prepare_Row_Pair(int row) {
    ui::Grid& g = DBG_PLANGRAPH;
    for (int c = 1; c <= g.MaxCols(); ++c) {
        if (g.BackColorAt(c, row) == colour::Silver) continue;
        g.SetBackColorRange(c, row, c, row + 1, colour::White);
        g.SetText(c, row, "");
        g.SetText(c, row + 1, "");
    }
    const int last = std::min<long long>(Day_Count, kLastDayColumn);
    for (int c = 1; c <= last; ++c)
        if (!Calendar_Has(Column_To_Date(c))) g.SetBackColorRange(c, row, c, row + 1, colour::Silver);
}

// The pair under the last one drawn; the grid grows by two rows unless it was made tall enough
// beforehand (Reserve_Pairs).
void FHEUPLAN::Add_Row_Pair() {
    ui::Grid& g = DBG_PLANGRAPH;
    rows_drawn_ += 2;
    if (g.MaxRows() < rows_drawn_) g.SetMaxRows(rows_drawn_);
    g.SetRowHeight(rows_drawn_, static_cast<int>(g.RowHeight(rows_drawn_ - 1) / 6));
}

// A full redraw makes the grid tall enough for every pair of the query at once (the rows of the
// items left out by the selection are taken away at the end), in place of growing it pair by pair.
void FHEUPLAN::Reserve_Pairs(db::Recordset& q, bool by_section) {
    if (!q.IsOpen()) return;
    const Query_Cursor k(q);
    int pairs = 0;
    std::string number, section;
    for (q.MoveFirst(); !q.EOF(); q.MoveNext()) {
        if (pairs > 0 && k.Is(k.num, number) && (!by_section || k.Is(k.sec, section))) continue;
        ++pairs;
        number = k.Text(k.num);
        if (by_section) section = k.Text(k.sec);
    }
    q.MoveFirst();
    DBG_PLANGRAPH.SetMaxRows(2 * pairs + 2);
}

// ---------------------------------------------------------------------------------------------
// Painting
// ---------------------------------------------------------------------------------------------

void FHEUPLAN::Paint_Day(int col, int row, double planned, double done, ui::Color planned_colour) {
    ui::Grid& g = DBG_PLANGRAPH;
    g.SetCol(col);
    g.SetRow(row);
    g.SetCellForeColor(colour::Silver);
    g.SetCellFontBold(false);
    if (planned != 0) g.SetCellBackColor(planned_colour);
    if (done != 0) {
        if (planned == 0) g.SetCellBackColor(colour::Pale_Yellow);
        g.SetText(std::string(kRecorded));
    }
}

void FHEUPLAN::Paint_Load(int col, int row, long long load, const std::string& text) {
    ui::Grid& g = DBG_PLANGRAPH;
    g.SetBackColorRange(col, row, col, row, Load_Band(load));
    g.SetForeColorRange(col, row, col, row, g.BackColorAt(col, row));  // the colour read back
    g.SetText(col, row, text);
}

void FHEUPLAN::Put_Marks(int row, const db::Date& start, const db::Date& end, bool normal_weight) {
    ui::Grid& g = DBG_PLANGRAPH;
    auto mark = [&](const db::Date& d, std::string_view plain, std::string_view on_recorded) {
        if (d == No_Date() || d < Board_Start_Date) return;
        const int c = Date_To_Column(d);
        if (c <= 0) return;
        g.SetCol(c);
        g.SetRow(row);
        g.SetCellForeColor(colour::Silver);
        if (normal_weight) g.SetCellFontBold(false);
        g.SetText(std::string(g.Text(c, row) == kRecorded ? on_recorded : plain));
    };
    mark(start, kStartMark, kStartOnRecorded);
    mark(end, kEndMark, kEndOnRecorded);
}

// ---------------------------------------------------------------------------------------------
// Tab 0
// ---------------------------------------------------------------------------------------------

void FHEUPLAN::Affiche_Graph_Affaires(int scope) {
    ui::Grid& g = DBG_PLANGRAPH;
    db::Recordset& q = Plan_By_Job;
    g.SetRedraw(false);
    try {
        const Query_Cursor k(q);
        if (scope == -1) {
            Prepare_Job_Board();
            Reserve_Pairs(q, false);
        } else {
            Prepare_Row_Pair(scope);
            const std::string number = Get_Row_Job(scope);
            if (q.IsOpen())
                for (q.MoveFirst(); !q.EOF() && !k.Is(k.num, number);) q.MoveNext();
        }
        while (q.IsOpen() && !q.EOF()) {
            const std::string number = k.Text(k.num);
            const Item item = Look_Up_Item(number, false);
            if (!item.selected) {
                while (!q.EOF() && k.Is(k.num, number)) q.MoveNext();
                if (scope != -1) break;  // the row's item no longer passes: its pair stays cleared
                continue;
            }
            const int pr = scope == -1 ? rows_drawn_ - 1 : scope;
            if (scope == -1) {
                g.SetText(0, pr, Summary_Header(number, item.first, item.second));
                g.SetCol(0);
                g.SetRow(pr);
                g.SetTypeHAlign(0);
            }
            while (!q.EOF() && k.Is(k.num, number)) {
                const db::Date day = k.Day();
                const int c = Date_To_Column(day);
                double planned = 0, done = 0;
                std::vector<Section_Day> sections;
                while (!q.EOF() && k.Is(k.num, number) && k.Day() == day) {
                    const std::string section = k.Text(k.sec);
                    while (!q.EOF() && k.Is(k.num, number) &&
                           k.Day() == day && k.Is(k.sec, section)) {
                        planned += k.Number(k.heures);
                        done += k.Number(k.hreel);
                        q.MoveNext();
                    }
                    if (planned == 0) continue;
                    const Section_Info& info = Section(section);
                    sections.push_back({info.found ? info.capacity : 0, Section_Load(day, section)});
                }
                if (c <= 0) continue;
                Paint_Day(c, pr, planned, done, colour::Black);
                if (const std::optional<long long> load = Summary_Strip_Load(sections))
                    Paint_Load(c, pr + 1, *load, std::to_string(*load));
            }
            Put_Marks(pr, item.start, item.end, false);
            if (scope != -1) break;
            Add_Row_Pair();
        }
    } catch (const std::exception& e) {
        Drawing_Error(kSummaryLabel, e);
    }
    if (scope == -1 && rows_drawn_ > 0 && g.MaxRows() > rows_drawn_) g.SetMaxRows(rows_drawn_);
    g.SetRedraw(true);
}

// ---------------------------------------------------------------------------------------------
// Tab 1
// ---------------------------------------------------------------------------------------------

void FHEUPLAN::Affiche_Graph_DetAff(int scope) {
    ui::Grid& g = DBG_PLANGRAPH;
    db::Recordset& q = Plan_By_Job_Section;
    g.SetRedraw(false);
    try {
        const Query_Cursor k(q);
        if (scope == -1) {
            Prepare_Job_Board();
            Reserve_Pairs(q, true);
        } else {
            Prepare_Row_Pair(scope);
            const std::string number = Get_Row_Job(scope), section = Get_Row_Section(scope);
            if (q.IsOpen())
                for (q.MoveFirst(); !q.EOF() && (!k.Is(k.num, number) || !k.Is(k.sec, section));)
                    q.MoveNext();
        }
        while (q.IsOpen() && !q.EOF()) {
            const std::string number = k.Text(k.num);
            const Item item = Look_Up_Item(number, true);
            if (!item.selected) {
                while (!q.EOF() && k.Is(k.num, number)) q.MoveNext();
                if (scope != -1) break;
                continue;
            }
            bool first_pair = true;
            while (!q.EOF() && k.Is(k.num, number)) {
                const std::string section = k.Text(k.sec);
                const Section_Info& info = Section(section);
                const int pr = scope == -1 ? rows_drawn_ - 1 : scope;
                if (scope == -1) {
                    g.SetText(0, pr, Detail_Header(first_pair ? number : std::string(), info.found, info.label, section,
                                                   item.first, item.second));
                    g.SetCol(0);
                    g.SetRow(pr);
                    g.SetTypeHAlign(0);
                }
                first_pair = false;
                while (!q.EOF() && k.Is(k.num, number) && k.Is(k.sec, section)) {
                    const db::Date day = k.Day();
                    double planned = 0, done = 0;
                    bool unassigned = false;
                    while (!q.EOF() && k.Is(k.num, number) && k.Is(k.sec, section) &&
                           k.Day() == day) {
                        planned += k.Number(k.heures);
                        done += k.Number(k.hreel);
                        if (k.Number(k.unassigned) != 0) unassigned = true;
                        q.MoveNext();
                    }
                    const int c = Date_To_Column(day);
                    if (c <= 0) continue;
                    Paint_Day(c, pr, planned, done, unassigned ? colour::Black : colour::Dark_Grey);
                    const long long load = Load_Percent(Section_Load(day, section), info.found ? info.capacity : 0);
                    Paint_Load(c, pr + 1, load, std::to_string(load));
                }
                Put_Marks(pr, item.start, item.end, true);
                if (scope != -1) break;
                Add_Row_Pair();
            }
            if (scope != -1) break;
        }
    } catch (const std::exception& e) {
        Drawing_Error(kDetailLabel, e);
    }
    if (scope == -1 && rows_drawn_ > 0 && g.MaxRows() > rows_drawn_) g.SetMaxRows(rows_drawn_);
    g.SetRedraw(true);
}

// ---------------------------------------------------------------------------------------------
// Row helpers
// ---------------------------------------------------------------------------------------------

std::string FHEUPLAN::Get_Row_Job(int row) const {
    return Row_Job([this](int r) { return DBG_PLANGRAPH.Text(0, r); }, row);
}

std::string FHEUPLAN::Get_Row_Section(int row) {
    const std::optional<std::string> section = Row_Section(DBG_PLANGRAPH.Text(0, row));
    if (section) return *section;
    app().MsgBox(core::TRAD("Entête de ligne incorrect"));
    return {};
}

void FHEUPLAN::Get_Period_Bounds(int row, int column, db::Date& first, db::Date& last) const {
    const Period_Columns p =
        Period_Bounds([this, row](int c) { return DBG_PLANGRAPH.BackColorAt(c, row); }, column, DBG_PLANGRAPH.MaxCols());
    first = Column_To_Date(p.first);
    last = Column_To_Date(p.last);
}

}  // namespace planning
