// The login: Check_Login at start-up, the login window F_MDP and its profile check.
#pragma once

#include "db/db.h"
#include "ui/form.h"

#include <cstdint>
#include <string>

namespace core {

// Asks who is working when TZPR2 holds profiles (the login window, modal); with no profile at all
// the user gets every right (Current_Profile "*", All_Rights). True when logged in; false when the
// user abandoned or ran out of tries, or the database is not open (after its message). A failure
// to read TZPR2 is thrown to the start-up.
bool Check_Login(db::Database& database);

// True when TZPR2 holds the profile (letter case ignored).
bool Login_Profile_Check(db::Database& database, const std::string& profile);

class F_MDP : public ui::Form {
public:
    explicit F_MDP(ui::App& app);
    static const ui::FormDesign& Design();

    std::int16_t Try_Number() const { return try_; }

private:
    void Form_Load() override;
    void CTX_MDP_PROFIL_KeyPress(int& KeyAscii);
    void CTX_MDP_PSWD_GotFocus();
    void CTX_MDP_PSWD_KeyUp(int& KeyCode, int Shift);
    void Cmd_Abandon_Click();
    bool Password_Found(const std::string& profile, const std::string& password);

    db::Database database_;
    std::string suffix_;
    std::int16_t try_ = 1;

    ui::TextBox& CTX_MDP_PROFIL = Ctl<ui::TextBox>("CTX_MDP_PROFIL");
    ui::TextBox& CTX_MDP_PSWD = Ctl<ui::TextBox>("CTX_MDP_PSWD");
    ui::Label& CTL_MSG = Ctl<ui::Label>("CTL_MSG");
    ui::Label& Label3 = Ctl<ui::Label>("Label3");
    ui::CommandButton& Cmd_Abandon = Ctl<ui::CommandButton>("Cmd_Abandon");
};

}  // namespace core
