/*
 * Runs the application object: it owns the windows, decides which one is active and which control
 * has the focus, and feeds keys, timers, boxes and modal loops into them. Keys wait in a queue and
 * are delivered one at a time to the active window and its focused control, whose handlers may
 * move the focus, close windows or open modal ones, so state is checked again after handlers run.
 * Unloaded windows go to a graveyard that is emptied once the outermost event has ended. An
 * optional observer hears of the changes, and a thrown EndProgram ends the program.
 */
#include "ui/app.h"

#include <algorithm>
#include <chrono>

#include "messages.h"

namespace ui {

namespace {
App* g_current = nullptr;  // the program's application object

// Writes `saved` back into `ref` when the scope ends, also when a handler throws. `saved` need not
// be the value at entry: ProcessKeyQueue passes false so that its guard is always lowered.
template <class T>
struct Restore {
    T& ref;
    T saved;
    ~Restore() { ref = saved; }
};
}  // namespace

// A steady clock never jumps when the system time is changed, so the values serve for intervals
// and due times, not as a time of day.
long long SteadyClock::NowMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

App::App(std::string title) : title_(std::move(title)), steady_(std::make_unique<SteadyClock>()) {
    clock_ = steady_.get();
    // Applications nest: the newest one is current, and its destructor hands the place back to the
    // one before it.
    previous_ = g_current;
    g_current = this;
}

App::~App() {
    // The order matters: timers, observer and the lists of plain window pointers are dropped
    // before the containers that own the windows, so nothing here still points to a window while
    // it is being destroyed.
    timers_.clear();
    observer_ = nullptr;
    activeForm_ = nullptr;
    loaded_.clear();
    zOrder_.clear();
    graveyard_.clear();
    instances_.clear();
    designForms_.clear();
    if (g_current == this) g_current = previous_;
}

App& App::Current() {
    if (!g_current) detail::Raise(detail::Msg::NoApplication);
    return *g_current;
}
App* App::CurrentOrNull() { return g_current; }

// --- windows ---

void App::Adopt(std::type_index key, std::unique_ptr<Form> f) {
    auto it = instances_.find(key);
    if (it != instances_.end()) {
        // The replaced window is not destroyed here, because one of its handlers may be on the
        // call stack; it waits in the graveyard.
        graveyard_.push_back(std::move(it->second));
        it->second = std::move(f);
    } else {
        instances_.emplace(key, std::move(f));
    }
}

void App::RegisterForm(const std::string& name, std::function<std::unique_ptr<Form>(App&)> make) {
    // Registering a name again replaces its earlier factory; windows already made are untouched.
    factories_.insert_or_assign(name, std::move(make));
}

Form* App::FormByName(std::string_view name, bool create) {
    // Looks first among the loaded windows, then among those made but not loaded, by type and by
    // design. Only then, and only if `create` is set, does it call the registered factory. Null
    // means no such window and, with `create`, no factory for the name either.
    for (Form* f : loaded_)
        if (EqualsNoCase(f->Name(), name)) return f;
    for (auto& [k, f] : instances_)
        if (!f->IsUnloaded() && EqualsNoCase(f->Name(), name)) return f.get();
    if (auto it = designForms_.find(name); it != designForms_.end() && !it->second->IsUnloaded())
        return it->second.get();
    if (!create) return nullptr;
    auto fac = factories_.find(name);
    if (fac == factories_.end()) return nullptr;
    auto made = fac->second(*this);
    // Taken before ownership moves into one of the maps, since `made` is empty afterwards.
    Form* raw = made.get();
    // A name tied to a type is stored under that type, so that the window is found again among the
    // typed instances; any other goes among the design windows under its name.
    if (auto t = byNameType_.find(name); t != byNameType_.end()) {
        Adopt(t->second, std::move(made));
    } else {
        auto it = designForms_.find(name);
        if (it != designForms_.end()) {
            graveyard_.push_back(std::move(it->second));
            it->second = std::move(made);
        } else {
            designForms_.emplace(std::string(name), std::move(made));
        }
    }
    return raw;
}

Form& App::FormFromDesign(const FormDesign& d) {
    auto it = designForms_.find(d.name);
    // One live window per design name: it is reused until unloaded, then replaced by a new one.
    if (it != designForms_.end() && !it->second->IsUnloaded()) return *it->second;
    auto made = std::make_unique<Form>(*this, d);
    Form& ref = *made;
    if (it != designForms_.end()) {
        graveyard_.push_back(std::move(it->second));
        it->second = std::move(made);
    } else {
        designForms_.emplace(d.name, std::move(made));
    }
    return ref;
}

std::vector<Form*> App::Forms() const { return loaded_; }

void App::SetFrame(const Frame_Metrics& frame) {
    if (frame == screen_.Frame) return;
    std::vector<Form*> forms = loaded_;
    for (auto& [k, f] : instances_) forms.push_back(f.get());
    for (auto& [n, f] : designForms_) forms.push_back(f.get());
    // A loaded window is usually also in one of the owning maps. Sorting by address and removing
    // duplicates makes sure none is resized twice.
    std::sort(forms.begin(), forms.end());
    forms.erase(std::unique(forms.begin(), forms.end()), forms.end());
    std::erase_if(forms, [](Form* f) { return f->IsUnloaded(); });
    // The frame sizes must be read before screen_.Frame changes, as only the difference is passed
    // on: a window whose FrameWidth() goes from 120 to 180 gets 60.
    std::vector<std::pair<double, double>> before;
    for (Form* f : forms) before.emplace_back(f->FrameWidth(), f->FrameHeight());
    screen_.Frame = frame;
    std::vector<Form*> resized;
    for (std::size_t i = 0; i < forms.size(); ++i)
        if (forms[i]->ResizeFrame(forms[i]->FrameWidth() - before[i].first, forms[i]->FrameHeight() - before[i].second))
            resized.push_back(forms[i]);
    // Every window has its new size before any hears of it.
    for (Form* f : resized)
        if (f->Visible() && !f->IsUnloaded()) f->FireResize();
}

void App::FormLoaded(Form& f) {
    loaded_.push_back(&f);
    if (observer_) observer_->FormLoaded(f);
}

void App::FormShown(Form& f) {
    // The back of zOrder_ is the top of the pile. A window shown again while still listed keeps
    // its place; Activate is what raises it.
    if (std::find(zOrder_.begin(), zOrder_.end(), &f) == zOrder_.end()) zOrder_.push_back(&f);
    if (observer_) observer_->FormShown(f, f.IsModal());
}

Form* App::NextActiveCandidate(Form* except) const {
    // Searches from the top down, so the window activated most recently is the first choice.
    for (auto it = zOrder_.rbegin(); it != zOrder_.rend(); ++it)
        if (*it != except && (*it)->Visible() && !(*it)->IsUnloaded()) return *it;
    return nullptr;
}

void App::FormHidden(Form& f) {
    zOrder_.erase(std::remove(zOrder_.begin(), zOrder_.end(), &f), zOrder_.end());
    if (observer_) observer_->FormHidden(f);
    if (activeForm_ == &f) {
        if (Control* c = focused_) {
            // Cleared before the handlers run, so that they already see no control with the focus.
            focused_ = nullptr;
            if (auto* g = dynamic_cast<Grid*>(c)) g->FocusLeaving();
            c->LostFocus();
        }
        // With no active window left, Activate below finds no old one and does not fire
        // Form_Deactivate on the window just hidden.
        activeForm_ = nullptr;
        if (Form* next = NextActiveCandidate(&f)) Activate(*next);
        else if (observer_) observer_->ActiveFormChanged(nullptr);
    }
}

void App::FormUnloaded(Form& f) {
    loaded_.erase(std::remove(loaded_.begin(), loaded_.end(), &f), loaded_.end());
    zOrder_.erase(std::remove(zOrder_.begin(), zOrder_.end(), &f), zOrder_.end());
    // timers_ holds plain pointers to timers that belong to their window, so they must leave the
    // list before the window can be destroyed.
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(),
                                 [&](Timer* t) { return &t->Parent() == &f; }),
                  timers_.end());
    if (observer_) observer_->FormUnloaded(f);
    if (activeForm_ == &f) {
        // Unlike FormHidden, this drops the focus without calling LostFocus: the window's controls
        // hear nothing more.
        activeForm_ = nullptr;
        focused_ = nullptr;
        if (Form* next = NextActiveCandidate(&f)) Activate(*next);
        else if (observer_) observer_->ActiveFormChanged(nullptr);
    }
    // The instance is dropped after the current event (its handler may still be running).
    for (auto& [k, p] : instances_)
        if (p.get() == &f) {
            graveyard_.push_back(std::move(p));
            // Erasing invalidates the loop's iterator, so the break must follow at once.
            instances_.erase(k);
            break;
        }
    for (auto it = designForms_.begin(); it != designForms_.end(); ++it)
        if (it->second.get() == &f) {
            graveyard_.push_back(std::move(it->second));
            designForms_.erase(it);
            break;
        }
    if (depth_ == 0 && savedDepths_.empty()) {
        // Outside any event (a test unloading directly): keep it until the next event ends,
        // so that references held by the caller stay valid for reading.
    }
}

