/*
 * Links input and editing rules to the window model: it filters keys, selects text, looks for
 * unsaved edits and forwards keystrokes. The first two work on whichever control the running App
 * reports as active, while Dirty and Set_Form_Help work on the form they are given.
 */
#include "services/ui_helpers.h"

#include "services/declare.h"
#include "services/helpers.h"
#include "text/utf8.h"
#include "ui/ui.h"

namespace core {

std::int16_t Numeric_Key_Filter(std::int16_t key, int mode) {
    // Return is swallowed silently, before the App is even asked for; other refused keys beep.
    if (key == 13) return 0;
    ui::App& app = ui::App::Current();
    std::string text;
    // Both stay 0 when the active control is not a text box, though its text is still passed to
    // the check.
    int start = 0, length = 0;
    if (ui::Control* c = app.ActiveControl()) {
        text = c->Text();
        if (auto* box = dynamic_cast<ui::TextBox*>(c)) {
            start = box->SelStart();
            length = box->SelLength();
        }
    }
    if (Numeric_Key_Allowed(key, text, start, length, mode)) return key;
    app.Beep();
    return 0;
}

void Select_Active_Text() {
    try {
        ui::App* app = ui::App::CurrentOrNull();
        if (!app) return;
        // The cast of a null pointer gives null, so having no focused control is covered too.
        if (auto* box = dynamic_cast<ui::TextBox*>(app->ActiveControl())) {
            box->SetSelStart(0);
            // Measured with utf8::Length rather than size(), since an accented letter takes more
            // than one byte in UTF-8.
            box->SetSelLength(static_cast<int>(utf8::Length(box->Text())));
        }
    } catch (const std::exception&) {
    }
}

bool Dirty(const ui::Form& form) {
    for (const ui::Control* c : form.Controls()) {
        switch (c->GetKind()) {
            case ui::Kind::TextBox:
            case ui::Kind::CheckBox:
            case ui::Kind::ComboBox:
            case ui::Kind::DataCombo:
                if (!c->DataField().empty() && c->DataChanged()) return true;
                break;
            // Unlike the bound kinds above, a list combo needs no DataField, but it counts only
            // while its text is not empty.
            case ui::Kind::ListCombo:
                if (!c->Text().empty() && c->DataChanged()) return true;
                break;
            case ui::Kind::Grid:
                if (auto* g = dynamic_cast<const ui::Grid*>(c); g && g->ChangeMade()) return true;
                break;
            default:
                break;
        }
    }
    return false;
}

void Send_Keys(std::string_view keys, bool) { ui::App::Current().SendKeys(keys); }

void Set_Form_Help(ui::Form& form) {
    if (Declare().Help_Chm_Mode) form.SetHelpContextID(0);
}

}  // namespace core
