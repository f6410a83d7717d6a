// The dialogs the grid toolbar opens on the active column: search (FCHERCHE), sort (FCLASSE) and
// selection (FSELECT). They read the hand-over block of the toolbar and act on its data source.
#pragma once

#include "ui/form.h"

namespace core {

// Search dialog: moves the data source to a matching record and leaves the query as it is. It
// stays open after a search, so the same button can go on to the next match.
class FCHERCHE : public ui::Form {
public:
    explicit FCHERCHE(ui::App& app);
    static const ui::FormDesign& Design();

private:
    void Form_Load() override;
    void Cmd_GoCherche_Click();
    void CTX3_CHERCHE_Change();
    void CTX3_CHERCHE_LostFocus();
    void Enter_To_Tab(int& KeyAscii);
    void Cmd_FinCherche_Click();
    // Index of the chosen option button, 0 to 2 as in the Search_ constants, or -1 when none is
    // chosen.
    int Mode() const;

    // These references are looked up by name, so each name must match one given in Design().
    ui::Label& FND_LabelRech = Ctl<ui::Label>("FND_LabelRech");
    ui::TextBox& CTX3_CHERCHE = Ctl<ui::TextBox>("CTX3_CHERCHE");
    ui::CommandButton& Cmd_GoCherche = Ctl<ui::CommandButton>("Cmd_GoCherche");
    ui::CommandButton& Cmd_FinCherche = Ctl<ui::CommandButton>("Cmd_FinCherche");
};

// Sort dialog: one click rebuilds the query with a new sort key and closes the window.
class FCLASSE : public ui::Form {
public:
    explicit FCLASSE(ui::App& app);
    static const ui::FormDesign& Design();

private:
    void Form_Load() override;
    void Cmd_GoClasser_Click();

    // Both buttons share one name and are told apart by index.
    ui::OptionButton& Ascending = Ctl<ui::OptionButton>("FND3_OPTClasser", 0);
    ui::OptionButton& Descending = Ctl<ui::OptionButton>("FND3_OPTClasser", 1);
    ui::CheckBox& CHK_TYPTRI = Ctl<ui::CheckBox>("CHK_TYPTRI");
    ui::CommandButton& Cmd_GoClasser = Ctl<ui::CommandButton>("Cmd_GoClasser");
    ui::CommandButton& Cmd_FinClasser = Ctl<ui::CommandButton>("Cmd_FinClasser");
};

class FSELECT : public ui::Form {
public:
    explicit FSELECT(ui::App& app);
    static const ui::FormDesign& Design();

private:
    void Form_Load() override;
    void Cmd_GoSelection_Click();
    void CTX3_SELECTION_KeyPress(int& KeyAscii);
    void DBC3_SELECTION_KeyPress(int& KeyAscii);

    // The position in this list is itself the comparison code.
    ui::ComboBox& DBC3_SELECTION = Ctl<ui::ComboBox>("DBC3_SELECTION");
    ui::TextBox& CTX3_SELECTION = Ctl<ui::TextBox>("CTX3_SELECTION");
    ui::CommandButton& Cmd_GoSelection = Ctl<ui::CommandButton>("Cmd_GoSelection");
    ui::CommandButton& Cmd_FinSelection = Ctl<ui::CommandButton>("Cmd_FinSelection");
};

}  // namespace core