// Destroys the unloaded windows for good; any reference to them dangles afterwards. LeaveEvent
// calls it only when no event is left running, modal ones included.
void App::CollectGarbage() { graveyard_.clear(); }

// --- activation and focus ---

Control* App::ActiveControl() const { return focused_; }

void App::SetMousePointer(int v) {
    mousePointer_ = v;
    if (observer_) observer_->MousePointerChanged(v);
}

void App::NotifyFocus(Control* c) {
    if (observer_) observer_->FocusChanged(c);
}

// Makes a visible, loaded window active: raises it, takes the focus from the old window, fires
// Deactivate then Activate, and finally places the focus. A window already active is only raised,
// with no events.
void App::Activate(Form& f) {
    if (f.IsUnloaded() || !f.Visible()) return;
    if (std::find(zOrder_.begin(), zOrder_.end(), &f) != zOrder_.end()) {
        zOrder_.erase(std::remove(zOrder_.begin(), zOrder_.end(), &f), zOrder_.end());
        zOrder_.push_back(&f);
    }
    if (activeForm_ == &f) return;
    Form* old = activeForm_;
    if (old) {
        if (Control* c = focused_) {
            focused_ = nullptr;
            if (auto* g = dynamic_cast<Grid*>(c)) g->FocusLeaving();
            c->LostFocus();
        }
        if (!old->IsUnloaded()) old->Form_Deactivate();
    }
    focused_ = nullptr;
    activeForm_ = &f;
    if (observer_) observer_->ActiveFormChanged(&f);
    f.Form_Activate();
    // The Activate handler may have activated another window, or hidden or unloaded this one; the
    // focus is then no longer this call's to give.
    if (activeForm_ != &f || f.IsUnloaded() || !f.Visible()) return;
    if (focused_) return;  // the activation handler gave the focus itself
    // The window's own last active control gets the focus back if it still can take it, otherwise
    // the first in tab order. With neither, the window itself has the focus and receives the keys.
    Control* c = f.ActiveControl();
    if (!c || !c->CanTakeFocusNow()) c = f.NextInTabOrder(nullptr);
    if (!c) return;
    f.SetActiveControl(c);
    focused_ = c;
    NotifyFocus(c);
    if (auto* g = dynamic_cast<Grid*>(c)) g->FocusEntering();
    c->GotFocus();
}

