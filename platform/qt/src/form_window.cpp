// A window of the model as a top-level widget: border and title-bar kind, placement and state,
// the menu bar, the client area with the controls, z-order, and its picture.
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QWindow>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <algorithm>

#include "internal.h"

namespace qtview {

namespace {

// The constructor passes these flags to QWidget, so they are settled once from the design. A tool
// window with a control box, for example, gets Qt::Tool, a title, the system menu and a close
// button, but no minimise or maximise button even if the design asks for them.
Qt::WindowFlags FlagsOf(const ui::FormDesign& d) {
    using BS = ui::BorderStyle;
    bool tool = d.borderStyle == BS::FixedToolWindow || d.borderStyle == BS::SizableToolWindow;
    // A window kept off the task bar becomes Qt::Tool too, but `tool` stays false for it, so it
    // can still have minimise and maximise buttons.
    Qt::WindowFlags f = (tool || !d.showInTaskbar) ? Qt::Tool : Qt::Window;
    // Without a title bar there is nothing to carry buttons, so the control box and button
    // settings are not looked at.
    if (d.borderStyle == BS::None || !d.titleBar) return f | Qt::FramelessWindowHint;
    // The customise hint drops the toolkit's default set of title-bar buttons; only what is added
    // here and below is then asked for.
    f |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (d.controlBox) {
        f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (d.minButton && !tool) f |= Qt::WindowMinimizeButtonHint;
        if (d.maxButton && !tool) f |= Qt::WindowMaximizeButtonHint;
    }
    return f;
}

// Any style but the two sizable ones counts as fixed, None included. SyncWindow uses this to
// choose between a locked size and open limits.
bool FixedSize(const ui::FormDesign& d) {
    using BS = ui::BorderStyle;
    return d.borderStyle != BS::Sizable && d.borderStyle != BS::SizableToolWindow;
}

// SyncZOrder puts these kinds beneath the others whatever their ZLevel.
bool Lightweight(ui::Kind k) {
    return k == ui::Kind::Label || k == ui::Kind::Shape || k == ui::Kind::Line || k == ui::Kind::Image;
}

}  // namespace

FormWindow::FormWindow(View::Impl& v, ui::Form& f) : QWidget(nullptr, FlagsOf(f.Design())), view(v), form(f) {
    // An accepted close then only hides the widget; the object must be deleted by its owner.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setObjectName(QStr(f.Name()));
    client_ = new QWidget(this);
    client_->setObjectName("client");
    // The client area paints no background of its own, so the form's colour that SyncWindow puts
    // in the window's palette shows through.
    client_->setAutoFillBackground(false);
    // The list may name a child before its container: AddControl makes the container first.
    for (ui::Control* c : f.Controls()) AddControl(*c);
    BuildMenus();
    // The first Sync, in AddControl, ran while later controls had no view yet, so links between
    // controls can be resolved only in this second round.
    for (auto& [c, cv] : views_) cv->Sync(ui::Prop::Other);  // labels find their buddies
    SyncZOrder(client_);
    // SyncZOrder sorts only the direct children of one widget, so each possible parent needs its
    // own call. Where a view hosts children in a widget other than its own, that host is the one
    // to sort.
    for (auto& [c, cv] : views_)
        if (cv->ChildHost() && cv->ChildHost() != cv->widget.data()) SyncZOrder(cv->ChildHost());
        else if (cv->widget) SyncZOrder(cv->widget);
    // Registered after the views, menus and stacking exist, so that no change report reaches a
    // half-built window. SyncWindow then brings in the form's own state.
    f.SetObserver(this);
    SyncWindow();
}

FormWindow::~FormWindow() { Detach(); }

// May be called more than once, and the destructor calls it again. Once `dead` is set, the event
// handlers and the observer methods return before they touch the model, so a window can outlast
// its link to the form.
void FormWindow::Detach() {
    if (!dead) {
        // Cleared only if this window is still the observer: another one registered since then
        // must keep its place.
        if (form.Observer() == this) form.SetObserver(nullptr);
    }
    dead = true;
}

// Makes the view of a control, after that of its container. If a text box is listed before the
// frame that holds it, its call makes the frame's view first; the later call for the frame finds
// it in views_ and returns at once.
void FormWindow::AddControl(ui::Control& c) {
    if (views_.count(&c)) return;
    // The client area stays the parent when the container has no view or offers no host for
    // children.
    QWidget* parent = client_;
    if (ui::Control* cont = c.Container()) {
        // Menu items have no widget of their own: BuildMenus turns them into actions.
        if (cont->GetKind() == ui::Kind::Menu) return;
        AddControl(*cont);
        if (ControlView* pv = ViewOf(cont))
            if (pv->ChildHost()) parent = pv->ChildHost();
    }
    if (c.GetKind() == ui::Kind::Menu) return;
    auto cv = MakeControlView(*this, c, parent);
    // A kind without a view leaves no entry in views_, so ViewOf returns null for it and callers
    // must test for that.
    if (!cv) return;
    // Taken before the move below, which empties `cv`. The view is already in the map when its
    // first Sync runs.
    ControlView* raw = cv.get();
    views_.emplace(&c, std::move(cv));
    raw->Sync(ui::Prop::Other);
}

ControlView* FormWindow::ViewOf(ui::Control* c) const {
    auto it = views_.find(c);
    return it == views_.end() ? nullptr : it->second.get();
}

// Climbs from any widget, such as an inner part of a composite control, to the nearest ancestor
// that carries the address of a control. The window itself is not asked, and a widget outside any
// control gives null.
ui::Control* FormWindow::ControlAt(QWidget* w) const {
    for (; w && w != this; w = w->parentWidget()) {
        QVariant v = w->property("korvControl");
        if (v.isValid()) {
            auto* c = reinterpret_cast<ui::Control*>(v.value<quintptr>());
            // The address is only compared with the keys of views_, not followed, so a control
            // this window has no view for is passed over and the climb goes on.
            if (views_.count(c)) return c;
        }
    }
    return nullptr;
}

// Asks isHidden, not isVisible: before the window is first shown isVisible is false even for a bar
// that will appear, and the client area would be laid out without room for it.
int FormWindow::MenuBarHeight() const { return menuBar_ && !menuBar_->isHidden() ? kMenuBarPx : 0; }

// Works from the model's outer size less the frame, not from the widget's present size. The bar
// takes its strip at the top and the client area gets the rest, down to a height of 0 when the
// form is lower than its bar.
void FormWindow::LayoutClient() {
    int w = std::max(1, Px(form.Width() - form.FrameWidth()));
    int h = std::max(1, Px(form.Height() - form.FrameHeight()));
    int mb = MenuBarHeight();
    if (menuBar_) menuBar_->setGeometry(0, 0, w, kMenuBarPx);
    client_->setGeometry(0, mb, w, std::max(0, h - mb));
}

void FormWindow::SyncWindow() {
    // While this is set, resizeEvent, moveEvent and changeEvent do not report back the changes
    // made here. Events that the window system sends later find it cleared; they are then stopped
    // by their comparison with the model.
    syncing = true;
    const auto& d = form.Design();
    setWindowTitle(QStr(form.Caption()));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ToQColor(form.BackColor()));
    setPalette(pal);
    setAutoFillBackground(true);
    setFont(ToQFont(form.GetFont()));
    int w = std::max(1, Px(form.Width() - form.FrameWidth()));
    int h = std::max(1, Px(form.Height() - form.FrameHeight()));
    if (form.WindowState() == ui::vbNormal) {
        if (FixedSize(d)) setFixedSize(w, h);
        else {
            // An earlier setFixedSize leaves its minimum and maximum behind, and resize would be
            // held to them, so the limits are opened first.
            setMinimumSize(0, 0);
            setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
            resize(w, h);
        }
        // For a top-level widget, move places the corner of the frame, the same point that
        // moveEvent reads from frameGeometry.
        move(Px(form.Left()), Px(form.Top()));
    } else {
        // Maximised (or minimised), a fixed window too takes what the window system gives it.
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    // Called here because resizeEvent returns early while `syncing` is set.
    LayoutClient();
    if (isVisible()) {
        // Only the minimised and maximised bits are replaced, so others, such as the active or
        // full-screen state, survive.
        Qt::WindowStates st = windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
        if (form.WindowState() == ui::vbMaximized) st |= Qt::WindowMaximized;
        if (form.WindowState() == ui::vbMinimized) st |= Qt::WindowMinimized;
        if (st != windowState()) setWindowState(st);
    }
    setEnabled(form.Enabled());
    syncing = false;
}

// Sorts the views under one parent from back to front and raises them in that order. Needed again
// whenever a widget is added under that parent, since a new child starts on top of its siblings.
void FormWindow::SyncZOrder(QWidget* parent) {
    if (!parent) return;
    std::vector<std::pair<ControlView*, int>> kids;
    int order = 0;
    std::map<ui::Control*, int> designOrder;
    // The position in the form's list settles ties between equal ZLevels.
    for (ui::Control* c : form.Controls()) designOrder[c] = order++;
    for (auto& [c, cv] : views_)
        if (cv->widget && cv->widget->parentWidget() == parent) kids.emplace_back(cv.get(), designOrder[c]);
    // With a label at ZLevel 9, a button at ZLevel 0 listed second and a text box at ZLevel 0
    // listed fourth, the result is label, button, text box: the kind decides first, then the
    // level, then the list.
    std::sort(kids.begin(), kids.end(), [](const auto& a, const auto& b) {
        bool la = Lightweight(a.first->control.GetKind()), lb = Lightweight(b.first->control.GetKind());
        if (la != lb) return la;  // drawn controls stay under the windowed ones, as on the platform
        if (a.first->control.ZLevel() != b.first->control.ZLevel())
            return a.first->control.ZLevel() < b.first->control.ZLevel();
        return a.second < b.second;  // the last designed is in front
    });
    // Each raise puts its widget above all its siblings, so the last one raised ends in front.
    for (auto& k : kids) k.first->widget->raise();
    // The tab strip of a tab set stays behind its controls.
}

// Carries the model's active control over to the toolkit's focus. Nothing happens if the form has
// none, or if its view is missing or its widget takes no focus.
void FormWindow::FocusModel() {
    if (dead) return;
    ui::Control* c = form.ActiveControl();
    if (!c) return;
    if (ControlView* v = ViewOf(c))
        if (v->widget && v->widget->focusPolicy() != Qt::NoFocus) {
            QWidget* target = v->widget;
            // A widget with a focus proxy passes the focus on, and focusWidget then names the
            // proxy. Compared with the outer widget, the test below would fail each time and set
            // the focus again.
            if (target->focusProxy()) target = target->focusProxy();
            if (QApplication::focusWidget() != target) target->setFocus(Qt::OtherFocusReason);
        }
}

// --- menus ---

void FormWindow::FillMenu(QMenu* menu, ui::Menu& item) {
    for (ui::Menu* sub : item.Items()) {
        QAction* a = nullptr;
        if (sub->IsSeparator()) {
            a = menu->addSeparator();
        } else if (!sub->Items().empty()) {
            QMenu* m = menu->addMenu(QStr(sub->Caption()));
            m->setSeparatorsCollapsible(false);  // a menu may begin with a separator
            FillMenu(m, *sub);
            // A submenu reports its click as it is about to open, so the form's handler can still
            // change the items before they are seen.
            QObject::connect(m, &QMenu::aboutToShow, m, [this, sub] {
                if (!dead) view.Enter([sub] { sub->UserClick(); });
            });
            a = m->menuAction();
        } else {
            a = menu->addAction(QStr(sub->Caption()));
            QObject::connect(a, &QAction::triggered, a, [this, sub] {
                if (!dead) view.Enter([sub] { sub->UserClick(); });
            });
        }
        // The entry must be there before SyncMenu runs, which would otherwise take the item for a
        // new one and ask for a rebuild.
        menuActions_[sub] = a;
        SyncMenu(*sub);
    }
}

// Used for the first build and for later rebuilds. The bar itself is kept and only its contents
// are made anew.
void FormWindow::BuildMenus() {
    std::vector<ui::Menu*> tops;
    for (ui::Control* c : form.Controls())
        if (c->GetKind() == ui::Kind::Menu && !c->Container()) tops.push_back(static_cast<ui::Menu*>(c));
    // A form without menus gets no bar, so menuBar_ can be null and the other methods test for it.
    if (tops.empty()) return;
    if (!menuBar_) {
        menuBar_ = new QMenuBar(this);
        // Its type before anything measures its titles: measured in the toolkit's default type
        // first, the bar made the system look for that type and load it for nothing.
        menuBar_->setFont(ToQFont(ui::Font{"MS Sans Serif", 8.25}));
    }
    menuBar_->clear();
    // The old entries point to actions that are no longer on the bar.
    menuActions_.clear();
    for (ui::Menu* top : tops) {
        QAction* a = nullptr;
        if (top->Items().empty()) {
            // A title with no items opens nothing; it acts as a button and reports its click when
            // triggered.
            a = menuBar_->addAction(QStr(top->Caption()));
            QObject::connect(a, &QAction::triggered, a, [this, top] {
                if (!dead) view.Enter([top] { top->UserClick(); });
            });
        } else {
            QMenu* m = menuBar_->addMenu(QStr(top->Caption()));
            m->setSeparatorsCollapsible(false);  // a menu may begin with a separator
            FillMenu(m, *top);
            QObject::connect(m, &QMenu::aboutToShow, m, [this, top] {
                if (!dead) view.Enter([top] { top->UserClick(); });
            });
            a = m->menuAction();
        }
        menuActions_[top] = a;
        SyncMenu(*top);
    }
    // With no visible title the bar is hidden, MenuBarHeight gives 0 and the client area can start
    // at the top.
    bool any = std::any_of(tops.begin(), tops.end(), [](ui::Menu* m) { return m->Visible(); });
    menuBar_->setVisible(any);
}

void FormWindow::SyncMenu(ui::Menu& m) {
    auto it = menuActions_.find(&m);
    if (it == menuActions_.end()) {
        // An item added at run time (a menu array grown by Load): rebuild once the event is over.
        if (!menusDirty_) {
            // Several items loaded in one handler share a single rebuild: the first sets the flag
            // and the others find it set. With the window as its context, the timer does not fire
            // once the window is destroyed.
            menusDirty_ = true;
            QTimer::singleShot(0, this, [this] {
                menusDirty_ = false;
                if (!dead) {
                    BuildMenus();
                    // The rebuild may have created, shown or hidden the bar, which moves the top
                    // of the client area.
                    LayoutClient();
                }
            });
        }
        return;
    }
    QAction* a = it->second;
    // A separator with a text may be drawn by some styles as a section heading, so it gets none.
    if (!m.IsSeparator()) a->setText(QStr(m.Caption()));
    a->setVisible(m.Visible());
    a->setEnabled(m.Enabled());
    // Checkable only while the model has it checked, so an unchecked item shows no empty box.
    a->setCheckable(m.Checked());
    a->setChecked(m.Checked());
    // Only a title of the bar can change whether the bar is needed; items further down skip this.
    if (!m.Container() && menuBar_) {
        bool any = false;
        // While BuildMenus is still filling the map, this sees only the titles added so far;
        // BuildMenus sets the bar's visibility again at its end.
        for (auto& [mm, aa] : menuActions_)
            if (!mm->Container() && mm->Visible()) any = true;
        // True when the two disagree: the bar is hidden though a title is visible, or shown though
        // none is. Only then does the client area have to move.
        if (menuBar_->isHidden() == any) {
            menuBar_->setVisible(any);
            LayoutClient();
        }
    }
}

void FormWindow::SelectMenuBar() {
    if (!menuBar_ || menuBar_->isHidden()) return;
    // The toolkit enters the bar's keyboard mode only from Alt pressed then let go, which it
    // watches on the window: the same events, sent to the window, past the model.
    const bool passing = view.passKeys;
    // The old value is put back at the end, not simply cleared, so a call made while keys are
    // already being passed leaves that state as it was. sendEvent returns only after the event has
    // been handled, so all three fall within this span.
    view.passKeys = true;
    for (QEvent::Type t : {QEvent::ShortcutOverride, QEvent::KeyPress}) {
        QKeyEvent press(t, Qt::Key_Alt, Qt::AltModifier);
        QCoreApplication::sendEvent(this, &press);
    }
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    QCoreApplication::sendEvent(this, &release);
    view.passKeys = passing;
}

namespace {

// The titles of the bar, in its order, whose mnemonic is the key's letter and that can be chosen.
std::vector<QAction*> TitlesWithMnemonic(const QMenuBar* bar, int qtKey) {
    std::vector<QAction*> out;
    // For the letters A to Z the toolkit's key code equals the code of the capital, so the key can
    // be used as a character below. Any other key gives an empty list.
    if (!bar || bar->isHidden() || qtKey < Qt::Key_A || qtKey > Qt::Key_Z) return out;
    const QChar letter(static_cast<char16_t>(qtKey));
    for (QAction* a : bar->actions()) {
        if (!a->isVisible() || !a->isEnabled()) continue;
        const QString text = a->text();
        // Looks for the first single "&". In "R&&D &Tools" the pair at index 1 is a literal
        // ampersand and is skipped, the "&" at 5 marks the T, and the title matches the key T. An
        // "&" at the very end has no letter after it and is not reached.
        for (qsizetype i = 0; i + 1 < text.size(); ++i) {
            if (text[i] != u'&') continue;
            if (text[i + 1] == u'&') {
                ++i;
                continue;
            }
            if (text[i + 1].toUpper() == letter) out.push_back(a);
            // Only the first mnemonic of a title counts, whether or not it matched.
            break;
        }
    }
    return out;
}

}  // namespace

QAction* FormWindow::ActiveTitle() const { return menuBar_ ? menuBar_->activeAction() : nullptr; }

// One title alone is not shared, so this is false for it and OpenSharedMnemonic declines it as
// well.
bool FormWindow::SharesMnemonic(int qtKey) const { return TitlesWithMnemonic(menuBar_, qtKey).size() > 1; }

// Steps through the titles that share a letter. With File and Format both on F, the first call
// opens File and the next, with File active, opens Format. After that `next` stays at the front of
// the list, so the round starts again at File.
bool FormWindow::OpenSharedMnemonic(int qtKey, QAction* before) {
    const std::vector<QAction*> titles = TitlesWithMnemonic(menuBar_, qtKey);
    if (titles.size() < 2) return false;
    // The first in the bar's order, or the one after the title open or highlighted (before Alt,
    // pressed with the letter, closed its menu).
    QAction* next = titles.front();
    // `before` counts only when the bar has no active title now. If the current title does not
    // have this letter, it is not found and the first match is taken.
    QAction* current = menuBar_->activeAction() ? menuBar_->activeAction() : before;
    auto at = std::find(titles.begin(), titles.end(), current);
    if (at != titles.end() && at + 1 != titles.end()) next = *(at + 1);
    if (!menuBar_->activeAction()) SelectMenuBar();  // not in use yet
    menuBar_->setActiveAction(next);
    return true;
}

void FormWindow::OpenTitle(ui::Menu& title) {
    auto it = menuActions_.find(&title);
    if (!menuBar_ || menuBar_->isHidden() || it == menuActions_.end()) return;
    QAction* a = it->second;
    // No menu to open: the trigger reports the title's click, through the connection made in
    // BuildMenus.
    if (!a->menu()) {
        a->trigger();
        return;
    }
    if (!isActiveWindow()) {
        raise();
        activateWindow();
    }
    if (!menuBar_->activeAction()) SelectMenuBar();
    menuBar_->setActiveAction(a);
}

// Builds a separate pop-up from a model menu and its submenus, leaving out the items that are not
// visible. No click is connected: each plain item carries the address of its model item as data,
// for the caller to read from the action chosen. The menu is a child of this window and lives
// until it is deleted or the window goes.
QMenu* FormWindow::MenuFor(ui::Menu& m) {
    auto* menu = new QMenu(this);
    menu->setSeparatorsCollapsible(false);
    for (ui::Menu* sub : m.Items()) {
        if (!sub->Visible()) continue;
        if (sub->IsSeparator()) {
            menu->addSeparator();
            continue;
        }
        if (!sub->Items().empty()) {
            QMenu* child = MenuFor(*sub);
            child->setTitle(QStr(sub->Caption()));
            // The recursive call made the child under this window; it now belongs to its parent
            // menu and is destroyed with it. The flags are passed again because setParent without
            // them would turn the pop-up into an ordinary child widget.
            child->setParent(menu, child->windowFlags());
            menu->addMenu(child);
            continue;
        }
        QAction* a = menu->addAction(QStr(sub->Caption()));
        a->setEnabled(sub->Enabled());
        if (sub->Checked()) {
            a->setCheckable(true);
            a->setChecked(true);
        }
        a->setData(QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(sub)));
    }
    return menu;
}

