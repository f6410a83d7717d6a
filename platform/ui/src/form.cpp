/*
 * Turns a FormDesign into a live window and runs its life from loading to unloading. The
 * constructor creates the controls and settles their tab order; controls_ owns them, while order_
 * keeps them in creation order for the lookups, focus moves and lifecycle steps that walk it. Show
 * loads the form if needed, and Load binds data, places the window and runs the load handler
 * before opening data sources. The flags loaded_ and unloaded_ guard these steps, because handlers
 * can call back into the form, and an unloaded form can't be loaded again. State changes reach the
 * view through the observer, if one is set.
 */
#include "ui/form.h"

#include <algorithm>
#include <climits>

#include "messages.h"
#include "ui/app.h"

namespace ui {

namespace {
// Kinds listed here take no part in tab numbering and get no tab stop. Labels do count, because
// ControlAfterLabel uses a label's position to find the control that follows it.
bool HasTabIndex(Kind k) {
    switch (k) {
    case Kind::Menu: case Kind::Timer: case Kind::ImageList: case Kind::Line: case Kind::Shape:
    case Kind::Image: case Kind::DataSource:
        return false;
    default:
        return true;
    }
}
}  // namespace

// A new Kind needs a case here. Calendar and MonthView share one class, which is why they alone
// pass their kind as well.
std::unique_ptr<Control> MakeControl(Form& f, const ControlDesign& d) {
    switch (d.kind) {
    case Kind::Label: return std::make_unique<Label>(f, d);
    case Kind::TextBox: return std::make_unique<TextBox>(f, d);
    case Kind::CommandButton: return std::make_unique<CommandButton>(f, d);
    case Kind::PressButton: return std::make_unique<PressButton>(f, d);
    case Kind::CheckBox: return std::make_unique<CheckBox>(f, d);
    case Kind::OptionButton: return std::make_unique<OptionButton>(f, d);
    case Kind::Frame: return std::make_unique<Frame>(f, d);
    case Kind::PictureBox: return std::make_unique<PictureBox>(f, d);
    case Kind::Image: return std::make_unique<Image>(f, d);
    case Kind::Shape: return std::make_unique<Shape>(f, d);
    case Kind::Line: return std::make_unique<Line>(f, d);
    case Kind::ComboBox: return std::make_unique<ComboBox>(f, d);
    case Kind::ListBox: return std::make_unique<ListBox>(f, d);
    case Kind::ListCombo: return std::make_unique<ListCombo>(f, d);
    case Kind::DataCombo: return std::make_unique<DataCombo>(f, d);
    case Kind::TabSet: return std::make_unique<TabSet>(f, d);
    case Kind::Calendar: return std::make_unique<CalendarControl>(f, Kind::Calendar, d);
    case Kind::MonthView: return std::make_unique<CalendarControl>(f, Kind::MonthView, d);
    case Kind::UpDown: return std::make_unique<UpDown>(f, d);
    case Kind::DriveList: return std::make_unique<DriveList>(f, d);
    case Kind::DirList: return std::make_unique<DirList>(f, d);
    case Kind::Timer: return std::make_unique<Timer>(f, d);
    case Kind::Menu: return std::make_unique<Menu>(f, d);
    case Kind::DataSource: return std::make_unique<DataSource>(f, d);
    case Kind::ImageList: return std::make_unique<ImageList>(f, d);
    case Kind::Grid: return std::make_unique<Grid>(f, d);
    case Kind::PageView: return std::make_unique<PageView>(f, d);
    }
    // Reached when the kind matches no case. Raise must not return, since no value follows it.
    detail::Raise(detail::Msg::UnknownControlKind);
}

namespace {

double Frame_Width(const FormDesign& d, const Frame_Metrics& m) {
    return d.borderStyle == BorderStyle::None ? 0 : m.Left + m.Right;
}

// The top edge is the tool window height, the normal title height or, without a title bar, the
// left border's thickness. With Left 4, Top 30 and Bottom 4, a normal titled window has 34 and an
// untitled one 8.
double Frame_Height(const FormDesign& d, const Frame_Metrics& m) {
    if (d.borderStyle == BorderStyle::None) return 0;
    const bool tool = d.borderStyle == BorderStyle::FixedToolWindow || d.borderStyle == BorderStyle::SizableToolWindow;
    return (d.titleBar ? (tool ? m.ToolTop : m.Top) : m.Left) + m.Bottom;
}

}  // namespace

Form::Form(App& app, const FormDesign& design)
    : app_(app), design_(design), name_(design.name), caption_(design.caption), tag_(design.tag),
      left_(design.left), top_(design.top), width_(design.width), height_(design.height),
      font_(design.font), backColor_(design.backColor), windowState_(design.windowState),
      keyPreview_(design.keyPreview), helpContextID_(design.helpContextID) {
    // The design's outer size was drawn around its client area with the designs' frame.
    const Frame_Metrics designed, &frame = app.GetScreen().Frame;
    // Swaps the design's frame for the screen's so that the client area keeps its designed size.
    // If the design is 400 wide with a frame of 8 and the screen's frame is 16, the window becomes
    // 408 wide and the client area stays at 392.
    width_ += Frame_Width(design_, frame) - Frame_Width(design_, designed);
    height_ += Frame_Height(design_, frame) - Frame_Height(design_, designed);
    for (const auto& d : design_.controls) AddControl(d);
    // Tab order: explicit indexes first (by value), then the others in design order.
    std::vector<Control*> tab;
    std::vector<int> explicitIdx;
    for (size_t i = 0; i < order_.size(); ++i)
        if (HasTabIndex(order_[i]->GetKind())) tab.push_back(order_[i]);
    // An unset index is negative and sorts as INT_MAX, which puts it last. The sort must be
    // stable, or unset and equal indexes would lose their design order.
    std::stable_sort(tab.begin(), tab.end(), [&](Control* a, Control* b) {
        int ia = a->tabIndex_ < 0 ? INT_MAX : a->tabIndex_;
        int ib = b->tabIndex_ < 0 ? INT_MAX : b->tabIndex_;
        return ia < ib;
    });
    // Closes gaps and removes duplicates: indexes 5, unset, 2, unset in design order become 1, 2,
    // 0, 3.
    for (size_t i = 0; i < tab.size(); ++i) tab[i]->tabIndex_ = static_cast<int>(i);
}

Form::~Form() = default;

// The container is searched before the new control joins order_, so it must have been added
// earlier and a control can't contain itself. The raw pointers in order_ stay valid when controls_
// grows, because each control is its own heap object.
Control& Form::AddControl(const ControlDesign& d) {
    auto c = MakeControl(*this, d);
    Control* raw = c.get();
    if (!d.container.empty()) {
        Control* parent = Find(d.container, d.containerIndex);
        if (!parent) detail::Raise(detail::Msg::ContainerNotDeclared, {name_, d.container, d.name});
        raw->container_ = parent;
    }
    raw->tabIndex_ = HasTabIndex(d.kind) ? d.tabIndex : 0;
    if (!HasTabIndex(d.kind)) raw->tabStop_ = false;
    controls_.push_back(std::move(c));
    order_.push_back(raw);
    // Properties come last, when the control already has its container and can be found through
    // the form.
    for (const auto& [n, v] : d.props) raw->SetProp(n, v);
    return *raw;
}

// A negative index means the caller asked by name alone, so the message shows "Name" and not
// "Name(3)".
[[noreturn]] void Form::ThrowNoControl(std::string_view name, int index) const {
    std::string control(name);
    if (index >= 0) control += "(" + std::to_string(index) + ")";
    detail::Raise(detail::Msg::NoSuchControl, {name_, control});
}

// With an index of 0 or more, only an exact match counts. A negative index returns the element
// with the lowest index: for elements 2, 0 and 1 that is 0. The result is null when nothing
// matches, so callers must check it.
Control* Form::Find(std::string_view name, int index) const {
    Control* best = nullptr;
    for (Control* c : order_) {
        if (!EqualsNoCase(c->Name(), name)) continue;
        if (index >= 0) {
            if (c->Index() == index) return c;
        } else if (!best || c->Index() < best->Index()) {
            best = c;
        }
    }
    return index >= 0 ? nullptr : best;
}

std::vector<Control*> Form::Array(std::string_view name) const {
    std::vector<Control*> out;
    for (Control* c : order_)
        if (EqualsNoCase(c->Name(), name)) out.push_back(c);
    std::stable_sort(out.begin(), out.end(), [](Control* a, Control* b) { return a->Index() < b->Index(); });
    return out;
}

// Takes the control out, inserts it at the new place and numbers everything again from 0. With A,
// B, C, D at 0 to 3, moving D to 1 gives A 0, D 1, B 2, C 3.
void Form::RenumberTabIndex(Control& moved, int newIndex) {
    if (!HasTabIndex(moved.GetKind())) return;
    std::vector<Control*> tab;
    for (Control* c : order_)
        if (HasTabIndex(c->GetKind()) && c != &moved) tab.push_back(c);
    std::stable_sort(tab.begin(), tab.end(), [](Control* a, Control* b) { return a->tabIndex_ < b->tabIndex_; });
    // Out-of-range values move the control to the nearest end: -4 becomes 0, and 99 becomes the
    // last position.
    newIndex = std::clamp(newIndex, 0, static_cast<int>(tab.size()));
    tab.insert(tab.begin() + newIndex, &moved);
    for (size_t i = 0; i < tab.size(); ++i) tab[i]->tabIndex_ = static_cast<int>(i);
}

// Worked out afresh on each call, so a control that was just hidden or disabled drops out at once.
std::vector<Control*> Form::TabOrder() const {
    std::vector<Control*> out;
    for (Control* c : order_)
        if (c->TabStop() && c->CanTakeFocusNow()) out.push_back(c);
    std::stable_sort(out.begin(), out.end(), [](Control* a, Control* b) { return a->TabIndex() < b->TabIndex(); });
    return out;
}

namespace {

// The letter or digit a caption marks with its first single "&", in upper case; 0 when none
// ("&&" stands for "&" itself).
int AccessKeyOf(std::string_view caption) {
    // Stops one short of the end, so a trailing "&" marks nothing. "Save && E&xit" skips the pair
    // and returns 'X'.
    for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') continue;
        const char c = caption[i + 1];
        if (c == '&') {
            // Steps over the second "&", which would otherwise pair with the next letter and make
            // "A&&B" answer to B.
            ++i;
            continue;
        }
        if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return c;
        return 0;
    }
    return 0;
}

}  // namespace

