/*
 * Implements the state and behaviour of the controls on a form: properties, lists, dates, timers
 * and the default reaction to keys. A typical setter stores the value and calls Notify, which
 * passes the control and the kind of change to the form; events such as Change or Click come after
 * that, so handlers find the new state in place. GetProp and SetProp give access by name: a class
 * handles its own names and passes the rest to its base, down to Control, which keeps unknown
 * names in a bag. DefaultKey returns true when the control has consumed the key. LoadBoundText
 * brings in a value from data and ends with the data-changed flag cleared, while edits set it.
 */
#include "ui/controls.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>

#include "messages.h"
#include "ui/app.h"
#include "ui/form.h"

namespace ui {

namespace {
bool Is(std::string_view a, std::string_view b) { return EqualsNoCase(a, b); }
// Length in code points, not bytes: "é" takes two bytes in UTF-8 but counts as 1. Selection
// offsets use the same unit.
int Len(const std::string& s) { return static_cast<int>(Utf32(s).size()); }

// The text of a combo's edit part after a key: a character added, Backspace, Delete empties it.
// No value: the key does not edit the text.
std::optional<std::string> TypeInComboText(const std::string& text, const KeyStroke& k) {
    // Decoded first so that Backspace removes a whole character and not one byte of a longer UTF-8
    // sequence.
    auto u = Utf32(text);
    if (k.ch == 8) {
        // Backspace on empty text still yields a value, the empty text, so the caller treats the
        // key as handled.
        if (!u.empty()) u.pop_back();
    } else if (k.ch >= 32 && (k.shift & kCtrlMask) == 0) {
        // These edit parts have no caret position, so a typed character goes to the end.
        u += k.ch;
    } else if (k.ch == 0 && k.keyCode == key::Delete) {
        u.clear();
    } else {
        return std::nullopt;
    }
    return Utf8(u);
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Control
// ---------------------------------------------------------------------------------------------

Control::Control(Form& form, Kind kind, const ControlDesign& d)
    : form_(form), kind_(kind), name_(d.name), index_(d.index), left_(d.left), top_(d.top),
      width_(d.width), height_(d.height), caption_(d.caption),
      font_(d.font ? *d.font : form.GetFont()) {
    // Controls whose content is typed or listed start on the window background; other kinds keep
    // the default of backColor_.
    if (kind == Kind::TextBox || kind == Kind::ComboBox || kind == Kind::ListBox ||
        kind == Kind::ListCombo || kind == Kind::DataCombo || kind == Kind::Grid)
        backColor_ = kWindowBackground;
}

Control::~Control() = default;

// The route by which property changes leave a control: the form learns which control changed and
// in what respect.
void Control::Notify(Prop p) { form_.NotifyControl(*this, p); }

void Control::SetContainer(Control* c) {
    container_ = c;
    Notify(Prop::Geometry);
}

void Control::SetLeft(double v) {
    // An equal value returns before Notify, so repeated assignment causes no work in the form. The
    // other geometry setters do the same.
    if (left_ == v) return;
    left_ = v;
    Notify(Prop::Geometry);
}
void Control::SetTop(double v) {
    if (top_ == v) return;
    top_ = v;
    Notify(Prop::Geometry);
}
void Control::SetWidth(double v) {
    if (width_ == v) return;
    width_ = v;
    Notify(Prop::Geometry);
}
void Control::SetHeight(double v) {
    if (height_ == v) return;
    height_ = v;
    Notify(Prop::Geometry);
}
// The four values are stored before a single notification, so the form does not see a half-moved
// rectangle as it could with four separate setters. There is no test for equal values here.
void Control::Move(double left, double top, double width, double height) {
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    Notify(Prop::Geometry);
}
void Control::Move(double left, double top) { Move(left, top, width_, height_); }

void Control::SetVisible(bool v) {
    if (visible_ == v) return;
    visible_ = v;
    Notify(Prop::Visible);
    // Focus moves on when this control is the active one of a visible form and the application has
    // an active control. visible_ is already false at this point, so CanTakeFocusNow refuses this
    // control.
    if (!v && form_.app().ActiveControl() && form_.ActiveControl() == this && form_.Visible()) {
        // the focus cannot stay on a hidden control
        form_.app().MoveFocus(form_, form_.NextInTabOrder(this));
    }
}

void Control::SetEnabled(bool v) {
    if (enabled_ == v) return;
    enabled_ = v;
    Notify(Prop::Enabled);
    // Timer::Arm reads Enabled, so the application is told after the flag has changed. The cast
    // relies on Kind::Timer being given by the Timer constructor.
    if (kind_ == Kind::Timer) form_.app().TimerChanged(static_cast<Timer&>(*this));
}

// Walks from the control up through its containers; one hidden ancestor is enough for false. A
// control in a hidden frame keeps its own visible_ at true and reappears with the frame.
bool Control::EffectivelyVisible() const {
    for (const Control* c = this; c; c = c->container_)
        if (!c->visible_) return false;
    return true;
}
// Same walk as EffectivelyVisible, on the enabled flags: disabling a frame blocks its contents
// without altering their own flags.
bool Control::EffectivelyEnabled() const {
    for (const Control* c = this; c; c = c->container_)
        if (!c->enabled_) return false;
    return true;
}

void Control::SetCaption(const std::string& v) {
    if (caption_ == v) return;
    caption_ = v;
    Notify(Prop::Caption);
}
void Control::SetTag(const std::string& v) { tag_ = v; }
void Control::SetToolTipText(const std::string& v) {
    toolTip_ = v;
    Notify(Prop::Other);
}
// The index is not stored here: the form gets the wanted value and handles the numbering, since a
// new place for one control can affect the others.
void Control::SetTabIndex(int v) { form_.RenumberTabIndex(*this, v); }
void Control::SetTabStop(bool v) { tabStop_ = v; }

// The font setters notify even for an equal value. Those for a single attribute change one field
// of font_ and leave the rest as it was.
void Control::SetFont(const Font& f) {
    font_ = f;
    Notify(Prop::Font);
}
void Control::SetFontName(const std::string& v) {
    font_.Name = v;
    Notify(Prop::Font);
}
void Control::SetFontSize(double v) {
    font_.Size = v;
    Notify(Prop::Font);
}
void Control::SetFontBold(bool v) {
    font_.Bold = v;
    Notify(Prop::Font);
}
void Control::SetFontItalic(bool v) {
    font_.Italic = v;
    Notify(Prop::Font);
}
void Control::SetFontCharset(int v) {
    font_.Charset = v;
    Notify(Prop::Font);
}
void Control::SetBackColor(Color c) {
    backColor_ = c;
    Notify(Prop::BackColor);
}
void Control::SetForeColor(Color c) {
    foreColor_ = c;
    Notify(Prop::ForeColor);
}
void Control::ZOrder(int position) {
    // Position 0 takes the next level from the form, any other position the minimum level.
    zLevel_ = position == 0 ? form_.NextZLevel() : form_.MinZLevel();
    Notify(Prop::ZOrder);
}

// Gathers the conditions for receiving focus: the kind must accept it, the whole container chain
// must be visible and enabled, and the form must be loaded, visible and enabled.
bool Control::CanTakeFocusNow() const {
    return CanFocus() && EffectivelyVisible() && EffectivelyEnabled() && form_.IsLoaded() &&
           form_.Visible() && form_.Enabled();
}

// A refusal is reported by false and raises no error, so callers that depend on the focus must
// look at the result.
bool Control::SetFocus() {
    if (!CanTakeFocusNow()) return false;
    return form_.app().MoveFocus(form_, this);
}

// Compares with the active control of the application, not of the form, so the form's remembered
// control does not count while the focus is elsewhere.
bool Control::HasFocus() const { return form_.app().ActiveControl() == this; }

// Built-in names are tried first and without regard to case, so a bag entry cannot hide one of
// them.
PropValue Control::GetProp(std::string_view n) const {
    if (Is(n, "Name")) return name_;
    if (Is(n, "Index")) return index_;
    if (Is(n, "Left")) return left_;
    if (Is(n, "Top")) return top_;
    if (Is(n, "Width")) return width_;
    if (Is(n, "Height")) return height_;
    if (Is(n, "Visible")) return visible_;
    if (Is(n, "Enabled")) return enabled_;
    if (Is(n, "Caption")) return caption_;
    if (Is(n, "Text")) return Text();
    if (Is(n, "Tag")) return tag_;
    if (Is(n, "ToolTipText")) return toolTip_;
    if (Is(n, "TabIndex")) return tabIndex_;
    if (Is(n, "TabStop")) return tabStop_;
    if (Is(n, "HelpContextID")) return helpContext_;
    if (Is(n, "BackColor")) return backColor_;
    if (Is(n, "ForeColor")) return foreColor_;
    if (Is(n, "FontName")) return font_.Name;
    if (Is(n, "FontSize")) return font_.Size;
    if (Is(n, "FontBold")) return font_.Bold;
    if (Is(n, "FontItalic")) return font_.Italic;
    if (Is(n, "FontCharset")) return font_.Charset;
    if (Is(n, "DataField")) return dataField_;
    if (Is(n, "DataSource")) return dataSource_;
    if (Is(n, "DataChanged")) return dataChanged_;
    // A name never set gives an empty PropValue, which reads as false, 0 or empty text instead of
    // raising an error.
    auto it = bag_.find(n);
    return it == bag_.end() ? PropValue() : it->second;
}

void Control::SetProp(std::string_view n, const PropValue& v) {
    // Assignment by name runs the same setters as direct calls, with their notifications and side
    // effects. The value is converted to the type of the property: the text "-1" for Visible
    // becomes true.
    if (Is(n, "Left")) SetLeft(v.AsDouble());
    else if (Is(n, "Top")) SetTop(v.AsDouble());
    else if (Is(n, "Width")) SetWidth(v.AsDouble());
    else if (Is(n, "Height")) SetHeight(v.AsDouble());
    else if (Is(n, "Visible")) SetVisible(v.AsBool());
    else if (Is(n, "Enabled")) SetEnabled(v.AsBool());
    else if (Is(n, "Caption")) SetCaption(v.AsText());
    else if (Is(n, "Text")) SetText(v.AsText());
    else if (Is(n, "Tag")) SetTag(v.AsText());
    else if (Is(n, "ToolTipText")) SetToolTipText(v.AsText());
    else if (Is(n, "TabIndex")) SetTabIndex(v.AsInt());
    else if (Is(n, "TabStop")) SetTabStop(v.AsBool());
    else if (Is(n, "HelpContextID")) SetHelpContextID(v.AsInt());
    else if (Is(n, "BackColor")) SetBackColor(v.AsColor());
    else if (Is(n, "ForeColor")) SetForeColor(v.AsColor());
    else if (Is(n, "FontName")) SetFontName(v.AsText());
    else if (Is(n, "FontSize")) SetFontSize(v.AsDouble());
    else if (Is(n, "FontBold")) SetFontBold(v.AsBool());
    else if (Is(n, "FontItalic")) SetFontItalic(v.AsBool());
    else if (Is(n, "FontCharset")) SetFontCharset(v.AsInt());
    else if (Is(n, "DataField")) SetDataField(v.AsText());
    else if (Is(n, "DataSource")) SetDataSourceName(v.AsText());
    else if (Is(n, "DataChanged")) SetDataChanged(v.AsBool());
    else {
        // Names no class claimed are kept with their value type unchanged; a second assignment
        // replaces the first.
        bag_.insert_or_assign(std::string(n), v);
        Notify(Prop::Other);
    }
}

// ---------------------------------------------------------------------------------------------
// Label
// ---------------------------------------------------------------------------------------------

Label::Label(Form& f, const ControlDesign& d) : Control(f, Kind::Label, d) {}
void Label::SetAlignment(int v) {
    alignment_ = v;
    Notify(Prop::Style);
}
void Label::SetBackStyle(int v) {
    backStyle_ = v;
    Notify(Prop::Style);
}
PropValue Label::GetProp(std::string_view n) const {
    if (Is(n, "Alignment")) return alignment_;
    if (Is(n, "BackStyle")) return backStyle_;
    return Control::GetProp(n);
}
void Label::SetProp(std::string_view n, const PropValue& v) {
    if (Is(n, "Alignment")) SetAlignment(v.AsInt());
    else if (Is(n, "BackStyle")) SetBackStyle(v.AsInt());
    else Control::SetProp(n, v);
}

// ---------------------------------------------------------------------------------------------
// TextBox
// ---------------------------------------------------------------------------------------------

TextBox::TextBox(Form& f, const ControlDesign& d) : Control(f, Kind::TextBox, d), text_(d.caption) {}

void TextBox::SetText(const std::string& v) {
    // Ends here for equal text, which also stops a Change handler that assigns the same text again
    // from recursing.
    if (text_ == v) return;
    text_ = v;
    // The caret must stay inside the new text: with the caret at 5, replacing "hello" by "ab" puts
    // it at 2.
    selStart_ = std::min(selStart_, Len(text_));
    selLength_ = 0;
    caretAtStart_ = false;
    // While LoadBoundText is running the new text comes from data and not from an edit, so the
    // flag is left alone.
    if (!loading_) SetDataChanged(true);
    Notify(Prop::Text);
    Change();
}

// Loads text through SetText, so Change still runs for a different value.
void TextBox::LoadBoundText(const std::string& v) {
    loading_ = true;
    // Resets loading_ on leaving the scope, also when a Change handler throws; otherwise later
    // edits would no longer be marked as changed.
    struct R {
        bool& b;
        ~R() { b = false; }
    } r{loading_};
    SetText(v);
    // Cleared even when SetText returned early, so the box counts as unmodified after a load in
    // either case.
    SetDataChanged(false);
}

void TextBox::SetPasswordChar(const std::string& v) {
    passwordChar_ = v;
    Notify(Prop::Style);
}
void TextBox::SetLocked(bool v) {
    locked_ = v;
    Notify(Prop::Locked);
}
void TextBox::SetAlignment(int v) {
    alignment_ = v;
    Notify(Prop::Style);
}
void TextBox::SetSelStart(int v) {
    // Setting the start drops the selection, so callers set SelStart first and SelLength after it.
    selStart_ = std::clamp(v, 0, Len(text_));
    selLength_ = 0;
    caretAtStart_ = false;
    Notify(Prop::Selection);
}
void TextBox::SetSelLength(int v) {
    // The selection cannot run past the text: with 5 characters and start 3, a length of 10
    // becomes 2.
    selLength_ = std::clamp(v, 0, Len(text_) - selStart_);
    caretAtStart_ = false;
    Notify(Prop::Selection);
}
// Selects between two positions in either direction. Anchor 4 and caret 1 give start 1, length 3
// and caretAtStart_ true; that flag lets a later Shift+arrow continue from the right end.
void TextBox::Select(int anchor, int caret) {
    const int len = Len(text_);
    anchor = std::clamp(anchor, 0, len);
    caret = std::clamp(caret, 0, len);
    selStart_ = std::min(anchor, caret);
    selLength_ = std::abs(caret - anchor);
    caretAtStart_ = caret < anchor;
    Notify(Prop::Selection);
}
std::string TextBox::SelText() const {
    auto u = Utf32(text_);
    // The start is limited because substr throws for a position beyond the end; a length that is
    // too large is simply cut.
    return Utf8(u.substr(std::min<size_t>(selStart_, u.size()), selLength_));
}
// With no selection the length is 0 and the text is inserted at the caret.
void TextBox::SetSelText(const std::string& v) { Replace(selStart_, selLength_, Utf32(v)); }

// Common path for typing, deleting and SelText. Positions are code points. It does not look at
// locked_ or maxLength_; DefaultKey tests those for typed characters before it calls.
void TextBox::Replace(int start, int length, const std::u32string& with) {
    auto u = Utf32(text_);
    // The start is limited first because the permitted length depends on it.
    start = std::clamp(start, 0, static_cast<int>(u.size()));
    length = std::clamp(length, 0, static_cast<int>(u.size()) - start);
    u.replace(start, length, with);
    // The caret ends behind the inserted text: in "abcd", replacing 2 characters from 1 with "X"
    // gives "aXd" and caret 2.
    int caret = start + static_cast<int>(with.size());
    std::string nt = Utf8(u);
    caretAtStart_ = false;
    // Replacing a part by the same characters is no edit: no Change and no data-changed flag, but
    // the selection still collapses.
    if (nt != text_) {
        text_ = nt;
        selStart_ = caret;
        selLength_ = 0;
        if (!loading_) SetDataChanged(true);
        Notify(Prop::Text);
        Change();
    } else {
        selStart_ = caret;
        selLength_ = 0;
    }
}

// Reacts to characters first and then to keys without a character.
bool TextBox::DefaultKey(KeyStroke& k) {
    int len = Len(text_);
    if (k.ch == 8) {
        // A locked box swallows the key, so nothing else acts on it.
        if (locked_) return true;
        // Backspace removes the selection if there is one, otherwise the character before the
        // caret; at position 0 nothing happens.
        if (selLength_ > 0) Replace(selStart_, selLength_, U"");
        else if (selStart_ > 0) Replace(selStart_ - 1, 1, U"");
        return true;
    }
    if (k.ch == 13) {
        // A line break is two characters, CR and LF, so the caret moves on by 2.
        if (multiLine_ && !locked_) Replace(selStart_, selLength_, U"\r\n");
        // A single-line box leaves Enter unhandled for the caller. A multi-line box consumes it
        // even when locked.
        return multiLine_;
    }
    if (k.ch == 1 && (k.shift & kCtrlMask)) {  // Ctrl+A: the whole text
        Select(0, len);
        return true;
    }
    // 127 is a control character although it lies above 32, and characters with Ctrl held are not
    // typed text.
    if (k.ch >= 32 && k.ch != 127 && (k.shift & kCtrlMask) == 0) {
        if (locked_) return true;
        // Selected characters do not count because the new one replaces them: with maxLength_ 5, 5
        // characters and 2 selected, 5 - 2 + 1 = 4 fits. A limit of 0 means none.
        if (maxLength_ > 0 && len - selLength_ + 1 > maxLength_) {
            Parent().app().Beep();
            return true;
        }
        Replace(selStart_, selLength_, std::u32string(1, k.ch));
        return true;
    }
    // Other control characters are left to the caller; from here on the key code decides.
    if (k.ch != 0) return false;
    // With Shift the caret moves and the selection runs from where it began to the caret.
    const bool extend = (k.shift & kShiftMask) != 0 && (k.shift & kAltMask) == 0;
    // The anchor is the end opposite the caret. With start 2 and length 3 it is 5 when the caret
    // is at the start, otherwise 2.
    const int anchor = caretAtStart_ ? selStart_ + selLength_ : selStart_;
    switch (k.keyCode) {
    case key::Delete:
        // Shift+Delete cuts a selection: the view's clipboard does it.
        if (k.shift == kShiftMask && selLength_ > 0) return false;
        if (locked_) return true;
        // Without a selection Delete removes the character after the caret, and does nothing at
        // the end of the text.
        if (selLength_ > 0) Replace(selStart_, selLength_, U"");
        else if (selStart_ < len) Replace(selStart_, 1, U"");
        return true;
    case key::Left:
        // Caret() - 1 may be -1 at the beginning; Select limits it to 0.
        if (extend) Select(anchor, Caret() - 1);
        else SetSelStart(selStart_ - 1);
        return true;
    case key::Right:
        // Without Shift a selection collapses to its end: start 2 and length 3 put the caret at 5.
        // With nothing selected it moves one step, and the setters stop it at the end of the text.
        if (extend) Select(anchor, Caret() + 1);
        else SetSelStart(selStart_ + (selLength_ > 0 ? selLength_ : 1));
        return true;
    case key::Home:
        if (extend) Select(anchor, 0);
        else SetSelStart(0);
        return true;
    case key::End:
        if (extend) Select(anchor, len);
        else SetSelStart(len);
        return true;
    default: return false;
    }
}

PropValue TextBox::GetProp(std::string_view n) const {
    if (Is(n, "MaxLength")) return maxLength_;
    if (Is(n, "PasswordChar")) return passwordChar_;
    if (Is(n, "Locked")) return locked_;
    if (Is(n, "MultiLine")) return multiLine_;
    if (Is(n, "ScrollBars")) return scrollBars_;
    if (Is(n, "Alignment")) return alignment_;
    if (Is(n, "SelStart")) return selStart_;
    if (Is(n, "SelLength")) return selLength_;
    return Control::GetProp(n);
}
void TextBox::SetProp(std::string_view n, const PropValue& v) {
    if (Is(n, "MaxLength")) SetMaxLength(v.AsInt());
    else if (Is(n, "PasswordChar")) SetPasswordChar(v.AsText());
    else if (Is(n, "Locked")) SetLocked(v.AsBool());
    else if (Is(n, "MultiLine")) multiLine_ = v.AsBool();
    else if (Is(n, "ScrollBars")) scrollBars_ = v.AsInt();
    else if (Is(n, "Alignment")) SetAlignment(v.AsInt());
    else if (Is(n, "SelStart")) SetSelStart(v.AsInt());
    else if (Is(n, "SelLength")) SetSelLength(v.AsInt());
    else Control::SetProp(n, v);
}

// ---------------------------------------------------------------------------------------------
// Buttons
// ---------------------------------------------------------------------------------------------

CommandButton::CommandButton(Form& f, const ControlDesign& d) : Control(f, Kind::CommandButton, d) {}
bool CommandButton::DefaultKey(KeyStroke& k) {
    // Enter and Space press the focused button and are consumed.
    if (k.ch == 13 || k.ch == ' ') {
        Click();
        return true;
    }
    return false;
}
PropValue CommandButton::GetProp(std::string_view n) const {
    if (Is(n, "Default")) return default_;
    if (Is(n, "Cancel")) return cancel_;
    return Control::GetProp(n);
}
void CommandButton::SetProp(std::string_view n, const PropValue& v) {
    if (Is(n, "Default")) SetDefault(v.AsBool());
    else if (Is(n, "Cancel")) SetCancel(v.AsBool());
    else if (Is(n, "Value")) SetValue(v.AsBool());
    else Control::SetProp(n, v);
}

PressButton::PressButton(Form& f, const ControlDesign& d)
    : Control(f, Kind::PressButton, d), caption_text_(d.caption) {}
void PressButton::SetText(const std::string& v) {
    // The text of this button lives in caption_text_, which starts as the designed caption.
    if (caption_text_ == v) return;
    caption_text_ = v;
    Notify(Prop::Text);
}
// Sets the pressed state without running Click, unlike CheckBox::SetValue, so code can show a
// state without triggering the action.
void PressButton::SetValue(bool v) {
    value_ = v;
    Notify(Prop::Value);
}
void PressButton::SetPicture(const std::string& p) {
    picture_ = p;
    Notify(Prop::Picture);
}
bool PressButton::DefaultKey(KeyStroke& k) {
    if (k.ch == 13 || k.ch == ' ') {
        Click();
        return true;
    }
    return false;
}
PropValue PressButton::GetProp(std::string_view n) const {
    if (Is(n, "CellTag")) return cellTag_;
    if (Is(n, "Value")) return value_;
    if (Is(n, "Picture")) return picture_;
    if (Is(n, "FocusOnPress")) return focusOnPress_;
    return Control::GetProp(n);
}
void PressButton::SetProp(std::string_view n, const PropValue& v) {
    if (Is(n, "FocusOnPress")) focusOnPress_ = v.AsBool();
    else if (Is(n, "CellTag")) SetCellTag(v.AsText());
    else if (Is(n, "Value")) SetValue(v.AsBool());
    else if (Is(n, "Picture")) SetPicture(v.AsText());
    else if (Is(n, "Caption")) SetText(v.AsText());
    else Control::SetProp(n, v);
}

CheckBox::CheckBox(Form& f, const ControlDesign& d) : Control(f, Kind::CheckBox, d) {}
// Runs Click for a change by code as well as by the user, since UserClick comes through here. An
// equal value returns early, so a handler that assigns the current value does not loop.
void CheckBox::SetValue(int v) {
    if (value_ == v) return;
    value_ = v;
    SetDataChanged(true);
    Notify(Prop::Value);
    Click();
}
// Just 1 counts as checked; any other state is written as "False".
std::string CheckBox::BoundText() const { return value_ == 1 ? "True" : "False"; }
void CheckBox::LoadBoundText(const std::string& v) {
    // Accepts the same spellings of true as PropValue::AsBool; other text, empty included, means
    // unchecked.
    bool on = EqualsNoCase(v, "True") || v == "-1" || v == "1";
    if (value_ != (on ? 1 : 0)) {
        value_ = on ? 1 : 0;
        Notify(Prop::Value);
        // Click also runs when loaded data alters the state. The flag is cleared after it, so the
        // load does not count as an edit.
        Click();
    }
    SetDataChanged(false);
}
// From 1 to 0, and from any other value to 1.
void CheckBox::UserClick() { SetValue(value_ == 1 ? 0 : 1); }
bool CheckBox::DefaultKey(KeyStroke& k) {
    if (k.ch == ' ') {
        UserClick();
        return true;
    }
    return false;
}
PropValue CheckBox::GetProp(std::string_view n) const {
    if (Is(n, "Value")) return value_;
    return Control::GetProp(n);
}
void CheckBox::SetProp(std::string_view n, const PropValue& v) {
    // A boolean needs its own mapping: true as a number is -1, whereas the checked state is 1.
    if (Is(n, "Value")) SetValue(v.IsBool() ? (v.AsBool() ? 1 : 0) : v.AsInt());
    else Control::SetProp(n, v);
}

OptionButton::OptionButton(Form& f, const ControlDesign& d) : Control(f, Kind::OptionButton, d) {}
// Options sharing a container form a group. Turning one on turns the others off first, so a Click
// handler finds a single chosen option.
void OptionButton::SetValue(bool v) {
    if (value_ == v) return;
    if (v) {
        for (Control* c : Parent().Controls()) {
            // Containers are compared by pointer, so options in two frames do not affect one
            // another. The kind test also makes the cast below valid.
            if (c == this || c->GetKind() != Kind::OptionButton || c->Container() != Container()) continue;
            auto* o = static_cast<OptionButton*>(c);
            if (o->value_) {
                // Written directly rather than through SetValue: the sibling is redrawn through
                // its notification but takes no further steps.
                o->value_ = false;
                o->Notify(Prop::Value);
            }
        }
    }
    value_ = v;
    Notify(Prop::Value);
    // Turning an option off by code runs no Click.
    if (v) Click();
}
bool OptionButton::DefaultKey(KeyStroke& k) {
    if (k.ch == ' ') {
        UserClick();
        return true;
    }
    return false;
}
PropValue OptionButton::GetProp(std::string_view n) const {
    if (Is(n, "Value")) return value_;
    return Control::GetProp(n);
}
void OptionButton::SetProp(std::string_view n, const PropValue& v) {
    if (Is(n, "Value")) SetValue(v.AsBool());
    else Control::SetProp(n, v);
}

// ---------------------------------------------------------------------------------------------
// Containers and pictures
// ---------------------------------------------------------------------------------------------

Frame::Frame(Form& f, const ControlDesign& d) : Control(f, Kind::Frame, d) {}
PropValue Frame::GetProp(std::string_view n) const {
    if (Is(n, "BorderStyle")) return borderStyle_;
    return Control::GetProp(n);
}
void Frame::SetProp(std::string_view n, const PropValue& v) {
    if (Is(n, "BorderStyle")) {
        // Border style has no setter of its own here, so the assignment and its notification are
        // done in place.
        borderStyle_ = v.AsInt();
        Notify(Prop::Style);
    } else {
        Control::SetProp(n, v);
    }
}

PictureBox::PictureBox(Form& f, const ControlDesign& d) : Control(f, Kind::PictureBox, d) {}
void PictureBox::SetPicture(const std::string& p) {
    // The picture is held as a string and passed on by notification; nothing is loaded or checked
    // at this point.
    picture_ = p;
    Notify(Prop::Picture);
}
PropValue PictureBox::GetProp(std::string_view n) const {
    if (Is(n, "Picture")) return picture_;
    if (Is(n, "BorderStyle")) return borderStyle_;
    return Control::GetProp(n);
}
void PictureBox::SetProp(std::string_view n, const PropValue& v) {
    if (Is(n, "Picture")) SetPicture(v.AsText());
    else if (Is(n, "BorderStyle")) {
        borderStyle_ = v.AsInt();
        Notify(Prop::Style);
    } else Control::SetProp(n, v);
}

Image::Image(Form& f, const ControlDesign& d) : Control(f, Kind::Image, d) {}
void Image::SetPicture(const std::string& p) {
    picture_ = p;
    Notify(Prop::Picture);
}
void Image::SetStretch(bool v) {
    stretch_ = v;
    Notify(Prop::Style);
}
PropValue Image::GetProp(std::string_view n) const {
    if (Is(n, "Picture")) return picture_;
    if (Is(n, "Stretch")) return stretch_;
    return Control::GetProp(n);
}
void Image::SetProp(std::string_view n, const PropValue& v) {
    if (Is(n, "Picture")) SetPicture(v.AsText());
    else if (Is(n, "Stretch")) SetStretch(v.AsBool());
    else Control::SetProp(n, v);
}

Shape::Shape(Form& f, const ControlDesign& d) : Control(f, Kind::Shape, d) {}
void Shape::SetFillStyle(int v) {
    fillStyle_ = v;
    Notify(Prop::Style);
}
void Shape::SetFillColor(Color c) {
    fillColor_ = c;
    // The fill colour is announced as BackColor and the border colour as ForeColor, so a listener
    // must treat these two kinds as covering shapes too.
    Notify(Prop::BackColor);
}
void Shape::SetBorderColor(Color c) {
    borderColor_ = c;
    Notify(Prop::ForeColor);
}
PropValue Shape::GetProp(std::string_view n) const {
    if (Is(n, "Shape")) return shape_;
    if (Is(n, "FillStyle")) return fillStyle_;
    if (Is(n, "FillColor")) return fillColor_;
    if (Is(n, "BorderColor")) return borderColor_;
    return Control::GetProp(n);
}
void Shape::SetProp(std::string_view n, const PropValue& v) {
    if (Is(n, "Shape")) {
        shape_ = v.AsInt();
        Notify(Prop::Style);
    } else if (Is(n, "FillStyle")) SetFillStyle(v.AsInt());
    else if (Is(n, "FillColor")) SetFillColor(v.AsColor());
    else if (Is(n, "BorderColor")) SetBorderColor(v.AsColor());
    else Control::SetProp(n, v);
}

Line::Line(Form& f, const ControlDesign& d) : Control(f, Kind::Line, d) {}
void Line::SetBorderColor(Color c) {
    borderColor_ = c;
    Notify(Prop::ForeColor);
}
PropValue Line::GetProp(std::string_view n) const {
    if (Is(n, "X1")) return X1();
    if (Is(n, "Y1")) return Y1();
    if (Is(n, "X2")) return X2();
    if (Is(n, "Y2")) return Y2();
    if (Is(n, "BorderColor")) return borderColor_;
    return Control::GetProp(n);
}
void Line::SetProp(std::string_view n, const PropValue& v) {
    // The far end is read before anything moves, because changing X1 or Y1 must leave it in place.
    // For a line from 100 to 500, X1 = 200 gives left 200 and width 500 - 200 = 300.
    double x2 = X2(), y2 = Y2();
    if (Is(n, "X1")) Move(v.AsDouble(), Top(), x2 - v.AsDouble(), Height());
    else if (Is(n, "Y1")) Move(Left(), v.AsDouble(), Width(), y2 - v.AsDouble());
    else if (Is(n, "X2")) SetWidth(v.AsDouble() - Left());
    else if (Is(n, "Y2")) SetHeight(v.AsDouble() - Top());
    else if (Is(n, "BorderColor")) SetBorderColor(v.AsColor());
    else Control::SetProp(n, v);
}

// ---------------------------------------------------------------------------------------------
// Lists
// ---------------------------------------------------------------------------------------------

ListControl::ListControl(Form& f, Kind k, const ControlDesign& d) : Control(f, k, d) {}
void ListControl::AddItem(const std::string& item, int index) {
    // An index outside the list means append and raises no error, in contrast to RemoveItem.
    if (index < 0 || index > ListCount()) index = ListCount();
    items_.insert(items_.begin() + index, Item{item, 0});
    // Keeps the same item selected: with item 2 selected, inserting at 1 makes it item 3. Without
    // a selection, -1 is below any index and stays.
    if (listIndex_ >= index) ++listIndex_;
    // Remembers where the item went, so the caller can find it after an append.
    newIndex_ = index;
    Notify(Prop::List);
}
void ListControl::RemoveItem(int index) {
    // Checked before the list is touched, so a bad index leaves it unchanged.
    if (index < 0 || index >= ListCount()) detail::Raise(detail::Msg::BadIndex);
    items_.erase(items_.begin() + index);
    // Removing the selected item leaves no selection, and removing one above it moves the index up
    // by one. Both are set directly, so no Click runs.
    if (listIndex_ == index) listIndex_ = -1;
    else if (listIndex_ > index) --listIndex_;
    Notify(Prop::List);
}
void ListControl::Clear() {
    items_.clear();
    // Reset together with the items, as the old index would point past the empty list. No Click
    // runs.
    listIndex_ = -1;
    Notify(Prop::List);
}
std::string ListControl::List(int index) const {
    // Reading the text out of range, as with ListIndex -1, gives empty text; ItemData raises an
    // error for the same index.
    if (index < 0 || index >= ListCount()) return {};
    return items_[index].text;
}
void ListControl::SetList(int index, const std::string& v) {
    if (index < 0 || index >= ListCount()) detail::Raise(detail::Msg::BadIndex);
    items_[index].text = v;
    Notify(Prop::List);
}
int ListControl::ItemData(int index) const {
    if (index < 0 || index >= ListCount()) detail::Raise(detail::Msg::BadIndex);
    return items_[index].data;
}
void ListControl::SetItemData(int index, int v) {
    if (index < 0 || index >= ListCount()) detail::Raise(detail::Msg::BadIndex);
    items_[index].data = v;
}
void ListControl::SetListIndex(int v) {
    // -1 is valid and means no selection.
    if (v < -1 || v >= ListCount()) detail::Raise(detail::Msg::BadValue);
    if (v == listIndex_) return;
    listIndex_ = v;
    Notify(Prop::ListIndex);
    // This hook runs before Click so that a derived class can bring its text into line; ComboBox
    // does so, and a Click handler then reads the new text.
    ListIndexChanged();
    Click();
}
// Selects the first item with exactly this text, case included, and returns false if there is
// none.
bool ListControl::ChooseText(const std::string& text) {
    for (int i = 0; i < ListCount(); ++i)
        if (items_[i].text == text) {
            // Choosing the item already selected must still run Click, which SetListIndex would
            // skip for an equal index.
            if (listIndex_ == i) Click();
            else SetListIndex(i);
            return true;
        }
    return false;
}
bool ListControl::DefaultKey(KeyStroke& k) {
    if (k.ch != 0) return false;
    // With no selection, -1 + 1 = 0 makes Down choose the first item. At either end the key is
    // left unhandled.
    if (k.keyCode == key::Down && listIndex_ + 1 < ListCount()) {
        SetListIndex(listIndex_ + 1);
        return true;
    }
    if (k.keyCode == key::Up && listIndex_ > 0) {
        SetListIndex(listIndex_ - 1);
        return true;
    }
    return false;
}
PropValue ListControl::GetProp(std::string_view n) const {
    if (Is(n, "ListIndex")) return listIndex_;
    if (Is(n, "ListCount")) return ListCount();
    return Control::GetProp(n);
}
void ListControl::SetProp(std::string_view n, const PropValue& v) {
    if (Is(n, "ListIndex")) SetListIndex(v.AsInt());
    else if (Is(n, "List")) {
        // design: items separated by '|'
        std::string s = v.AsText();
        size_t p = 0;
        // The text itself is never shortened: the condition just keeps empty text from adding an
        // item, and the break ends the loop. "a|b" adds "a" and "b"; a trailing separator adds an
        // empty item. Items already in the list stay.
        while (!s.empty()) {
            size_t q = s.find('|', p);
            AddItem(s.substr(p, q == std::string::npos ? std::string::npos : q - p));
            if (q == std::string::npos) break;
            p = q + 1;
        }
    } else Control::SetProp(n, v);
}

ComboBox::ComboBox(Form& f, const ControlDesign& d)
    : ListControl(f, Kind::ComboBox, d), text_(d.caption) {}
void ComboBox::SetText(const std::string& v) {
    // Style 2 admits only texts from the list. The first match is selected, and SetListIndex then
    // updates the text through ListIndexChanged.
    if (style_ == 2) {
        for (int i = 0; i < ListCount(); ++i)
            if (items_[i].text == v) {
                SetListIndex(i);
                return;
            }
        // Empty text without a match is ignored; other unknown text raises an error and leaves the
        // selection as it was.
        if (!v.empty()) detail::Raise(detail::Msg::TextReadOnly);
        return;
    }
    if (text_ == v) return;
    text_ = v;
    SetDataChanged(true);
    Notify(Prop::Text);
    Change();
}
void ComboBox::LoadBoundText(const std::string& v) {
    if (style_ == 2) {
        // The index is set directly, not through SetListIndex, so loading runs neither Click nor
        // the hook that marks the data as changed.
        listIndex_ = -1;
        for (int i = 0; i < ListCount(); ++i)
            if (items_[i].text == v) listIndex_ = i;
        // A value missing from the list shows as empty text with no selection.
        text_ = listIndex_ >= 0 ? v : std::string();
        Notify(Prop::ListIndex);
    } else {
        text_ = v;
        Notify(Prop::Text);
    }
    SetDataChanged(false);
}
// Called by SetListIndex before Click. Copies the chosen item into the text, or empties it for -1,
// and counts as an edit.
void ComboBox::ListIndexChanged() {
    text_ = listIndex_ >= 0 ? items_[listIndex_].text : std::string();
    SetDataChanged(true);
    Notify(Prop::Text);
}
bool ComboBox::DefaultKey(KeyStroke& k) {
    // Arrow keys come first, so they move the selection in every style and do not reach the text
    // editing below.
    if (ListControl::DefaultKey(k)) return true;
    if (k.keyCode == key::F4 && k.ch == 0) {
        DropDown();
        return true;
    }
    if (style_ == 2) {
        if (k.ch > 32) {  // first item that begins with the character
            std::u32string c(1, k.ch);
            for (int i = 0; i < ListCount(); ++i) {
                // The comparison takes the first whole character, not the first byte, and ignores
                // case. The search starts at the top each time, so a repeated letter finds the
                // same item.
                auto u = Utf32(items_[i].text);
                if (!u.empty() && NoCaseLess{}(Utf8(u.substr(0, 1)), Utf8(c)) == false &&
                    NoCaseLess{}(Utf8(c), Utf8(u.substr(0, 1))) == false) {
                    SetListIndex(i);
                    return true;
                }
            }
            // A character without a match is consumed too, since it cannot be typed into this
            // style.
            return true;
        }
        return false;
    }
    // In the editable styles a key changes the end of the text, and SetText then marks the data
    // and runs Change.
    auto typed = TypeInComboText(text_, k);
    if (!typed) return false;
    SetText(*typed);
    return true;
}
PropValue ComboBox::GetProp(std::string_view n) const {
    if (Is(n, "Style")) return style_;
    return ListControl::GetProp(n);
}
void ComboBox::SetProp(std::string_view n, const PropValue& v) {
    if (Is(n, "Style")) style_ = v.AsInt();
    else ListControl::SetProp(n, v);
}

ListBox::ListBox(Form& f, const ControlDesign& d) : ListControl(f, Kind::ListBox, d) {}

ListCombo::ListCombo(Form& f, const ControlDesign& d) : Control(f, Kind::ListCombo, d), text_(d.caption) {
    // Column widths come from the design, and the dropped list starts as wide as the control.
    for (const auto& c : d.columns) colWidths_.push_back(c.width);
    listWidth_ = d.width;
    // A copy of the control's font, which the base constructor has already set; later changes to
    // one do not affect the other.
    toolTipFont_ = GetFont();
}
void ListCombo::SetColumnCount(int n) {
    // Existing widths are kept, added columns get 1000, and a negative count is taken as 0. The
    // cells of the rows are not touched.
    colWidths_.resize(std::max(0, n), 1000);
    Notify(Prop::Layout);
}
double ListCombo::ColumnWidth(int col) const {
    if (col < 0 || col >= ColumnCount()) detail::Raise(detail::Msg::BadIndex);
    return colWidths_[col];
}
void ListCombo::SetColumnWidth(int col, double w) {
    if (col < 0 || col >= ColumnCount()) detail::Raise(detail::Msg::BadIndex);
    colWidths_[col] = w;
    Notify(Prop::Layout);
}
void ListCombo::SetListWidth(double w) {
    listWidth_ = w;
    Notify(Prop::Layout);
}
void ListCombo::SetRowHeight(double h) {
    rowHeight_ = h;
    Notify(Prop::Layout);
}
void ListCombo::SetToolTipFont(const Font& f) {
    toolTipFont_ = f;
    Notify(Prop::Font);
}
void ListCombo::AddRow(std::vector<std::string> cells) {
    // The cells are moved in. A row may have fewer or more cells than there are columns, which is
    // why readers of the first cell test for an empty row.
    rows_.push_back(std::move(cells));
    Notify(Prop::List);
}
void ListCombo::ClearRows() {
    rows_.clear();
    // The text stays as it is; just the link to a row is dropped.
    listIndex_ = -1;
    Notify(Prop::List);
}
// Returns a reference into the list, valid until rows are added or cleared; copy the cells to keep
// them longer.
const std::vector<std::string>& ListCombo::RowCells(int row) const {
    if (row < 0 || row >= ListCount()) detail::Raise(detail::Msg::BadIndex);
    return rows_[row];
}
void ListCombo::SetListIndex(int v) {
    if (v < -1 || v >= ListCount()) detail::Raise(detail::Msg::BadValue);
    listIndex_ = v;
    // The text is the first cell of the row, and empty for -1 or a row without cells.
    std::string t = v >= 0 && !rows_[v].empty() ? rows_[v][0] : std::string();
    // Change and the data flag depend on the text, so moving between rows with the same first cell
    // sets off neither.
    if (t != text_) {
        text_ = t;
        SetDataChanged(true);
        Notify(Prop::Text);
        Change();
    }
    Notify(Prop::ListIndex);
    // Runs even when the index is unchanged, unlike ListControl::SetListIndex, so ChooseText needs
    // no special case for the current row.
    Click();
}
void ListCombo::SetText(const std::string& v) {
    if (text_ == v) return;
    text_ = v;
    // Free text is allowed. The index follows it: -1 unless the first cell of a row matches
    // exactly, and the last such row if several do. No Click runs.
    listIndex_ = -1;
    for (int i = 0; i < ListCount(); ++i)
        if (!rows_[i].empty() && rows_[i][0] == v) listIndex_ = i;
    SetDataChanged(true);
    Notify(Prop::Text);
    Change();
}
// Finds the row as SetText does, but runs no Change and leaves the data unmodified.
void ListCombo::LoadBoundText(const std::string& v) {
    text_ = v;
    listIndex_ = -1;
    for (int i = 0; i < ListCount(); ++i)
        if (!rows_[i].empty() && rows_[i][0] == v) listIndex_ = i;
    SetDataChanged(false);
    Notify(Prop::Text);
}
// Searches every column, row by row. Choosing "Rome" in the row {"7", "Rome"} selects that row,
// and the text becomes "7", its first cell.
bool ListCombo::ChooseText(const std::string& text) {
    for (int i = 0; i < ListCount(); ++i)
        for (const auto& c : rows_[i])
            if (c == text) {
                SetListIndex(i);
                return true;
            }
    return false;
}
bool ListCombo::DefaultKey(KeyStroke& k) {
    // Down from no selection goes to row 0. At the ends the arrows fall through to the text
    // editing, which does not handle them.
    if (k.ch == 0 && k.keyCode == key::Down && listIndex_ + 1 < ListCount()) {
        SetListIndex(listIndex_ + 1);
        return true;
    }
    if (k.ch == 0 && k.keyCode == key::Up && listIndex_ > 0) {
        SetListIndex(listIndex_ - 1);
        return true;
    }
    auto typed = TypeInComboText(text_, k);
    if (!typed) return false;
    SetText(*typed);
    return true;
}
PropValue ListCombo::GetProp(std::string_view n) const {
    if (Is(n, "ListWidth")) return listWidth_;
    if (Is(n, "RowHeight")) return rowHeight_;
    if (Is(n, "ColumnCount")) return ColumnCount();
    if (Is(n, "ListIndex")) return listIndex_;
    return Control::GetProp(n);
}
void ListCombo::SetProp(std::string_view n, const PropValue& v) {
    if (Is(n, "ListWidth")) SetListWidth(v.AsDouble());
    else if (Is(n, "RowHeight")) SetRowHeight(v.AsDouble());
    else if (Is(n, "ColumnCount")) SetColumnCount(v.AsInt());
    else if (Is(n, "ListIndex")) SetListIndex(v.AsInt());
    else Control::SetProp(n, v);
}

// ---------------------------------------------------------------------------------------------
// Tab set
// ---------------------------------------------------------------------------------------------

TabSet::TabSet(Form& f, const ControlDesign& d) : Control(f, Kind::TabSet, d) {
    // Here visible_ is the list of flags per tab and hides the Control member of the same name. It
    // must stay as long as captions_, since both use the same index.
    for (const auto& c : d.columns) {
        captions_.push_back(c.header);
        visible_.push_back(true);
    }
}
void TabSet::SetTabs(int n) {
    captions_.resize(std::max(0, n));
    // Added tabs are visible and have empty captions.
    visible_.resize(captions_.size(), true);
    // Pulls the current tab back into range: with tab 4 current, shrinking to 3 tabs makes it 2.
    // With no tabs it is 0. No Click runs for this move.
    if (tab_ >= Tabs()) tab_ = std::max(0, Tabs() - 1);
    Notify(Prop::Tabs);
}
void TabSet::SetTab(int v) {
    if (v < 0 || v >= Tabs()) detail::Raise(detail::Msg::BadValue);
    if (v == tab_) return;
    // Kept for the Click handler, which receives the tab that was left and can read the new one
    // from the control.
    int prev = tab_;
    tab_ = v;
    Notify(Prop::CurrentTab);
    Click(prev);
}
std::string TabSet::TabCaption(int i) const {
    if (i < 0 || i >= Tabs()) detail::Raise(detail::Msg::BadIndex);
    return captions_[i];
}
void TabSet::SetTabCaption(int i, const std::string& v) {
    if (i < 0 || i >= Tabs()) detail::Raise(detail::Msg::BadIndex);
    captions_[i] = v;
    Notify(Prop::Tabs);
}
bool TabSet::TabVisible(int i) const {
    if (i < 0 || i >= Tabs()) detail::Raise(detail::Msg::BadIndex);
    return visible_[i];
}
void TabSet::SetTabVisible(int i, bool v) {
    if (i < 0 || i >= Tabs()) detail::Raise(detail::Msg::BadIndex);
    visible_[i] = v;
    Notify(Prop::Tabs);
}
void TabSet::SetTabHeight(double v) {
    tabHeight_ = v;
    Notify(Prop::Layout);
}
PropValue TabSet::GetProp(std::string_view n) const {
    if (Is(n, "Tabs")) return Tabs();
    if (Is(n, "Tab")) return tab_;
    if (Is(n, "TabHeight")) return tabHeight_;
    return Control::GetProp(n);
}
void TabSet::SetProp(std::string_view n, const PropValue& v) {
    if (Is(n, "Tabs")) SetTabs(v.AsInt());
    else if (Is(n, "Tab")) SetTab(v.AsInt());
    else if (Is(n, "TabHeight")) SetTabHeight(v.AsDouble());
    else Control::SetProp(n, v);
}

// ---------------------------------------------------------------------------------------------
// Calendar, up-down, drives and folders, timer, menu
// ---------------------------------------------------------------------------------------------

namespace {
// Number of days from 1 January 1970, negative before it, in the Gregorian calendar. That date
// traces as year 1969, era 4, yoe 369, doy 306, doe 135080, and 4 * 146097 + 135080 - 719468 = 0.
long DaysFromCivil(int y, int m, int d) {
    // Years run from March here, so January and February belong to the year before and a leap day
    // falls at the very end.
    y -= m <= 2;
    // Rounds down for negative years too: -1 gives era -1, where plain division would give 0. The
    // year within the era thus stays between 0 and 399.
    const long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Days since 1 March. The fraction yields the uneven month lengths: April has month number 1
    // and (153 + 2) / 5 = 31 days before it.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days, being 400 * 365 plus 97 leap days.
    return era * 146097 + static_cast<long>(doe) - 719468;
}
// The inverse of DaysFromCivil. Day -1 gives doe 135079, yoe 369, doy 305 and mp 9, which is 31
// December 1969.
void CivilFromDays(long z, int& y, int& m, int& d) {
    z += 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days out before dividing by 365, so the last day of a leap year does not
    // spill into the next year.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February go back to the calendar year they belong to.
    y = static_cast<int>(yoe) + static_cast<int>(era) * 400 + (m <= 2);
}
}  // namespace

CalendarControl::CalendarControl(Form& f, Kind k, const ControlDesign& d) : Control(f, k, d) {}
void CalendarControl::SetDate(int year, int month, int day) {
    // The parts are stored as given, without a range check, and announced once.
    year_ = year;
    month_ = month;
    day_ = day;
    Notify(Prop::Value);
}
std::string CalendarControl::Value() const {
    char buf[16];
    // Day first: 5 March 2024 gives "05/03/2024".
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", day_, month_, year_);
    return buf;
}
void CalendarControl::UserChooseDay(int year, int month, int day) {
    // The date is in place before DateClick runs. Arrow keys call just SetDate, so moving by
    // keyboard does not count as a click on a day.
    SetDate(year, month, day);
    DateClick(year, month, day);
}
bool CalendarControl::DefaultKey(KeyStroke& k) {
    if (k.ch != 0) return false;
    // Left and Right move by a day, Up and Down by a week.
    int delta = k.keyCode == key::Left ? -1 : k.keyCode == key::Right ? 1 : k.keyCode == key::Up ? -7
              : k.keyCode == key::Down ? 7 : 0;
    if (delta == 0) return false;
    int y, m, d;
    // Going through day numbers handles month ends and leap years: 28 February 2024 plus 7 is 6
    // March.
    CivilFromDays(DaysFromCivil(year_, month_, day_) + delta, y, m, d);
    SetDate(y, m, d);
    return true;
}
PropValue CalendarControl::GetProp(std::string_view n) const {
    if (Is(n, "Value")) return Value();
    if (Is(n, "Year")) return year_;
    if (Is(n, "Month")) return month_;
    if (Is(n, "Day")) return day_;
    return Control::GetProp(n);
}
void CalendarControl::SetProp(std::string_view n, const PropValue& v) {
    // Setting one part keeps the other two, and each assignment notifies separately.
    if (Is(n, "Year")) SetDate(v.AsInt(), month_, day_);
    else if (Is(n, "Month")) SetDate(year_, v.AsInt(), day_);
    else if (Is(n, "Day")) SetDate(year_, month_, v.AsInt());
    else Control::SetProp(n, v);
}

UpDown::UpDown(Form& f, const ControlDesign& d) : Control(f, Kind::UpDown, d) {}
PropValue UpDown::GetProp(std::string_view n) const { return Control::GetProp(n); }
void UpDown::SetProp(std::string_view n, const PropValue& v) { Control::SetProp(n, v); }

DriveList::DriveList(Form& f, const ControlDesign& d) : Control(f, Kind::DriveList, d) {
    auto drives = f.app().Drives();
    // Starts on the first drive reported by the application; without drives it stays as it was.
    if (!drives.empty()) drive_ = drives.front();
}
void DriveList::SetDrive(const std::string& v) {
    // Just the first two characters count, so a full path such as "c:\data" selects drive C.
    std::string want = v.substr(0, std::min<size_t>(2, v.size()));
    for (const auto& dr : Parent().app().Drives())
        if (EqualsNoCase(dr.substr(0, 2), want)) {
            if (drive_ != dr) {
                // Keeps the spelling of the drive list, not the caller's. Selecting the current
                // drive again runs no Change.
                drive_ = dr;
                Notify(Prop::Text);
                Change();
            }
            return;
        }
    detail::Raise(detail::Msg::DeviceUnavailable);
}
// Asks the application on each call, so no list is held here that could go out of date.
std::vector<std::string> DriveList::List() const { return Parent().app().Drives(); }

DirList::DirList(Form& f, const ControlDesign& d) : Control(f, Kind::DirList, d) {
    std::error_code ec;
    // The form with an error code does not throw; on failure the path is empty.
    path_ = std::filesystem::current_path(ec).string();
}
void DirList::SetPath(const std::string& v) {
    std::error_code ec;
    // Tested before the comparison with the current path, so assigning the same folder again
    // raises an error if it has since disappeared.
    if (!std::filesystem::is_directory(v, ec)) detail::Raise(detail::Msg::PathNotFound);
    if (path_ == v) return;
    path_ = v;
    Notify(Prop::Text);
    Change();
}
std::vector<std::string> DirList::List() const {
    std::vector<std::string> out;
    std::error_code ec;
    // Errors end the walk instead of throwing, so a folder that cannot be read gives an empty or
    // shorter list.
    for (auto it = std::filesystem::directory_iterator(path_, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        if (it->is_directory(ec)) out.push_back(it->path().string());
    // The order of directory iteration is unspecified; sorting the full paths makes the list
    // stable.
    std::sort(out.begin(), out.end());
    return out;
}

Timer::Timer(Form& f, const ControlDesign& d) : Control(f, Kind::Timer, d) {}
void Timer::SetInterval(int ms) {
    interval_ = ms;
    Notify(Prop::Interval);
    // Told after interval_ has changed, because Arm computes the due time from it.
    Parent().app().TimerChanged(*this);
}
PropValue Timer::GetProp(std::string_view n) const {
    if (Is(n, "Interval")) return interval_;
    return Control::GetProp(n);
}
void Timer::SetProp(std::string_view n, const PropValue& v) {
    if (Is(n, "Interval")) SetInterval(v.AsInt());
    else Control::SetProp(n, v);
}
// Works out the next due time from the current state. At 1000 ms with an interval of 250 it is
// 1250; -1 means not running, which applies to a disabled timer, an interval of 0 or less, and a
// form not loaded or already unloaded.
void Timer::Arm() {
    if (Enabled() && interval_ > 0 && Parent().IsLoaded() && !Parent().IsUnloaded())
        nextDue_ = Parent().app().NowMs() + interval_;
    else
        nextDue_ = -1;
}

Menu::Menu(Form& f, const ControlDesign& d) : Control(f, Kind::Menu, d) {}
void Menu::SetChecked(bool v) {
    checked_ = v;
    Notify(Prop::Checked);
}
// Finds the direct children by scanning the controls of the form for menus contained in this one;
// deeper levels come from calling Items on a child. The list is rebuilt on each call, and the
// pointers remain owned elsewhere.
std::vector<Menu*> Menu::Items() const {
    std::vector<Menu*> out;
    for (Control* c : Parent().Controls())
        if (c->GetKind() == Kind::Menu && c->Container() == this) out.push_back(static_cast<Menu*>(c));
    return out;
}

ImageList::ImageList(Form& f, const ControlDesign& d) : Control(f, Kind::ImageList, d) {}

}  // namespace ui
