// The template files of a print in a folder, and the choice among them.
//
//   const std::string file = core::Choose_Report_Template(sys::ProgramFolder(), "IMPPAYE");
//   if (!file.empty()) { /* open folder/file without regard to letter case */ }
#pragma once

#include "ui/form.h"

#include <string>
#include <vector>

namespace core {

// One template: the file's name as the folder lists it, and what the chooser shows for it (the
// part between the prefix and the extension, or the caller's marker when that part is empty).
struct Template_File {
    std::string file;
    std::string shown;
    friend bool operator==(const Template_File&, const Template_File&) = default;
};

// The files of the folder named prefix + anything + one of the extensions (".rpt"), letter case
// ignored, in the order of their names (letter case ignored). Folders are not listed; a folder
// that does not exist lists nothing.
std::vector<Template_File> List_Templates(const std::string& folder, const std::string& prefix,
                                          const std::vector<std::string>& extensions, const std::string& standardMarker);

// The report template of a print: the prefix's one template at once; with several, the one the
// user chooses in FCHXRPT (prefix, variant and ".RPT"; "" when abandoned); none: the message
// "Aucun modèle d'impression trouvé" and "". The folder may end with its separator or not.
std::string Choose_Report_Template(const std::string& folder, const std::string& prefix);

// The chooser: the caller writes the folder into CTX_PATH and the prefix into CTX_PREFRPT, shows
// it modally and reads the chosen file name in CTX_NOMRPT, then unloads it.
class FCHXRPT : public ui::Form {
public:
    explicit FCHXRPT(ui::App& app);
    static const ui::FormDesign& Design();

    static constexpr const char* Standard = "*STANDARD*";

private:
    void Form_Load() override;
    void Form_Activate() override;
    void Choose_Row(int row);
    void Take_Active_Row();
    void DBG_Liste_KeyDown(int& KeyCode, int Shift);
    void Cmd_Annule_Click();

    ui::Grid& DBG_Liste = Ctl<ui::Grid>("DBG_Liste");
    ui::TextBox& CTX_NOMRPT = Ctl<ui::TextBox>("CTX_NOMRPT");
    ui::TextBox& CTX_PATH = Ctl<ui::TextBox>("CTX_PATH");
    ui::TextBox& CTX_PREFRPT = Ctl<ui::TextBox>("CTX_PREFRPT");
    ui::CommandButton& Cmd_Ok = Ctl<ui::CommandButton>("Cmd_Ok");
    ui::CommandButton& Cmd_Annule = Ctl<ui::CommandButton>("Cmd_Annule");
};

}  // namespace core