// Tells whether the window system's choice is accepted. While a box is open it is refused, and in
// the aftermath of one only the window already active in the model is accepted, so a stray
// activation cannot fire Activate and Deactivate handlers.
bool App::WindowSystemActivated(Form& f) {
    if (boxesOpen_ > 0) return false;
    if (boxAftermath_) {
        if (activeForm_ && !activeForm_->IsUnloaded() && activeForm_->Visible()) return &f == activeForm_;
        boxAftermath_ = false;  // the window that showed the box is gone: nothing to come back to
    }
    if (activeForm_ != &f && !f.IsUnloaded() && f.Visible()) Activate(f);
    return true;
}

// Moves the focus within the active window, or activates `f` with `to` as its active control.
// False means the focus did not move: no target, a grid that kept it, or a target that could no
// longer take it after LostFocus.
bool App::MoveFocus(Form& f, Control* to) {
    if (!to) return false;
    if (activeForm_ != &f) {
        f.SetActiveControl(to);
        if (f.Visible()) Activate(f);
        return true;
    }
    Control* old = focused_;
    if (old == to) return true;
    if (!old && to == leavingGrid_) {
        // A grid whose cell refuses to be left takes the focus back from its LeaveCell handler:
        // it keeps it, as if it had never gone (no event).
        f.SetActiveControl(to);
        // Setting focused_ is the signal to the outer MoveFocus, still waiting in FocusLeaving,
        // which then returns false without firing LostFocus or GotFocus.
        focused_ = to;
        NotifyFocus(to);
        return true;
    }
    f.SetActiveControl(to);
    focused_ = nullptr;
    if (old) {
        if (auto* g = dynamic_cast<Grid*>(old)) {
            // Puts back the previous leavingGrid_ on the way out, so that nested focus moves each
            // keep their own grid.
            Restore<Control*> leaving{leavingGrid_, leavingGrid_};
            leavingGrid_ = g;
            g->FocusLeaving();
            if (focused_ == g) return false;  // kept (above)
        }
        old->LostFocus();
        if (focused_ || activeForm_ != &f) return true;  // the handler moved the focus itself
        // The LostFocus handler may have disabled or hidden the target. The old control then takes
        // the focus back, without a GotFocus.
        if (!to->CanTakeFocusNow()) {
            focused_ = old;
            f.SetActiveControl(old);
            return false;
        }
    }
    f.SetActiveControl(to);
    focused_ = to;
    NotifyFocus(to);
    if (auto* g = dynamic_cast<Grid*>(to)) g->FocusEntering();
    to->GotFocus();
    return true;
}