// --- observer ---

void FormWindow::ControlChanged(ui::Control& c, ui::Prop p) {
    if (dead) return;
    if (c.GetKind() == ui::Kind::Menu) {
        SyncMenu(static_cast<ui::Menu&>(c));
        return;
    }
    ControlView* v = ViewOf(&c);
    if (!v) {
        // A control added at run time (a control array grown by Load).
        AddControl(c);
        v = ViewOf(&c);
        // A new widget starts on top of its siblings, so its parent is sorted again. AddControl
        // has already synced the view, hence the return without another Sync.
        if (v && v->widget && v->widget->parentWidget()) SyncZOrder(v->widget->parentWidget());
        return;
    }
    if (p == ui::Prop::Geometry) {
        // Controls inside a moved container keep their place inside it: nothing else to do.
    }
    v->Sync(p);
}

void FormWindow::FormChanged(ui::Form&, ui::Prop) {
    if (dead) return;
    // The whole window is synced whatever property changed; SyncWindow sets the window state only
    // if it differs.
    SyncWindow();
}

void FormWindow::CellsChanged(ui::Grid& g, int col, int row, int col2, int row2) {
    if (dead) return;
    if (ControlView* v = ViewOf(&g)) v->CellsChanged(col, row, col2, row2);
}

// --- events of the window itself ---

