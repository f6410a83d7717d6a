/*
 * Asks for one day, copies its planning into the scratch base and shows it in a modal report, as a
 * summary or in detail. The days that have planning are loaded once with the window, and leaving
 * the date box refuses a day outside that set. Printing refills TMP_PLANQ, then sets up the shared
 * request block, then opens F_RPT, in that order because the report depends on both.
 */
#include "reports/fimpplan.h"

#include "app/menu.h"
#include "datepicker/datepicker.h"
#include "grid/grid_edit.h"
#include "korvsys/files.h"
#include "reports/f_rpt.h"
#include "reports/planning.h"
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

const ui::FormDesign& FIMPPLAN::Design() {
    using namespace ui::design;
    static const ui::FormDesign design =
        Window("FIMPPLAN", "Edition du planning quotidien", 6315, 2940)
            .Border(ui::BorderStyle::FixedSingle).NoControlBox().NoMinButton().NoMaxButton().NotInTaskbar()
            .Font(ui::Font{"Arial", 8.25}).Help(642)
            .Controls({
                DataSource("DBD_HEU", kPlanning_Days_Query).Set("ReadOnly", true),
                Label("Label1", {240, 300, 1100, 255}, "Journée du"),
                TextBox("CTX_DATE", {1440, 240, 1560, 375}).Font(ui::Font{"Arial", 11.25, true})
                    .Set({{"BackColor", 0xEEEEEE}, {"MaxLength", 10}}).Tab(0),
                CommandButton("Cmd_Cal_Date", {3030, 240, 375, 375}, "...").Tip("Appel calendrier").NoTabStop(),
                OptionButton("BXO_TYPIMP", {1440, 840, 2800, 300}, "&Récapitulatif").Index(0).Tab(1),
                OptionButton("BXO_TYPIMP", {1440, 1200, 2800, 300}, "Edition &détaillée").Index(1).Tab(2),
                CommandButton("Cmd_Imprimer", {240, 1920, 1215, 405}, "&Aperçu").Index(0).Tip("Aperçu").Tab(3),
                CommandButton("Cmd_Imprimer", {1560, 1920, 1215, 405}, "&Impr").Index(1).Tip("Impression par défaut").Tab(4),
                CommandButton("Cmd_Imprimer", {2880, 1920, 1215, 405}, "I&mpr/chx").Index(2).Tip("Impression avec choix").Tab(5),
                CommandButton("Cmd_Quitter", {4830, 1920, 1215, 405}, "&Quit").Tab(6),
            });
    return design;
}

FIMPPLAN::FIMPPLAN(ui::App& app) : Form(app, Design()) {
    CTX_DATE.KeyDown = [](int& KeyCode, int Shift) { core::Date_Box_KeyDown(KeyCode, Shift); };
    CTX_DATE.KeyPress = [](int& KeyAscii) {
        if (KeyAscii == ui::key::Return) {
            // Return is swallowed and replaced by a Tab, which moves the focus on and so sets off
            // the LostFocus check.
            KeyAscii = 0;
            core::Send_Keys("{TAB}");
        }
    };
    CTX_DATE.LostFocus = [this] {
        // While a calendar request is pending the box loses the focus to the picker; checking then
        // would judge a date still being chosen.
        if (!core::Calendar_Request_Flag()) CTX_DATE_LostFocus();
    };
    Ctl<ui::CommandButton>("Cmd_Cal_Date").Click = [this] {
        // The keystroke goes to whichever control has the focus, so the box must take it before F4
        // is sent; its KeyDown handler then receives the key.
        CTX_DATE.SetFocus();
        core::Send_Keys("{F4}");
    };
    for (int i = 0; i <= 2; ++i) Ctl<ui::CommandButton>("Cmd_Imprimer", i).Click = [this, i] { Cmd_Imprimer_Click(i); };
    Ctl<ui::CommandButton>("Cmd_Quitter").Click = [this] { Cmd_Quitter_Click(); };
}

void FIMPPLAN::Form_Load() {
    const auto& d = core::Declare();
    core::Child_Form_Position(*this);
    Ctl<ui::OptionButton>("BXO_TYPIMP", 0).SetValue(true);
    // The data source needs its base path before the Refresh further down can run its query.
    core::Set_Data_Controls(*this, core::Join_Path(d.Main_Db_Folder, d.Main_Db_File));
    SetCaption(Caption() + std::string(20, ' ') + d.Data_Folder_Name);
    // The list of days is read once: a day planned elsewhere later needs the window opened again.
    try {
        auto& heu = Ctl<ui::DataSource>("DBD_HEU");
        heu.Refresh();
        // Without a recordset the set is empty, and every date typed is then refused.
        days_ = heu.HasRecordset() ? Planning_Days(heu.Recordset()) : std::set<std::int32_t>{};
    } catch (const std::exception& e) {
        app().MsgBox(e.what(), ui::vbOKOnly, std::string());
    }
}

void FIMPPLAN::Form_Activate() { app().SetMousePointer(ui::vbDefault); }

void FIMPPLAN::CTX_DATE_LostFocus() {
    // An empty box may be left freely; the print buttons are what insist on a date.
    if (CTX_DATE.Text().empty()) return;
    auto day = core::Text_To_Date(CTX_DATE.Text());
    if (!day) {
        app().MsgBox(core::TRAD("Date incorrecte."), ui::vbOKOnly);
        CTX_DATE.SetText("");
        CTX_DATE.SetFocus();
        return;
    }
    CTX_DATE.SetText(core::Format(*day, "dd/mm/yyyy"));
    // The set holds day numbers without time, so the typed date is reduced the same way before the
    // lookup.
    if (!days_.count(day->DayOnly().days)) {
        app().MsgBox(core::TRAD("Aucun planning n'a été saisi pour cette date."), ui::vbOKOnly);
        CTX_DATE.SetText("");
        CTX_DATE.SetFocus();
    }
}

void FIMPPLAN::Cmd_Imprimer_Click(int Index) {
    if (CTX_DATE.Text().empty()) {
        app().Beep();
        CTX_DATE.SetFocus();
        return;
    }
    auto& d = core::Declare();
    try {
        auto day = core::Text_To_Date(CTX_DATE.Text());
        // Joins the failure path of the database calls: one handler restores the pointer and shows
        // the text.
        if (!day) throw db::Error(db::err::TypeMismatch, "Type incompatible");
        // The row count is not looked at: a day with no open rows still goes on to the report,
        // with an empty table.
        Fill_Daily_Planning(d.Local_Db, core::Join_Path(d.Main_Db_Folder, d.Main_Db_File), *day);
        const bool detailed = Ctl<ui::OptionButton>("BXO_TYPIMP", 1).Value();
        std::string file = core::Choose_Report_Template(sys::ProgramFolder(), detailed ? "IMPPLANI" : "IMPPLANQ");
        Request_Daily_Planning(Report_Request(), file, d.Local_Db.Name(), d.Company_Title, Index);
        app().Get<F_RPT>().Show(ui::vbModal);
    } catch (const std::exception& e) {
        app().SetMousePointer(ui::vbDefault);
        app().MsgBox(e.what(), ui::vbOKOnly, std::string());
    }
}

void FIMPPLAN::Cmd_Quitter_Click() {
    core::Clear_Row_Source(*this);
    Unload();
}

}  // namespace reports