// --- keys ---

void App::SendKeys(std::string_view text) {
    auto keys = ParseSendKeys(text);
    keyQueue_.insert(keyQueue_.end(), keys.begin(), keys.end());
    // Outside any event the keys are delivered at once; inside one they wait until it ends or
    // DoEvents is called.
    if (depth_ == 0) ProcessKeyQueue();
}

// Takes one key through KeyDown, KeyPress, the control's default effect, the default or cancel
// button, and KeyUp. Handlers may change the code or set it to 0 to swallow it. Returns the code
// left for a menu title, or 0 when the key was used up or the active window changed.
int App::DeliverKey(const KeyStroke& k) {
    Form* f = activeForm_;
    if (!f || ended_) return 0;
    Control* c = focused_;
    // A Tab without Ctrl or Alt moves the focus, backwards with Shift, and reaches no key handler
    // unless a grid wants it for itself.
    bool plainTab = k.keyCode == key::Tab && (k.shift & (kCtrlMask | kAltMask)) == 0;
    auto* grid = dynamic_cast<Grid*>(c);
    if (plainTab && !(grid && grid->ProcessTab())) {
        MoveFocus(*f, f->NextInTabOrder(c, (k.shift & kShiftMask) != 0));
        return 0;
    }
    // The window's own handlers get the key first when it previews its controls' keys, and alone
    // when none of its controls has the focus (the window itself has it).
    const bool windowHasFocus = c == nullptr;
    const bool toWindow = f->KeyPreview() || windowHasFocus;
    int code = k.keyCode;
    // The control whose KeyDown handler moves the focus elsewhere keeps the rest of that keystroke
    // (its character and default effect), as the window system hands a key's character to the
    // window that had the key: an Enter that closes a list does not also reach the box it focuses.
    Control* target = nullptr;
    if (code != 0) {
        if (toWindow) f->Form_KeyDown(code, k.shift);
        if (f->IsUnloaded() || activeForm_ != f) return 0;
        c = focused_;
        if (code != 0 && c && !windowHasFocus) {
            target = c;
            c->KeyDown(code, k.shift);
        }
        if (f->IsUnloaded() || activeForm_ != f) return 0;
    }
    const bool moved = target && focused_ != target;
    // A control's access key goes no further than the control it names (then KeyUp, as for any key).
    const bool accessKey = code != 0 && (k.shift & (kAltMask | kCtrlMask)) == kAltMask && PressAccessKey(*f, code);
    if (accessKey && (f->IsUnloaded() || activeForm_ != f)) return 0;
    const int left = accessKey ? 0 : code;
    int ascii = accessKey ? 0 : static_cast<int>(k.ch);
    if (ascii != 0) {
        if (toWindow) f->Form_KeyPress(ascii);
        if (f->IsUnloaded() || activeForm_ != f) return 0;
        c = moved ? target : focused_;
        if (ascii != 0 && c && !windowHasFocus) c->KeyPress(ascii);
        if (f->IsUnloaded() || activeForm_ != f) return 0;
    }
    c = moved ? target : focused_;
    KeyStroke eff{left, k.shift, static_cast<char32_t>(ascii)};
    bool used = false;
    if ((eff.keyCode != 0 || eff.ch != 0) && c) used = c->DefaultKey(eff);
    if (!used && f->Visible() && !f->IsUnloaded() && activeForm_ == f) {
        // Enter needs both its code and its character, so a handler that clears either in KeyDown
        // or KeyPress keeps the default button from being clicked. Escape needs only its code. A
        // focused command button is left to its own handling of these keys.
        bool enter = eff.keyCode == key::Return && eff.ch == 13;
        bool esc = eff.keyCode == key::Escape;
        if ((enter || esc) && !(c && c->GetKind() == Kind::CommandButton)) {
            for (Control* b : f->Controls()) {
                auto* cb = dynamic_cast<CommandButton*>(b);
                if (cb && cb->CanTakeFocusNow() && ((enter && cb->Default()) || (esc && cb->Cancel()))) {
                    cb->Click();
                    break;
                }
            }
        }
    }
    if (k.keyCode != 0 && !f->IsUnloaded() && activeForm_ == f) {
        // KeyUp starts from the original code, so it fires even when a KeyDown handler swallowed
        // the key.
        int up = k.keyCode;
        if (toWindow) f->Form_KeyUp(up, k.shift);
        if (up != 0 && focused_ && !windowHasFocus && !f->IsUnloaded()) focused_->KeyUp(up, k.shift);
    }
    return left;
}

