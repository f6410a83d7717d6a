/*
 * Decides at start-up who is working and with which rights. Check_Login opens the modal login
 * window when TZPR2 holds a profile, and otherwise grants every right at once. In the window,
 * Enter in the profile box checks the name and Enter in the password box runs the whole
 * identification, which ends by applying the menu rights. The result travels through App_Vars():
 * Logged_In is cleared first and set last, and it is what Check_Login returns when the window has
 * closed.
 */
#include "app/login.h"

#include "app/app_state.h"
#include "app/password.h"
#include "app/rights.h"
#include "services/declare.h"
#include "services/helpers.h"
#include "services/host.h"
#include "services/trad.h"
#include "services/translate_form.h"
#include "ui/design.h"
#include "ui/ui.h"

namespace core {

namespace {

constexpr ui::Color Red = 0x0000FF;

}  // namespace

const ui::FormDesign& F_MDP::Design() {
    using namespace ui::design;
    static const ui::FormDesign design =
        Window("F_MDP", "Identification", 5505, 1395)
            .Font({"Arial", 9}).Border(ui::BorderStyle::FixedToolWindow).NoMinButton().NoMaxButton().NotInTaskbar()
            .StartUp(ui::StartUpPosition::CenterScreen)
            .Controls({
                Label("Label1", {60, 165, 1740, 255}, "Profil utilisateur").Set("Alignment", 1),
                TextBox("CTX_MDP_PROFIL", {1920, 120, 1215, 330}).Tab(0).Set("MaxLength", 8).Fore(Red),
                Label("Label2", {60, 585, 1740, 255}, "Mot de passe").Set("Alignment", 1),
                TextBox("CTX_MDP_PSWD", {1920, 540, 735, 330}).Tab(1).Set({{"MaxLength", 4}, {"PasswordChar", "*"}}),
                Label("CTL_MSG", {3240, 165, 2100, 255}).Fore(Red),
                Label("Label3", {2760, 585, 1200, 255}),
                CommandButton("Cmd_Abandon", {4080, 510, 1185, 375}, "&Abandon").Tip("Fermer la fenêtre").NoTabStop(),
            });
    return design;
}

F_MDP::F_MDP(ui::App& app) : Form(app, Design()) {
    CTX_MDP_PROFIL.KeyPress = [this](int& k) { CTX_MDP_PROFIL_KeyPress(k); };
    CTX_MDP_PSWD.GotFocus = [this] { CTX_MDP_PSWD_GotFocus(); };
    CTX_MDP_PSWD.KeyUp = [this](int& k, int s) { CTX_MDP_PSWD_KeyUp(k, s); };
    Cmd_Abandon.Click = [this] { Cmd_Abandon_Click(); };
}

void F_MDP::Form_Load() {
    database_ = Declare().Main_Db;
    suffix_ = "2";
    // Each load of the window starts again with the full number of tries.
    try_ = 1;
    Translate_Form(*this);
    SetCaption("Module " + Host().Program_Name);
}

void F_MDP::CTX_MDP_PROFIL_KeyPress(int& KeyAscii) {
    // Any key but Enter, or Enter in an empty box, only clears the message left by an earlier
    // check.
    if (CTX_MDP_PROFIL.Text().empty() || KeyAscii != 13) {
        CTL_MSG.SetCaption("");
        return;
    }
    KeyAscii = 0;
    CTX_MDP_PROFIL.SetText(Upper_Text(CTX_MDP_PROFIL.Text()));
    if (Login_Profile_Check(database_, CTX_MDP_PROFIL.Text())) {
        CTX_MDP_PSWD.SetLocked(false);
        CTX_MDP_PSWD.SetFocus();
    } else {
        CTL_MSG.SetCaption("Profil inconnu !!");
        CTX_MDP_PROFIL.SetFocus();
        // An unknown name closes the password box to typing until a later check finds a known one.
        CTX_MDP_PSWD.SetLocked(true);
    }
}

void F_MDP::CTX_MDP_PSWD_GotFocus() {
    // The password box cannot keep the focus while no profile is entered.
    if (CTX_MDP_PROFIL.Text().empty()) CTX_MDP_PROFIL.SetFocus();
}

// Does not rely on the earlier profile check: an unknown profile gives no row, so the loop never
// runs and the answer is false, as for a wrong password.
bool F_MDP::Password_Found(const std::string& profile, const std::string& password) {
    // Every password of the profile is tried against its hash: a salted hash cannot be looked up.
    try {
        db::Recordset rows = database_.OpenRecordset(
            std::string("SELECT TZPR_MDP FROM TZPR") + suffix_ + " WHERE TZPR_PROFIL = ?",
            db::RecordsetType::Snapshot, {db::Value(profile)}, {.readOnly = true});
        bool found = false;
        // Stops at the first row that matches, as a profile may have several.
        for (; !rows.EOF() && !found; rows.MoveNext()) {
            const db::Value stored = rows.Get("TZPR_MDP");
            // Null and non-text values are passed over before AsText is called on them.
            if (!stored.IsNull() && stored.kind() == db::Value::Kind::Text)
                found = Password_Matches(stored.AsText(), password);
        }
        rows.Close();
        database_.ReleaseLocks();
        return found;
    } catch (const std::exception&) {
        return false;  // a failure of the check counts as a wrong identification
    }
}

void F_MDP::CTX_MDP_PSWD_KeyUp(int& KeyCode, int /*Shift*/) {
    if (KeyCode != 13) return;
    KeyCode = 0;
    auto trimmed_empty = [](const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; };
    if (trimmed_empty(CTX_MDP_PROFIL.Text())) {
        CTX_MDP_PROFIL.SetFocus();
        return;
    }
    if (trimmed_empty(CTX_MDP_PSWD.Text())) {
        CTX_MDP_PSWD.SetFocus();
        return;
    }
    std::string password = Upper_Text(CTX_MDP_PSWD.Text());
    // Emptied before any check, so that every outcome below leaves a blank box.
    CTX_MDP_PSWD.SetText("");
    // A text of the wrong form is turned away here without costing a try, since try_ is only
    // touched after a real check.
    if (!Is_Password_Text(password)) {
        Msg_Box(TRAD("4 lettres majuscules pour le mot de passe !"));
        CTX_MDP_PROFIL.SetFocus();
        return;
    }
    const std::string profile = CTX_MDP_PROFIL.Text();
    app().SetMousePointer(ui::vbHourglass);
    const bool found = Password_Found(profile, password);
    password.assign(password.size(), '\0');
    if (!found) {
        // Three wrong identifications are allowed for: try_ goes from 1 to 2 and from 2 to 3 with
        // a new try each time, and at the third failure 3 > 2 closes the window.
        if (try_ > 2) {
            Msg_Box(TRAD("Accès refusé"));
            app().SetMousePointer(ui::vbDefault);
            Unload();
            return;
        }
        Msg_Box(TRAD("Identification incorrecte"));
        ++try_;
        Label3.SetCaption(" " + std::to_string(try_) + "ème essai");
        CTX_MDP_PROFIL.SetFocus();
        app().SetMousePointer(ui::vbDefault);
        return;
    }
    App_State& vars = App_Vars();
    vars.Current_Profile = profile;
    if (auto failure = Apply_Menu_Rights(database_, profile)) {
        // Rights that cannot be read let nobody in: the menu would show more than allowed.
        vars.Current_Profile.clear();
        app().SetMousePointer(ui::vbDefault);
        Msg_Box(TRAD("Les droits du profil n'ont pas pu être lus. Accès refusé.") + "\r" + *failure);
        Unload();
        return;
    }
    // Set only once the menu rights are applied; every other way out of the window leaves it
    // false, and the login is then refused.
    vars.Logged_In = true;
    app().SetMousePointer(ui::vbDefault);
    Unload();
}

void F_MDP::Cmd_Abandon_Click() {
    CTX_MDP_PROFIL.SetText("");
    Unload();
}

bool Login_Profile_Check(db::Database& database, const std::string& profile) {
    db::Recordset rows = database.OpenRecordset(
        "SELECT TZPR_PROFIL FROM TZPR2 WHERE TZPR_PROFIL = ?", db::RecordsetType::Snapshot,
        {db::Value(profile)}, {.readOnly = true});
    // A freshly opened recordset that is not at its end holds at least one row, which is all the
    // question needs.
    const bool known = !rows.EOF();
    rows.Close();
    database.ReleaseLocks();
    return known;
}

bool Check_Login(db::Database& database) {
    App_State& vars = App_Vars();
    vars.Logged_In = false;
    if (!database.IsOpen()) {
        Msg_Box(TRAD("Controle du mot de passe impossible : Base de données inaccessible"));
        return false;
    }
    // The inner block ends the recordset's life before the locks are released; only the presence
    // of a row is kept.
    bool any = false;
    {
        db::Recordset rows = database.OpenRecordset("SELECT TZPR_PROFIL FROM TZPR2", db::RecordsetType::Snapshot,
                                                    {}, {.readOnly = true});
        any = !rows.EOF();
    }
    database.ReleaseLocks();
    if (any) {
        ui::App& app = ui::App::Current();
        // Modal: the call comes back after the window has unloaded, so Logged_In is final when it
        // is returned below.
        app.Get<F_MDP>().Show(ui::vbModal);
    } else {
        vars.Current_Profile = "*";
        vars.All_Rights = true;
        vars.Logged_In = true;
    }
    return vars.Logged_In;
}

}  // namespace core
