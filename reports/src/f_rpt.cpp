/*
 * Runs the report described by the shared request block and shows or prints it. The caller fills
 * Report_Request() first, then shows this window modally. Activation asks for confirmation, opens
 * and runs the report, and the print mode picks the page view or the printer. Unloading empties
 * the block, so it must be filled again before each showing.
 */
#include "reports/f_rpt.h"

#include "app/menu.h"
#include "korvsys/files.h"
#include "reports/report_request.h"
#include "services/declare.h"
#include "services/runtime.h"
#include "services/trad.h"
#include "ui/design.h"

namespace reports {

const ui::FormDesign& F_RPT::Design() {
    using namespace ui::design;
    static const ui::FormDesign design =
        Window("F_RPT", "Aperçu", 12000, 8000)
            .Border(ui::BorderStyle::FixedSingle).NoMinButton().NoMaxButton().NotInTaskbar()
            .Controls({
                // Page width when it opens.
                PageView("Report_View", {0, 0, 11880, 7560}).Set("Zoom", static_cast<int>(ui::PageView::ZoomPageWidth)),
            });
    return design;
}

F_RPT::F_RPT(ui::App& app) : Form(app, Design()) {
    // A page that cannot be made (a formula failing on it) refuses the report as a failed run does.
    Report_View.PageFailed = [this](const std::string& description) { Refuse(description); };
}

void F_RPT::Form_Load() {
    // The area below the main menu, its whole width.
    const auto& d = core::Declare();
    double width = app().GetScreen().Width;
    auto forms = app().Forms();
    // The first open form sets the width; when that form is this window itself, the screen width
    // stands.
    if (!forms.empty() && forms.front() != this) width = forms.front()->Width();
    // A height of zero or less means none was set: on a screen 12000 high with a top of 900, the
    // window gets 11100.
    double height = d.Child_Form_Height > 0 ? d.Child_Form_Height : app().GetScreen().Height - d.Child_Form_Top;
    Move(0, d.Child_Form_Top, width, height);
    core::Child_Form_Position(*this, 0);
}

void F_RPT::Refuse(const std::string& description) {
    app().MsgBox(description, ui::vbOKOnly | ui::vbExclamation, std::string());
    Unload();
}

void F_RPT::Form_Activate() {
    if (activated_) return;  // the whole work runs once per showing
    // Set before any message box opens, so an activation that arrives while one is up returns at
    // once.
    activated_ = true;
    app().SetMousePointer(ui::vbDefault);
    Report_Request_Block& q = Report_Request();
    if (q.Report_File.empty()) {
        Unload();
        return;
    }
    if (app().MsgBox(core::TRAD("Confirmation"), ui::vbYesNo | ui::vbQuestion) == ui::vbNo) {
        Unload();
        return;
    }
    Report_View.Move(0, 0, ScaleWidth(), ScaleHeight());
    const auto& d = core::Declare();
    Report_Translation tr;
    // Language 0 leaves the translation empty, so the report is opened as written; the formulas'
    // own translation below is set in either case.
    if (d.Translation_Language != 0) {
        tr.trad = [](std::string_view s) { return core::TRAD(s); };
        tr.font = d.Translation_Font;
        tr.charset = d.Translation_Charset;
    }
    report::Formatting fmt;
    fmt.number = [](double v, std::string_view pattern) { return core::Format(v, pattern); };
    fmt.trad = [](std::string_view s) { return core::TRAD(s); };
    fmt.today = core::Today();
    try {
        report::Report rpt = Open_Requested_Report(q, sys::ProgramFolder(), tr);
        // The finished run is kept in the member because the page view still needs it after this
        // method returns.
        report_ = rpt.Run(fmt);
    } catch (const std::exception& e) {
        Refuse(e.what());
        return;
    }
    switch (q.Report_Print_Mode) {
    case 0: Report_View.SetSource(report_); break;
    case 1:
    case 2:
        try {
            app().PrintPages(*report_, q.Report_Print_Mode == 1 ? ui::PrintMode::Default : ui::PrintMode::Dialogs);
        } catch (const std::exception& e) {
            Refuse(e.what());
            return;
        }
        Unload();
        break;
    default: break;  // no output: the window stays until closed
    }
}

void F_RPT::Form_Unload(int& /*Cancel*/) {
    Report_Request().Clear();
    report_.reset();
}

}  // namespace reports
