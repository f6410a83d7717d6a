/*
 * Applies a profile's access rights in two stages that communicate through the Tag of the main
 * menu's controls. The first stage reads the profile's rows, hides forbidden menu items and marks
 * read-only ones. When a window opens, the second looks for that mark to set the window's level,
 * then tightens it control by control from a second table. The menu must therefore be treated
 * before the windows it opens, and its marked tags must not be overwritten.
 */
#include "app/rights.h"

#include "ui/ui.h"

#include <string>

namespace core {

namespace {

template <class F>
void Step(F&& f) {
    try {
        f();
    } catch (const std::exception&) {
    }
}

ui::Form* Main_Menu_Window() {
    ui::App* app = ui::App::CurrentOrNull();
    if (!app) return nullptr;
    auto forms = app->Forms();
    return forms.empty() ? nullptr : forms.front();
}

// Without a tag the control stays visible. For a text box the tag is also the caption of its
// label, which is how the two are paired.
void Hide_Control(ui::Form& form, ui::Control& c) {
    if (c.Tag().empty()) return;
    c.SetVisible(false);
    if (c.GetKind() != ui::Kind::TextBox) return;
    // The label must still be visible and the search stops at the first match, so two boxes with
    // the same tag hide one label each.
    for (ui::Control* l : form.Controls())
        if (l->GetKind() == ui::Kind::Label && l->Visible() && ui::EqualsNoCase(l->Caption(), c.Tag())) {
            l->SetVisible(false);
            break;
        }
}

}  // namespace

// Gives nullopt on success and the error's text otherwise; database errors and other standard
// exceptions do not leave it. Rows at 2 or above are left out by the query because they restrict
// nothing here.
std::optional<std::string> Apply_Menu_Rights(db::Database& database, const std::string& profile) {
    ui::Form* menu = Main_Menu_Window();
    if (!menu) return std::string("fenêtre du menu absente");
    try {
        db::Recordset rs = database.OpenRecordset(
            std::string("SELECT TZMN_NOM, TZMN_ACCES FROM ") + Table_Menu_Rights +
                " WHERE TZMN_PROFIL = ? AND TZMN_ACCES < 2",
            db::RecordsetType::Snapshot, {db::Value(profile)}, {.readOnly = true});
        while (!rs.EOF()) {
            const db::Value name = rs.Get("TZMN_NOM");
            const db::Value access = rs.Get("TZMN_ACCES");
            // Moving on before the null test matters: the continue below would otherwise stay on
            // the same row for ever.
            rs.MoveNext();
            if (name.IsNull() || access.IsNull()) continue;
            const std::string item = name.AsText();
            for (ui::Control* c : menu->Controls()) {
                // The match is exact in case and limited to names starting with "M_", so a row
                // cannot touch another control of the menu window.
                if (c->Name().rfind("M_", 0) != 0 || c->Name() != item) continue;
                if (access.AsInt() == 0) c->SetVisible(false);
                else c->SetTag(std::string(Read_Only_Mark));
            }
        }
        database.ReleaseLocks();
        return std::nullopt;
    } catch (const db::Error& e) {
        return std::to_string(e.Number()) + " " + e.Description();
    } catch (const std::exception& e) {
        return std::string(e.what());
    }
}

bool Menu_Item_Read_Only(std::string_view item) {
    ui::Form* menu = Main_Menu_Window();
    if (!menu) return false;
    for (ui::Control* c : menu->Controls())
        if (ui::EqualsNoCase(c->Name(), item) && c->Tag() == Read_Only_Mark) return true;
    return false;
}

// Text boxes are locked and the other input controls disabled, whatever their tag. Buttons and
// grids are blocked only when they carry a tag, so an untagged button still works in a read-only
// window.
void Make_Read_Only(ui::Control& c) {
    using ui::Kind;
    switch (c.GetKind()) {
        case Kind::TextBox:
            if (auto* t = dynamic_cast<ui::TextBox*>(&c); t && !t->Locked()) t->SetLocked(true);
            break;
        case Kind::DataCombo:
        case Kind::ListCombo:
        case Kind::ComboBox:
        case Kind::CheckBox:
        case Kind::OptionButton:
            if (c.Enabled()) c.SetEnabled(false);
            break;
        case Kind::CommandButton:
        case Kind::PressButton:
            if (!c.Tag().empty() && c.Enabled()) c.SetEnabled(false);
            break;
        case Kind::Grid:
            if (auto* g = dynamic_cast<ui::Grid*>(&c); g && !c.Tag().empty()) {
                g->SetEditModePermanent(false);
                g->SetEditMode(false);
                // Block mode is off while the row, column and lock are set, then put back as it
                // was. The row and column stay at -1.
                const bool block = g->BlockMode();
                g->SetBlockMode(false);
                g->SetRow(-1);
                g->SetCol(-1);
                g->SetLock(true);
                g->SetBlockMode(block);
            }
            break;
        default:
            break;
    }
}

Access_Level Init_Acces_controles(db::Database& database, ui::Form& form, std::string_view key,
                                  const std::optional<std::string>& profile) {
    const App_State& vars = App_Vars();
    if (vars.All_Rights) return Access_Read_Write;
    const std::string who = profile ? *profile : vars.Current_Profile;

    Access_Level windowLevel = Access_Read_Write;
    if (Menu_Item_Read_Only(key)) windowLevel = Access_Read_Only;
    if (windowLevel == Access_Read_Only) form.SetCaption(form.Caption() + " (Lecture seule)");

    db::Recordset rows = database.OpenRecordset(
        std::string("SELECT * FROM ") + Table_Control_Rights + " WHERE TZCH_PROFIL = ? AND TZCH_FRMNOM = ?",
        db::RecordsetType::Snapshot, {db::Value(who), db::Value(form.Name())}, {.readOnly = true});
    const bool any = !rows.EOF();

    const std::vector<ui::Control*> controls = form.Controls();
    for (ui::Control* c : controls) {
        Access_Level level = windowLevel;
        if (any) {
            // If the lookup throws, finds no row or finds a null, level keeps the window's value,
            // so one bad row does not stop the remaining controls.
            Step([&] {
                rows.FindFirst("TZCH_CHPNOM = ?", {db::Value(c->Name())});
                if (rows.NoMatch()) return;
                const db::Value v = rows.Get("TZCH_ACCES");
                if (v.IsNull()) return;
                const auto found = v.AsInt();
                // The smaller number wins, so a row can restrict a control further but cannot give
                // back what the window's level refuses.
                level = static_cast<Access_Level>(found > windowLevel ? windowLevel : found);
            });
        }
        if (level == Access_Hidden) Step([&] { Hide_Control(form, *c); });
        else if (level == Access_Read_Only) Step([&] { Make_Read_Only(*c); });
    }
    database.ReleaseLocks();
    return windowLevel;
}

}  // namespace core
