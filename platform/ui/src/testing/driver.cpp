/*
 * Plays the user of an application in a test: it finds windows and controls by name, sends keys,
 * clicks and cell edits through the App's Dispatch, and reads back what the controls hold. While
 * it lives it serves as the App's dialogs, modal loop and clock, so boxes and modal windows call
 * back into it. Their answers and scripts must therefore be queued before the act that opens them.
 * Boxes and pop-up menus are matched strictly in queue order, modal scripts by window name.
 * Anything unexpected goes to Fail; what is left over is reported by Verify or the destructor.
 */
#include "ui/testing/driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <exception>

namespace ui::testing {

Driver::Driver(App& app) : app_(app) {
    // The default way to fail is to throw Failure; Fail calls whatever fail_ holds.
    fail_ = [](const std::string& m) { throw Failure(m); };
    // Must be read before SetDialogs puts this driver in its place, as the destructor gives it
    // back.
    prevDialogs_ = app_.Dialogs();
    prevModal_ = nullptr;
    app_.SetDialogs(this);
    app_.SetModalLoop(this);
    app_.SetClock(&clock_);
}

Driver::~Driver() {
    // Dialogs that someone else has installed since then are left in place.
    if (app_.Dialogs() == this) app_.SetDialogs(prevDialogs_);
    app_.SetModalLoop(prevModal_);
    // The clock is a member of this driver, so the App has to let go of it before it is destroyed.
    app_.SetClock(nullptr);
    // A test that scripted an answer the program never asked for fails, even when it checks
    // nothing else afterwards. Not while unwinding: the test has failed already.
    if (std::uncaught_exceptions() == 0)
        if (std::string unmet = Unmet(); !unmet.empty()) ADD_FAILURE() << unmet;
}

// Names the first expectation left over, boxes and pop-up menus before modal windows. An empty
// text means that everything was used.
std::string Driver::Unmet() const {
    if (!expected_.empty()) {
        const Expectation& e = expected_.front();
        return "an expected " +
               std::string(e.what == Expectation::What::Msg     ? "message box"
                           : e.what == Expectation::What::Input ? "input box"
                                                                : "pop-up menu") +
               " (\"" + e.containing + "\") was never shown";
    }
    if (!modals_.empty()) return "the modal window " + modals_.front().form + " was never shown";
    return {};
}

// The throw covers a fail_ that returns. Callers rely on this never returning: they use the
// pointer they have just tested without a further check.
void Driver::Fail(const std::string& message) const {
    fail_(message);
    throw Failure(message);
}

// --- finding ---

Form& Driver::Window(std::string_view name) const {
    Form* f = app_.FormByName(name, false);
    // A window that is known but not loaded counts as missing.
    if (!f || !f->IsLoaded()) Fail("no loaded window " + std::string(name));
    return *f;
}

Form& Driver::Active() const {
    Form* f = app_.ActiveForm();
    if (!f) Fail("no active window");
    return *f;
}

// Accepts "Control", looked up in the active window, or "Window.Control", either with an index in
// parentheses. "Main.Option(2)" gives window Main, name Option and index 2; without parentheses
// the index stays -1.
Control& Driver::Find(std::string_view which) const {
    Form* form = nullptr;
    std::string_view name = which;
    if (auto dot = which.find('.'); dot != std::string_view::npos) {
        form = &Window(which.substr(0, dot));
        name = which.substr(dot + 1);
    } else {
        form = &Active();
    }
    int index = -1;
    if (auto p = name.find('('); p != std::string_view::npos && name.back() == ')') {
        // Takes what stands between the parentheses: in "Option(2)" the bracket is at 6 and the
        // size is 9, which leaves one character from position 7.
        index = std::stoi(std::string(name.substr(p + 1, name.size() - p - 2)));
        name = name.substr(0, p);
    }
    Control* c = form->Find(name, index);
    if (!c) Fail(form->Name() + " has no control " + std::string(which));
    return *c;
}

Grid& Driver::GridNamed(std::string_view grid) const { return Get<Grid>(grid); }

// Every act of the driver is the user's: after a box, the window system's activations are the
// model's again.
template <class F>
Driver& Driver::Act(F&& f) {
    app_.UserActed();
    app_.Dispatch(std::forward<F>(f));
    return *this;
}

// Leaves out UserActed, unlike Act, because this activation comes from the window system and not
// from the user.
Driver& Driver::WindowManagerActivates(std::string_view form) {
    Form& f = Window(form);
    app_.Dispatch([&] { (void)app_.WindowSystemActivated(f); });
    return *this;
}

// --- acting ---

Driver& Driver::Focus(std::string_view control) {
    Control& c = Find(control);
    return Act([&] {
        if (!c.SetFocus()) Fail(c.Name() + " cannot take the focus");
    });
}

// Each character is dispatched on its own, so the handlers of one key finish before the next is
// delivered. If a handler moves the focus, the remaining characters follow it.
Driver& Driver::Type(std::string_view text) {
    for (char32_t ch : Utf32(text)) {
        KeyStroke k = KeyForChar(ch);
        Act([&] { app_.DeliverKey(k); });
    }
    return *this;
}

Driver& Driver::Type(std::string_view control, std::string_view text) {
    Control& c = Find(control);
    // A grid is given the focus and then the keys, without clearing anything first.
    if (auto* g = dynamic_cast<Grid*>(&c)) {
        Focus(control);
        (void)g;
        return Type(text);
    }
    Focus(control);
    if (auto* tb = dynamic_cast<TextBox*>(&c)) {
        // Typing replaces what the box holds, as after selecting it all.
        tb->SetSelStart(0);
        // The length is in code points, not bytes, so accented text is selected to its end.
        tb->SetSelLength(static_cast<int>(Utf32(tb->Text()).size()));
    } else if (c.GetKind() == Kind::ComboBox || c.GetKind() == Kind::ListCombo || c.GetKind() == Kind::DataCombo) {
        // These lists are emptied through SetText instead of by a selection. Other kinds of
        // control get the keys as they are.
        Act([&] { c.SetText(""); });
    }
    return Type(text);
}

// The whole notation goes out in a single dispatch, whereas Type uses one for each character.
Driver& Driver::Keys(std::string_view notation) {
    return Act([&] { app_.SendKeys(notation); });
}

// Delivers a key code together with the character it would type. The code for A gives 'a', or 'A'
// with Shift; a key with no character here, such as an arrow, carries 0.
Driver& Driver::Press(int keyCode, int shift) {
    KeyStroke k{keyCode, shift, 0};
    if (keyCode >= 'A' && keyCode <= 'Z') k.ch = (shift & kShiftMask) ? keyCode : keyCode - 'A' + 'a';
    else if (keyCode >= '0' && keyCode <= '9') k.ch = static_cast<char32_t>(keyCode);
    else if (keyCode >= key::Numpad0 && keyCode <= key::Numpad0 + 9) k.ch = '0' + (keyCode - key::Numpad0);
    else if (keyCode == key::Return || keyCode == key::Escape || keyCode == key::Back || keyCode == key::Tab ||
             keyCode == key::Space)
        k.ch = static_cast<char32_t>(keyCode);
    // Ctrl turns the letter into its control character: C gives 'c' and then 3. The next line does
    // the same for the capital that Shift left; a 3 is outside its range and passes unchanged.
    if ((shift & kCtrlMask) && k.ch >= 'a' && k.ch <= 'z') k.ch = k.ch - 'a' + 1;
    if ((shift & kCtrlMask) && k.ch >= 'A' && k.ch <= 'Z') k.ch = k.ch - 'A' + 1;
    if (shift & kAltMask) k.ch = 0;
    return Act([&] { app_.DeliverKey(k); });
}

Driver& Driver::Click(std::string_view control) {
    Control& c = Find(control);
    // Menu items are exempt from the visibility test, but not from the one for being enabled.
    if (!c.EffectivelyVisible() && c.GetKind() != Kind::Menu) Fail("cannot click " + std::string(control) + ": hidden");
    if (!c.EffectivelyEnabled()) Fail("cannot click " + std::string(control) + ": disabled");
    return Act([&] {
        // The focus moves before the click, as with a real mouse. Handlers that run on the change
        // of focus may close the window, so this is checked before the click is sent.
        if (c.CanFocus()) c.SetFocus();
        if (!c.Parent().IsUnloaded()) c.UserClick();
    });
}

Driver& Driver::DoubleClick(std::string_view control) {
    Click(control);
    // Looked up again because the handlers of the first click may have closed the window or
    // changed the active one. A name without a window is then searched in the window active now.
    Control& c = Find(control);
    return Act([&] { c.UserDblClick(); });
}

// Clicks only when the state differs, so the box's handlers do not run for nothing. Any value
// other than 1 counts as not ticked.
Driver& Driver::Tick(std::string_view checkBox, bool ticked) {
    auto& cb = Get<CheckBox>(checkBox);
    if ((cb.Value() == 1) != ticked) Click(checkBox);
    return *this;
}

// Gives the list the focus, then tries each kind of list control in turn. Text that is not
// offered, or a control of another kind, leaves ok false and fails once the dispatch is over.
Driver& Driver::Choose(std::string_view list, std::string_view itemText) {
    Control& c = Find(list);
    Focus(list);
    std::string t(itemText);
    bool ok = false;
    Act([&] {
        if (auto* l = dynamic_cast<ListControl*>(&c)) ok = l->ChooseText(t);
        else if (auto* lc = dynamic_cast<ListCombo*>(&c)) ok = lc->ChooseText(t);
        else if (auto* dc = dynamic_cast<DataCombo*>(&c)) ok = dc->ChooseText(t);
        else if (auto* dl = dynamic_cast<DriveList*>(&c)) {
            for (const auto& drive : dl->List())
                if (drive == t) {
                    ok = true;
                    dl->SetDrive(t);
                    break;
                }
        } else if (auto* ts = dynamic_cast<TabSet*>(&c)) {
            for (int i = 0; i < ts->Tabs(); ++i)
                if (ts->TabCaption(i) == t) {
                    ts->SetTab(i);
                    ok = true;
                }
        }
    });
    if (!ok) Fail(std::string(list) + " offers no \"" + t + "\"");
    return *this;
}

Driver& Driver::ChooseMenu(std::string_view menuItem) {
    auto& m = Get<Menu>(menuItem);
    if (!m.Enabled() || !m.Visible()) Fail("menu item " + std::string(menuItem) + " cannot be chosen");
    return Act([&] { m.Click(); });
}

Driver& Driver::ChooseDay(std::string_view calendar, int year, int month, int day) {
    auto& c = Get<CalendarControl>(calendar);
    return Act([&] { c.UserChooseDay(year, month, day); });
}

Driver& Driver::ClickCell(std::string_view grid, int col, int row) {
    Grid& g = GridNamed(grid);
    return Act([&] { g.UserClickCell(col, row); });
}
Driver& Driver::DoubleClickCell(std::string_view grid, int col, int row) {
    Grid& g = GridNamed(grid);
    return Act([&] { g.UserDblClickCell(col, row); });
}
Driver& Driver::RightClickCell(std::string_view grid, int col, int row) {
    Grid& g = GridNamed(grid);
    auto rc = g.CellPosition(col, row);
    // The pointer is put at the middle of the cell: a cell at x 100 and 40 wide gives 120.
    return Act([&] { g.UserRightClickCell(col, row, rc.x + rc.width / 2, rc.y + rc.height / 2); });
}
Driver& Driver::GoToCell(std::string_view grid, int col, int row) {
    Grid& g = GridNamed(grid);
    return Act([&] { g.UserMoveTo(col, row); });
}
Driver& Driver::TypeInCell(std::string_view grid, int col, int row, std::string_view text) {
    Grid& g = GridNamed(grid);
    return Act([&] { g.UserTypeInCell(col, row, std::string(text)); });
}
Driver& Driver::ToggleCell(std::string_view grid, int col, int row) {
    Grid& g = GridNamed(grid);
    return Act([&] {
        // The cell must be reached first: when the grid refuses the move, nothing is toggled.
        if (g.UserMoveTo(col, row)) g.UserToggleCell(col, row);
    });
}

Driver& Driver::MouseDown(std::string_view control, double x, double y, int button, int shift) {
    Control& c = Find(control);
    return Act([&] { c.MouseDown(button, shift, x, y); });
}
Driver& Driver::MouseMove(std::string_view control, double x, double y, int button, int shift) {
    Control& c = Find(control);
    return Act([&] { c.MouseMove(button, shift, x, y); });
}
Driver& Driver::MouseUp(std::string_view control, double x, double y, int button, int shift) {
    Control& c = Find(control);
    return Act([&] { c.MouseUp(button, shift, x, y); });
}

// Moves time forward from one due timer to the next instead of in a single jump, so each timer
// sees the clock at its own due time. With a timer every 100 ms, advancing by 250 from 0 runs it
// at 100 and 200 and then leaves the clock at 250. A timer due exactly at the target still runs.
Driver& Driver::AdvanceClock(long long ms) {
    long long target = clock_.NowMs() + ms;
    for (;;) {
        auto due = app_.NextTimerDue();
        if (!due || *due > target) break;
        // A timer already overdue runs at the present time; the clock is not turned back for it.
        if (*due > clock_.NowMs()) clock_.Set(*due);
        app_.RunDueTimers();
    }
    clock_.Set(target);
    return *this;
}

Driver& Driver::DoEvents() {
    app_.Dispatch([&] { app_.DoEvents(); });
    return *this;
}

// --- scripted answers ---

Driver& Driver::ExpectMsgBox(std::string_view containing, int answer) {
    // Every box contains "": an expectation must name some of the text it checks.
    if (containing.empty()) Fail("an expected message box needs some of its text");
    expected_.push_back({Expectation::What::Msg, std::string(containing), answer, std::nullopt});
    return *this;
}
// An answer without a value is queued too, and InputBox hands it back as it is.
Driver& Driver::ExpectInputBox(std::string_view containing, std::optional<std::string> answer) {
    if (containing.empty()) Fail("an expected input box needs some of its text");
    expected_.push_back({Expectation::What::Input, std::string(containing), 0, std::move(answer)});
    return *this;
}
// An empty name is allowed here, unlike for the boxes: it stands for a menu closed without a
// choice.
Driver& Driver::ExpectPopup(std::string_view itemName) {
    expected_.push_back({Expectation::What::Popup, std::string(itemName), 0, std::nullopt});
    return *this;
}
// Each script serves one showing of the window. A window shown twice needs two, and they are used
// in the order they were added.
Driver& Driver::OnModal(std::string_view formName, std::function<void(Driver&)> script) {
    modals_.push_back({std::string(formName), std::move(script)});
    return *this;
}

void Driver::Verify() {
    std::string unmet = Unmet();
    // Both queues are emptied before failing, so the destructor does not report the same
    // expectation again.
    expected_.clear();
    modals_.clear();
    if (!unmet.empty()) Fail(unmet);
}

namespace {
// The low three bits of buttons select the set of buttons; the mask removes the icon and other
// flags. vbYesNo with vbExclamation is 4 + 48 = 52, and 52 & 7 is 4 again.
bool AnswerFits(int buttons, int answer) {
    switch (buttons & 7) {
    case vbOKOnly: return answer == vbOK;
    case vbOKCancel: return answer == vbOK || answer == vbCancel;
    case vbAbortRetryIgnore: return answer == vbAbort || answer == vbRetry || answer == vbIgnore;
    case vbYesNoCancel: return answer == vbYes || answer == vbNo || answer == vbCancel;
    case vbYesNo: return answer == vbYes || answer == vbNo;
    case vbRetryCancel: return answer == vbRetry || answer == vbCancel;
    default: return false;
    }
}
}  // namespace

int Driver::MsgBox(const std::string& prompt, int buttons, const std::string& title) {
    // Recorded before any check, so LastMessage also gives the text of a box that was not
    // expected. The answer stays 0 until the box has been matched.
    shown_.push_back({prompt, title, buttons, 0, false});
    // Only the front of the queue is looked at: a message box that comes while an input box is
    // expected first is a failure.
    if (expected_.empty() || expected_.front().what != Expectation::What::Msg)
        Fail("unexpected message box: \"" + prompt + "\"");
    Expectation e = expected_.front();
    expected_.pop_front();
    if (prompt.find(e.containing) == std::string::npos)
        Fail("message box \"" + prompt + "\" does not contain \"" + e.containing + "\"");
    if (!AnswerFits(buttons, e.answer))
        Fail("message box \"" + prompt + "\" has no button for the answer " + std::to_string(e.answer));
    shown_.back().answer = e.answer;
    return e.answer;
}

std::optional<std::string> Driver::InputBox(const std::string& prompt, const std::string& title,
                                            const std::string&) {
    // The last field marks the entry as an input box. The default text offered to the user is not
    // recorded.
    shown_.push_back({prompt, title, 0, 0, true});
    if (expected_.empty() || expected_.front().what != Expectation::What::Input)
        Fail("unexpected input box: \"" + prompt + "\"");
    Expectation e = expected_.front();
    expected_.pop_front();
    if (prompt.find(e.containing) == std::string::npos)
        Fail("input box \"" + prompt + "\" does not contain \"" + e.containing + "\"");
    return e.input;
}

Menu* Driver::PopupMenu(Form&, Menu& menu, double, double) {
    if (expected_.empty() || expected_.front().what != Expectation::What::Popup)
        Fail("unexpected pop-up menu " + menu.Name());
    Expectation e = expected_.front();
    expected_.pop_front();
    if (e.containing.empty()) return nullptr;
    // Walks the menu and its submenus with a list of items still to visit, comparing names and not
    // captions. Items are taken from the back, so of two with the same name at one level the later
    // one is found.
    std::vector<Menu*> todo = menu.Items();
    while (!todo.empty()) {
        Menu* m = todo.back();
        todo.pop_back();
        if (EqualsNoCase(m->Name(), e.containing)) return m;
        auto sub = m->Items();
        todo.insert(todo.end(), sub.begin(), sub.end());
    }
    Fail("pop-up menu " + menu.Name() + " has no item " + e.containing);
}

// Stands in for the modal loop: instead of waiting for a user, it runs the script queued for this
// window. The script has to hide or unload the window before it ends.
void Driver::Run(Form& form) {
    auto it = std::find_if(modals_.begin(), modals_.end(),
                           [&](const ModalScript& s) { return EqualsNoCase(s.form, form.Name()); });
    if (it == modals_.end()) Fail("unexpected modal window " + form.Name());
    // Taken out of the list before it runs: the script may open another modal window, which comes
    // back into Run, or add scripts, and either can invalidate the iterator.
    auto script = std::move(it->script);
    modals_.erase(it);
    script(*this);
    if (form.Visible() && !form.IsUnloaded())
        Fail("the modal window " + form.Name() + " is still shown after its script");
}

// --- reading ---

std::string Driver::Text(std::string_view control) const {
    Control& c = Find(control);
    // Controls with contents of their own give their text; the others give their caption.
    switch (c.GetKind()) {
    case Kind::TextBox: case Kind::ComboBox: case Kind::ListBox: case Kind::ListCombo:
    case Kind::DataCombo: case Kind::PressButton: case Kind::Grid:
        return c.Text();
    default:
        return c.Caption();
    }
}
std::string Driver::PageLabel(std::string_view view) const { return Get<PageView>(view).PageLabel(); }
std::vector<std::string> Driver::PageLines(std::string_view view) const {
    return Get<PageView>(view).CurrentPageContent().TextLines();
}

// The button names are compared without regard to case. "print" starts the printing of the report
// and leaves the page as it is.
Driver& Driver::TurnPage(std::string_view view, std::string_view button) {
    PageView& pv = Get<PageView>(view);
    return Act([&] {
        if (EqualsNoCase(button, "first")) pv.ShowFirstPage();
        else if (EqualsNoCase(button, "previous")) pv.ShowPreviousPage();
        else if (EqualsNoCase(button, "next")) pv.ShowNextPage();
        else if (EqualsNoCase(button, "last")) pv.ShowLastPage();
        else if (EqualsNoCase(button, "print")) pv.PrintReport();
        else Fail("no page-view button " + std::string(button));
    });
}
Driver& Driver::TurnPage(std::string_view view, int page) {
    PageView& pv = Get<PageView>(view);
    return Act([&] { pv.ShowNthPage(page); });
}

std::string Driver::Caption(std::string_view control) const { return Find(control).Caption(); }
bool Driver::Visible(std::string_view control) const { return Find(control).EffectivelyVisible(); }
bool Driver::Enabled(std::string_view control) const { return Find(control).EffectivelyEnabled(); }
std::string Driver::Cell(std::string_view grid, int col, int row) const { return GridNamed(grid).Text(col, row); }
Color Driver::CellBackColor(std::string_view grid, int col, int row) const {
    return GridNamed(grid).BackColorAt(col, row);
}
Color Driver::CellForeColor(std::string_view grid, int col, int row) const {
    return GridNamed(grid).ForeColorAt(col, row);
}
// Starts at column 1, so the row header is left out; hidden columns are included.
std::vector<std::string> Driver::GridRow(std::string_view grid, int row) const {
    Grid& g = GridNamed(grid);
    std::vector<std::string> out;
    for (int c = 1; c <= g.MaxCols(); ++c) out.push_back(g.Text(c, row));
    return out;
}
// A control with an index comes back as "Name(2)", a form that Find accepts. With no active
// control the text is empty.
std::string Driver::FocusName() const {
    Control* c = app_.ActiveControl();
    if (!c) return {};
    return c->Index() >= 0 ? c->Name() + "(" + std::to_string(c->Index()) + ")" : c->Name();
}
// The latest box of either kind, message or input; empty when none has been shown.
std::string Driver::LastMessage() const { return shown_.empty() ? std::string() : shown_.back().prompt; }

}  // namespace ui::testing