void FormWindow::closeEvent(QCloseEvent* e) {
    // After Detach there is no form left to ask, so the close simply goes through.
    if (dead) {
        e->accept();
        return;
    }
    // Refused first, because the model's Unload decides what becomes of the window.
    e->ignore();
    // The call takes the form's address and not this window, so it does not lean on the window
    // while the form unloads.
    ui::Form* f = &form;
    view.Enter([f] { f->Unload(ui::vbFormControlMenu); });
}

void FormWindow::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (syncing || dead || !isVisible()) return;
    // The size of a maximised or minimised window is not the form's normal size and is not
    // reported. Both sides are asked because the model and the toolkit may enter the state at
    // different moments.
    if (form.WindowState() != ui::vbNormal || (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))) {
        LayoutClient();
        return;
    }
    // The widget measures the inside of the window and the model counts the outside, so the frame
    // is added back.
    double w = Twips(width()) + form.FrameWidth(), h = Twips(height()) + form.FrameHeight();
    // A form's width need not be a whole number of pixels, so it can come back slightly changed. A
    // difference of less than a pixel is taken as that rounding and the model keeps its own value.
    if (std::abs(w - form.Width()) >= ui::kTwipsPerPixel || std::abs(h - form.Height()) >= ui::kTwipsPerPixel) {
        ui::Form* f = &form;
        view.Enter([f, w, h] { f->Move(f->Left(), f->Top(), w, h); });
    }
    LayoutClient();
}

