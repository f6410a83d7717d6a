// The program's side of the window model: the windows collection (program-wide instances made on
// first use, the loaded ones in load order), the screen, focus and activation, the key queue of
// Send_Keys, the dialog service for message and input boxes, timers on an injectable clock, the
// modal loop, the printer, and the grid output hooks.
//
// Everything that enters the model from outside (a key, a click, a timer tick) goes through
// App::Dispatch, so that keys queued by Send_Keys run after the handler that sent them returns.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "ui/form.h"
#include "ui/page.h"

namespace ui {

// ---------------------------------------------------------------------------------------------
// Services the view (or the test driver) provides.
// ---------------------------------------------------------------------------------------------

// Message boxes and input boxes. They fire no focus and no activation events on their owner.
class DialogService {
public:
    virtual ~DialogService() = default;
    // buttons: vbOKOnly.. | icon | default button. Returns vbOK, vbCancel, vbYes, vbNo...
    virtual int MsgBox(const std::string& prompt, int buttons, const std::string& title) = 0;
    // nullopt when the user cancels.
    virtual std::optional<std::string> InputBox(const std::string& prompt, const std::string& title,
                                                const std::string& defaultText) = 0;
    // A pop-up menu at (x, y) twips of the window; returns the item chosen, or nullptr.
    virtual Menu* PopupMenu(Form& form, Menu& menu, double x, double y) = 0;
};

// Runs a modal window's loop: returns when the window is hidden or unloaded. The view runs a
// nested event loop; the test driver runs the script registered for the window.
class ModalLoop {
public:
    virtual ~ModalLoop() = default;
    virtual void Run(Form& form) = 0;
};

// Milliseconds on a monotonic clock.
class Clock {
public:
    virtual ~Clock() = default;
    virtual long long NowMs() const = 0;
};
class SteadyClock : public Clock {
public:
    long long NowMs() const override;
};
class ManualClock : public Clock {
public:
    long long NowMs() const override { return now_; }
    void Advance(long long ms) { now_ += ms; }
    void Set(long long ms) { now_ = ms; }

private:
    long long now_ = 0;
};

// The program's printer object (default printer, no dialog): lines of text in a font.
class Printer {
public:
    virtual ~Printer() = default;
    virtual void SetFont(const Font& f) = 0;
    virtual void SetOrientation(int orientation) = 0;  // 1 portrait, 2 landscape
    virtual void Print(const std::string& line) = 0;
    virtual void NewPage() = 0;
    virtual void EndDoc() = 0;
    virtual void KillDoc() = 0;  // abandons the document started: nothing of it is printed
    virtual int Orientation() const = 0;
    // Prints the window as it is on the screen, alone on a page of the current orientation, as a
    // document of its own (a document of lines under way is ended first).
    virtual void PrintForm(Form& form) = 0;
};
// The line printer laid on pages, sent through a page output: lines go down an A4 sheet from
// its top margin in the current font, a full page goes on to the next, EndDoc sends the last.
// The document starts with the first line (where a missing printer is found).
class PagePrinter : public Printer {
public:
    explicit PagePrinter(std::function<PageOutput&()> output) : output_(std::move(output)) {}
    ~PagePrinter() override;
    void SetFont(const Font& f) override { font_ = f; }
    void SetOrientation(int o) override;
    void Print(const std::string& line) override;
    void NewPage() override;
    void EndDoc() override;
    void KillDoc() override;
    int Orientation() const override { return orientation_; }
    void PrintForm(Form& form) override;
    static constexpr double kMargin = 567;  // twips, every side

private:
    void Begin();
    void Flush();
    std::function<PageOutput&()> output_;
    PageOutput* open_ = nullptr;
    Font font_{"Courier New", 10};
    int orientation_ = 1;
    Page page_;
    double y_ = 0;
    bool newPage_ = false;  // the next line starts a new page
};

// What the view watches at program level.
class AppObserver {
public:
    virtual ~AppObserver() = default;
    virtual void FormLoaded(Form&) {}
    virtual void FormUnloaded(Form&) {}  // the instance is dropped after the current event
    virtual void FormShown(Form&, bool /*modal*/) {}
    virtual void FormHidden(Form&) {}
    virtual void ActiveFormChanged(Form*) {}
    virtual void FocusChanged(Control*) {}
    virtual void MousePointerChanged(int) {}
    virtual void Beeped() {}
    // A picture a window will show soon: the view may start reading it now.
    virtual void PicturePreload(const std::string& /*path*/) {}
    virtual void ProgramEnded() {}
    virtual void TimersChanged() {}  // a timer was armed or stopped: NextTimerDue may differ
    // Keys sent by program (Send_Keys) where the keyboard's would go to the window system's menus:
    // a key while a menu bar is in use (true when the menu took it), and a title to open as Alt
    // with its letter does (its menu dropped down, or a title without items chosen).
    virtual bool KeyToMenu(const KeyStroke&) { return false; }
    virtual void OpenMenuTitle(Menu&) {}
};

// ---------------------------------------------------------------------------------------------
// Send_Keys notation: characters, {NAME} and {NAME n} (repeat), ~ for Enter, prefixes + ^ %
// (Shift, Ctrl, Alt) on a key or a group in parentheses, {+} {^} {%} {~} {{} {}} {(} {)} for the
// characters themselves. Names in any case. Throws std::invalid_argument on a bad text,
// its reason in the user's words ("touche inconnue {XYZ} dans \"...\"").
// ---------------------------------------------------------------------------------------------
std::vector<KeyStroke> ParseSendKeys(std::string_view text);
// The keystroke a character makes when typed (its key code, Shift for capitals).
KeyStroke KeyForChar(char32_t ch);

// ---------------------------------------------------------------------------------------------

// The frame the window system draws around a window, in twips: the title bar with the border
// above the client area (a tool window's apart), the borders left, right and below. The values the
// designs were drawn with, until the view measures the window system's own (App::SetFrame).
struct Frame_Metrics {
    double Top = 465, ToolTop = 345, Left = 60, Right = 60, Bottom = 60;
    friend bool operator==(const Frame_Metrics&, const Frame_Metrics&) = default;
};

struct Screen {
    double Width = kDesignScreenWidth;   // twips
    double Height = kDesignScreenHeight;
    double TwipsPerPixelX = kTwipsPerPixel;
    double TwipsPerPixelY = kTwipsPerPixel;
    Frame_Metrics Frame;
};

class App {
public:
    explicit App(std::string title = "KORVATEL");
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // The application object of the running program (the latest constructed still alive).
    static App& Current();
    static App* CurrentOrNull();

