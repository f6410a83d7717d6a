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

// A field by the position found for it, "" when the recordset has no such field.
std::string Field_Text(db::Recordset& rs, int i) { return i < 0 ? std::string() : Text_Of(rs.Get(i)); }

// A field by the position found for it; without one, by its name (which then fails as it does).
const db::Value& Field_Value(db::Recordset& rs, int i, std::string_view field) {
    return i < 0 ? rs.Get(field) : rs.Get(i);
}

// The position of a field in a recordset, -1 when it is not open or has no such field.
int Position(db::Recordset& rs, std::string_view field) { return rs.IsOpen() ? rs.FieldIndex(field) : -1; }

// A job view's query walked by field positions found once, texts compared where the recordset
// keeps them. Where it lands, the cursor takes the row's number, section and day fields once for
// the comparisons that follow (a query's values stay where they are until it moves).
class Query_Cursor {
public:
    explicit Query_Cursor(db::Recordset& rs) : q_(rs) {
        if (!rs.IsOpen()) return;
        num_ = rs.FieldIndex("NumAff");
        sec_ = rs.FieldIndex("CODSEC");
        day_ = rs.FieldIndex("DATEP");
        heures = rs.FieldIndex("HEURES");
        hreel = rs.FieldIndex("HReel");
        unassigned = rs.FieldIndex("UNASSIGNED");
    }
    int heures = -1, hreel = -1, unassigned = -1;

    // Takes the row the query stands on (after a move made without the cursor).
    void Land() {
        end_ = !q_.IsOpen() || q_.EOF();
        if (end_) return;
        n_ = num_ < 0 ? nullptr : &q_.Get(num_);
        s_ = sec_ < 0 ? nullptr : &q_.Get(sec_);
        d_ = day_ < 0 ? nullptr : &q_.Get(day_);
    }
    void First() {
        q_.MoveFirst();
        Land();
    }
    void Next() {
        q_.MoveNext();
        Land();
    }
    bool End() const { return end_; }  // past the last row, or no query

    bool Number_Is(const std::string& v) const { return Is(n_ ? *n_ : q_.Get(num_), v); }
    bool Section_Is(const std::string& v) const { return Is(s_ ? *s_ : q_.Get(sec_), v); }
    std::string Number() const { return Text_Of(n_ ? *n_ : q_.Get(num_)); }
    std::string Section() const { return Text_Of(s_ ? *s_ : q_.Get(sec_)); }
    db::Date Day() const { return (d_ ? *d_ : q_.Get(day_)).AsDate().DayOnly(); }
    double Hours(int f) const { return f < 0 ? 0 : Number_Of(q_.Get(f)); }

private:
    static bool Is(const db::Value& x, const std::string& v) {
        if (const std::string* t = x.TextIf()) return *t == v;
        return Text_Of(x) == v;
    }
    db::Recordset& q_;
    int num_ = -1, sec_ = -1, day_ = -1;
    bool end_ = true;
    const db::Value* n_ = nullptr;
    const db::Value* s_ = nullptr;
    const db::Value* d_ = nullptr;
};

}  // namespace

// What a job view knows of an item from the sibling products.
struct FHEUPLAN::Item {
    std::string first, second;
    db::Date start = No_Date(), end = No_Date();
    bool selected = true;
};

// What a drawing reads once: the selection criteria and where the fields a look-up reads stand in
// the orders' and jobs' tables.
struct FHEUPLAN::Drawing {
    Criteria criteria;
    int article = -1, standard_job = -1, quantity = -1, order_start = -1, order_end = -1;
    int state = -1, client = -1, mark = -1, vehicle = -1, plate = -1, work = -1, deposit = -1, created = -1,
        delivery = -1;
};

FHEUPLAN::Drawing FHEUPLAN::Start_Drawing() {
    Drawing d;
    d.criteria = Read_Criteria();
    d.article = Position(Orders_Table, "TOFA_CodArt");
    d.standard_job = Position(Orders_Table, "TOFA_IMPUT");
    d.quantity = Position(Orders_Table, "TOFA_QTE");
    d.order_start = Position(Orders_Table, "TOFA_DebPrev");
    d.order_end = Position(Orders_Table, "TOFA_FinPrev");
    d.state = Position(Jobs_Table, "TAFF_Etat");
    d.client = Position(Jobs_Table, "TAFF_NomClient");
    d.mark = Position(Jobs_Table, "TAFF_CM");
    d.vehicle = Position(Jobs_Table, "TAFF_NatVeh");
    d.plate = Position(Jobs_Table, "TAFF_Immatr");
    d.work = Position(Jobs_Table, "TAFF_LibOpe");
    d.deposit = Position(Jobs_Table, "TAFF_DatDepot");
    d.created = Position(Jobs_Table, "TAFF_DatCrea");
    d.delivery = Position(Jobs_Table, "TAFF_DatlivrPrev");
    return d;
}

