// Drives windows headless as a person would, for the tests of every window:
//
//   ui::App app;
//   ui::testing::Driver d(app);
//   auto& w = app.Get<FOPE>();
//   w.Show();
//   d.ClickCell("DBG_TOPE", 1, 1).Type("OP01").Keys("{TAB}");
//   d.ExpectMsgBox("Confirmez-vous", ui::vbYes).Press(ui::key::Delete);
//   d.OnModal("FCHOIX", [](Driver& m) { m.Type("CTX_CODE", "12").Click("Cmd_OK"); });
//   d.AdvanceClock(1000);
//   EXPECT_EQ(d.Text("LBL_HEURE"), "10:00");
//
// Controls are named as in the design: "CTX_CODE" in the active window, "Cmd_Imprimer(2)" for an
// array element, "FOPE.CTX_CODE" in another window. A message box, input box, pop-up menu or
// modal window that no expectation answers is a failure, as is an expectation left unused when
// Verify() is called. Failures go to the failure handler, which by default throws
// ui::testing::Failure. An expectation still unused when the driver is destroyed fails the running
// test (GoogleTest), so a test that scripts a box proves the box was shown.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ui/app.h"

namespace ui::testing {

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct ShownBox {
    std::string prompt, title;
    int buttons = 0;
    int answer = 0;
    bool input = false;
};

class Driver : private DialogService, private ModalLoop {
public:
    explicit Driver(App& app);
    ~Driver() override;
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    App& app() const { return app_; }
    ManualClock& clock() { return clock_; }
    void SetFailureHandler(std::function<void(const std::string&)> h) { fail_ = std::move(h); }

    // --- Finding things ---
    Form& Window(std::string_view name) const;   // a loaded window by name
    Form& Active() const;                        // the active window
    Control& Find(std::string_view which) const;  // "NAME", "NAME(i)", "FORM.NAME"
    template <class T>
    T& Get(std::string_view which) const {
        Control& c = Find(which);
        T* t = dynamic_cast<T*>(&c);
        if (!t) Fail("control " + std::string(which) + " is not of the kind asked for");
        return *t;
    }

    // --- Acting ---
    Driver& Focus(std::string_view control);                    // as a click into it
    Driver& Type(std::string_view text);                        // characters to the focus
    Driver& Type(std::string_view control, std::string_view text);  // focus, then type
    Driver& Keys(std::string_view sendKeysNotation);            // e.g. "{TAB}", "+{F4}"
    Driver& Press(int keyCode, int shift = 0);                  // one key (codes of ui::key)
    Driver& Click(std::string_view control);
    Driver& DoubleClick(std::string_view control);
    Driver& Tick(std::string_view checkBox, bool ticked = true);
    Driver& Choose(std::string_view list, std::string_view itemText);
    Driver& ChooseMenu(std::string_view menuItem);              // a menu item's click
    Driver& ChooseDay(std::string_view calendar, int year, int month, int day);
    // Grids
    Driver& ClickCell(std::string_view grid, int col, int row);
    Driver& DoubleClickCell(std::string_view grid, int col, int row);
    Driver& RightClickCell(std::string_view grid, int col, int row);
    Driver& GoToCell(std::string_view grid, int col, int row);  // focus + cursor move
    Driver& TypeInCell(std::string_view grid, int col, int row, std::string_view text);
    Driver& ToggleCell(std::string_view grid, int col, int row);  // check box or button cell
    // Mouse in twips
    Driver& MouseDown(std::string_view control, double x, double y, int button = kLeftButton, int shift = 0);
    Driver& MouseMove(std::string_view control, double x, double y, int button = 0, int shift = 0);
    Driver& MouseUp(std::string_view control, double x, double y, int button = kLeftButton, int shift = 0);
    // Page views: the bar's buttons ("first", "previous", "next", "last", "print") or a page n
    Driver& TurnPage(std::string_view view, std::string_view button);
    Driver& TurnPage(std::string_view view, int page);
    // The window system makes a window active (a window manager's choice, not the user's): the
    // model follows it as it follows the view's, but around a box (App::WindowSystemActivated).
    Driver& WindowManagerActivates(std::string_view form);
    // Time
    Driver& AdvanceClock(long long ms);   // runs the timers that fall due, in order
    Driver& DoEvents();

    // --- Scripted answers (taken in order) ---
    // Next message box: its prompt must contain `containing` (not empty); answered with `answer`.
    Driver& ExpectMsgBox(std::string_view containing, int answer = vbOK);
    // Next input box: answered with `answer` (nullopt = Cancel).
    Driver& ExpectInputBox(std::string_view containing, std::optional<std::string> answer);
    // Next pop-up menu: chooses the item of that name ("" = none).
    Driver& ExpectPopup(std::string_view itemName);
    // The script to run when a window of this name is shown modal. The script must leave the
    // window hidden or unloaded; it may set expectations and open further modals.
    Driver& OnModal(std::string_view formName, std::function<void(Driver&)> script);
    // Fails when an expectation was not used.
    void Verify();

    // --- Reading what the windows show ---
    std::string Text(std::string_view control) const;      // text, or caption for captioned kinds
    std::string Caption(std::string_view control) const;
    bool Visible(std::string_view control) const;
    bool Enabled(std::string_view control) const;
    std::string Cell(std::string_view grid, int col, int row) const;
    Color CellBackColor(std::string_view grid, int col, int row) const;
    Color CellForeColor(std::string_view grid, int col, int row) const;
    std::vector<std::string> GridRow(std::string_view grid, int row) const;  // columns 1..MaxCols
    // A page view: its "n / N", and the text lines of its current page (Page::TextLines).
    std::string PageLabel(std::string_view view) const;
    std::vector<std::string> PageLines(std::string_view view) const;
    std::string FocusName() const;   // "NAME" or "NAME(i)" of the focused control; "" none
    const std::vector<ShownBox>& Boxes() const { return shown_; }   // every box shown so far
    std::string LastMessage() const;
    int Beeps() const { return app_.Beeps(); }

    [[noreturn]] void Fail(const std::string& message) const;

private:
    int MsgBox(const std::string& prompt, int buttons, const std::string& title) override;
    std::optional<std::string> InputBox(const std::string& prompt, const std::string& title,
                                        const std::string& defaultText) override;
    Menu* PopupMenu(Form& form, Menu& menu, double x, double y) override;
    void Run(Form& form) override;

    struct Expectation {
        enum class What { Msg, Input, Popup } what;
        std::string containing;
        int answer = 0;
        std::optional<std::string> input;
    };
    struct ModalScript {
        std::string form;
        std::function<void(Driver&)> script;
    };
    template <class F> Driver& Act(F&& f);
    std::string Unmet() const;  // what was scripted and not used; "" when all was
    Grid& GridNamed(std::string_view grid) const;

    App& app_;
    ManualClock clock_;
    std::function<void(const std::string&)> fail_;
    std::deque<Expectation> expected_;
    std::vector<ModalScript> modals_;
    std::vector<ShownBox> shown_;
    DialogService* prevDialogs_ = nullptr;
    ModalLoop* prevModal_ = nullptr;
};

}  // namespace ui::testing