std::vector<Control*> Form::AccessKeyControls(int keyCode) const {
    std::vector<Control*> out;
    // AccessKeyOf returns 0 for a caption without a key, so a key code of 0 would match all of
    // those.
    if (keyCode == 0) return out;
    for (Control* c : order_) {
        if (!c->EffectivelyVisible() || !c->EffectivelyEnabled()) continue;
        std::string caption;
        switch (c->GetKind()) {
        case Kind::Menu: {
            const Control* up = c->Container();
            const bool title = !up || up->GetKind() != Kind::Menu;
            // A menu title with this key wins over the controls. The empty result also drops
            // matches already collected, and MenuTitlesWithKey supplies the titles.
            if (title && AccessKeyOf(c->Caption()) == keyCode) return {};
            continue;
        }
        case Kind::Label: {
            const PropValue mnemonic = c->GetProp("UseMnemonic");
            // A label that has no "UseMnemonic" value is treated as having it on. Only an explicit
            // false turns its access key off.
            if (!mnemonic.IsEmpty() && !mnemonic.AsBool()) continue;
            caption = c->Caption();
            break;
        }
        case Kind::CommandButton:
        case Kind::CheckBox:
        case Kind::OptionButton:
            caption = c->Caption();
            break;
        case Kind::PressButton:
            caption = c->Text();
            break;
        default:
            continue;
        }
        if (AccessKeyOf(caption) == keyCode) out.push_back(c);
    }
    std::stable_sort(out.begin(), out.end(), [](Control* a, Control* b) { return a->TabIndex() < b->TabIndex(); });
    return out;
}