bool App::IsAccessKey(const KeyStroke& k) const {
    if (!activeForm_ || k.keyCode == 0 || (k.shift & (kAltMask | kCtrlMask)) != kAltMask) return false;
    return !activeForm_->AccessKeyControls(k.keyCode).empty();
}

// A key with a single owner focuses and clicks it; a label instead passes the focus to the control
// after it and gets no click. False when no control has the key.
bool App::PressAccessKey(Form& f, int keyCode) {
    const std::vector<Control*> owners = f.AccessKeyControls(keyCode);
    if (owners.empty()) return false;
    auto focusTo = [&](Control* c) {
        Control* to = c->GetKind() == Kind::Label ? f.ControlAfterLabel(*c) : c;
        if (to && to->CanTakeFocusNow() && !to->HasFocus()) MoveFocus(f, to);
    };
    // A shared key only moves the focus, without a click. With owners at tab indexes 2 and 5,
    // focus at 2 leads to 5, and focus at 5 goes round to the first owner.
    if (owners.size() > 1) {
        const int after = focused_ ? focused_->TabIndex() : -1;
        auto next = std::find_if(owners.begin(), owners.end(), [&](Control* c) { return c->TabIndex() > after; });
        focusTo(next != owners.end() ? *next : owners.front());
        return true;
    }
    Control* c = owners.front();
    focusTo(c);
    if (c->GetKind() != Kind::Label && !f.IsUnloaded() && activeForm_ == &f) c->UserClick();
    return true;
}