FHEUPLAN::Item FHEUPLAN::Look_Up_Item(const std::string& number, bool detail, const Drawing& d) {
    core::Declare_State& s = core::Declare();
    Item item;
    const std::string key = Trimmed(number);
    if (!Is_Job(number)) {
        if (!Orders_Table.IsOpen()) throw db::Error(91, "La table des OF n'est pas ouverte");
        db::Recordset& t = Orders_Table;
        t.Seek("=", {db::Value(key)});
        s.Main_Db.ReleaseLocks();
        if (t.NoMatch()) return item;
        item.first = Field_Text(t, d.article);
        item.second = Field_Text(t, d.standard_job);
        if (!detail) item.second += "\r\n" + hours::Hours_Text(Number_Of(Field_Value(t, d.quantity, "TOFA_QTE")));
        item.start = Date_Or_None(Field_Value(t, d.order_start, "TOFA_DebPrev"));
        item.end = Date_Or_None(Field_Value(t, d.order_end, "TOFA_FinPrev"));
        item.selected = Calc_Sel_OF(d.criteria);
        return item;
    }
    if (s.Commercial_Db_Folder.empty() || !Jobs_Table.IsOpen()) return item;
    db::Recordset& t = Jobs_Table;
    t.Seek("=", {db::Value(key)});
    s.Commercial_Db.ReleaseLocks();
    if (t.NoMatch() || Field_Text(t, d.state) == "S") return item;
    const std::string client = Field_Text(t, d.client), mark = Field_Text(t, d.mark);
    item.first = detail || mark.empty() ? client : mark;
    item.second = Field_Text(t, d.vehicle) + (detail ? "   " : "  ") + Field_Text(t, d.plate) + "\r\n" +
                  Field_Text(t, d.work);
    const db::Value& deposit = Field_Value(t, d.deposit, "TAFF_DatDepot");
    item.start = Date_Or_None(deposit.IsNull() ? Field_Value(t, d.created, "TAFF_DatCrea") : deposit);
    item.end = Date_Or_None(Field_Value(t, d.delivery, "TAFF_DatlivrPrev"));
    item.selected = Calc_Select_Aff(d.criteria);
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
// The pairs are counted once per build; the drawing grows the grid all the same where it needs more.
void FHEUPLAN::Reserve_Pairs(db::Recordset& q, bool by_section) {
    if (!q.IsOpen()) return;
    int& pairs = pairs_[by_section ? 1 : 0];
    if (pairs < 0) {
        Query_Cursor k(q);
        pairs = 0;
        std::string number, section;
        for (k.First(); !k.End(); k.Next()) {
            if (pairs > 0 && k.Number_Is(number) && (!by_section || k.Section_Is(section))) continue;
            ++pairs;
            number = k.Number();
            if (by_section) section = k.Section();
        }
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
    // The text drawn in the colour of the cell, the one just written (a cell outside the grid takes
    // neither).
    const ui::Color band = Load_Band(load);
    g.SetBackColorRange(col, row, col, row, band);
    g.SetForeColorRange(col, row, col, row, band);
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
        Query_Cursor k(q);
        const Drawing drawing = Start_Drawing();
        if (scope == -1) {
            Prepare_Job_Board();
            Reserve_Pairs(q, false);
            k.Land();
        } else {
            Prepare_Row_Pair(scope);
            const std::string number = Get_Row_Job(scope);
            if (q.IsOpen())
                for (k.First(); !k.End() && !k.Number_Is(number);) k.Next();
        }
        while (!k.End()) {
            const std::string number = k.Number();
            const Item item = Look_Up_Item(number, false, drawing);
            if (!item.selected) {
                while (!k.End() && k.Number_Is(number)) k.Next();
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
            while (!k.End() && k.Number_Is(number)) {
                const db::Date day = k.Day();
                const int c = Date_To_Column(day);
                double planned = 0, done = 0;
                std::vector<Section_Day> sections;
                while (!k.End() && k.Number_Is(number) && k.Day() == day) {
                    const std::string section = k.Section();
                    while (!k.End() && k.Number_Is(number) && k.Day() == day && k.Section_Is(section)) {
                        planned += k.Hours(k.heures);
                        done += k.Hours(k.hreel);
                        k.Next();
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
        Query_Cursor k(q);
        const Drawing drawing = Start_Drawing();
        if (scope == -1) {
            Prepare_Job_Board();
            Reserve_Pairs(q, true);
            k.Land();
        } else {
            Prepare_Row_Pair(scope);
            const std::string number = Get_Row_Job(scope), section = Get_Row_Section(scope);
            if (q.IsOpen())
                for (k.First(); !k.End() && (!k.Number_Is(number) || !k.Section_Is(section));) k.Next();
        }
        while (!k.End()) {
            const std::string number = k.Number();
            const Item item = Look_Up_Item(number, true, drawing);
            if (!item.selected) {
                while (!k.End() && k.Number_Is(number)) k.Next();
                if (scope != -1) break;
                continue;
            }
            bool first_pair = true;
            while (!k.End() && k.Number_Is(number)) {
                const std::string section = k.Section();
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
                while (!k.End() && k.Number_Is(number) && k.Section_Is(section)) {
                    const db::Date day = k.Day();
                    double planned = 0, done = 0;
                    bool unassigned = false;
                    while (!k.End() && k.Number_Is(number) && k.Section_Is(section) && k.Day() == day) {
                        planned += k.Hours(k.heures);
                        done += k.Hours(k.hreel);
                        if (k.Hours(k.unassigned) != 0) unassigned = true;
                        k.Next();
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