std::vector<Menu*> Form::MenuTitlesWithKey(int keyCode) const {
    std::vector<Menu*> out;
    if (keyCode == 0) return out;
    for (Control* c : order_) {
        if (c->GetKind() != Kind::Menu || !c->EffectivelyVisible() || !c->EffectivelyEnabled()) continue;
        // A menu whose container is another menu is an entry inside it, not a title on the bar.
        if (const Control* up = c->Container(); up && up->GetKind() == Kind::Menu) continue;  // an item
        if (AccessKeyOf(c->Caption()) == keyCode) out.push_back(static_cast<Menu*>(c));
    }
    return out;
}

// Picks the lowest tab index above the label's and does not wrap round, so the result can be null.
// TabStop is not tested, so a label's key can reach a control that the Tab key skips.
Control* Form::ControlAfterLabel(const Control& label) const {
    Control* next = nullptr;
    for (Control* c : order_)
        if (c->CanTakeFocusNow() && c->TabIndex() > label.TabIndex() && (!next || c->TabIndex() < next->TabIndex()))
            next = c;
    return next;
}

// Compares tab indexes instead of looking for the starting control in the list, so it works even
// when that control can no longer take focus. With stops at 1, 4 and 6, starting from 5 gives 6
// forwards and 4 backwards, and going forwards from 6 wraps to 1.
Control* Form::NextInTabOrder(Control* from, bool backward) const {
    auto order = TabOrder();
    if (order.empty()) return nullptr;
    if (!from) return backward ? order.back() : order.front();
    int t = from->TabIndex();
    if (!backward) {
        for (Control* c : order)
            if (c->TabIndex() > t) return c;
        return order.front();
    }
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if ((*it)->TabIndex() < t) return *it;
    return order.back();
}