Menu* App::MenuTitleForKey(int keyCode) const {
    if (!activeForm_ || ended_) return nullptr;
    std::vector<Menu*> titles = activeForm_->MenuTitlesWithKey(keyCode);
    // When the active window has no such menu title and is not modal, the first loaded window
    // still open is asked, so its menu bar answers from the other windows too.
    if (titles.empty() && !activeForm_->IsModal()) {
        const std::vector<Form*> forms = Forms();
        Form* main = forms.empty() ? nullptr : forms.front();
        if (main && main != activeForm_ && main->Visible() && main->Enabled() && !main->IsUnloaded())
            titles = main->MenuTitlesWithKey(keyCode);
    }
    return titles.empty() ? nullptr : titles.front();
}

void App::ProcessKeyQueue() {
    // Only one loop takes keys at a time: keys queued by a handler are left to the loop already
    // running, which keeps them in order.
    if (processingKeys_) return;
    processingKeys_ = true;
    Restore<bool> r{processingKeys_, false};
    while (!keyQueue_.empty() && !ended_) {
        KeyStroke k = keyQueue_.front();
        keyQueue_.pop_front();
        // A menu in use takes the keys, as the keyboard's go to it.
        if (observer_ && observer_->KeyToMenu(k)) continue;
        int left = 0;
        Dispatch([&] { left = DeliverKey(k); });
        // Only Alt without Ctrl, not used up by a control or a handler, may open a menu title.
        if (left == 0 || (k.shift & (kAltMask | kCtrlMask)) != kAltMask || ended_) continue;
        if (Menu* title = MenuTitleForKey(left); title && observer_) observer_->OpenMenuTitle(*title);
    }
}

void App::DoEvents() {
    {
        // Lifts the guard so that a handler running inside a key can have the waiting keys
        // delivered now; it is put back even if a handler throws.
        Restore<bool> r{processingKeys_, processingKeys_};
        processingKeys_ = false;
        ProcessKeyQueue();
    }
    RunDueTimers();
}

void App::EnterEvent() { ++depth_; }

bool App::LeaveEvent(bool ending) {
    --depth_;
    // Depth 0 alone is not enough: inside a modal window the count restarts, while the handler
    // that opened it is still waiting in savedDepths_.
    bool outermost = depth_ == 0 && savedDepths_.empty();
    if (ending) {
        keyQueue_.clear();
        if (outermost) CollectGarbage();
        return outermost;
    }
    if (depth_ == 0) {
        ProcessKeyQueue();
        // Checked again because the keys just delivered ran handlers of their own. Nothing is
        // freed while a key loop further up is still at work.
        if (depth_ == 0 && savedDepths_.empty() && !processingKeys_) CollectGarbage();
    }
    return outermost;
}

// --- dialogs ---

int App::MsgBox(const std::string& prompt, int buttons, std::optional<std::string> title) {
    if (!dialogs_) detail::Raise(detail::Msg::NoDialogsForMessage, {prompt});
    ++boxesShown_;
    Box_Shown box(*this);
    return dialogs_->MsgBox(prompt, buttons, title.value_or(title_));
}

std::string App::InputBox(const std::string& prompt, std::optional<std::string> title,
                          const std::string& defaultText) {
    if (!dialogs_) detail::Raise(detail::Msg::NoDialogsForInputBox, {prompt});
    ++boxesShown_;
    Box_Shown box(*this);
    auto r = dialogs_->InputBox(prompt, title.value_or(title_), defaultText);
    // Cancel gives an empty string, which callers cannot tell from an empty entry.
    return r.value_or(std::string());
}

void App::Beep(int times) {
    for (int i = 0; i < times; ++i) {
        ++beeps_;
        if (observer_) observer_->Beeped();
    }
}

// --- modal ---

