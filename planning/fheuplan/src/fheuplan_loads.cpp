// FHEUPLAN: the two load views. Tab 2 "Charge par section": a row per section with planned hours,
// each day coloured by its load of the section's daily capacity. Tab 3 "Charge par opérateur": a
// row per operator code, each day coloured by its load of the theoretical day. Both always draw
// every row; the days without a calendar row are silver in the column-header row only.
#include "planning/fheuplan.h"

#include "hours/rules.h"
#include "plan_internal.h"
#include "services/declare.h"
#include "ui/ui.h"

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
    q.MoveFirst();
    while (!q.EOF()) {
        const std::string code = Text_Of(q.Get(code_field));
        const int row = g.MaxRows();
        g.SetText(0, row, header_of(code));
        g.SetCol(0);
        g.SetRow(row);
        g.SetTypeHAlign(0);
        while (!q.EOF() && Text_Of(q.Get(code_field)) == code) {
            const db::Date day = q.Get("DATEP").AsDate().DayOnly();
            const int c = Date_To_Column(day);
            double h = 0;
            while (!q.EOF() && Text_Of(q.Get(code_field)) == code && q.Get("DATEP").AsDate().DayOnly() == day) {
                h += Number_Of(q.Get("HEURES"));
                q.MoveNext();
            }
            const long long load = load_of(code, h);
            if (c > 0) Paint_Load(c, row, load, hours::Hours_Text(h));
        }
        if (q.EOF()) break;
        g.SetMaxRows(g.MaxRows() + 1);
    }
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
                std::optional<std::string> name;
                if (DBD_OPE.HasRecordset()) {
                    db::Recordset& ops = DBD_OPE.Recordset();
                    ops.FindFirst("TOPE_CODOPE = ?", {db::Value(code)});
                    if (!ops.NoMatch())
                        name = Text_Of(ops.Get("TOPE_NOMOPE")) + " " + Text_Of(ops.Get("TOPE_PRENOM"));
                }
                return Load_Header(code, name ? std::optional<std::string_view>(*name) : std::nullopt);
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