void Form::NotifyControl(Control& c, Prop p) {
    if (observer_) observer_->ControlChanged(c, p);
}
void Form::NotifyForm(Prop p) {
    if (observer_) observer_->FormChanged(*this, p);
}
void Form::NotifyCells(Grid& g, int col, int row, int col2, int row2) {
    if (observer_) observer_->CellsChanged(g, col, row, col2, row2);
}

// --- lifecycle ---

void Form::ResolveBindings() {
    for (Control* c : order_) {
        std::string rowSource = c->GetKind() == Kind::DataCombo ? c->GetProp("RowSource").AsText() : "";
        if (!rowSource.empty()) {
            if (auto* ds = dynamic_cast<DataSource*>(Find(rowSource)))
                static_cast<DataCombo*>(c)->SetRowSource(ds);
        }
        if (c->DataSourceName().empty()) continue;
        auto* ds = dynamic_cast<DataSource*>(Find(c->DataSourceName()));
        if (!ds) continue;
        if (auto* g = dynamic_cast<Grid*>(c)) g->SetDataSource(ds);
        else ds->Bind(*c);
    }
}

void Form::Load() {
    if (loaded_) return;
    if (unloaded_) detail::Raise(detail::Msg::Unloaded, {name_});
    // Set before any handler runs, so a Show or Load call made inside Form_Load does not start
    // loading again.
    loaded_ = true;
    ResolveBindings();
    PlaceAtStartUp();
    app_.FormLoaded(*this);
    Form_Load();
    if (unloaded_) return;  // the load handler unloaded the window
    // Data sources open once the load handler has set them up.
    for (Control* c : order_)
        if (auto* ds = dynamic_cast<DataSource*>(c); ds && !ds->HasRecordset()) ds->RefreshReporting();
    for (Control* c : order_)
        if (auto* t = dynamic_cast<Timer*>(c)) app_.TimerChanged(*t);
}

