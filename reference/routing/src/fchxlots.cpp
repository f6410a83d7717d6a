/*
 * Lets the user split a stock exit over lots, with the shared block of core::Declare() as both
 * input and output. The first activation copies the exit and its lots into the grid, with proposed
 * quantities when the window's Tag asks for them. Entries are checked against their lot and the
 * total as they change. Applying writes the taken quantities over Lot_Quantities and abandoning
 * writes zeros there, so once the window has closed that array no longer says what the lots hold.
 */
#include "routing/routing.h"
#include "routing/rules.h"

#include "app/menu.h"
#include "grid/grid_edit.h"
#include "services/declare.h"
#include "services/helpers.h"
#include "services/runtime.h"
#include "services/trad.h"
#include "services/translate_form.h"
#include "korvsys/locale.h"
#include "ui/design.h"
#include "ui/ui.h"

namespace routing {

namespace {
// Grid columns, numbered from 1 in the order Design() declares them: moving a column there means
// renumbering here.
enum Col : int { Site = 1, Aisle = 2, Position = 3, Lot = 4, In_Lot = 5, Taken = 6, Imput_1 = 7, Imput_2 = 8, Date = 9 };
// The hand-over arrays are read and written from index 1 up to this number; element 0 is not used
// here.
constexpr int Rows = 100;

// A number as the stock shows it: its decimals, the user's separator.
std::string Quantity_Text(double value, int decimals) {
    // With 3 decimals the pattern is "0.000"; at 0 or below it is "0", which also keeps a negative
    // count out of the string's size.
    return core::Format(value, decimals > 0 ? "0." + std::string(static_cast<std::size_t>(decimals), '0') : "0");
}
}  // namespace

const ui::FormDesign& FCHXLOTS::Design() {
    using namespace ui::design;
    static const ui::Font bold{"Arial", 8.25, true};
    static const ui::FormDesign design =
        Window("FCHXLOTS", "Choix des lots", 10290, 5760)
            .Border(ui::BorderStyle::FixedSingle).NoControlBox().NoMinButton().NoMaxButton().KeyPreview()
            .Back(0xFFFFC0).Font({"Arial", 8.25})
            .Controls({
                Label("Label1", {120, 165, 600, 255}, "Article").Index(1).Set("BackStyle", 0),
                TextBox("CTX_Codart", {765, 120, 2415, 315}).Font(bold).Back(0xFFFFD7).Set("Locked", true).NoTabStop(),
                Label("CTL_Qteout", {3360, 165, 1575, 255}, "Qté totale à sortir").Set("BackStyle", 0),
                TextBox("CTX_QteOut", {4980, 120, 1335, 315}).Back(0xFFFFD7).Set({{"Locked", true}, {"Alignment", 1}})
                    .NoTabStop(),
                Label("CTL_Site", {6540, 165, 450, 255}, "Site").Set("BackStyle", 0),
                TextBox("CTX_Site", {7035, 120, 1335, 315}).Back(0xFFFFD7).Set("Locked", true).NoTabStop(),
                Grid("DBG_ChoixLot", {120, 555, 9960, 4035}).Tab(0)
                    .Set({{"MaxRows", 0}, {"HeaderFontBold", true}})
                    .Columns({
                        Column("Site", "", 6).Locked(),
                        Column("Allee", "", 6).Locked(),
                        Column("Poste", "", 6).Locked(),
                        Column("Lot", "", 6).Type(ui::cell::Number).Decimals(0).Locked(),
                        Column("Qté lot", "", 9).Type(ui::cell::Number).Decimals(3).Locked(),
                        Column("Qté à sortir", "", 9).Type(ui::cell::Number).Decimals(3),
                        Column("Imput. 1", "", 10).Locked(),
                        Column("Imput. 2", "", 10).Locked(),
                        Column("Date", "", 9).Locked(),
                    }),
                CommandButton("Cmd_Terminer", {7305, 4770, 1335, 420}, "&Appliquer").NoTabStop()
                    .Tip("Exécuter le déstockage dans les lots"),
                CommandButton("Cmd_Annuler", {8745, 4770, 1335, 420}, "Aba&ndon").Tab(1).Tip("Abandon"),
            });
    return design;
}

FCHXLOTS::FCHXLOTS(ui::App& app) : Form(app, Design()) {
    auto& grid = Ctl<ui::Grid>("DBG_ChoixLot");
    // Refuses an entry at once: with 10 to take out and 4 in the lot, typing 5 beeps, puts 0 in
    // the cell and raises refuse_ for LeaveCell. A total that cannot be read counts as 0.
    grid.Change = [this](int, int row) {
        auto& g = Ctl<ui::Grid>("DBG_ChoixLot");
        double total = 0;
        try {
            total = core::Text_To_Double(Ctl<ui::TextBox>("CTX_QteOut").Text());
        } catch (const core::Runtime_Error&) {
        }
        if (!Lot_Entry_Refused(total, g.NumberValue(In_Lot, row), g.NumberValue(Taken, row))) return;
        this->app().Beep(3);
        refuse_ = true;
        g.SetText(Taken, row, "0");
    };
    // Holds the user on the cell for one move only: the flag is cleared here, so the next attempt
    // to leave passes unless another entry was refused.
    grid.LeaveCell = [this](int, int, int, int, bool& cancel) {
        if (!refuse_) return;
        cancel = true;
        refuse_ = false;
    };
    grid.KeyDown = [this](int& k, int) {
        if (k != ui::key::Escape) return;
        k = 0;
        Cmd_Annuler_Click();
    };
    Ctl<ui::CommandButton>("Cmd_Annuler").Click = [this] { Cmd_Annuler_Click(); };
    Ctl<ui::CommandButton>("Cmd_Terminer").Click = [this] { Cmd_Terminer_Click(); };
}

void FCHXLOTS::Form_Load() {
    core::Child_Form_Position(*this);
    core::Init_Séparateur(*this);
    auto& grid = Ctl<ui::Grid>("DBG_ChoixLot");
    for (int col : {In_Lot, Taken}) {
        grid.SetRow(-1);
        grid.SetCol(col);
        grid.SetTypeNumberDecPlaces(core::Declare().Stock_Decimals);
    }
    refuse_ = false;
    core::Translate_Form(*this);
}

// The grid is filled at the first activation: coming back to the window keeps what was typed.
void FCHXLOTS::Form_Activate() {
    app().SetMousePointer(ui::vbDefault);
    if (filled_) return;
    // A refill would also read wrong figures: once Cmd_Terminer_Click has run, Lot_Quantities
    // holds what was taken, not what the lots hold.
    filled_ = true;
    const core::Stock_Lot_Exit& exit = core::Declare().Stock_Lot_Record;
    Ctl<ui::TextBox>("CTX_Codart").SetText(exit.Exit_Article_Code);
    // The point becomes the user's separator, 12.5 showing as "12,5" where that is a comma,
    // because Text_To_Double reads this box again later.
    std::string total = db::Value(exit.Exit_Quantity).AsText();
    for (char& c : total)
        if (c == '.') c = sys::DecimalSeparator();
    Ctl<ui::TextBox>("CTX_QteOut").SetText(total);
    Ctl<ui::TextBox>("CTX_Site").SetText(exit.Exit_Site_Code);
    Fill_Lot_Grid();
}

void FCHXLOTS::Fill_Lot_Grid() {
    const core::Declare_State& s = core::Declare();
    const core::Stock_Lot_List& lots = s.Stock_Lot_Arrays;
    auto& grid = Ctl<ui::Grid>("DBG_ChoixLot");
    const bool farnolis = Tag() == "FARNOLIS";
    if (farnolis) {
        grid.SetText(Imput_1, 0, s.Stock_Label_1);
        grid.SetText(Imput_2, 0, s.Stock_Label_2);
    }
    grid.SetMaxRows(Rows);
    std::vector<double> quantities;
    // A lot number of -1 ends the list; the bound is tested first, so a full list of 100 needs no
    // end mark.
    for (int k = 1; k <= Rows && lots.Lot_Numbers[static_cast<std::size_t>(k)] != -1; ++k)
        quantities.push_back(lots.Lot_Quantities[static_cast<std::size_t>(k)]);
    // With the tag set, 10 to take out of lots of 4, 3 and 8 is proposed as 4, 3 and 3; without it
    // each lot gets 0. `proposed` counts from 0 and the grid from 1, hence the i - 1 below.
    const std::vector<double> proposed = Spread_Over_Lots(s.Stock_Lot_Record.Exit_Quantity, quantities, farnolis);
    for (int k = 1; k <= static_cast<int>(quantities.size()); ++k) {
        const auto i = static_cast<std::size_t>(k);
        grid.SetText(Site, k, lots.Lot_Sites[i]);
        grid.SetText(Aisle, k, lots.Lot_Aisles[i]);
        grid.SetText(Position, k, lots.Lot_Positions[i]);
        grid.SetText(Lot, k, std::to_string(lots.Lot_Numbers[i]));
        grid.SetText(In_Lot, k, Quantity_Text(lots.Lot_Quantities[i], s.Stock_Decimals));
        grid.SetText(Taken, k, Quantity_Text(proposed[i - 1], s.Stock_Decimals));
        grid.SetText(Imput_1, k, lots.Lot_Imputations_1[i]);
        grid.SetText(Imput_2, k, lots.Lot_Imputations_2[i]);
        if (!lots.Lot_Dates[i].IsNull()) grid.SetText(Date, k, core::Format(lots.Lot_Dates[i].AsDate(), sys::ShortDateFormat()));
    }
    grid.SetActiveCell(grid.EditModePermanent() ? Taken : Lot, 1);
    grid.SetFocus();
}

void FCHXLOTS::Form_KeyDown(int& KeyCode, int) {
    if (KeyCode != ui::key::F10) return;
    KeyCode = 0;
    Cmd_Terminer_Click();
}

void FCHXLOTS::Cmd_Annuler_Click() {
    auto& grid = Ctl<ui::Grid>("DBG_ChoixLot");
    core::Stock_Lot_List& lots = core::Declare().Stock_Lot_Arrays;
    for (int k = 1; k <= grid.MaxRows() && k <= Rows; ++k) {
        if (grid.Text(Taken, k).empty()) grid.SetText(Taken, k, "0");
        lots.Lot_Quantities[static_cast<std::size_t>(k)] = 0;
    }
    // Covers the elements beyond the grid's rows, which is all of them when the grid was never
    // filled, so the caller finds nothing to take out.
    for (int k = grid.MaxRows() + 1; k <= Rows; ++k) lots.Lot_Quantities[static_cast<std::size_t>(k)] = 0;
    Unload();
}

// Quantities go into the block while they are summed, so they count only once the window has
// closed. A refusal keeps it open, and the next Apply or Abandon writes them again.
void FCHXLOTS::Cmd_Terminer_Click() {
    auto& grid = Ctl<ui::Grid>("DBG_ChoixLot");
    try {
        grid.SetEditMode(false);
        core::Declare_State& s = core::Declare();
        double sum = 0;
        for (int k = 1; k <= grid.MaxRows() && k <= Rows; ++k) {
            // Rows without a lot are empty as well and go into the block as 0.
            if (grid.Text(Taken, k).empty()) grid.SetText(Taken, k, "0");
            const double taken = core::Text_To_Double(grid.Text(Taken, k));
            sum += taken;
            s.Stock_Lot_Arrays.Lot_Quantities[static_cast<std::size_t>(k)] = taken;
        }
        // Compared after rounding: entries of 0.1 and 0.2 against a total of 0.3 differ by a tiny
        // binary remainder that must not count.
        if (!Lot_Sum_Matches(sum, core::Text_To_Double(Ctl<ui::TextBox>("CTX_QteOut").Text()), s.Stock_Decimals)) {
            app().MsgBox(core::TRAD("La somme des qtés saisies ne correspond pas à la qté globale de la sortie."), ui::vbOKOnly);
            grid.SetFocus();
            return;
        }
    } catch (const core::Runtime_Error& e) {
        // A quantity that is not a number: said, and the window stays.
        app().MsgBox(e.what(), ui::vbOKOnly | ui::vbExclamation);
        grid.SetFocus();
        return;
    }
    Unload();
}

}  // namespace routing
