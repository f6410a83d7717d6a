// The release notes of a module of the suite (F_EVOLUTION): every revision with its date and the
// text of its changes, newest first, from the release-notes database at its fixed place.
#pragma once

#include "db/db.h"
#include "ui/form.h"

#include <optional>
#include <string>
#include <vector>

namespace core {

// Where the release notes are, in the stored form.
inline constexpr const char* Release_Notes_Path = "c:\\MALTRESO\\EvolutionV95.MDB";

// The module a command line asks for: every "/" removed, a whole number; nullopt otherwise.
std::optional<long> Module_Of_Command_Line(const std::string& commandLine);

// One change of a revision, as the notes query gives them (revisions newest first).
struct Release_Note {
    long revision = 0;
    db::Date date;
    std::string detail;
};
// The notes as the window shows them: each revision under a header framed by two lines of 72
// dashes ("Révision n", a tab, "(dd/mm/yyyy)"), each change trimmed and followed by an empty line.
std::string Compose_Release_Notes(const std::vector<Release_Note>& notes);

class F_EVOLUTION : public ui::Form {
public:
    explicit F_EVOLUTION(ui::App& app);
    static const ui::FormDesign& Design();

    // The same folder rule as the core's Repert_Pere.
    static std::string Repert_Pere(const std::string& path);

private:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Resize() override;
    void DBC_Choix_Click();
    void Set_Notes_Query();
    void Compose();

    long Module_Number = 0;
    bool Show_Chooser = false;
    bool module_known_ = false;  // a module number could be read
    bool composed_ = false;

    ui::DataSource& DBD_Modules = Ctl<ui::DataSource>("DBD_Modules");
    ui::DataSource& DBD_evolution = Ctl<ui::DataSource>("DBD_evolution");
    ui::Frame& FRM_Choix = Ctl<ui::Frame>("FRM_Choix");
    ui::DataCombo& DBC_Choix = Ctl<ui::DataCombo>("DBC_Choix");
    ui::TextBox& CTX_Choix = Ctl<ui::TextBox>("CTX_Choix");
    ui::TextBox& CTX_EVOLUTION = Ctl<ui::TextBox>("CTX_EVOLUTION");
};

}  // namespace core
