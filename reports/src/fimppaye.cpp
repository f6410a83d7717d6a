/*
 * Takes the two dates of a pay period, fills the payroll scratch table for them and shows the
 * result in a modal report window. Leaving the first date box corrects it and derives the second;
 * the print buttons then check both boxes again, since either can be edited afterwards. The data
 * goes through TMP_PAYE, and the template, base paths and formulas through the request block
 * shared with F_RPT, so both must be complete before that window is shown.
 */
#include "reports/fimppaye.h"

#include "app/menu.h"
#include "grid/grid_edit.h"
#include "korvsys/files.h"
#include "reports/f_rpt.h"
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
#include "ui/design.h"

namespace reports {

namespace {

const ui::Font kDateFont{"Arial", 11.25, true};

}  // namespace

const ui::FormDesign& FIMPPAYE::Design() {
    using namespace ui::design;
    static const Style date{.font = kDateFont, .props = {{"BackColor", 0xEEEEEE}, {"MaxLength", 10}}};
    static const ui::FormDesign design =
        Window("FIMPPAYE", "Etat préparatoire de paye", 6360, 2100)
            .Border(ui::BorderStyle::FixedSingle).NoControlBox().NoMinButton().NoMaxButton().NotInTaskbar()
            .Font(ui::Font{"Arial", 8.25}).Help(645)
            .Controls({
                Label("CTL_Label1", {240, 300, 1100, 255}, "Semaine du").Index(0),
                TextBox("CTX_DATE", {1440, 240, 1560, 375}).Index(0).Like(date).Tab(0),
                CommandButton("Cmd_Cal_Date", {3030, 240, 375, 375}, "...").Tip("Appel calendrier").NoTabStop(),
                Label("CTL_Label1", {3600, 300, 400, 255}, "au").Index(1),
                TextBox("CTX_DATE", {4080, 240, 1560, 375}).Index(1).Like(date).Tab(1),
                CommandButton("Cmd_Cal_Datfin", {5670, 240, 375, 375}, "...").Tip("Appel calendrier").NoTabStop(),
                CommandButton("Cmd_Imprimer", {240, 1080, 1215, 405}, "&Aperçu").Index(0).Tip("Aperçu").Tab(2),
                CommandButton("Cmd_Imprimer", {1560, 1080, 1215, 405}, "&Impr").Index(1).Tip("Impression par défaut").Tab(3),
                CommandButton("Cmd_Imprimer", {2880, 1080, 1215, 405}, "I&mpr/chx").Index(2).Tip("Impression avec choix").Tab(4),
                CommandButton("Cmd_Quitter", {4830, 1080, 1215, 405}, "&Quit").Tab(5),
            });
    return design;
}

FIMPPAYE::FIMPPAYE(ui::App& app) : Form(app, Design()) {
    Wire_Period_Boxes(*this, "Cmd_Cal_Date", "Cmd_Cal_Datfin", [this](int i) { CTX_DATE_LostFocus(i); });
    for (int i = 0; i <= 2; ++i) Ctl<ui::CommandButton>("Cmd_Imprimer", i).Click = [this, i] { Cmd_Imprimer_Click(i); };
    Ctl<ui::CommandButton>("Cmd_Quitter").Click = [this] { Cmd_Quitter_Click(); };
}

void FIMPPAYE::Form_Load() {
    core::Child_Form_Position(*this);
    core::Translate_Form(*this);
    SetCaption(Caption() + std::string(20, ' ') + core::Declare().Data_Folder_Name);
}

void FIMPPAYE::Form_Activate() { app().SetMousePointer(ui::vbDefault); }

void FIMPPAYE::CTX_DATE_LostFocus(int Index) {
    // Check_Date_Box also accepts an empty box, so the emptiness test has to come before the text
    // is converted and dereferenced below. Only box 0 goes on to the week correction.
    if (!Check_Date_Box(Date_Box(Index)) || Index != 0 || Date_Box(0).Text().empty()) return;
    Payroll_Week w = Correct_Payroll_Start(*core::Text_To_Date(Date_Box(0).Text()));
    if (w.notMonday) {
        app().Beep();
        app().MsgBox(core::TRAD("La date saisie ne correspond pas a un Lundi."), ui::vbOKOnly);
    }
    // Both boxes are rewritten even when the message was shown, and an end date typed earlier is
    // replaced: Wednesday 12/06/2024 gives 10/06/2024 and 15/06/2024.
    Date_Box(0).SetText(core::Format(w.start, "dd/mm/yyyy"));
    Date_Box(1).SetText(core::Format(w.end, "dd/mm/yyyy"));
}

void FIMPPAYE::Cmd_Imprimer_Click(int Index) {
    for (int i = 0; i <= 1; ++i) {
        if (Date_Box(i).Text().empty()) {
            app().Beep();
            Date_Box(i).SetFocus();
            return;
        }
    }
    // A bad date has already been reported, emptied and given the focus by the check, so leaving
    // is enough; past this loop both conversions below have a date to dereference.
    for (int i = 0; i <= 1; ++i)
        if (!Check_Date_Box(Date_Box(i))) return;
    const db::Date s = *core::Text_To_Date(Date_Box(0).Text()), e = *core::Text_To_Date(Date_Box(1).Text());
    app().SetMousePointer(ui::vbHourglass);
    auto& d = core::Declare();
    try {
        // False means the period has no time rows; TMP_PAYE then keeps what it held before, so the
        // report must not be opened.
        if (!Fill_Payroll(d.Main_Db, d.Local_Db, s, e, core::Today())) {
            app().SetMousePointer(ui::vbDefault);
            app().MsgBox(core::TRAD("Aucun relevé de temps pour cette période."), ui::vbOKOnly);
            return;
        }
        Report_Request_Block& q = Report_Request();
        q.Report_File = core::Choose_Report_Template(sys::ProgramFolder(), "IMPPAYE");
        q.Report_Db_Paths[1] = d.Local_Db.Name();
        q.Report_Db_Paths[2] = core::Join_Path(d.Main_Db_Folder, d.Main_Db_File);
        // The printed start is the Monday from which Fill_Payroll counts its day columns, not the
        // typed date: Saturday 01/06/2024 prints as date(2024,5,27).
        q.Report_Formula_Texts[7] = Date_Formula(Monday_On_Or_Before(s));
        q.Report_Formula_Texts[8] = Date_Formula(e);
        q.Report_Formula_Texts[9] = Formula_Literal(d.Company_Title, '"');
        // The button index doubles as the print mode: 0 for the preview, 1 for default printing, 2
        // for printing with a choice.
        q.Report_Print_Mode = static_cast<std::int16_t>(Index);
        app().Get<F_RPT>().Show(ui::vbModal);
    } catch (const std::exception& ex) {
        app().SetMousePointer(ui::vbDefault);
        app().MsgBox(ex.what(), ui::vbOKOnly, std::string());
    }
    app().SetMousePointer(ui::vbDefault);
}

void FIMPPAYE::Cmd_Quitter_Click() {
    core::Clear_Row_Source(*this);
    Unload();
}

}  // namespace reports