void App::RunModal(Form& f) {
    // The event that opened the window stays on the stack, so its depth is set aside and counting
    // restarts at 0. Without that, events in the modal window would never look outermost and their
    // queued keys would wait. `Back` restores all of it on every way out.
    savedDepths_.push_back(depth_);
    depth_ = 0;
    struct Back {
        App& a;
        bool savedProcessing;
        ~Back() {
            a.depth_ = a.savedDepths_.back();
            a.savedDepths_.pop_back();
            a.processingKeys_ = savedProcessing;
        }
    } back{*this, processingKeys_};
    processingKeys_ = false;
    // Keys queued before the window opened are played first, and may already have closed it; the
    // modal loop is then not entered.
    ProcessKeyQueue();
    if (!f.Visible() || f.IsUnloaded() || ended_) return;
    if (!modalLoop_) detail::Raise(detail::Msg::NoModalLoop, {f.Name()});
    modalLoop_->Run(f);
}

// --- timers ---

void App::SetClock(Clock* c) {
    clock_ = c ? c : steady_.get();
    // Due times were reckoned on the old clock and mean nothing on the new one, so each listed
    // timer is armed again. A null clock brings back the steady one.
    for (Timer* t : timers_) t->Arm();
}

void App::TimerChanged(Timer& t) {
    t.Arm();
    bool listed = std::find(timers_.begin(), timers_.end(), &t) != timers_.end();
    // A negative nextDue_ means not armed; the list holds a timer once, and only while it is
    // armed.
    if (t.nextDue_ >= 0 && !listed) timers_.push_back(&t);
    if (t.nextDue_ < 0 && listed) timers_.erase(std::remove(timers_.begin(), timers_.end(), &t), timers_.end());
    if (observer_) observer_->TimersChanged();
}

std::optional<long long> App::NextTimerDue() const {
    std::optional<long long> best;
    for (Timer* t : timers_)
        if (t->nextDue_ >= 0 && (!best || t->nextDue_ < *best)) best = t->nextDue_;
    return best;
}

void App::RunDueTimers() {
    // The time is read once, so a slow handler cannot keep extending the run. The earliest due
    // timer goes first, and missed ticks are caught up: due at 100 with interval 100 and now 350,
    // it ticks for 100, 200 and 300 and is next due at 400.
    long long now = NowMs();
    for (int guard = 0; guard < 1000000 && !ended_; ++guard) {
        Timer* due = nullptr;
        for (Timer* t : timers_)
            if (t->nextDue_ >= 0 && t->nextDue_ <= now && (!due || t->nextDue_ < due->nextDue_)) due = t;
        if (!due) break;
        // Moved on before the tick, so a handler that calls DoEvents does not find the same tick
        // due again. A timer whose handler is still running loses this tick.
        due->nextDue_ += due->interval_;
        if (due->Tick.Running()) continue;
        Dispatch([&] { due->Tick(); });
    }
}

PageOutput& App::GetPageOutput() { return pageOutput_ ? *pageOutput_ : RecordedPages(); }

RecordingPageOutput& App::RecordedPages() {
    if (!recordedPages_) recordedPages_ = std::make_unique<RecordingPageOutput>();
    return *recordedPages_;
}

Printer& App::GetPrinter() {
    if (printer_) return *printer_;
    // The output is looked up when the printer asks for it, not fixed when the printer is made.
    if (!defaultPrinter_) defaultPrinter_ = std::make_unique<PagePrinter>([this]() -> PageOutput& { return GetPageOutput(); });
    return *defaultPrinter_;
}

void App::End(int exitStatus) {
    // The first status stands: End(2) followed by End(0) during the unwinding still leaves 2.
    if (!ended_) exitStatus_ = exitStatus;
    ended_ = true;
    keyQueue_.clear();
    timers_.clear();
    if (observer_) observer_->ProgramEnded();
    // Never returns to the caller: the exception unwinds the running handlers, and the state above
    // is already cleared by then.
    throw EndProgram{};
}

}  // namespace ui