void FormWindow::moveEvent(QMoveEvent* e) {
    QWidget::moveEvent(e);
    if (syncing || dead || !isVisible() || form.WindowState() != ui::vbNormal) return;
    QPoint p = frameGeometry().topLeft();
    // Compared in pixels, so that a window that has not moved does not replace the model's twips
    // with rounded ones.
    if (Px(form.Left()) != p.x() || Px(form.Top()) != p.y()) {
        syncing = true;
        form.SetLeft(Twips(p.x()));
        form.SetTop(Twips(p.y()));
        syncing = false;
    }
}

void FormWindow::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() != QEvent::WindowStateChange || syncing || dead) return;
    // Minimised is tested first: a window minimised from the maximised state can carry both bits.
    int st = (windowState() & Qt::WindowMinimized)   ? ui::vbMinimized
             : (windowState() & Qt::WindowMaximized) ? ui::vbMaximized
                                                     : ui::vbNormal;
    // Equal when the model itself asked for the change, which ends the round trip.
    if (st != form.WindowState()) {
        ui::Form* f = &form;
        view.Enter([f, st] { f->SetWindowState(st); });
    }
}

void FormWindow::paintEvent(QPaintEvent* e) {
    QWidget::paintEvent(e);
    // A paint is a sign that the window has reached the screen, so it serves as the moment to try
    // the measurement.
    LearnFrame();
}