    const std::string& Title() const { return title_; }  // the program's name
    void SetTitle(const std::string& t) { title_ = t; }

    // --- Windows ---
    // The program-wide instance of a window class, made on first use (not loaded).
    template <class T>
    T& Get() {
        auto it = instances_.find(std::type_index(typeid(T)));
        if (it != instances_.end() && !it->second->IsUnloaded()) return static_cast<T&>(*it->second);
        auto made = std::make_unique<T>(*this);
        T& ref = *made;
        Adopt(std::type_index(typeid(T)), std::move(made));
        return ref;
    }
    // Windows by name: a class registered with a name can be made by name.
    void RegisterForm(const std::string& name, std::function<std::unique_ptr<Form>(App&)> make);
    template <class T>
    void RegisterForm(const std::string& name) {
        RegisterForm(name, [](App& a) -> std::unique_ptr<Form> { return std::make_unique<T>(a); });
        byNameType_.insert_or_assign(name, std::type_index(typeid(T)));
    }
    Form* FormByName(std::string_view name, bool create = true);
    // A window made from a design alone (no handlers), program-wide by its name.
    Form& FormFromDesign(const FormDesign& d);
    // The loaded windows, in load order.
    std::vector<Form*> Forms() const;
    void SetObserver(AppObserver* o) { observer_ = o; }
    AppObserver* Observer() const { return observer_; }

    // --- Screen, activation, focus ---
    Screen& GetScreen() { return screen_; }
    // The window system's frame, as the view measured it: every window keeps its client area and
    // takes the outer size that frame gives it (Resize for the windows shown), as the platform
    // sized a window from its client area and the system's metrics.
    void SetFrame(const Frame_Metrics& frame);
    Form* ActiveForm() const { return activeForm_; }
    Control* ActiveControl() const;
    int MousePointer() const { return mousePointer_; }
    void SetMousePointer(int v);
    // Makes a window the active one: LostFocus on the old focus, Form_Activate, GotFocus.
    void Activate(Form& f);
    // The window system made a window active (its window manager, or the user through it): the
    // model follows with Activate, unless a box is open or has closed since the user last acted
    // (see Box_Shown). False when the activation is not the model's: the view gives the
    // activation back to the model's active window.
    bool WindowSystemActivated(Form& f);
    // The user pressed a key or a mouse button on a window of the program: the window system's
    // activations are the model's again after a box.
    void UserActed() { boxAftermath_ = false; }
    // A box closed and the user has not acted since (see Box_Shown).
    bool AfterBox() const { return boxAftermath_; }
    // Moves the focus inside a window (LostFocus, GotFocus); the window must be active to fire.
    // A grid left for another control whose LeaveCell handler gives the focus back to the grid
    // keeps it: no LostFocus, no GotFocus, and false (the focus did not move).
    bool MoveFocus(Form& f, Control* to);

