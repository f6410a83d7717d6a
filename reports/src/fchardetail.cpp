/*
 * Prints a detailed workload plan for a period, or exports it to a workbook. Both actions go
 * through Prepa, which checks the dates, fills the plan tables in the local database and keeps the
 * result in last_; the print path then shows F_RPT, and the export reads last_ and the jobs base.
 * That base is opened on loading and held in Jobs_Lookup until unloading. When it could not be
 * opened, Prepa refuses both actions.
 */
#include "reports/fchardetail.h"

#include <filesystem>

#include "app/menu.h"
#include "korvsys/files.h"
#include "korvsys/process.h"
#include "reports/f_rpt.h"
#include "reports/period_boxes.h"
#include "reports/report_request.h"
#include "services/declare.h"
#include "services/paths.h"
#include "services/runtime.h"
#include "services/trad.h"
#include "services/translate_form.h"
#include "templates/templates.h"
#include "ui/design.h"

namespace reports {

namespace {

std::string Production_Path() {
    const auto& d = core::Declare();
    return core::Join_Path(d.Main_Db_Folder, d.Main_Db_File);
}
std::string Commercial_Path() {
    const auto& d = core::Declare();
    return core::Join_Path(d.Commercial_Db_Folder, d.Commercial_Db_File);
}

}  // namespace

// Returned by reference, so a caller can put another function in place of the default viewer. An
// empty function is accepted: the export then creates the workbook without opening it.
std::function<void(const std::string&)>& Workbook_Opener() {
    static std::function<void(const std::string&)> opener = [](const std::string& file) { sys::OpenWithViewer(file); };
    return opener;
}

const ui::FormDesign& FCHARDETAIL::Design() {
    using namespace ui::design;
    static const Style date{.font = ui::Font{"Arial", 11.25, true}, .props = {{"BackColor", 0xEEEEEE}, {"MaxLength", 10}}};
    static const ui::FormDesign design =
        Window("FCHARDETAIL", "Plan de charge détaillé", 7140, 6945)
            .Border(ui::BorderStyle::FixedSingle).NoControlBox().NoMinButton().NoMaxButton()
            .Font(ui::Font{"Arial", 8.25})
            .Controls({
                Label("CTL_Label1", {240, 600, 1200, 255}, "Période du :").Index(0),
                TextBox("CTX_DATE", {1440, 540, 1560, 375}).Index(0).Like(date).Tab(0),
                CommandButton("Cmd_Cal_DatDeb", {3030, 540, 375, 375}, "...").Tip("Appel calendrier").NoTabStop(),
                Label("CTL_Label1", {3600, 600, 500, 255}, "au :").Index(1),
                TextBox("CTX_DATE", {4140, 540, 1560, 375}).Index(1).Like(date).Tab(1),
                CommandButton("Cmd_Cal_DatFin", {5730, 540, 375, 375}, "...").Tip("Appel calendrier").NoTabStop(),
                Frame("Frm_Type", {240, 1500, 6540, 1560}, "Type d'édition"),
                OptionButton("BXO_Type", {360, 420, 4000, 300}, "Affaires planif. semaines").In("Frm_Type").Index(0).Tab(2),
                OptionButton("BXO_Type", {360, 900, 4000, 300}, "Affaires avancement").In("Frm_Type").Index(1).Tab(3),
                CommandButton("Cmd_Imprimer", {240, 3600, 1215, 405}, "&Aperçu").Index(0).Tip("Aperçu").Tab(4),
                CommandButton("Cmd_Imprimer", {1560, 3600, 1215, 405}, "&Impr").Index(1).Tip("Impression par défaut").Tab(5),
                CommandButton("Cmd_Imprimer", {2880, 3600, 1215, 405}, "I&mpr/chx").Index(2).Tip("Impression avec choix").Tab(6),
                CommandButton("Cmd_Excel", {4200, 3600, 1215, 405}, "E&xcel").Tab(7),
                Line("LIN_Separ", {240, 5760, 6540, 0}),
                CommandButton("Cmd_Quitter", {5565, 5940, 1215, 405}, "&Quit").Tab(8),
            });
    return design;
}

FCHARDETAIL::FCHARDETAIL(ui::App& app) : Form(app, Design()) {
    Wire_Period_Boxes(*this, "Cmd_Cal_DatDeb", "Cmd_Cal_DatFin", [this](int i) { CTX_Date_LostFocus(i); });
    for (int i = 0; i <= 2; ++i) Ctl<ui::CommandButton>("Cmd_Imprimer", i).Click = [this, i] { Cmd_Imprimer_Click(i); };
    Ctl<ui::CommandButton>("Cmd_Excel").Click = [this] { Cmd_Excel_Click(); };
    Ctl<ui::CommandButton>("Cmd_Quitter").Click = [this] { Unload(); };
}

void FCHARDETAIL::Form_Load() {
    const auto& d = core::Declare();
    core::Child_Form_Position(*this);
    core::Set_Data_Controls(*this, Production_Path());
    SetCaption(Caption() + std::string(20, ' ') + d.Data_Folder_Name);
    Ctl<ui::OptionButton>("BXO_Type", 0).SetValue(true);
    // Dropped first, so a new load never goes on with the base of an earlier one.
    Jobs_Lookup.reset();
    if (!d.Commercial_Db_Folder.empty()) {
        // Opened once for the window's life; the export looks the jobs up in it.
        try {
            Jobs_Lookup.emplace(db::Database::Open(Commercial_Path(), db::OpenOptions{.readOnly = true}));
            // Opening TAFF and closing it at once is a trial: a base that opens but cannot give
            // this table fails here, on loading, and not in the middle of an export.
            Jobs_Lookup->OpenRecordset("TAFF", db::RecordsetType::Dynaset, {}, db::RecordsetOptions{.readOnly = true}).Close();
        } catch (const std::exception& e) {
            Jobs_Lookup.reset();
            app().MsgBox(e.what(), ui::vbOKOnly, std::string());
        }
    }
}

void FCHARDETAIL::Form_Unload(int& /*Cancel*/) { Jobs_Lookup.reset(); }

// Only the second option is read, so a form with neither option chosen counts as weekly.
Plan_Mode FCHARDETAIL::Mode() const {
    return Ctl<ui::OptionButton>("BXO_Type", 1).Value() ? Plan_Mode::Progress : Plan_Mode::Weekly;
}

// Keeps the period within 350 days by bringing the end date back; the start is not moved. From
// 01/01/2023 to 31/12/2023 there are 364 days, so the end becomes 17/12/2023. A difference of
// exactly 350 is left alone. While either box holds no date, nothing is limited.
void FCHARDETAIL::CTX_Date_LostFocus(int Index) {
    if (!Check_Date_Box(Date_Box(Index))) return;
    auto s = core::Text_To_Date(Date_Box(0).Text()), e = core::Text_To_Date(Date_Box(1).Text());
    if (s && e && e->DayOnly().days - s->DayOnly().days > 350)
        Date_Box(1).SetText(core::Format(s->DayOnly().AddDays(350), "dd/mm/yyyy"));
}

// Looks for empty boxes first, so the user is sent to the missing date before the other one is
// judged. The lost-focus step is then repeated for each box, which makes the 350-day limit hold
// even if no focus change has applied it.
bool FCHARDETAIL::Check_Both_Dates() {
    for (int i = 0; i <= 1; ++i)
        if (Date_Box(i).Text().empty()) {
            app().Beep();
            Date_Box(i).SetFocus();
            return false;
        }
    for (int i = 0; i <= 1; ++i) {
        if (!Check_Date_Box(Date_Box(i))) return false;
        CTX_Date_LostFocus(i);
    }
    return true;
}

// On success the hourglass is still showing, and the caller must put the pointer back when its own
// work is done. On failure the user has already been told, so the caller only has to stop.
bool FCHARDETAIL::Prepa(Plan_Mode mode) {
    if (core::Declare().Commercial_Db_Folder.empty() || !Jobs_Lookup) {
        app().MsgBox("Fonction impossible sans la gestion des affaires sur mesure", ui::vbOKOnly);
        return false;
    }
    if (!Check_Both_Dates()) return false;
    // Read after the check, because the check may have shortened the end date. The dereferences
    // rely on it having refused texts that are not dates.
    const db::Date s = *core::Text_To_Date(Date_Box(0).Text()), e = *core::Text_To_Date(Date_Box(1).Text());
    app().SetMousePointer(ui::vbHourglass);
    try {
        last_ = Fill_Workload_Plan(core::Declare().Local_Db, Production_Path(), Commercial_Path(), mode, s, e);
        // A smallest week of zero is not copied, and the member keeps its value.
        if (last_.smallestWeek) Smallest_Week = static_cast<std::int16_t>(last_.smallestWeek);
        return true;
    } catch (const std::exception& ex) {
        app().SetMousePointer(ui::vbDefault);
        // Database errors are shown with their own number and description; other exceptions get
        // the general number and their plain text.
        const auto* dbe = dynamic_cast<const db::Error*>(&ex);
        app().MsgBox(core::TRAD("Prepa : ") + std::to_string(dbe ? dbe->Number() : db::err::General) + " - " +
                         (dbe ? dbe->Description() : std::string(ex.what())),
                     ui::vbOKOnly);
        return false;
    }
}

void FCHARDETAIL::Cmd_Imprimer_Click(int Index) {
    app().SetMousePointer(ui::vbDefault);
    // Read once, so the fill, the template and the request all work on the same kind of plan.
    const Plan_Mode mode = Mode();
    if (!Prepa(mode)) return;
    try {
        const std::string file = core::Choose_Report_Template(
            sys::ProgramFolder(), mode == Plan_Mode::Weekly ? "IMPCHPlaSem" : "IMPCHAvAff");
        // Smallest_Week is set by Prepa, which is why the request can only be written after it has
        // succeeded.
        Request_Workload_Plan(Report_Request(), file, core::Declare().Local_Db.Name(), Production_Path(),
                              Commercial_Path(), mode, Smallest_Week, Date_Box(1).Text(), Index);
        app().Get<F_RPT>().Show(ui::vbModal);
    } catch (const std::exception& ex) {
        app().SetMousePointer(ui::vbDefault);
        app().MsgBox(core::TRAD("Imprimer : ") + ex.what(), ui::vbOKOnly);
    }
    app().SetMousePointer(ui::vbDefault);
}

void FCHARDETAIL::Cmd_Excel_Click() {
    // The export takes the weekly load, whichever option is chosen.
    if (!Prepa(Plan_Mode::Weekly)) {
        app().SetMousePointer(ui::vbDefault);
        return;
    }
    const std::string folder = sys::WorkingFolder();
    std::string file;
    try {
        // Jobs_Lookup can be dereferenced because Prepa returns true only when it holds a base.
        // The bounds come from last_, the period the fill reported, while the final argument is
        // the end date as it stands in the box.
        file = Export_Workload_Plan(core::Declare().Local_Db, *Jobs_Lookup,
                                    (std::filesystem::path(sys::ProgramFolder()) / "PlaAffSem.xlt").string(), folder,
                                    last_.start, last_.end, *core::Text_To_Date(Date_Box(1).Text()));
    } catch (const std::exception&) {
        app().SetMousePointer(ui::vbDefault);
        // The exception's own text is not shown: every export failure gives this one message.
        app().MsgBox(core::TRAD("Erreur de remplissage Excel"), ui::vbOKOnly);
        return;
    }
    app().SetMousePointer(ui::vbDefault);
    if (file.empty()) return;  // nothing planned in the period
    Excel_App = file;
    app().MsgBox(core::TRAD("Votre fichier Excel a été créé dans ") + folder + "\r\n" + "  Nom du fichier: " +
                     std::filesystem::path(file).filename().string(),
                 ui::vbOKOnly);
    if (Workbook_Opener()) Workbook_Opener()(file);
}

}  // namespace reports
