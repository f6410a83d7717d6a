/*
 * Finds, checks and plays keyboard macros. Run_Form_Macro queries those meant for the active
 * window or for all windows, plays a single match directly and leaves a choice among several to
 * FSELMACRO, handing it the query through Macro_State. Split_Macro cuts a text into key and print
 * steps, which Macro_Text_Error checks and Play_Macro carries out in order.
 */
#include "admin/macros.h"

#include "services/declare.h"
#include "services/helpers.h"
#include "services/trad.h"
#include "services/ui_helpers.h"
#include "ui/ui.h"

#include <stdexcept>

namespace core {

// One instance serves the whole program and is created on the first call.
Macro_Vars& Macro_State() {
    static Macro_Vars vars;
    return vars;
}

// A text of "ab", marker, "c" gives three steps: keys "ab", print, keys "c". Two adjacent markers
// give two print steps with no empty key step between them, and an empty text gives none.
std::vector<Macro_Step> Split_Macro(std::string_view text) {
    std::vector<Macro_Step> steps;
    for (;;) {
        const std::size_t at = text.find(Print_Marker);
        // Without a further marker, at is npos and substr takes all the remaining text.
        const std::string_view keys = text.substr(0, at);
        if (!keys.empty()) steps.push_back({false, std::string(keys)});
        if (at == std::string_view::npos) break;
        steps.push_back({true, {}});
        text.remove_prefix(at + Print_Marker.size());
    }
    return steps;
}

// Parses the key steps without sending them and returns the first error, or an empty string if all
// parse. Print steps are skipped because their marker is not key syntax.
std::string Macro_Text_Error(std::string_view text) {
    for (const Macro_Step& step : Split_Macro(text)) {
        if (step.print) continue;
        try {
            ui::ParseSendKeys(step.keys);
        } catch (const std::invalid_argument& e) {
            return e.what();
        }
    }
    return {};
}

void Play_Macro(const std::string& text) {
    if (text.empty()) return;
    ui::App& app = ui::App::Current();
    // The whole text is checked before the first key goes out, so a mistake near the end does not
    // leave the macro half played.
    if (const std::string error = Macro_Text_Error(text); !error.empty()) {
        app.MsgBox(TRAD("Cette macro ne peut pas être exécutée : ") + error, ui::vbOKOnly | ui::vbExclamation);
        return;
    }
    for (const Macro_Step& step : Split_Macro(text)) {
        if (!step.print) {
            Send_Keys(step.keys);
            continue;
        }
        ui::Printer& printer = app.GetPrinter();
        // The orientation is changed for this print only and restored after success and after a
        // ui::Error alike. Such an error also ends the macro.
        const int orientation = printer.Orientation();
        printer.SetOrientation(2);
        try {
            // The active window is looked up at each print step, as earlier steps may have changed
            // it; without one, nothing is printed and the macro goes on.
            if (ui::Form* active = app.ActiveForm()) printer.PrintForm(*active);
        } catch (const ui::Error& e) {
            printer.SetOrientation(orientation);
            app.MsgBox(e.what(), ui::vbOKOnly | ui::vbExclamation);
            return;
        }
        printer.SetOrientation(orientation);
    }
}

void Run_Form_Macro() {
    ui::App& app = ui::App::Current();
    ui::Form* active = app.ActiveForm();
    if (!active) return;
    Declare_State& s = Declare();
    Macro_Vars& m = Macro_State();
    // The window's name is the program's own, never typed: it stands in the query as a literal.
    m.Macro_List_Sql = "select * from TMACRO where TMACRO_FORM = '" + Quote_Sql(active->Name()) +
                       "' or TMACRO_FORM = '*'";
    try {
        db::Recordset macros = s.Main_Db.OpenRecordset(m.Macro_List_Sql, db::RecordsetType::Dynaset, {}, {.readOnly = true});
        // Set only once the query has opened; FSELMACRO needs it together with Macro_List_Sql.
        m.Macro_Db_Name = s.Main_Db.Name();
        const long count = macros.RecordCount();
        if (count == 0) return;
        if (count == 1) {
            macros.MoveFirst();
            const db::Value detail = macros.Get("TMACRO_Detail");
            // The text is already held in detail, so the recordset can be closed before the
            // macro's keys start acting.
            macros.Close();
            Play_Macro(detail.IsNull() ? std::string() : detail.AsText());
            return;
        }
    } catch (const db::Error& e) {
        app.MsgBox(e.Description(), ui::vbOKOnly | ui::vbExclamation);
        return;
    }
    // Reached only with two or more matches. The recordset went out of scope with the try block,
    // so it is not held open while the modal list is shown.
    app.Get<FSELMACRO>().Show(ui::vbModal);
}

}  // namespace core