void Form::PlaceAtStartUp() {
    const Screen& scr = app_.GetScreen();
    double areaLeft = 0, areaTop = 0, areaWidth = scr.Width, areaHeight = scr.Height;
    switch (design_.startUpPosition) {
    case StartUpPosition::CenterOwner:
        // Without another active form, the area stays the whole screen and the fall-through
        // centres on that. For an owner at left 200 with width 1000, a window 400 wide is placed
        // at left 500.
        if (Form* owner = app_.ActiveForm(); owner && owner != this) {
            areaLeft = owner->Left();
            areaTop = owner->Top();
            areaWidth = owner->Width();
            areaHeight = owner->Height();
        }
        [[fallthrough]];
    case StartUpPosition::CenterScreen:
        left_ = areaLeft + (areaWidth - width_) / 2;
        top_ = areaTop + (areaHeight - height_) / 2;
        NotifyForm(Prop::Geometry);
        break;
    default:
        break;
    }
}

// Load, the resize handler and the app's callbacks can all unload the form, so unloaded_ is
// checked again after them. Resize fires only when the window goes from hidden to visible.
void Form::Show(int mode) {
    if (unloaded_) detail::Raise(detail::Msg::Unloaded, {name_});
    Load();
    if (unloaded_) return;
    if (mode == vbModal && visible_) detail::Raise(detail::Msg::AlreadyShown);
    bool first = !visible_;
    visible_ = true;
    if (mode == vbModal) modal_ = true;  // the view opens it modal from the start
    if (first) {
        NotifyForm(Prop::Visible);
        app_.FormShown(*this);
        FireResize();
    }
    if (unloaded_) return;
    app_.Activate(*this);
    if (mode == vbModal) {
        modal_ = true;
        app_.RunModal(*this);
        modal_ = false;
    }
}

// The form stays loaded, so the next Show does not run Form_Load again, though it does fire the
// resize handler.
void Form::Hide() {
    if (!visible_) return;
    visible_ = false;
    NotifyForm(Prop::Visible);
    app_.FormHidden(*this);
}

// A form that was never loaded is only marked and reported, without running its handlers.
// Otherwise either handler can stop the unloading by setting cancel to a nonzero value, and at
// that point nothing has been saved or closed.
void Form::Unload(int unloadMode) {
    if (unloaded_) return;
    if (!loaded_) {
        unloaded_ = true;
        app_.FormUnloaded(*this);
        return;
    }
    int cancel = 0;
    Form_QueryUnload(cancel, unloadMode);
    if (cancel) return;
    Form_Unload(cancel);
    // unloaded_ is already true here if the handler itself called Unload and that inner call
    // finished the work.
    if (cancel || unloaded_) return;
    // Edits still pending are written before the data sources close.
    for (Control* c : order_)
        if (auto* g = dynamic_cast<Grid*>(c); g && g->GetDataSource()) g->SaveActiveRow();
    for (Control* c : order_)
        if (auto* ds = dynamic_cast<DataSource*>(c); ds && ds->HasRecordset()) {
            try {
                ds->UpdateRecord();
            } catch (const std::exception& e) {
                // A failed write is reported and the loop goes on, so one bad record does not keep
                // the other sources from being written or closed.
                ds->ReportError(0, e.what());
            }
        }
    for (Control* c : order_)
        if (auto* ds = dynamic_cast<DataSource*>(c)) ds->Close();
    // The flags change before the notifications, so the observer and the app already see the form
    // as unloaded.
    bool wasVisible = visible_;
    visible_ = false;
    loaded_ = false;
    unloaded_ = true;
    if (wasVisible) NotifyForm(Prop::Visible);
    app_.FormUnloaded(*this);
}

