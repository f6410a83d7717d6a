/*
 * Builds the main menu strip from two tables, opens the windows its items stand for, and keeps the
 * strip, its task buttons and the other windows in step. A click on an item or on its task button
 * ends in Choose, which finds the opener wired in App_State and hands it a Menu_Request. The free
 * functions reach the strip as the first loaded form, so it must be loaded before the others.
 * Quitting by the menu or by closing the strip goes through Quit_Program, which unloads the other
 * windows first.
 */
#include "app/menu.h"

#include "app/app_state.h"
#include "app/rights.h"
#include "services/declare.h"
#include "services/doclinks.h"
#include "services/host.h"
#include "services/trad.h"
#include "ui/design.h"
#include "ui/ui.h"

#include <algorithm>
#include <cctype>

namespace core {

namespace {

constexpr int Modeless = ui::vbModeless, Modal = ui::vbModal, None = -1;

// Folds names as Wire_Menu_Item does, so that Choose finds the key stored there.
std::string Upper(std::string_view s) {
    std::string u(s);
    for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

// Position 0 makes rfind test only the start of the name; upper-casing lets both "CMD_M_SEC" and
// "Cmd_M_SECUR" pass.
bool Is_Task_Button(const ui::Control& c) { return Upper(c.Name()).rfind("CMD_M_", 0) == 0; }

// Null when there is no application or no loaded form, so callers test the result before using it.
ui::Form* Main_Menu() {
    ui::App* app = ui::App::CurrentOrNull();
    if (!app) return nullptr;
    auto forms = app->Forms();
    return forms.empty() ? nullptr : forms.front();
}

struct Task_Button_Info {
    const char* name;
    const char* caption;
    double width;
    const char* toolTip;
};
// Each name here must also stand as a task_button in Menu_Items(), and the other way round: the
// constructor looks the buttons up by that name to give them their click.
constexpr Task_Button_Info Task_Buttons[] = {
    {"CMD_M_TAB_EVP", "Evènements non productifs", 1320, ""},
    {"CMD_M_SEC", "Sections", 1155, ""},
    {"CMD_M_OPE", "Opérateurs", 1260, "Opérateurs"},
    {"CMD_M_TMPS_MAN", "Temps", 1140, ""},
    {"Cmd_M_PLAN_MAN", "Planning", 1065, ""},
    {"CMD_M_GAMM", "Gammes", 1110, ""},
    {"Cmd_M_SECUR", "Sécurités", 1065, ""},
};

}  // namespace

// A submenu's row stands before the rows that name it as parent. The name identifies an item, not
// the number: separators all have 0, and M_INFOS and M_QUIT share 6000.
const std::vector<Menu_Item_Info>& Menu_Items() {
    static const std::vector<Menu_Item_Info> items = {
        {"M_PLANN", "", 1000, "Gestion du &planning      ", "", None, ""},
        {"M_SEPAR2", "M_PLANN", 0, "-", "", None, ""},
        {"M_PLAN_MAN", "M_PLANN", 1100, "Gestion &manuelle du planning", "FHEUPLAN", Modeless, "Cmd_M_PLAN_MAN"},
        {"M_PLAN_EDIT", "M_PLANN", 1200, "&Edition du planning quotidien", "FIMPPLAN", Modal, ""},
        {"M_SEP10", "M_PLANN", 0, "-", "", None, ""},
        {"M_PLANN_CHAR", "M_PLANN", 1300, "Analyse des &charges", "FCHAR", Modal, ""},
        {"M_PLANN_CHARDET", "M_PLANN", 1400, "Plan de charge détaillé", "FCHARDETAIL", Modeless, ""},
        {"M_SUIVI", "", 2000, "&Suivi des temps        ", "", None, ""},
        {"M_SEPAR3", "M_SUIVI", 0, "-", "", None, ""},
        {"M_TMPS_MAN", "M_SUIVI", 2100, "Saisie &manuelle", "FHEU", Modeless, "CMD_M_TMPS_MAN"},
        {"M_SEP5", "M_SUIVI", 0, "-", "", None, ""},
        {"M_LISTHEU", "M_SUIVI", 2200, "Liste globale des Temps", "FHEULISTE", Modeless, ""},
        {"M_SEP6", "M_SUIVI", 0, "-", "", None, ""},
        {"M_TMPS_IMPORT", "M_SUIVI", 2300, "&Importation", "", None, ""},
        {"M_TMPS_IMPORT_CODBAR", "M_TMPS_IMPORT", 2310, "Incorporer la saisie par code &barre", "FBARTMPS", Modal, ""},
        {"M_TMPS_IMPORT_ASCII", "M_TMPS_IMPORT", 2320, "Importer un fichier &ASCII", "FASCTMPS", Modal, ""},
        {"M_SEP7", "M_SUIVI", 0, "-", "", None, ""},
        {"M_POINTEUSE", "M_SUIVI", 2400, "Pointages en cours", "FPOINTEUSE", Modal, ""},
        {"M_STAT", "", 3000, "&Etats et statistiques      ", "", None, ""},
        {"M_SEP8", "M_STAT", 0, "-", "", None, ""},
        {"M_STAT_HIST", "M_STAT", 3100, "&Historique des temps", "FIMPHTPS", Modal, ""},
        {"M_STAT_PAYE", "M_STAT", 3200, "Etat préparatoire de &paye", "FIMPPAYE", Modal, ""},
        {"M_TAB", "", 4000, "&Tables de base      ", "", None, ""},
        {"M_SEP9", "M_TAB", 0, "-", "", None, ""},
        {"M_SEC", "M_TAB", 4100, "&Sections", "FSEC", Modeless, "CMD_M_SEC"},
        {"M_OPE", "M_TAB", 4200, "&Opérateurs", "FOPE", Modeless, "CMD_M_OPE"},
        {"M_GAMM", "M_TAB", 4300, "&Processus opératoires (gammes)", "FGAMM", Modeless, "CMD_M_GAMM"},
        {"M_TAB_EVP", "M_TAB", 4400, "&Evènements non productifs", "FEVP", Modeless, "CMD_M_TAB_EVP"},
        {"M_CAL", "M_TAB", 4500, "&Calendrier", "FCAL", Modal, ""},
        {"M_SEPAR5", "M_TAB", 0, "-", "", None, ""},
        {"M_PARAM", "M_TAB", 4600, "Paramètres &généraux", "FPARTMPS", Modal, ""},
        {"M_MACROS", "M_TAB", 4700, "&Créateur de macros", "FMACRO", Modeless, ""},
        {"M_SEPAR12", "M_TAB", 0, "-", "", None, ""},
        {"M_ARCHIVE", "M_TAB", 4800, "&Archivage des heures", "FARCHIVE", Modal, ""},
        {"M_RESTAURE", "M_TAB", 4900, "&Restauration archive", "FRESTAURE", Modal, ""},
        {"M_SECUR", "", 5000, "&Sécurité       ", "F_INIMDP", Modeless, "Cmd_M_SECUR"},
        {"M_INFOS", "", 6000, "I&nformations       ", "F_EVOLUTION", Modal, ""},
        {"M_QUIT", "", 6000, "&Quitter", "", None, ""},
    };
    return items;
}

std::string Item_Of_Task_Button(std::string_view button) {
    // Rows without a task button are skipped first, so an empty name finds nothing.
    for (const Menu_Item_Info& m : Menu_Items())
        if (*m.task_button && ui::EqualsNoCase(m.task_button, button)) return m.name;
    return {};
}

const ui::FormDesign& MENUTMPS::Design() {
    using namespace ui::design;
    static const ui::FormDesign design = [] {
        // The strip, title bar, borders and menu bar.
        WindowLine f = Window("MENUTMPS", "KORVATEL", 11880, 420 + 405 + 120 + 300);
        f.Font({"Arial", 8.25}).Back(0x00FDAD7D).NoMaxButton().Controls({
            // The macro panel is no stop of its own: the window keeps the focus (and F12).
            PictureBox("Pic_Boutons_Macro", {12240, 60, 495, 405}).Hidden().Back(0x00FBC2B9).Set("BorderStyle", 0)
                .NoTabStop(),
            // Its keys go to the control that has the focus.
            PressButton("TLB_MACRO", {0, 0, 495, 360}, "Macro").In("Pic_Boutons_Macro").Set("FocusOnPress", false),
        });
        // All buttons start hidden at the same place; Allumer_Menu gives each its real position
        // when it is shown.
        for (const Task_Button_Info& b : Task_Buttons) {
            ControlLine button = PressButton(b.name, {45, 60, b.width, 345}, b.caption).Hidden();
            if (*b.toolTip) button.Tip(b.toolTip);
            f.Controls({button});
        }
        f.Controls({Image("Img_Fond", {0, 0, 18855, 450}, Strip_Design_Picture()).Set("Stretch", true)});
        for (const Menu_Item_Info& m : Menu_Items()) {
            ControlLine item = Menu(m.name, m.caption).In(m.parent);
            if (m.number) item.Set("HelpContextID", m.number);
            f.Controls({item});
        }
        return f;
    }();
    return design;
}

MENUTMPS::MENUTMPS(ui::App& app) : Form(app, Design()) {
    Ctl<ui::PressButton>("TLB_MACRO").Click = [] {
        // Looked up at each click and not when the window is built, so a macro action wired or
        // replaced later is the one that runs.
        if (const auto& run = App_Vars().Run_Form_Macro) run();
    };
    for (const Menu_Item_Info& m : Menu_Items()) {
        // M_QUIT opens no window and has mode None, yet must react to its click; titles, submenus
        // and separators get no handler.
        const bool acts = m.mode != None || std::string_view(m.name) == "M_QUIT";
        if (!acts) continue;
        std::string item = m.name;
        Ctl<ui::Menu>(m.name).Click = [this, item] { Choose(item); };
        if (*m.task_button)
            Ctl<ui::PressButton>(m.task_button).Click = [this, item] { Choose(item); };
    }
}

void MENUTMPS::Choose(const std::string& item) {
    if (item == "M_QUIT") Quit_Program();
    const auto& items = Menu_Items();
    // The item must be spelled exactly as in the table; an unknown name, or one that opens
    // nothing, ends here without a message.
    auto info = std::find_if(items.begin(), items.end(), [&](const Menu_Item_Info& m) { return item == m.name; });
    if (info == items.end() || info->mode == None) return;
    if (item == "M_GAMM" && Declare().Stock_Db_Folder.empty()) {
        app().MsgBox(TRAD("Cette fonction ne peut pas fonctionner sans FARNOLIS"), ui::vbOKOnly);
        return;
    }
    const App_State& vars = App_Vars();
    auto opener = vars.Menu_Openers.find(Upper(item));
    // An entry holding an empty function is treated like a missing one, since calling an empty
    // std::function throws.
    if (opener == vars.Menu_Openers.end() || !opener->second) {
        app().MsgBox(TRAD("Cette fonction n'est pas disponible dans cette version."), ui::vbOKOnly | ui::vbInformation);
        return;
    }
    // The read-only mark is read at the moment of the click, so the window gets the rights in
    // force now.
    Menu_Request request{item, Menu_Item_Read_Only(item), info->mode};
    Menu_Opener open = opener->second;  // the opener may rewire the menu
    open(app(), request);
}

void MENUTMPS::Form_Activate() {
    const Declare_State& s = Declare();
    Db_Hook(s.Main_Db_Folder + s.Main_Db_File, *this);
}

// Carries the strip's minimising and restoring over to the other windows. Minimising takes them
// all down, unless one is maximised: then the strip itself comes back to normal and the others
// stay as they are.
void MENUTMPS::Form_Resize() {
    auto forms = app().Forms();
    if (forms.empty() || forms.front() != this) return;
    Follow_Frame();
    if (WindowState() == ui::vbMinimized) {
        bool anyMaximised = false;
        for (std::size_t i = 1; i < forms.size(); ++i)
            if (forms[i]->WindowState() == ui::vbMaximized) anyMaximised = true;
        if (anyMaximised) {
            // Set before the state changes, because that change can bring the next resize at once;
            // that resize uses the flag up and leaves the other windows alone.
            menu_restore_pending_ = true;
            SetWindowState(ui::vbNormal);
        } else {
            // Starts at 1 because the strip itself is the first form.
            for (std::size_t i = 1; i < forms.size(); ++i) forms[i]->SetWindowState(ui::vbMinimized);
            menu_restore_pending_ = false;
        }
        return;
    }
    if (menu_restore_pending_) {
        menu_restore_pending_ = false;
        return;
    }
    // Only minimised windows are brought back; a maximised or normal one keeps its state.
    for (std::size_t i = 1; i < forms.size(); ++i)
        if (forms[i]->WindowState() == ui::vbMinimized) forms[i]->SetWindowState(ui::vbNormal);
}

// The window system's frame, and so the strip's outer height, may become known only after the
// start-up laid the strip out: while the login is shown, or once the strip itself is shown when no
// window came before it. The area under the strip and the welcome window follow the strip's real
// height (at the first show's resize, or the resize the new frame brings), as they would have had
// the frame been known from the start.
void MENUTMPS::Follow_Frame() {
    // Does its work once per frame height: after it, laid_out_frame_ equals FrameHeight() until
    // the frame changes again.
    if (!IsLoaded() || WindowState() != ui::vbNormal || FrameHeight() == laid_out_frame_) return;
    laid_out_frame_ = FrameHeight();
    const ui::Screen& screen = app().GetScreen();
    // The area begins one twip below the strip: with a height of 1245 it starts at 1246. On a
    // screen exactly 9000 twips high the value is left as it is.
    if (screen.Height != 9000) Declare().Child_Form_Top = static_cast<std::int32_t>(Height() + 1);
    ui::Form* welcome = app().FormByName("FAcceuil", false);
    if (!welcome || !welcome->IsLoaded() || welcome->Top() != welcome_top_) return;  // moved since
    welcome->Move(Left(), Top() + Height() + 1, Width(), screen.Height - Height());
    // Read back from the window and not computed, so that the next comparison is made with the
    // position the window really reports.
    welcome_top_ = welcome->Top();
}

void MENUTMPS::Form_KeyDown(int& KeyCode, int /*Shift*/) {
    // Reached only while the window itself has the focus: it does not preview its controls' keys.
    if (KeyCode != ui::key::F12) return;
    SetWindowState(WindowState() != ui::vbMaximized ? ui::vbMaximized : ui::vbNormal);
    // The state is read after the change, so the preference holds what the window actually took.
    App_Vars().Window_State_Pref = static_cast<std::int16_t>(WindowState());
}

// Closing the strip ends the program. Unload_Other_Windows passes over the main menu, so this
// handler is not entered again from there.
void MENUTMPS::Form_Unload(int& /*Cancel*/) { Quit_Program(); }

void Unload_Other_Windows(const ui::Form* keep) {
    ui::App* app = ui::App::CurrentOrNull();
    if (!app) return;
    ui::Form* menu = Main_Menu();
    auto forms = app->Forms();
    for (auto it = forms.rbegin(); it != forms.rend(); ++it) {
        // The list was taken before the first Unload, so a window that went away with an earlier
        // one is skipped here.
        if (*it == menu || *it == keep || !(*it)->IsLoaded() || (*it)->IsUnloaded()) continue;
        try {
            (*it)->Unload();
        } catch (const ui::EndProgram&) {
            // Caught ahead of the general clause, so that a request to end the program is not
            // swallowed with ordinary failures.
            throw;
        } catch (const std::exception&) {
            // Going on anyway: what could be saved was.
        }
    }
}

void Quit_Program() {
    Unload_Other_Windows(nullptr);
    End_Program(Exit_Done);
}

// Finds the rightmost visible task button and puts the named one 45 twips after it. At design
// widths, CMD_M_SEC shown first goes to 0 + 0 + 45 = 45, and CMD_M_OPE next goes to 45 + 1155 + 45
// = 1245.
void Allumer_Menu(const std::string& name) {
    ui::Form* menu = Main_Menu();
    if (!menu) return;
    double left = 0, width = 0;
    ui::Control* found = nullptr;
    for (ui::Control* c : menu->Controls()) {
        if (!Is_Task_Button(*c)) continue;
        // The named button is left out of the search, so showing the rightmost button again does
        // not move it.
        if (ui::EqualsNoCase(c->Name(), name)) found = c;
        else if (c->Visible() && c->Left() > left) {
            left = c->Left();
            width = c->Width();
        }
    }
    if (!found) {
        Msg_Box(TRAD("Procédure Allumer_Menu : Nom de contrôle inconnu ") + name);
        return;
    }
    found->SetLeft(left + width + 45);
    found->SetVisible(true);
}

// Undoes Allumer_Menu. The shift is made whether or not the control was visible, so it is to be
// called once for each showing.
void Eteindre_Menu(const std::string& name) {
    ui::Form* menu = Main_Menu();
    if (!menu) return;
    ui::Control* found = nullptr;
    for (ui::Control* c : menu->Controls())
        if (ui::EqualsNoCase(c->Name(), name)) {
            found = c;
            break;
        }
    if (!found) {
        Msg_Box(TRAD("Procédure Eteindre_Menu : Nom de contrôle inconnu ") + name);
        return;
    }
    const double left0 = found->Left(), width0 = found->Width();
    found->SetVisible(false);
    // Each button to the right moves by the freed width and its gap: with CMD_M_SEC hidden,
    // CMD_M_OPE goes from 1245 back by 1155 + 45 to 45.
    for (ui::Control* c : menu->Controls())
        if (c->Visible() && Is_Task_Button(*c) && c->Left() > left0) c->SetLeft(c->Left() - (width0 + 45));
}

// Changes the position only; the form's own size is handed back to Move. With an area starting at
// 1246 and 7754 high, a form 3754 high gets its top at 1246 + 4000 / 2 = 3246, while an offset of
// 100 puts it at 1346. Without a main menu the screen's width is used for centring.
void Child_Form_Position(ui::Form& form, double offset) {
    const Declare_State& s = Declare();
    ui::Form* menu = Main_Menu();
    const double menuWidth = menu ? menu->Width() : form.app().GetScreen().Width;
    const double top = offset >= 0 ? s.Child_Form_Top + offset
                                   : s.Child_Form_Top + (s.Child_Form_Height - form.Height()) / 2;
    form.Move((menuWidth - form.Width()) / 2, top, form.Width(), form.Height());
}

}  // namespace core
