// FHEUPLAN: the two load views. Tab 2 "Charge par section": a row per section with planned hours,
// each day coloured by its load of the section's daily capacity. Tab 3 "Charge par opérateur": a
// row per operator code, each day coloured by its load of the theoretical day. Both always draw
// every row; the days without a calendar row are silver in the column-header row only.
#include "planning/fheuplan.h"

#include "services/helpers.h"
#include "plan_internal.h"
#include "services/declare.h"
#include "ui/ui.h"

#include <cmath>

namespace planning {

void FHEUPLAN::Prepare_Load_Board() {
    ui::Grid& g = DBG_PLANGRAPH;
    g.SetMaxRows(0);
    g.SetMaxRows(1);
    Set_Day_Widths();
    g.SetRow(-1);
    g.SetCol(-1);
    g.SetCellBackColor(colour::White);
    // The column headers: button face, silver where the day is not in the calendar.
    g.SetBackColorRange(1, 0, g.MaxCols(), 0, ui::kButtonFace);
    const int last = std::min<long long>(Day_Count, kLastDayColumn);
    for (int c = 1; c <= last; ++c)
        if (!Calendar_Has(Column_To_Date(c))) g.SetBackColorRange(c, 0, c, 0, colour::Silver);
}

// Draws one load view from its query: rows of one code (`code_field`), days summed, the load of
// each day from `load_of`. The header of a row is made by `header_of`.
void FHEUPLAN::Draw_Loads(db::Recordset& q, const char* code_field,
                          const std::function<std::string(const std::string&)>& header_of,
                          const std::function<long long(const std::string&, double)>& load_of) {
    ui::Grid& g = DBG_PLANGRAPH;
    if (!q.IsOpen()) return;
    // Fields by position, found once; codes compared where the recordset keeps them.
    const int f_code = q.FieldIndex(code_field), f_day = q.FieldIndex("DATEP"), f_hours = q.FieldIndex("HEURES");
    const bool comma = core::Decimal_Is_Comma();
    auto same_code = [&](const std::string& code) {
        const db::Value& v = q.Get(f_code);
        const std::string* t = v.TextIf();
        return t ? *t == code : Text_Of(v) == code;
    };
    // The hours as the entry grid writes them, the user's decimal separator read once.
    auto hours_text = [comma](double h) {
        std::string t = db::Value(std::round(h * 1e6) / 1e6 + 0.0).AsText();
        if (t == "-0") t = "0";
        if (comma)
            for (char& ch : t)
                if (ch == '.') ch = ',';
        return t;
    };
    q.MoveFirst();
    while (!q.EOF()) {
        const std::string code = Text_Of(q.Get(f_code));
        const int row = g.MaxRows();
        g.SetText(0, row, header_of(code));
        g.SetCol(0);
        g.SetRow(row);
        g.SetTypeHAlign(0);
        while (!q.EOF() && same_code(code)) {
            const db::Date day = q.Get(f_day).AsDate().DayOnly();
            const int c = Date_To_Column(day);
            double h = 0;
            while (!q.EOF() && same_code(code) && q.Get(f_day).AsDate().DayOnly() == day) {
                h += Number_Of(q.Get(f_hours));
                q.MoveNext();
            }
            const long long load = load_of(code, h);
            if (c > 0) Paint_Load(c, row, load, hours_text(h));
        }
        if (q.EOF()) break;
        g.SetMaxRows(g.MaxRows() + 1);
    }
}

std::string FHEUPLAN::Upper_Code(const std::string& code) {
    std::string u = code;
    for (char& ch : u)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    return u;
}

// The active operators' names by code (letter case ignored; the first of a code), read once per
// build from the operators' source: the names of the operators' view.
const std::map<std::string, std::string>& FHEUPLAN::Active_Operator_Names() {
    if (operator_names_read_) return operator_names_;
    operator_names_read_ = true;
    operator_names_.clear();
    if (!DBD_OPE.HasRecordset()) return operator_names_;
    db::Recordset& ops = DBD_OPE.Recordset();
    for (ops.MoveFirst(); !ops.EOF(); ops.MoveNext())
        operator_names_.emplace(Upper_Code(Text_Of(ops.Get("TOPE_CODOPE"))),
                                Text_Of(ops.Get("TOPE_NOMOPE")) + " " + Text_Of(ops.Get("TOPE_PRENOM")));
    return operator_names_;
}

void FHEUPLAN::Affiche_Graph_Sections() {
    ui::Grid& g = DBG_PLANGRAPH;
    g.SetRedraw(false);
    try {
        Prepare_Load_Board();
        Draw_Loads(
            Plan_By_Section, "CODSEC",
            [this](const std::string& code) -> std::string {
                const Section_Info& info = Section(code);
                return Load_Header(code, info.found ? std::optional<std::string_view>(info.label) : std::nullopt);
            },
            [this](const std::string& code, double h) -> long long {
                const Section_Info& info = Section(code);
                return Load_Percent(h, info.found ? info.capacity : 0);
            });
    } catch (const std::exception& e) {
        Drawing_Error("Procédure Affiche_Graph_Sections   Erreur : ", e);
    }
    g.SetRedraw(true);
}

void FHEUPLAN::Affiche_Graph_Oper() {
    ui::Grid& g = DBG_PLANGRAPH;
    g.SetRedraw(false);
    try {
        Prepare_Load_Board();
        const double theoretical = core::Declare().Theoretical_Hours;
        Draw_Loads(
            Plan_By_Operator, "CODOPE",
            [this](const std::string& code) -> std::string {
                const auto name = Active_Operator_Names().find(Upper_Code(code));
                return Load_Header(code, name == operator_names_.end() ? std::nullopt
                                                                        : std::optional<std::string_view>(name->second));
            },
            [theoretical](const std::string&, double h) -> long long {
                if (theoretical == 0) throw db::Error(11, "Division par zéro");
                return Load_Percent(h, theoretical);
            });
    } catch (const std::exception& e) {
        Drawing_Error("Procédure Affiche_Graph_Oper   Erreur : ", e);
    }
    g.SetRedraw(true);
}

}  // namespace planning