// --- properties ---

void Form::SetCaption(const std::string& v) {
    caption_ = v;
    NotifyForm(Prop::Caption);
}
void Form::SetLeft(double v) {
    left_ = v;
    NotifyForm(Prop::Geometry);
}
void Form::SetTop(double v) {
    top_ = v;
    NotifyForm(Prop::Geometry);
}
void Form::SetWidth(double v) {
    if (width_ == v) return;
    width_ = v;
    NotifyForm(Prop::Geometry);
    if (visible_) FireResize();
}
void Form::SetHeight(double v) {
    if (height_ == v) return;
    height_ = v;
    NotifyForm(Prop::Geometry);
    if (visible_) FireResize();
}
// Sends one geometry notification for all four values and at most one resize, where separate
// setters would send several.
void Form::Move(double left, double top, double width, double height) {
    bool resized = width != width_ || height != height_;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    NotifyForm(Prop::Geometry);
    if (resized && visible_) FireResize();
}

double Form::FrameWidth() const { return Frame_Width(design_, app_.GetScreen().Frame); }
double Form::FrameHeight() const { return Frame_Height(design_, app_.GetScreen().Frame); }

// Adjusts the outer size by differences and reports whether anything changed. Unlike Move, it does
// not run the resize handler.
bool Form::ResizeFrame(double dWidth, double dHeight) {
    if (dWidth == 0 && dHeight == 0) return false;
    width_ += dWidth;
    height_ += dHeight;
    NotifyForm(Prop::Geometry);
    return true;
}

double Form::ScaleWidth() const { return std::max(0.0, width_ - FrameWidth()); }
double Form::ScaleHeight() const {
    // A visible menu bar takes its height from the client area.
    double menuBar = 0;
    // One visible top-level menu is enough to take off the bar's height, and further ones take no
    // more.
    for (Control* c : order_)
        if (c->GetKind() == Kind::Menu && !c->Container() && c->Visible()) {
            menuBar = kMenuBarHeight;
            break;
        }
    return std::max(0.0, height_ - FrameHeight() - menuBar);
}
void Form::SetWindowState(int v) {
    if (windowState_ == v) return;
    windowState_ = v;
    NotifyForm(Prop::WindowState);
    FireResize();
}
void Form::SetBackColor(Color c) {
    backColor_ = c;
    NotifyForm(Prop::BackColor);
}
void Form::SetFont(const Font& f) {
    font_ = f;
    NotifyForm(Prop::Font);
}
void Form::SetEnabled(bool v) {
    enabled_ = v;
    NotifyForm(Prop::Enabled);
}
void Form::SetMousePointer(int v) {
    mousePointer_ = v;
    NotifyForm(Prop::MousePointer);
}

// A resize handler may set the form's size itself. The new size is kept and the observer is told,
// but inResize_ stops the handler from being entered again.
void Form::FireResize() {
    if (inResize_ || !loaded_) return;
    inResize_ = true;
    // The destructor clears the flag even when the handler throws; otherwise resizing would stay
    // blocked for good.
    struct R {
        bool& b;
        ~R() { b = false; }
    } r{inResize_};
    Form_Resize();
}

void Form::PopupMenu(Menu& menu, double x, double y) {
    if (!app_.Dialogs()) detail::Raise(detail::Msg::NoDialogsForPopupMenu);
    Menu* chosen = nullptr;
    {
        // The box object lives only while the menu is open. The chosen entry is clicked after it
        // is gone, so a handler that opens another window does not run under it.
        App::Box_Shown box(app_);
        chosen = app_.Dialogs()->PopupMenu(*this, menu, x, y);
    }
    if (chosen && chosen->Enabled()) chosen->Click();
}

}  // namespace ui