    // --- Keys ---
    void SendKeys(std::string_view text);   // queued; run after the current handler returns
    bool KeysPending() const { return !keyQueue_.empty(); }
    // Delivers one keystroke to the focused control now (KeyDown, KeyPress, default, KeyUp).
    // Returns the key code the KeyDown handlers left (0: a handler swallowed the key, or it was
    // a control's access key).
    int DeliverKey(const KeyStroke& k);
    // Whether Alt with this key is the access key of a control of the active window (see
    // PressAccessKey); false for a key its menu bar has.
    bool IsAccessKey(const KeyStroke& k) const;
    // Lets pending events run (queued keys, due timers) without re-entering a running handler.
    void DoEvents();

    // --- Events from outside: run fn as one event, then the keys it queued ---
    template <class F>
    void Dispatch(F&& fn) {
        EnterEvent();
        try {
            fn();
        } catch (const EndProgram&) {
            if (!LeaveEvent(true)) throw;
            return;
        } catch (...) {
            LeaveEvent(false);
            throw;
        }
        LeaveEvent(false);
    }
    bool InEvent() const { return depth_ > 0; }

    // --- Dialogs ---
    void SetDialogs(DialogService* d) { dialogs_ = d; }
    DialogService* Dialogs() const { return dialogs_; }
    // title nullopt: the program's name; "" shows none.
    int MsgBox(const std::string& prompt, int buttons = vbOKOnly,
               std::optional<std::string> title = std::nullopt);
    // Cancel returns "".
    std::string InputBox(const std::string& prompt, std::optional<std::string> title = std::nullopt,
                         const std::string& defaultText = "");
    long long MessageBoxesShown() const { return boxesShown_; }
    // A message box, an input box, a pop-up menu or a common dialog the program shows is no change
    // of window: the active window and its focused control stay as they are, and no focus, cell
    // or activation event is raised as it opens or closes. The activations the window system
    // makes while it is open are not the model's, nor those after it until the user acts (a
    // window manager may hand the activation to other windows as the box goes, give it back, and
    // pass it on again as its stacking settles). MsgBox, InputBox and Form::PopupMenu hold one
    // while the box is up, the view's common dialogs too.
    class Box_Shown {
    public:
        explicit Box_Shown(App& app) : app_(app) { ++app_.boxesOpen_; }
        ~Box_Shown() {
            if (--app_.boxesOpen_ == 0) app_.boxAftermath_ = app_.activeForm_ != nullptr;
        }
        Box_Shown(const Box_Shown&) = delete;
        Box_Shown& operator=(const Box_Shown&) = delete;

    private:
        App& app_;
    };
    bool BoxOpen() const { return boxesOpen_ > 0; }
    void Beep(int times = 1);
    // Says which picture a window will show soon, so that the view can read it meanwhile.
    void PreloadPicture(const std::string& path) {
        if (observer_ && !path.empty()) observer_->PicturePreload(path);
    }
    int Beeps() const { return beeps_; }

    // --- Modal windows ---
    void SetModalLoop(ModalLoop* m) { modalLoop_ = m; }
    void RunModal(Form& f);  // used by Form::Show(vbModal)

    // --- Timers and clock ---
    void SetClock(Clock* c);  // nullptr: the steady clock
    Clock& GetClock() const { return *clock_; }
    long long NowMs() const { return clock_->NowMs(); }
    // Fires the ticks due by now, in time order (each timer re-armed after its tick).
    void RunDueTimers();
    std::optional<long long> NextTimerDue() const;
    void TimerChanged(Timer& t);

