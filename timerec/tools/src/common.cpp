/*
 * Builds the folder explorer in two halves: one appends its controls to a design, the other finds
 * them by name on the finished form and hooks their events, so a window needs both. Choosing a
 * drive moves the folder list, and a change of the folder list fills the window's folder box. Two
 * further helpers add to a form's caption, and one of them also disables the run button.
 */
#include "common.h"

#include "app/menu.h"
#include "services/declare.h"
#include "services/paths.h"
#include "ui/ui.h"

namespace timerec::detail {

using namespace ui::design;

// Sizes follow from the panel. With a height of 3480 the folder list is 3480 - 1245 = 2235 high
// and ends at 645 + 2235 = 2880, above the close button at 3480 - 495 = 2985.
void Add_Explorer(ui::FormDesign& design, Rect panel, Rect button, ui::Color back) {
    for (const ui::ControlDesign& line : std::initializer_list<ui::ControlDesign>{
             CommandButton("Cmd_Explore", button, "Parcourir ...").Tip("Explorateur"),
             Frame("Frm_Explore", panel).Back(back).Hidden(),
             DriveList("Drive1", {120, 240, panel.width - 240, 315}).In("Frm_Explore"),
             DirList("Dir1", {120, 645, panel.width - 240, panel.height - 1245}).In("Frm_Explore"),
             CommandButton("Cmd_Fermer", {panel.width - 1320, panel.height - 495, 1200, 375}, "&Fermer")
                 .In("Frm_Explore").Tip("Fermer la fenêtre"),
         })
        design.controls.push_back(line);
}

void Wire_Explorer(ui::Form& form, const std::string& folderBox, bool closingSeparator) {
    auto& panel = form.Ctl<ui::Frame>("Frm_Explore");
    auto& drive = form.Ctl<ui::DriveList>("Drive1");
    auto& dir = form.Ctl<ui::DirList>("Dir1");
    auto& box = form.Ctl<ui::TextBox>(folderBox);
    form.Ctl<ui::CommandButton>("Cmd_Explore").Click = [&panel, &drive] {
        panel.ZOrder(0);
        panel.SetVisible(true);
        drive.SetFocus();
    };
    form.Ctl<ui::CommandButton>("Cmd_Fermer").Click = [&panel] {
        panel.ZOrder(1);
        panel.SetVisible(false);
    };
    drive.Change = [&form, &drive, &dir] {
        try {
            dir.SetPath(core::Local_Path(drive.Drive() + "\\"));
        } catch (const ui::Error& e) {
            form.app().MsgBox(e.what());
        }
    };
    dir.Change = [&dir, &box, closingSeparator] {
        std::string path = dir.Path();
        // Either kind of slash counts as a closing separator, so none is doubled; an empty path
        // becomes "/".
        if (closingSeparator && (path.empty() || (path.back() != '/' && path.back() != '\\'))) path += "/";
        box.SetText(path);
    };
}

void Mark_Read_Only(ui::Form& form, const std::string& runButton) {
    form.SetCaption(form.Caption() + " (Lecture seule)");
    form.Ctl<ui::CommandButton>(runButton).SetEnabled(false);
}

void Place_Child(ui::Form& form) {
    core::Child_Form_Position(form);
    form.SetCaption(form.Caption() + std::string(20, ' ') + core::Declare().Data_Folder_Name);
}

}  // namespace timerec::detail