void FormWindow::LearnFrame() {
    // Measured once the window is on the screen: the window manager has framed it by then.
    if (frameLearned_ || dead || !isVisible() || !windowHandle() || !windowHandle()->isExposed()) return;
    // Left before the flag is set, so a later paint in the normal state tries again.
    if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) return;
    // Set before the tests below, so a window without a frame or a platform without a window
    // system is not examined again at each paint.
    frameLearned_ = true;
    const auto& d = form.Design();
    if (d.borderStyle == ui::BorderStyle::None || !d.titleBar) return;  // shown without a frame
    const QString platform = QGuiApplication::platformName();
    if (platform == "offscreen" || platform == "minimal") return;  // no window system: the designs' frame
    const QMargins m = windowHandle()->frameMargins();
    // A copy of the current metrics: only one of Top and ToolTop is measured here, and the other
    // keeps its value.
    ui::Frame_Metrics frame = view.app.GetScreen().Frame;
    const bool tool = d.borderStyle == ui::BorderStyle::FixedToolWindow || d.borderStyle == ui::BorderStyle::SizableToolWindow;
    (tool ? frame.ToolTop : frame.Top) = Twips(m.top());
    frame.Left = Twips(m.left());
    frame.Right = Twips(m.right());
    frame.Bottom = Twips(m.bottom());
    if (frame == view.app.GetScreen().Frame) return;
    View::Impl* v = &view;
    // Put off until the paint is over, since the model should not change in the middle of it. The
    // timer hangs on the view, not on this window, so the frame is still passed on if the window
    // goes first.
    QTimer::singleShot(0, v, [v, frame] { v->Enter([v, frame] { v->app.SetFrame(frame); }); });
}

