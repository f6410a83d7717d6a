/*
 * Asks for a period and an optional section, then previews or prints the workload report. The
 * print buttons check the boxes, fill the workload tables in the local database, describe the
 * report in the shared request block and show F_RPT modally, in that order. The section list reads
 * the production base whose path is set on loading. Dates stay in two forms: parsed values select
 * the data, while the texts as typed go to the report.
 */
#include "reports/fchar.h"

#include "app/menu.h"
#include "grid/grid_edit.h"
#include "korvsys/files.h"
#include "reports/f_rpt.h"
#include "reports/period_boxes.h"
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

const ui::FormDesign& FCHAR::Design() {
    using namespace ui::design;
    static const Style date{.font = ui::Font{"Arial", 11.25, true}, .props = {{"BackColor", 0xEEEEEE}, {"MaxLength", 10}}};
    static const ui::FormDesign design =
        Window("FCHAR", "Analyse de charges", 7125, 3255)
            .Border(ui::BorderStyle::FixedSingle).NoControlBox().NoMinButton().NoMaxButton().NotInTaskbar()
            .Font(ui::Font{"Arial", 8.25}).Help(621)
            .Controls({
                DataSource("DBD_SEC", "select * from TSEC order by TSEC_CodSec;").Set("ReadOnly", true),
                Label("CTL_Label1", {240, 300, 1200, 255}, "Période du :").Index(0),
                TextBox("CTX_DATE", {1440, 240, 1560, 375}).Index(0).Like(date).Tab(0),
                CommandButton("Cmd_Cal_DatDeb", {3030, 240, 375, 375}, "...").Tip("Appel calendrier").NoTabStop(),
                Label("CTL_Label1", {3600, 300, 500, 255}, "au :").Index(1),
                TextBox("CTX_DATE", {4140, 240, 1560, 375}).Index(1).Like(date).Tab(1),
                CommandButton("Cmd_Cal_DatFin", {5730, 240, 375, 375}, "...").Tip("Appel calendrier").NoTabStop(),
                Label("CTL_Label1", {240, 1020, 1200, 255}, "Section :").Index(3),
                DataCombo("DBC_SEC", {1440, 960, 4260, 315}).Set("RowSource", "DBD_SEC").Tab(2)
                    .Columns({Column("Code", "TSEC_CodSec", 800), Column("Libellé", "TSEC_LibSec", 2800)}),
                CommandButton("Cmd_Imprimer", {240, 2160, 1215, 405}, "&Aperçu").Index(0).Tip("Aperçu").Tab(3),
                CommandButton("Cmd_Imprimer", {1560, 2160, 1215, 405}, "&Impr").Index(1).Tip("Impression par défaut").Tab(4),
                CommandButton("Cmd_Imprimer", {2880, 2160, 1215, 405}, "I&mpr/chx").Index(2).Tip("Impression avec choix").Tab(5),
                CommandButton("Cmd_Quitter", {5640, 2160, 1215, 405}, "&Quit").Tab(6),
            });
    return design;
}

FCHAR::FCHAR(ui::App& app) : Form(app, Design()) {
    Wire_Period_Boxes(*this, "Cmd_Cal_DatDeb", "Cmd_Cal_DatFin", [this](int i) { Check_Date_Box(Date_Box(i)); });
    DBC_SEC.KeyDown = [this](int& KeyCode, int) {
        // A zero KeyCode swallows the key, so the list does not act on it as well. Return then
        // moves to the next control like a tab.
        if (KeyCode == ui::key::Return) {
            KeyCode = 0;
            core::Send_Keys("{TAB}");
        } else if (KeyCode == ui::key::Delete) {
            KeyCode = 0;
            DBC_SEC.SetText("");  // all sections
        }
    };
    for (int i = 0; i <= 2; ++i) Ctl<ui::CommandButton>("Cmd_Imprimer", i).Click = [this, i] { Cmd_Imprimer_Click(i); };
    Ctl<ui::CommandButton>("Cmd_Quitter").Click = [this] {
        core::Clear_Row_Source(*this);
        Unload();
    };
}

void FCHAR::Form_Load() {
    const auto& d = core::Declare();
    core::Child_Form_Position(*this);
    core::Set_Data_Controls(*this, core::Join_Path(d.Main_Db_Folder, d.Main_Db_File));
    SetCaption(Caption() + std::string(20, ' ') + d.Data_Folder_Name);
}

void FCHAR::Form_Activate() { app().SetMousePointer(ui::vbDefault); }

// Index is the number of the button pressed, from 0 to 2, and goes unchanged into the request to
// tell preview, default printing and printing with a choice apart. Nothing is filled until both
// dates and the section have been accepted.
void FCHAR::Cmd_Imprimer_Click(int Index) {
    for (int i = 0; i <= 1; ++i)
        if (Date_Box(i).Text().empty()) {
            app().Beep();
            Date_Box(i).SetFocus();
            return;
        }
    auto s = core::Text_To_Date(Date_Box(0).Text()), e = core::Text_To_Date(Date_Box(1).Text());
    // Both conversions must have given a date before the fill below dereferences them.
    if (!s || !e) {
        app().MsgBox(core::TRAD("Date incorrecte"), ui::vbOKOnly);
        return;
    }
    // Left unset, it stands for all sections, which is what an empty list box means.
    std::optional<std::string> section;
    if (!DBC_SEC.Text().empty()) {
        // The row the list shows, or the row whose code or label is the text typed.
        if (!DBC_SEC.MatchedWithList() && !DBC_SEC.ChooseText(DBC_SEC.Text())) {
            app().MsgBox(core::TRAD("Section main d'oeuvre inconnue !!!"), ui::vbOKOnly);
            DBC_SEC.SetFocus();
            return;
        }
        section = DBC_SEC.RowCells(DBC_SEC.SelectedRow()).at(0);
    }
    auto& d = core::Declare();
    app().SetMousePointer(ui::vbHourglass);
    try {
        // The fill comes before the request, which names the local database as the report's
        // source. A failure in any of these steps skips the rest and ends in one message.
        Fill_Workload(d.Local_Db, core::Join_Path(d.Main_Db_Folder, d.Main_Db_File), *s, *e, section);
        std::string file = core::Choose_Report_Template(sys::ProgramFolder(), "IMPCHTM");
        Request_Workload(Report_Request(), file, d.Local_Db.Name(), Date_Box(0).Text(), Date_Box(1).Text(), Index);
        // Show returns once the report window is closed. F_RPT puts the pointer back to normal on
        // activation, so its question does not appear under the hourglass; the reset at the end
        // covers the other paths.
        app().Get<F_RPT>().Show(ui::vbModal);
    } catch (const std::exception& ex) {
        app().SetMousePointer(ui::vbDefault);
        app().MsgBox(ex.what(), ui::vbOKOnly, std::string());
    }
    app().SetMousePointer(ui::vbDefault);
}

}  // namespace reports