    // --- Printer, pages, grid output, drives ---
    void SetPrinter(Printer* p) { printer_ = p; }
    Printer& GetPrinter();  // by default the line printer on the page output
    // The way out to paper: the view's, else a recording stand-in kept by the App.
    // A window as it is drawn on the screen, as PNG bytes: the view draws it; "" without a view.
    void SetWindowPictures(std::function<std::string(Form&)> f) { windowPictures_ = std::move(f); }
    std::string WindowPicture(Form& f) const { return windowPictures_ ? windowPictures_(f) : std::string(); }
    void SetPageOutput(PageOutput* o) { pageOutput_ = o; }
    PageOutput& GetPageOutput();
    RecordingPageOutput& RecordedPages();  // the stand-in (used when no view set an output)
    // Prints a document: false when a dialog was cancelled; a failure goes on up (killed doc).
    bool PrintPages(const PageSource& doc, PrintMode mode) { return ui::PrintPages(GetPageOutput(), doc, mode); }
    void SetGridOutput(GridOutput* g) { gridOutput_ = g; }
    GridOutput* GetGridOutput() const { return gridOutput_; }
    std::vector<std::string> Drives() const { return drives_; }
    // The user's decimal separator: the one bound boxes show decimal numbers with.
    char DecimalSeparator() const { return decimalSeparator_; }
    void SetDecimalSeparator(char c) { decimalSeparator_ = c; }
    void SetDrives(std::vector<std::string> d) { drives_ = std::move(d); }

    // --- End of the program: at once, no unload handlers; throws EndProgram ---
    // The status is the process's exit status: 0 when the program ended as it should (the user
    // quit, or a step that ends the program by design), else a failure. The first end counts.
    [[noreturn]] void End(int exitStatus = 0);
    bool Ended() const { return ended_; }
    int ExitStatus() const { return exitStatus_; }

    // --- Runtime side ---
    void FormLoaded(Form& f);
    void FormShown(Form& f);
    void FormHidden(Form& f);
    void FormUnloaded(Form& f);
    void NotifyFocus(Control* c);

private:
    void Adopt(std::type_index key, std::unique_ptr<Form> f);
    void EnterEvent();
    bool LeaveEvent(bool ending);  // true when this was the outermost level (EndProgram caught)
    void ProcessKeyQueue();
    // Alt with a letter or digit that a caption of the window marks with "&", after the KeyDown
    // handlers left it: an option button is chosen, a check box toggled, a button pressed, each
    // taking the focus first as a click does (a tool button leaves it where it is); a label gives
    // the focus to the control after it. When several controls share the key, the focus goes to
    // the next of them and nothing is pressed. False when no control has the key.
    bool PressAccessKey(Form& f, int keyCode);
    // Where Alt with a letter sent by program goes when no control of the active window took it:
    // the title of the active window's menu bar with that letter, else the main window's (the
    // first loaded) unless a modal window holds the keys; the first of several. nullptr: none.
    Menu* MenuTitleForKey(int keyCode) const;
    void CollectGarbage();
    Form* NextActiveCandidate(Form* except) const;

    std::string title_;
    std::map<std::type_index, std::unique_ptr<Form>> instances_;
    std::map<std::string, std::unique_ptr<Form>, NoCaseLess> designForms_;
    std::map<std::string, std::function<std::unique_ptr<Form>(App&)>, NoCaseLess> factories_;
    std::map<std::string, std::type_index, NoCaseLess> byNameType_;
    std::vector<std::unique_ptr<Form>> graveyard_;
    std::vector<Form*> loaded_;       // load order
    std::vector<Form*> zOrder_;       // shown windows, last activated at the back
    Screen screen_;
    Form* activeForm_ = nullptr;
    Control* focused_ = nullptr;  // the control that has had GotFocus and not yet LostFocus
    Control* leavingGrid_ = nullptr;  // the grid whose LeaveCell runs as the focus leaves it
    int mousePointer_ = 0;
    std::deque<KeyStroke> keyQueue_;
    int depth_ = 0;
    std::vector<int> savedDepths_;
    bool processingKeys_ = false;
    DialogService* dialogs_ = nullptr;
    ModalLoop* modalLoop_ = nullptr;
    std::unique_ptr<SteadyClock> steady_;
    Clock* clock_ = nullptr;
    std::vector<Timer*> timers_;
    Printer* printer_ = nullptr;
    std::unique_ptr<PagePrinter> defaultPrinter_;
    PageOutput* pageOutput_ = nullptr;
    std::unique_ptr<RecordingPageOutput> recordedPages_;
    GridOutput* gridOutput_ = nullptr;
    std::vector<std::string> drives_{"c:"};
    char decimalSeparator_ = '.';
    std::function<std::string(Form&)> windowPictures_;
    AppObserver* observer_ = nullptr;
    long long boxesShown_ = 0;
    int boxesOpen_ = 0;
    bool boxAftermath_ = false;  // a box closed; the user has not acted since
    int beeps_ = 0;
    bool ended_ = false;
    int exitStatus_ = 0;
    App* previous_ = nullptr;
};

}  // namespace ui