// --- picture ---

QImage FormWindow::Render(bool withFrame) {
    const auto& d = form.Design();
    bool wasVisible = isVisible();
    // A hidden window is shown without appearing on the screen, so that its widgets are laid out
    // before they are drawn. The end of the method undoes both steps.
    if (!wasVisible) {
        setAttribute(Qt::WA_DontShowOnScreen, true);
        show();
    }
    LayoutClient();
    int cw = width(), ch = height();
    int border = withFrame ? Px(BorderTwips(d)) : 0;
    int title = withFrame ? Px(TitleTwips(d)) : 0;
    // A client area of 200 by 100 with a border of 4 and a title of 26 gives a picture of 208 by
    // 134.
    QImage img(cw + 2 * border, ch + 2 * border + title, QImage::Format_ARGB32_Premultiplied);
    img.fill(ToQColor(ui::kButtonFace));
    QPainter p(&img);
    if (withFrame && border > 0) {
        QRect r = img.rect();
        p.setPen(QColor(0xD4, 0xD0, 0xC8));
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.setPen(Qt::white);
        p.drawRect(r.adjusted(1, 1, -2, -2));
        p.setPen(QColor(0x80, 0x80, 0x80));
        p.drawLine(r.left() + 1, r.bottom() - 1, r.right() - 1, r.bottom() - 1);
        p.drawLine(r.right() - 1, r.top() + 1, r.right() - 1, r.bottom() - 1);
        p.setPen(QColor(0x40, 0x40, 0x40));
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
    }
    if (withFrame && title > 0) {
        // One pixel less than the title's height, which leaves a line of the button face between
        // bar and contents.
        QRect bar(border, border, cw, title - 1);
        QLinearGradient g(bar.topLeft(), bar.topRight());
        g.setColorAt(0, QColor(0x0A, 0x24, 0x6A));
        g.setColorAt(1, QColor(0xA6, 0xCA, 0xF0));
        p.fillRect(bar, g);
        QFont tf = ToQFont(ui::Font{"MS Sans Serif", 8.25, true});
        // Scaled from 12 pixels at a title height of 26. A title of 18 would give 8 and is raised
        // to 9.
        tf.setPixelSize(std::max(9, title * 12 / 26));
        p.setFont(tf);
        p.setPen(Qt::white);
        int buttons = 0;
        if (d.controlBox) {
            // Buttons are placed from the right. With a title of 26, bs is 18, each button is 20
            // wide and x moves left by 22, which leaves a gap of 2.
            int bs = title - 8;
            int x = bar.right() - 3 - bs;
            // A button the design turns off is drawn greyed, as the platform does beside one it keeps.
            auto button = [&](const QString& glyph, bool enabled = true) {
                QRect b(x, bar.top() + (bar.height() - bs) / 2, bs + 2, bs);
                p.fillRect(b, QColor(0xF0, 0xF0, 0xF0));
                p.setPen(Qt::white);
                p.drawLine(b.topLeft(), b.topRight());
                p.drawLine(b.topLeft(), b.bottomLeft());
                p.setPen(QColor(0x40, 0x40, 0x40));
                p.drawLine(b.bottomLeft(), b.bottomRight());
                p.drawLine(b.topRight(), b.bottomRight());
                p.setPen(enabled ? QColor(Qt::black) : QColor(0xA0, 0xA0, 0xA0));
                QFont bf = tf;
                bf.setPixelSize(std::max(8, bs - 4));
                p.setFont(bf);
                p.drawText(b, Qt::AlignCenter, glyph);
                x -= bs + 4;
                ++buttons;
            };
            button(QString::fromUtf8("\u2715"));
            bool tool = d.borderStyle == ui::BorderStyle::FixedToolWindow || d.borderStyle == ui::BorderStyle::SizableToolWindow;
            // If either button is on, both are drawn and the one turned off is grey; if neither
            // is, the close button stands alone.
            if (!tool && (d.minButton || d.maxButton)) {
                x -= 2;
                button(QString::fromUtf8("\u25A1"), d.maxButton);
                button(QString::fromUtf8("_"), d.minButton);
            }
            // The buttons changed the pen and the font; the caption needs its own again.
            p.setFont(tf);
            p.setPen(Qt::white);
        }
        // title - 4 equals bs + 4, the step from one button to the next. Three buttons at a title
        // of 26 reserve 3 * 22 + 8 = 74 pixels, and the caption is cut with an ellipsis before
        // them.
        int reserve = buttons * (title - 4) + 8;
        p.drawText(bar.adjusted(5, 0, -reserve, 0), Qt::AlignVCenter | Qt::AlignLeft,
                   p.fontMetrics().elidedText(windowTitle(), Qt::ElideRight, bar.width() - reserve - 5));
    }
    render(&p, QPoint(border, border + title), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    p.end();
    if (!wasVisible) {
        hide();
        setAttribute(Qt::WA_DontShowOnScreen, false);
    }
    return img;
}

}  // namespace qtview
