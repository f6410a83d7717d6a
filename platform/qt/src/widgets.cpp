// The controls of the model as widgets, one small class per kind. A widget never changes the model
// on its own: keys go to the model through the view's event filter, and the widget's signals call
// the model's user-side methods; the model's notifications then bring the widget in step.
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <QStandardItemModel>
#include <QTabBar>
#include <QToolButton>
#include <QTreeView>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "internal.h"
#include "ui/data.h"
#include "ui/grid.h"
#include "ui/page.h"

namespace qtview {

namespace {

// Nothing is called or assigned here; the cast drops const only so the three handler members can
// be tested. The answer decides whether a passive control such as a label lets the mouse through,
// and whether MakeControlView turns on mouse tracking.
bool HasMouseHandlers(const ui::Control& c) {
    auto& m = const_cast<ui::Control&>(c);
    return static_cast<bool>(m.MouseDown) || static_cast<bool>(m.MouseUp) || static_cast<bool>(m.MouseMove);
}



}  // namespace

// ---------------------------------------------------------------------------------------------
// Common properties

void ControlView::Enter(const std::function<void()>& fn) { window.view.Enter(fn); }

// The control's position is relative to its container, so the container view's ChildOffset is
// added after the conversion to pixels. With no container, or a container that has no view, the
// offset stays zero. Negative sizes in the model are raised to 0 before they reach Qt.
void ControlView::SyncGeometry() {
    if (!widget) return;
    QPoint off;
    if (ui::Control* cont = control.Container())
        if (ControlView* pv = window.ViewOf(cont)) off = pv->ChildOffset();
    widget->setGeometry(Px(control.Left()) + off.x(), Px(control.Top()) + off.y(), std::max(0, Px(control.Width())),
                        std::max(0, Px(control.Height())));
}

void ControlView::SyncFont() {
    if (widget) widget->setFont(ToQFont(control.GetFont()));
}

// Changes a copy of the widget's palette and puts it back, so roles not named here keep their
// colours. The back colour goes into three roles because widgets differ in which one they fill
// with: Window for plain surfaces, Base for entry fields and lists, Button for buttons.
void ControlView::SyncColors(bool back, bool fore) {
    if (!widget) return;
    QPalette p = widget->palette();
    if (back) {
        QColor b = ToQColor(control.BackColor());
        p.setColor(QPalette::Window, b);
        p.setColor(QPalette::Base, b);
        p.setColor(QPalette::Button, b);
    }
    if (fore) {
        // A disabled control keeps the platform's grey text, whatever its colour.
        QColor f = ToQColor(control.ForeColor());
        // Only these two groups are set. The two-argument setColor used for the back colour covers
        // all groups, so a disabled control still takes the model's back colour.
        for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
            p.setColor(g, QPalette::WindowText, f);
            p.setColor(g, QPalette::Text, f);
            p.setColor(g, QPalette::ButtonText, f);
        }
    }
    widget->setPalette(p);
}

// The shared part of every view's Sync; the overrides call it first and then handle their own
// properties. Prop::Other means "bring everything in step", while other values touch just the
// matching part. Because geometry is set here first, an override may rely on the widget's new
// size.
void ControlView::Sync(ui::Prop p) {
    if (!widget) return;
    bool all = p == ui::Prop::Other;
    if (all || p == ui::Prop::Geometry) SyncGeometry();
    if (all || p == ui::Prop::Visible) widget->setVisible(control.Visible());
    if (all || p == ui::Prop::Enabled) widget->setEnabled(control.Enabled());
    if (all || p == ui::Prop::Font) SyncFont();
    if (all) {
        widget->setToolTip(QStr(control.ToolTipText()));
        // Stores the control's address as an integer on the widget, so code that holds only a
        // QWidget can get back to its control. The value is a bare pointer and keeps nothing
        // alive: it is good only as long as the control exists.
        widget->setProperty("korvControl", QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(&control)));
    }
    // Stacking order is a matter between siblings, so the whole parent is reordered rather than
    // this widget alone. It is not part of a Prop::Other sync and needs its own ZOrder
    // notification.
    if (p == ui::Prop::ZOrder && widget->parentWidget()) window.SyncZOrder(widget->parentWidget());
}

// ---------------------------------------------------------------------------------------------

namespace {

// A caption in a QLabel. It has no signals to connect: everything flows from the model to the
// widget, and a label without handlers steps out of the way of the mouse.
class LabelView : public ControlView {
public:
    LabelView(FormWindow& fw, ui::Label& c, QWidget* parent) : ControlView(fw, c), label_(c) {
        auto* w = new QLabel(parent);
        w->setWordWrap(true);
        // QLabel guesses the format by default, so a caption that looks like markup, such as
        // "<b>", would be rendered instead of shown as typed.
        w->setTextFormat(Qt::PlainText);
        widget = w;
    }
    void Sync(ui::Prop p) override {
        ControlView::Sync(p);
        auto* w = static_cast<QLabel*>(widget.data());
        bool all = p == ui::Prop::Other;
        if (all || p == ui::Prop::Caption) {
            QString text = QStr(control.Caption());
            QWidget* buddy = nullptr;
            // An unset UseMnemonic counts as true, so "&" marks an access key unless the property
            // is explicitly false.
            bool mnemonic = control.GetProp("UseMnemonic").IsEmpty() || control.GetProp("UseMnemonic").AsBool();
            if (mnemonic && text.contains(u'&')) {
                // The mnemonic of a label gives the focus to the next control in tab order.
                ui::Control* next = nullptr;
                // Finds the smallest tab index above the label's own. For a label at 3 and
                // focusable controls at 1, 5 and 4, it picks 4. On equal indexes the first in the
                // collection wins, and there is no wrap to the start: a label that comes last gets
                // no buddy.
                for (ui::Control* o : control.Parent().Controls())
                    if (o->CanFocus() && o->TabIndex() > control.TabIndex() && (!next || o->TabIndex() < next->TabIndex()))
                        next = o;
                if (next)
                    if (ControlView* v = window.ViewOf(next)) buddy = v->widget;
            }
            // With mnemonics off, each "&" is doubled so that it counts as a literal character.
            // The text then goes through StripMnemonic, because buddy is set only when mnemonics
            // are on.
            if (!mnemonic) text.replace("&", "&&");
            // The buddy is set before the text, as QLabel takes its shortcut from the text and the
            // buddy together. A null buddy also clears one left from an earlier caption. The "&"
            // is kept in the text only when there is a buddy to receive the focus.
            w->setBuddy(buddy);
            w->setText(buddy ? text : StripMnemonic(text));
        }
        // Alignment 1 is right, 2 is centred and any other value is left; the text always hangs
        // from the top. With BackStyle 0 the background is not filled, so whatever lies beneath
        // shows through even though the palette still gets the back colour.
        if (all || p == ui::Prop::Style || p == ui::Prop::BackColor || p == ui::Prop::ForeColor) {
            int a = label_.Alignment();
            w->setAlignment((a == 1 ? Qt::AlignRight : a == 2 ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
            w->setAutoFillBackground(label_.BackStyle() != 0);
            SyncColors(true, true);
            int border = control.GetProp("BorderStyle").AsInt();
            w->setFrameStyle(border == 1 ? (QFrame::Panel | QFrame::Sunken) : QFrame::NoFrame);
            w->setLineWidth(1);
        }
        // A label with no handlers passes clicks on to the widget beneath it. This is worked out
        // only in a full sync, so a handler attached later takes effect at the next
        // Sync(Prop::Other).
        if (all)
            w->setAttribute(Qt::WA_TransparentForMouseEvents,
                            !label_.Click && !label_.DblClick && !HasMouseHandlers(control));
    }
    ui::Label& label_;
};

// Wraps one of two widgets, chosen once in the constructor from MultiLine: exactly one of line_
// and plain_ is set, and the methods branch on which. Text and selection go from the model to the
// widget in Sync; the selection comes back through SelectionFromWidget. syncing_ keeps the signals
// raised by Sync from being taken for the user's own changes.
class TextBoxView : public ControlView {
public:
    TextBoxView(FormWindow& fw, ui::TextBox& c, QWidget* parent) : ControlView(fw, c), box_(c) {
        if (c.MultiLine()) {
            auto* e = new QPlainTextEdit(parent);
            int sb = c.ScrollBars();
            // ScrollBars is a pair of bits: 1 for horizontal, 2 for vertical, 3 for both. The bars
            // are either always shown or never, not on demand. A horizontal bar also turns
            // wrapping off, since wrapped lines would leave it nothing to scroll.
            e->setVerticalScrollBarPolicy(sb & 2 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
            e->setHorizontalScrollBarPolicy(sb & 1 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
            e->setLineWrapMode(sb & 1 ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
            e->setContextMenuPolicy(Qt::NoContextMenu);
            // Without this, QPlainTextEdit would insert a tab character where the user expects to
            // move to the next control.
            e->setTabChangesFocus(true);
            // Both signals are needed: a caret move without a selection raises one, a change of
            // the selected range the other. When both arrive for the same change, the second finds
            // the model already in step and returns.
            QObject::connect(e, &QPlainTextEdit::cursorPositionChanged, e, [this] { SelectionFromWidget(); });
            QObject::connect(e, &QPlainTextEdit::selectionChanged, e, [this] { SelectionFromWidget(); });
            plain_ = e;
            widget = e;
        } else {
            auto* e = new QLineEdit(parent);
            e->setContextMenuPolicy(Qt::NoContextMenu);
            e->setFrame(true);
            QObject::connect(e, &QLineEdit::cursorPositionChanged, e, [this] { SelectionFromWidget(); });
            QObject::connect(e, &QLineEdit::selectionChanged, e, [this] { SelectionFromWidget(); });
            line_ = e;
            widget = e;
        }
    }
    void Sync(ui::Prop p) override {
        ControlView::Sync(p);
        bool all = p == ui::Prop::Other;
        // Raised before the widget is touched, since setText, setPlainText and the cursor calls
        // below emit the very signals that SelectionFromWidget listens to.
        syncing_ = true;
        QString text = QStr(box_.Text());
        if (all || p == ui::Prop::Text) {
            // Setting the text resets the caret and the undo history, so it is skipped when the
            // widget already shows the same text, as when the notification only echoes what is on
            // screen.
            if (line_ && line_->text() != text) line_->setText(text);
            // The widget reports line ends as a bare LF while the model's text has CR LF. The
            // comparison must be made on the converted text, or any text of several lines would
            // look changed and be set again each time.
            if (plain_ && plain_->toPlainText() != QString(text).replace("\r\n", "\n")) plain_->setPlainText(QString(text).replace("\r\n", "\n"));
        }
        if (all || p == ui::Prop::Text || p == ui::Prop::Selection) {
            // The caret at the end of the selection the model keeps it at.
            int start = box_.SelStart(), len = box_.SelLength();
            // The model gives start, length and caret; the anchor is the end the caret is not at.
            // With start 2 and length 3, a caret at 2 gives anchor 5, and a caret at 5 gives
            // anchor 2.
            const int caret = box_.Caret(), anchor = caret == start ? start + len : start;
            if (line_) {
                // The model's positions count characters, while QString and the widgets count
                // UTF-16 units. They differ after a character that takes two units, so each
                // position is converted against the model's text.
                int a = Utf16Index(text, anchor), c = Utf16Index(text, caret);
                // The length may be negative, which QLineEdit accepts and which leaves the caret
                // at the left end. Anchor 5 and caret 2 become setSelection(5, -3), selecting the
                // same three characters as (2, 3) but with the caret on the other side.
                if (len > 0) line_->setSelection(a, c - a);
                else line_->setCursorPosition(c);
            } else if (plain_) {
                // The model counts CR LF as two characters; the widget keeps one.
                auto widgetPos = [&](int chars) {
                    int u = Utf16Index(text, chars);
                    // Takes off one for each CR LF pair before the position. In "ab\r\ncd" the
                    // model's position 4, just before "c", has one pair to its left and becomes 3
                    // in the widget.
                    return u - static_cast<int>(text.left(u).count("\r\n"));
                };
                QTextCursor cur = plain_->textCursor();
                // textCursor returns a copy, so nothing moves until setTextCursor. The first
                // setPosition puts anchor and caret together; the second, with KeepAnchor, moves
                // just the caret and so keeps the direction of the selection.
                cur.setPosition(widgetPos(anchor));
                if (len > 0) cur.setPosition(widgetPos(caret), QTextCursor::KeepAnchor);
                plain_->setTextCursor(cur);
            }
        }
        if (all || p == ui::Prop::Locked) {
            if (line_) line_->setReadOnly(box_.Locked());
            if (plain_) plain_->setReadOnly(box_.Locked());
        }
        if (all || p == ui::Prop::Style) {
            int a = box_.Alignment();
            Qt::Alignment al = a == 1 ? Qt::AlignRight : a == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
            if (line_) {
                line_->setAlignment(al | Qt::AlignVCenter);
                // Any non-empty PasswordChar switches to Qt's password display; the character
                // itself is not passed on, so the style decides which mark is drawn.
                line_->setEchoMode(box_.PasswordChar().empty() ? QLineEdit::Normal : QLineEdit::Password);
                // An unset BorderStyle means 1 here, so a text box has a frame unless the property
                // is explicitly 0. This and the alignment apply to the single-line widget only.
                int border = control.GetProp("BorderStyle").IsEmpty() ? 1 : control.GetProp("BorderStyle").AsInt();
                line_->setFrame(border != 0);
            }
        }
        if (all || p == ui::Prop::BackColor || p == ui::Prop::ForeColor) SyncColors(true, true);
        syncing_ = false;
    }
    // The way back from the widget to the model: reads anchor and caret, converts them to the
    // model's character positions and calls Select only if something differs. It does nothing
    // while Sync is at work or once the window is dead.
    void SelectionFromWidget() {
        if (syncing_ || window.dead) return;
        // The selection from where it began to the caret, as a drag of the mouse made it.
        int anchor = 0, caret = 0;
        if (line_) {
            QString t = line_->text();
            caret = CharIndex(t, line_->cursorPosition());
            anchor = caret;
            if (line_->hasSelectedText()) {
                // QLineEdit tells where the selection starts and ends but not where it began, so
                // the anchor is taken as the end opposite the caret. With characters 1 to 4
                // selected and the caret at 1, the anchor is 4.
                const int start = CharIndex(t, line_->selectionStart()), end = CharIndex(t, line_->selectionEnd());
                anchor = caret == start ? end : start;
            }
        } else if (plain_) {
            QTextCursor cur = plain_->textCursor();
            QString model = QStr(box_.Text());
            // Widget position (LF) to model position (CR LF).
            auto modelPos = [&](int w) {
                // Walks the model's text one widget position at a time, stepping over a CR LF pair
                // as a single position. In "ab\r\ncd" widget position 3 takes three steps, "a",
                // "b" and the pair, and ends at index 4. A position past the end stops at the
                // text's length.
                int u = 0, seen = 0;
                while (u < model.size() && seen < w) {
                    if (model[u] == u'\r' && u + 1 < model.size() && model[u + 1] == u'\n') u += 2;
                    else ++u;
                    ++seen;
                }
                return CharIndex(model, u);
            };
            anchor = modelPos(cur.anchor());
            caret = modelPos(cur.position());
        }
        const int start = std::min(anchor, caret), len = std::abs(caret - anchor);
        // This check ends the exchange between widget and model. The caret is compared as well as
        // start and length, because the same range can have its caret at either end.
        if (start == box_.SelStart() && len == box_.SelLength() && caret == box_.Caret()) return;
        syncing_ = true;
        // Passes anchor before caret rather than start and length, so the model learns the
        // direction and a later extension with Shift grows from the right end.
        box_.Select(anchor, caret);
        syncing_ = false;
    }
    ui::TextBox& box_;
    QLineEdit* line_ = nullptr;
    QPlainTextEdit* plain_ = nullptr;
};

// A button's caption, its "&" letter underlined. The model answers the access key (Alt with the
// letter), not the widget: a shortcut of the widget's own would vie with the menu bar's titles.
void SetButtonText(QAbstractButton* b, const QString& text) {
    b->setText(text);
    // Must follow setText, which installs a shortcut of its own from the "&" letter. Clearing it
    // leaves the text, and so the underlined letter, as it is.
    b->setShortcut(QKeySequence());
}

// A click through a widget's own signal: the focus moves to the control first, as a person's
// click (or mnemonic) does on the platform.
void UserClickWithFocus(ControlView& v) {
    // The order matters: code run by the focus change sees the state before the click, and the
    // click handler finds this control focused. A control that cannot take the focus now, or has
    // it already, skips the move and is still clicked.
    ui::Control& c = v.control;
    ui::Form& f = c.Parent();
    if (c.CanTakeFocusNow() && !c.HasFocus()) f.app().MoveFocus(f, &c);
    c.UserClick();
}

class CommandButtonView : public ControlView {
public:
    CommandButtonView(FormWindow& fw, ui::CommandButton& c, QWidget* parent) : ControlView(fw, c), button_(c) {
        auto* b = new QPushButton(parent);
        // In a dialog Qt would make a focused push button the default by itself. With this off,
        // the model's Default property, applied in Sync, is the one source of that state.
        b->setAutoDefault(false);
        // The button is also the context object of the connection, so the connection ends when the
        // widget is destroyed and the captured view is not called through it afterwards.
        QObject::connect(b, &QPushButton::clicked, b, [this] { Enter([this] { UserClickWithFocus(*this); }); });
        widget = b;
    }
    void Sync(ui::Prop p) override {
        ControlView::Sync(p);
        auto* b = static_cast<QPushButton*>(widget.data());
        if (p == ui::Prop::Other || p == ui::Prop::Caption) SetButtonText(b, QStr(control.Caption()));
        if (p == ui::Prop::Other || p == ui::Prop::Style) b->setDefault(button_.Default());
        if (p == ui::Prop::Other || p == ui::Prop::Picture) {
            // A picture that cannot be had comes back as a null image and gives an empty icon, so
            // clearing the Picture property also removes the icon shown before.
            const QPixmap px = QPixmap::fromImage(window.view.Picture(control.GetProp("Picture").AsText()));
            b->setIcon(px.isNull() ? QIcon() : QIcon(px));
        }
    }
    ui::CommandButton& button_;
};

// A push button that stays down while the model's Value is true. The widget does not decide that
// state: after each click the view reads Value again and shows whatever the model settled on.
class PressButtonView : public ControlView {
public:
    PressButtonView(FormWindow& fw, ui::PressButton& c, QWidget* parent) : ControlView(fw, c), button_(c) {
        auto* b = new QPushButton(parent);
        b->setAutoDefault(false);
        QObject::connect(b, &QPushButton::clicked, b, [this] {
            Enter([this] { UserClickWithFocus(*this); });
            if (!window.dead) Sync(ui::Prop::Value);  // a click that closed the window leaves nothing to show
        });
        widget = b;
    }
    void Sync(ui::Prop p) override {
        ControlView::Sync(p);
        auto* b = static_cast<QPushButton*>(widget.data());
        bool all = p == ui::Prop::Other;
        if (all || p == ui::Prop::Text || p == ui::Prop::Caption) SetButtonText(b, QStr(button_.Text()));
        if (all || p == ui::Prop::Picture) {
            const QPixmap px = QPixmap::fromImage(window.view.Picture(button_.Picture()));
            b->setIcon(px.isNull() ? QIcon() : QIcon(px));
            // The icon keeps the picture's size but is held 6 pixels below the button's in each
            // direction, with width and height limited separately. A picture of 100 by 30 on a
            // button of 48 by 40 gets 42 by 30. The button's size was already set by
            // ControlView::Sync in a full sync.
            if (!px.isNull()) b->setIconSize(px.size().boundedTo(b->size() - QSize(6, 6)));
        }
        if (all || p == ui::Prop::Value) {
            // The button is checkable only while it is down, so a click on a raised one does not
            // latch it before the model has spoken. setCheckable comes first because Qt ignores
            // setChecked(true) on a button that is not checkable.
            b->setCheckable(button_.Value());
            b->setChecked(button_.Value());
        }
        if (all || p == ui::Prop::BackColor || p == ui::Prop::ForeColor) SyncColors(true, true);
    }
    ui::PressButton& button_;
};

class CheckBoxView : public ControlView {
public:
    CheckBoxView(FormWindow& fw, ui::CheckBox& c, QWidget* parent) : ControlView(fw, c), box_(c) {
        auto* b = new QCheckBox(parent);
        // Needed to show Value 2 as the partly checked state. It also makes Qt step through three
        // states on a click, which is why the handler syncs Value afterwards and replaces Qt's
        // choice with the model's. Setting the state from Sync does not emit clicked, so no guard
        // is needed.
        b->setTristate(true);
        QObject::connect(b, &QCheckBox::clicked, b, [this] {
            Enter([this] { UserClickWithFocus(*this); });
            if (!window.dead) Sync(ui::Prop::Value);
        });
        widget = b;
    }
    void Sync(ui::Prop p) override {
        ControlView::Sync(p);
        auto* b = static_cast<QCheckBox*>(widget.data());
        bool all = p == ui::Prop::Other;
        if (all || p == ui::Prop::Caption) SetButtonText(b, QStr(control.Caption()));
        if (all || p == ui::Prop::Value) {
            int v = box_.Value();
            b->setCheckState(v == 1 ? Qt::Checked : v == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
        }
        if (all || p == ui::Prop::BackColor || p == ui::Prop::ForeColor) {
            SyncColors(true, true);
            // A check box does not fill its own background by default; without this the back
            // colour set in the palette would not show behind the caption.
            b->setAutoFillBackground(true);
        }
    }
    ui::CheckBox& box_;
};

class OptionView : public ControlView {
public:
    OptionView(FormWindow& fw, ui::OptionButton& c, QWidget* parent) : ControlView(fw, c), opt_(c) {
        auto* b = new QRadioButton(parent);
        // Qt would otherwise group all radio buttons under the same parent and refuse to uncheck
        // the one that is set. Here the model decides which options are on, and setChecked(false)
        // from Sync has to work for each button alone.
        b->setAutoExclusive(false);
        QObject::connect(b, &QRadioButton::clicked, b, [this] {
            Enter([this] { UserClickWithFocus(*this); });
            if (!window.dead) Sync(ui::Prop::Value);
        });
        widget = b;
    }
    void Sync(ui::Prop p) override {
        ControlView::Sync(p);
        auto* b = static_cast<QRadioButton*>(widget.data());
        bool all = p == ui::Prop::Other;
        if (all || p == ui::Prop::Caption) SetButtonText(b, QStr(control.Caption()));
        if (all || p == ui::Prop::Value) b->setChecked(opt_.Value());
        if (all || p == ui::Prop::BackColor || p == ui::Prop::ForeColor) {
            SyncColors(true, true);
            b->setAutoFillBackground(true);
        }
    }
    ui::OptionButton& opt_;
};

// A plain painted widget: picture boxes, images, shapes, lines, the data-source bar.
class Painted : public QWidget {
public:
    using QWidget::QWidget;
    // Set by the view that owns the look, usually with a lambda that captures the view. It runs
    // only inside paintEvent, with a painter that is good for that call alone. While it is empty,
    // the widget draws nothing.
    std::function<void(QPainter&)> paint;

protected:
    void paintEvent(QPaintEvent*) override {
        if (!paint) return;
        QPainter p(this);
        paint(p);
    }
};

// A frame: an etched rectangle with its caption over the top edge.
class FrameView : public ControlView {
public:
    FrameView(FormWindow& fw, ui::Frame& c, QWidget* parent) : ControlView(fw, c), frame_(c) {
        auto* w = new Painted(parent);
        w->paint = [this](QPainter& p) { Paint(p); };
        widget = w;
    }
    // Painted in layers: the background, the etched border, then a patch that breaks the border
    // and the caption on top. The upper border line is lowered by half the caption's height so
    // that it runs through the middle of the text; at a font height of 16 it lies at 8.
    void Paint(QPainter& p) {
        QRect r = widget->rect();
        p.fillRect(r, ToQColor(control.BackColor()));
        QString caption = QStr(control.Caption());
        QFontMetrics fm(widget->font());
        int top = caption.isEmpty() ? 0 : fm.height() / 2;
        if (frame_.BorderStyle() != 0) {
            // The 2 pixels leave room for the white copy shifted by one. In a widget 100 pixels
            // wide the right edge is drawn grey at 98 and white at 99, the last column.
            QRect e = r.adjusted(0, top, -2, -2);
            p.setPen(QColor(0xA0, 0xA0, 0xA0));
            p.drawRect(e);
            p.setPen(Qt::white);
            p.drawRect(e.translated(1, 1));
        }
        if (!caption.isEmpty()) {
            // The patch is sized from the caption without its "&", because the text is drawn with
            // the mnemonic as an underline and not as a character. It is 4 pixels wider than the
            // text, which starts 2 pixels in.
            QRect t(8, 0, fm.horizontalAdvance(StripMnemonic(caption)) + 4, fm.height());
            p.fillRect(t, ToQColor(control.BackColor()));
            // The caption is drawn by hand, so the palette's grey for disabled widgets does not
            // come by itself and has to be chosen here.
            p.setPen(widget->isEnabled() ? ToQColor(control.ForeColor()) : QColor(0x6D, 0x6D, 0x6D));
            p.setFont(widget->font());
            p.drawText(t.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, caption);
        }
    }
    void Sync(ui::Prop p) override {
        ControlView::Sync(p);
        widget->update();
    }
    ui::Frame& frame_;
};

// A surface that shows its picture unscaled at the top left over the back colour, with a sunken
// edge when BorderStyle is 1. The image is fetched in Sync and kept in picture_, so a repaint does
// not ask the view for it again.
class PictureBoxView : public ControlView {
public:
    PictureBoxView(FormWindow& fw, ui::PictureBox& c, QWidget* parent) : ControlView(fw, c), pic_(c) {
        auto* w = new Painted(parent);
        w->paint = [this](QPainter& p) { Paint(p); };
        widget = w;
    }
    void Paint(QPainter& p) {
        QRect r = widget->rect();
        p.fillRect(r, ToQColor(control.BackColor()));
        if (!picture_.isNull()) p.drawImage(0, 0, picture_);
        if (pic_.BorderStyle() == 1) {
            p.setPen(QColor(0xA0, 0xA0, 0xA0));
            p.drawLine(r.topLeft(), r.topRight());
            p.drawLine(r.topLeft(), r.bottomLeft());
            p.setPen(Qt::white);
            p.drawLine(r.bottomLeft(), r.bottomRight());
            p.drawLine(r.topRight(), r.bottomRight());
            p.setPen(QColor(0x69, 0x69, 0x69));
            p.drawLine(r.left() + 1, r.top() + 1, r.right() - 1, r.top() + 1);
            p.drawLine(r.left() + 1, r.top() + 1, r.left() + 1, r.bottom() - 1);
        }
    }
    void Sync(ui::Prop p) override {
        ControlView::Sync(p);
        bool all = p == ui::Prop::Other;
        if (all || p == ui::Prop::Picture) picture_ = window.view.Picture(pic_.Picture());
        if (all) {
            // Qt's mouse transparency shuts out a widget's child widgets too. A box that contains
            // controls must therefore keep taking the mouse, even when it has no handlers of its
            // own.
            bool hasChildren = false;
            for (ui::Control* o : control.Parent().Controls())
                if (o->Container() == &control) hasChildren = true;
            widget->setAttribute(Qt::WA_TransparentForMouseEvents,
                                 !hasChildren && !pic_.Click && !pic_.DblClick && !HasMouseHandlers(control));
        }
        widget->update();
    }
    ui::PictureBox& pic_;
    QImage picture_;
};

class ImageView : public ControlView {
public:
    ImageView(FormWindow& fw, ui::Image& c, QWidget* parent) : ControlView(fw, c), img_(c) {
        auto* w = new Painted(parent);
        w->paint = [this](QPainter& p) {
            if (picture_.isNull()) return;
            // At its natural size the picture may leave part of the control bare, which is why
            // Sync asks for Stretch before it promises Qt that every pixel gets painted.
            if (!img_.Stretch()) {
                p.drawImage(0, 0, picture_);
                return;
            }
            // The scaled picture is asked for in device pixels so that it stays sharp on a dense
            // screen. A control of 200 by 100 at a ratio of 1.5 needs an image of 300 by 150.
            const qreal ratio = widget->devicePixelRatioF();
            p.drawImage(0, 0, window.view.StretchedPicture(img_.Picture(), picture_, (QSizeF(widget->size()) * ratio).toSize(), ratio));
        };
        widget = w;
    }
    void Sync(ui::Prop p) override {
        ControlView::Sync(p);
        if (p == ui::Prop::Other || p == ui::Prop::Picture) picture_ = window.view.Picture(img_.Picture());
        if (p == ui::Prop::Other)
            widget->setAttribute(Qt::WA_TransparentForMouseEvents, !img_.Click && !HasMouseHandlers(control));
        // A stretched picture without transparency covers the whole control: what lies under it
        // (the window's back colour, filled over a screen-sized welcome picture) is not drawn first.
        widget->setAttribute(Qt::WA_OpaquePaintEvent, img_.Stretch() && !picture_.isNull() && !picture_.hasAlphaChannel());
        widget->update();
    }
    ui::Image& img_;
    QImage picture_;
};

class ShapeView : public ControlView {
public:
    ShapeView(FormWindow& fw, ui::Shape& c, QWidget* parent) : ControlView(fw, c), shape_(c) {
        auto* w = new Painted(parent);
        // A shape is never the target of the mouse; clicks go to whatever lies beneath it.
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
        w->paint = [this](QPainter& p) { Paint(p); };
        widget = w;
    }
    void Paint(QPainter& p) {
        // Smoothing is used for the kinds from 2 up, which have curves. Squares and rectangles
        // keep hard edges.
        p.setRenderHint(QPainter::Antialiasing, shape_.ShapeKind() >= 2);
        int bw = std::max(1, control.GetProp("BorderWidth").AsInt());
        QPen pen(ToQColor(shape_.BorderColor()), bw);
        // The border is dropped only for an explicit number 0. An unset BorderStyle is not a
        // number and keeps the pen, where AsInt alone could not tell the two apart.
        if (control.GetProp("BorderStyle").IsNumber() && control.GetProp("BorderStyle").AsInt() == 0) pen = Qt::NoPen;
        p.setPen(pen);
        bool opaqueBack = control.GetProp("BackStyle").AsInt() == 1;
        // A pen is drawn centred on its outline, so the rectangle is drawn in by half the pen's
        // width to keep the stroke inside the widget. A border of 4 moves the left and top edges
        // in by 2 and the right and bottom by 2.5.
        QRectF r = QRectF(widget->rect()).adjusted(bw / 2.0, bw / 2.0, -bw / 2.0 - 0.5, -bw / 2.0 - 0.5);
        int k = shape_.ShapeKind();
        if (k == 1 || k == 3 || k == 5) {  // square, circle, rounded square: the largest square, centred
            // An area of 100 by 60 gives a side of 60, placed 20 from the left and 0 from the top
            // of the area. The measure is taken after the inset for the border.
            double s = std::min(r.width(), r.height());
            r = QRectF(r.center().x() - s / 2, r.center().y() - s / 2, s, s);
        }
        // The first match wins: FillStyle 0 fills with the fill colour, otherwise an opaque
        // BackStyle fills with the back colour, otherwise the shape is hollow and shows what lies
        // under it.
        QBrush brush = shape_.FillStyle() == 0 ? QBrush(ToQColor(shape_.FillColor()))
                       : opaqueBack            ? QBrush(ToQColor(control.BackColor()))
                                               : QBrush(Qt::NoBrush);
        p.setBrush(brush);
        if (k == 2 || k == 3) p.drawEllipse(r);
        else if (k == 4 || k == 5) p.drawRoundedRect(r, r.width() / 8, r.height() / 8);
        else p.drawRect(r);
    }
    void Sync(ui::Prop p) override {
        ControlView::Sync(p);
        widget->update();
    }
    ui::Shape& shape_;
};

// A line is given by two end points, not by a box. Sync derives the widget's rectangle from them,
// and the paint function turns the same points back into the widget's own coordinates, which keeps
// the slope whichever end comes first.
class LineView : public ControlView {
public:
    LineView(FormWindow& fw, ui::Line& c, QWidget* parent) : ControlView(fw, c), line_(c) {
        auto* w = new Painted(parent);
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
        w->paint = [this](QPainter& p) {
            int bw = std::max(1, control.GetProp("BorderWidth").AsInt());
            p.setPen(QPen(ToQColor(line_.BorderColor()), bw));
            // Takes the widget's position off and adds the container offset it includes. With end
            // points at 10 and 50 pixels and an offset of 5 the widget sits at 15, and the line
            // runs from 10 - 15 + 5 = 0 to 50 - 15 + 5 = 40.
            QPoint o = widget->pos();
            p.drawLine(Px(line_.X1()) - o.x() + off_.x(), Px(line_.Y1()) - o.y() + off_.y(),
                       Px(line_.X2()) - o.x() + off_.x(), Px(line_.Y2()) - o.y() + off_.y());
        };
        widget = w;
    }
    void Sync(ui::Prop p) override {
        ControlView::Sync(p);
        if (p == ui::Prop::Other || p == ui::Prop::Geometry) {
            // Reset first, so that a line without a container, or whose container has no view,
            // does not keep an old offset.
            off_ = {};
            if (ui::Control* cont = control.Container())
                if (ControlView* pv = window.ViewOf(cont)) off_ = pv->ChildOffset();
            int x1 = Px(line_.X1()), x2 = Px(line_.X2()), y1 = Px(line_.Y1()), y2 = Px(line_.Y2());
            int bw = std::max(1, control.GetProp("BorderWidth").AsInt());
            // Replaces the rectangle that ControlView::Sync has just set, so it must come after
            // that call. Adding the border width keeps a level or upright line visible: with y1
            // equal to y2 the height is bw rather than 0.
            widget->setGeometry(std::min(x1, x2) + off_.x(), std::min(y1, y2) + off_.y(), std::abs(x2 - x1) + bw,
                                std::abs(y2 - y1) + bw);
        }
        widget->update();
    }
    ui::Line& line_;
    QPoint off_;
};

// A combo box whose drop-down first tells the model.
class Combo : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> dropping;

protected:
    void showPopup() override {
        // Runs before the base call, so items that the model's handler adds or removes are in
        // place when the list is laid out and opened.
        if (dropping) dropping();
        QComboBox::showPopup();
    }
};

class ComboView : public ControlView {
public:
    ComboView(FormWindow& fw, ui::ComboBox& c, QWidget* parent) : ControlView(fw, c), combo_(c) {
        auto* b = new Combo(parent);
        // Style 2 is the list without free text; the other styles give an edit field. The choice
        // is made once, when the view is built.
        b->setEditable(c.Style() != 2);
        // Keeps Qt from adding typed text to its own items. The widget's indexes must stay equal
        // to the model's, since they are passed across as they are.
        b->setInsertPolicy(QComboBox::NoInsert);
        b->setMaxVisibleItems(8);
        b->dropping = [this] { Enter([this] { combo_.DropDown(); }); };
        // activated is emitted for a choice by the user, not for setCurrentIndex. After the model
        // has had the index the widget is synced again, in case the model ended on another row.
        QObject::connect(b, QOverload<int>::of(&QComboBox::activated), b, [this](int i) {
            if (syncing_) return;
            Enter([this, i] { combo_.SetListIndex(i); });
            if (!window.dead) Sync(ui::Prop::ListIndex);
        });
        widget = b;
    }
    void Sync(ui::Prop p) override {
        ControlView::Sync(p);
        auto* b = static_cast<QComboBox*>(widget.data());
        bool all = p == ui::Prop::Other;
        syncing_ = true;
        if (all || p == ui::Prop::List) {
            b->clear();
            for (int i = 0; i < combo_.ListCount(); ++i) b->addItem(QStr(combo_.List(i)));
        }
        // A rebuilt list has lost its current row, so List restores index and text too. The text
        // is set last because setCurrentIndex writes the row's own text into the edit field, which
        // would wipe out text that matches no row.
        if (all || p == ui::Prop::List || p == ui::Prop::ListIndex || p == ui::Prop::Text) {
            b->setCurrentIndex(combo_.ListIndex());
            if (b->isEditable()) b->setEditText(QStr(combo_.Text()));
        }
        if (all || p == ui::Prop::BackColor || p == ui::Prop::ForeColor) SyncColors(true, true);
        syncing_ = false;
    }
    ui::ComboBox& combo_;
};

class ListBoxView : public ControlView {
public:
    ListBoxView(FormWindow& fw, ui::ListBox& c, QWidget* parent) : ControlView(fw, c), list_(c) {
        auto* l = new QListWidget(parent);
        l->setUniformItemSizes(true);
        QObject::connect(l, &QListWidget::currentRowChanged, l, [this](int r) {
            // currentRowChanged fires for changes by program as well, including the clear and
            // refill in Sync. The flag stops those, and the comparison stops a row the model
            // already has.
            if (syncing_ || r == list_.ListIndex()) return;
            Enter([this, r] { list_.SetListIndex(r); });
            if (!window.dead) Sync(ui::Prop::ListIndex);
        });
        QObject::connect(l, &QListWidget::itemDoubleClicked, l, [this](QListWidgetItem*) {
            Enter([this] { list_.UserDblClick(); });
        });
        widget = l;
    }
    void Sync(ui::Prop p) override {
        ControlView::Sync(p);
        auto* l = static_cast<QListWidget*>(widget.data());
        bool all = p == ui::Prop::Other;
        syncing_ = true;
        if (all || p == ui::Prop::List) {
            l->clear();
            for (int i = 0; i < list_.ListCount(); ++i) l->addItem(QStr(list_.List(i)));
        }
        if (all || p == ui::Prop::List || p == ui::Prop::ListIndex) l->setCurrentRow(list_.ListIndex());
        if (all || p == ui::Prop::BackColor || p == ui::Prop::ForeColor) SyncColors(true, true);
        syncing_ = false;
    }
    ui::ListBox& list_;
};

// Multi-column drop-down lists: the grid maker's list combo and the data-bound list.
class MultiColumnView : public ControlView {
public:
    // The base of both multi-column lists: it owns the widget, the item model and the tree shown
    // as the drop-down, and reads its rows through the virtual methods below. A choice goes to
    // Choose, after which Sync(Prop::Text) shows the model's result.
    MultiColumnView(FormWindow& fw, ui::Control& c, QWidget* parent) : ControlView(fw, c) {
        auto* b = new Combo(parent);
        b->setEditable(true);
        b->setInsertPolicy(QComboBox::NoInsert);
        model_ = new QStandardItemModel(b);
        auto* tree = new QTreeView(b);
        tree->setRootIsDecorated(false);
        tree->setHeaderHidden(true);
        tree->setUniformRowHeights(true);
        tree->setAllColumnsShowFocus(true);
        b->setModel(model_);
        b->setView(tree);
        QObject::connect(b, QOverload<int>::of(&QComboBox::activated), b, [this](int i) {
            if (syncing_) return;
            Enter([this, i] { Choose(i); });
            if (!window.dead) Sync(ui::Prop::Text);
        });
        widget = b;
    }
    // The derived classes answer these from a reference that is set only after this class's
    // constructor has finished, so the constructor must not call them, nor Sync.
    virtual int Count() const = 0;
    virtual const std::vector<std::string>& Cells(int row) const = 0;
    virtual int Current() const = 0;
    virtual void Choose(int row) = 0;
    // 0 means that no width is given, and the tree's own column width is used instead.
    virtual double ColumnWidthPx(int) const { return 0; }
    void Sync(ui::Prop p) override {
        ControlView::Sync(p);
        auto* b = static_cast<QComboBox*>(widget.data());
        bool all = p == ui::Prop::Other;
        syncing_ = true;
        if (all || p == ui::Prop::List) {
            model_->clear();
            int cols = 1;
            for (int r = 0; r < Count(); ++r) {
                QList<QStandardItem*> items;
                for (const auto& cell : Cells(r)) items.append(new QStandardItem(QStr(cell)));
                // Rows may differ in their number of cells; the widest row decides how many
                // columns are measured.
                cols = std::max(cols, static_cast<int>(items.size()));
                model_->appendRow(items);
            }
            auto* tree = static_cast<QTreeView*>(b->view());
            int total = 0;
            for (int c = 0; c < cols; ++c) {
                int w = static_cast<int>(ColumnWidthPx(c));
                if (w > 0) tree->setColumnWidth(c, w);
                total += w > 0 ? w : tree->columnWidth(c);
            }
            // The drop-down may be wider than the combo box but not narrower. Columns of 80 and
            // 120 pixels ask for 220, so a box 150 wide still opens a list of 220.
            tree->setMinimumWidth(std::max(total + 20, b->width()));
        }
        if (all || p == ui::Prop::List || p == ui::Prop::ListIndex || p == ui::Prop::Text) {
            b->setCurrentIndex(Current());
            b->setEditText(QStr(control.Text()));
        }
        if (all || p == ui::Prop::BackColor || p == ui::Prop::ForeColor) SyncColors(true, true);
        syncing_ = false;
    }
    QStandardItemModel* model_;
};

class ListComboView : public MultiColumnView {
public:
    ListComboView(FormWindow& fw, ui::ListCombo& c, QWidget* parent) : MultiColumnView(fw, c, parent), lc_(c) {}
    int Count() const override { return lc_.ListCount(); }
    const std::vector<std::string>& Cells(int r) const override { return lc_.RowCells(r); }
    int Current() const override { return lc_.ListIndex(); }
    void Choose(int r) override { lc_.SetListIndex(r); }
    // Widths are kept in twips and converted here. A row may have more cells than there are
    // declared columns; those extra ones get 0 and so the tree's own width.
    double ColumnWidthPx(int c) const override { return c < lc_.ColumnCount() ? lc_.ColumnWidth(c) / ui::kTwipsPerPixel : 0; }
    ui::ListCombo& lc_;
};

class DataComboView : public MultiColumnView {
public:
    DataComboView(FormWindow& fw, ui::DataCombo& c, QWidget* parent) : MultiColumnView(fw, c, parent), dc_(c) {}
    int Count() const override { return dc_.ListCount(); }
    const std::vector<std::string>& Cells(int r) const override { return dc_.RowCells(r); }
    int Current() const override { return dc_.SelectedRow(); }
    void Choose(int r) override { dc_.ChooseRow(r); }
    ui::DataCombo& dc_;
};

// A QTabBar laid over the top of a painted page body. The bar is only a picture of the model: a
// click goes to SetTab, and Sync then selects the tab the model reports.
class TabSetView : public ControlView {
public:
    TabSetView(FormWindow& fw, ui::TabSet& c, QWidget* parent) : ControlView(fw, c), tabs_(c) {
        auto* w = new Painted(parent);
        bar_ = new QTabBar(w);
        bar_->setDrawBase(false);
        bar_->setExpanding(false);
        bar_->setFocusPolicy(Qt::NoFocus);
        QObject::connect(bar_, &QTabBar::tabBarClicked, bar_, [this](int i) {
            // Qt reports -1 for a click beside the tabs.
            if (syncing_ || i < 0) return;
            Enter([this, i] {
                ui::Form& f = control.Parent();
                // The bar itself refuses the focus, so the move is made through the model before
                // the tab changes, in the same order as for a clicked button.
                if (control.CanTakeFocusNow() && !control.HasFocus()) f.app().MoveFocus(f, &control);
                tabs_.SetTab(i);
            });
            Sync(ui::Prop::CurrentTab);
        });
        w->paint = [this](QPainter& p) {
            // The body starts on the bar's last pixel row, so the two join without a gap: with a
            // bar 25 high its top line is at 24.
            QRect r = widget->rect().adjusted(0, bar_->height() - 1, -1, -1);
            p.fillRect(r, ToQColor(control.BackColor()));
            p.setPen(QColor(0xA0, 0xA0, 0xA0));
            p.drawRect(r);
        };
        widget = w;
    }
    void Sync(ui::Prop p) override {
        ControlView::Sync(p);
        bool all = p == ui::Prop::Other;
        syncing_ = true;
        if (all || p == ui::Prop::Tabs || p == ui::Prop::Caption) {
            while (bar_->count() > tabs_.Tabs()) bar_->removeTab(bar_->count() - 1);
            while (bar_->count() < tabs_.Tabs()) bar_->addTab(QString());
            // The number of tabs was matched by adding or removing at the end, so each caption and
            // visibility is written anew. A hidden tab stays in the bar, which keeps its index
            // equal to the model's.
            for (int i = 0; i < tabs_.Tabs(); ++i) {
                bar_->setTabText(i, QStr(tabs_.TabCaption(i)));
                bar_->setTabVisible(i, tabs_.TabVisible(i));
            }
        }
        // Comes after the visibility changes, because hiding the current tab makes the bar move to
        // another one by itself.
        if (all || p == ui::Prop::Tabs || p == ui::Prop::CurrentTab) bar_->setCurrentIndex(tabs_.Tab());
        if (all || p == ui::Prop::Geometry || p == ui::Prop::Tabs || p == ui::Prop::Font) {
            bar_->setFont(ToQFont(control.GetFont()));
            // Uses the larger of the model's tab height and the height the bar asks for, so a
            // large font is not cut off. The font must be set first, since the size hint depends
            // on it.
            bar_->setGeometry(0, 0, widget->width(), std::max(Px(tabs_.TabHeight()), bar_->sizeHint().height()));
        }
        syncing_ = false;
        widget->update();
    }
    ui::TabSet& tabs_;
    QTabBar* bar_;
};

class CalendarView : public ControlView {
public:
    CalendarView(FormWindow& fw, ui::CalendarControl& c, QWidget* parent) : ControlView(fw, c), cal_(c) {
        auto* w = new QCalendarWidget(parent);
        // Both calendar kinds share this view; the grid lines are the one difference made between
        // them.
        w->setGridVisible(c.GetKind() == ui::Kind::Calendar);
        w->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        w->setLocale(QLocale(QLocale::French, QLocale::France));
        w->setFirstDayOfWeek(Qt::Monday);
        QObject::connect(w, &QCalendarWidget::clicked, w, [this](QDate d) {
            if (syncing_) return;
            Enter([this, d] { cal_.UserChooseDay(d.year(), d.month(), d.day()); });
            if (!window.dead) Sync(ui::Prop::Value);
        });
        widget = w;
    }
    void Sync(ui::Prop p) override {
        ControlView::Sync(p);
        syncing_ = true;
        if (p == ui::Prop::Other || p == ui::Prop::Value)
            static_cast<QCalendarWidget*>(widget.data())->setSelectedDate(QDate(cal_.Year(), cal_.Month(), cal_.Day()));
        syncing_ = false;
    }
    ui::CalendarControl& cal_;
};

class UpDownView : public ControlView {
public:
    UpDownView(FormWindow& fw, ui::UpDown& c, QWidget* parent) : ControlView(fw, c), ud_(c) {
        auto* w = new QWidget(parent);
        auto* up = new QToolButton(w);
        auto* down = new QToolButton(w);
        up->setArrowType(Qt::UpArrow);
        down->setArrowType(Qt::DownArrow);
        // A button held down keeps emitting clicked, and each repeat is a separate UpClick or
        // DownClick in the model.
        up->setAutoRepeat(true);
        down->setAutoRepeat(true);
        up->setFocusPolicy(Qt::NoFocus);
        down->setFocusPolicy(Qt::NoFocus);
        QObject::connect(up, &QToolButton::clicked, up, [this] { Enter([this] { ud_.UpClick(); }); });
        QObject::connect(down, &QToolButton::clicked, down, [this] { Enter([this] { ud_.DownClick(); }); });
        up_ = up;
        down_ = down;
        widget = w;
    }
    void Sync(ui::Prop p) override {
        ControlView::Sync(p);
        // The height is read after ControlView::Sync has applied the geometry. For an odd height
        // the lower button gets the extra pixel: 25 is split into 12 and 13, with no row left
        // uncovered.
        int h = widget->height();
        up_->setGeometry(0, 0, widget->width(), h / 2);
        down_->setGeometry(0, h / 2, widget->width(), h - h / 2);
    }
    ui::UpDown& ud_;
    QToolButton* up_;
    QToolButton* down_;
};

class DriveListView : public ControlView {
public:
    DriveListView(FormWindow& fw, ui::DriveList& c, QWidget* parent) : ControlView(fw, c), dl_(c) {
        auto* b = new Combo(parent);
        QObject::connect(b, QOverload<int>::of(&QComboBox::activated), b, [this, b](int i) {
            if (syncing_) return;
            // The text is copied out before the model is called, since a sync during that call
            // clears the items and may change what index i refers to.
            std::string d = Str(b->itemText(i));
            Enter([this, d] { dl_.SetDrive(d); });
            if (!window.dead) Sync(ui::Prop::Text);
        });
        widget = b;
    }
    void Sync(ui::Prop p) override {
        ControlView::Sync(p);
        auto* b = static_cast<QComboBox*>(widget.data());
        // The list is rebuilt on every sync, whatever property changed. The box is not editable,
        // so setCurrentText selects the entry with that text and changes nothing if there is none.
        syncing_ = true;
        b->clear();
        for (const auto& d : dl_.List()) b->addItem(QStr(d));
        b->setCurrentText(QStr(dl_.Drive()));
        syncing_ = false;
    }
    ui::DriveList& dl_;
};

// Shows the current folder as the first row and its subfolders below. Each row carries the path it
// leads to as user data, so the double-click handler need not work it out from the text shown.
class DirListView : public ControlView {
public:
    DirListView(FormWindow& fw, ui::DirList& c, QWidget* parent) : ControlView(fw, c), dl_(c) {
        auto* l = new QListWidget(parent);
        QObject::connect(l, &QListWidget::itemDoubleClicked, l, [this](QListWidgetItem* it) {
            if (syncing_) return;
            // Copied before the model is called: the resulting Sync clears the list and deletes
            // the item that "it" points to.
            std::string target = it->data(Qt::UserRole).toString().toStdString();
            Enter([this, target] { dl_.SetPath(target); });
            if (!window.dead) Sync(ui::Prop::Text);
        });
        widget = l;
    }
    void Sync(ui::Prop p) override {
        ControlView::Sync(p);
        auto* l = static_cast<QListWidget*>(widget.data());
        syncing_ = true;
        l->clear();
        QString path = QStr(dl_.Path());
        QDir dir(path);
        // The folder shown open, its subfolders closed beneath it, with the style's own pictures
        // (a character for a folder is missing from most fonts and drew as an empty box).
        auto* up = new QListWidgetItem(l->style()->standardIcon(QStyle::SP_DirOpenIcon),
                                       path.isEmpty() ? QString("\\") : path, l);
        QDir parent = dir;
        // The first row leads one level up: with "/home/docs" open it holds "/home". When there is
        // no parent to go to, cdUp fails and the row leads to the folder itself.
        up->setData(Qt::UserRole, parent.cdUp() ? parent.path() : dir.path());
        for (const auto& sub : dl_.List()) {
            auto* it = new QListWidgetItem(l->style()->standardIcon(QStyle::SP_DirClosedIcon),
                                           QFileInfo(QStr(sub)).fileName(), l);
            // filePath joins a bare name to the current folder and returns an absolute path
            // unchanged, so either form in the list gives a usable target. The row itself shows
            // just the last part of the name.
            it->setData(Qt::UserRole, dir.filePath(QStr(sub)));
        }
        syncing_ = false;
    }
    ui::DirList& dl_;
};

// The data-source control's bar: first, previous, caption, next, last.
class DataSourceView : public ControlView {
public:
    DataSourceView(FormWindow& fw, ui::DataSource& c, QWidget* parent) : ControlView(fw, c), ds_(c) {
        auto* w = new QWidget(parent);
        auto* lay = new QHBoxLayout(w);
        lay->setContentsMargins(0, 0, 0, 0);
        lay->setSpacing(0);
        // Builds one button of the bar. The action is copied into the connection, so it outlives
        // this local helper, and it runs through Enter like other user input. The buttons refuse
        // the focus, so a click leaves it where it was.
        auto button = [&](const QString& t, std::function<void()> act) {
            auto* b = new QToolButton(w);
            b->setText(t);
            b->setFocusPolicy(Qt::NoFocus);
            QObject::connect(b, &QToolButton::clicked, b, [this, act] { Enter(act); });
            return b;
        };
        lay->addWidget(button(QString::fromUtf8("|\u25C0"), [this] { ds_.MoveFirst(); }));
        lay->addWidget(button(QString::fromUtf8("\u25C0"), [this] { ds_.MovePrevious(); }));
        caption_ = new QLabel(w);
        caption_->setAutoFillBackground(true);
        caption_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // The stretch factor gives the caption all the width the four buttons leave over.
        lay->addWidget(caption_, 1);
        lay->addWidget(button(QString::fromUtf8("\u25B6"), [this] { ds_.MoveNext(); }));
        lay->addWidget(button(QString::fromUtf8("\u25B6|"), [this] { ds_.MoveLast(); }));
        widget = w;
    }
    void Sync(ui::Prop p) override {
        ControlView::Sync(p);
        caption_->setText(QStr(control.Caption()));
    }
    ui::DataSource& ds_;
    QLabel* caption_;
};

// A thin adapter: the drawing and scrolling are in GridView, and this class passes the model's
// notifications on. Changes to a range of cells come through CellsChanged and need no full Sync.
class GridControlView : public ControlView {
public:
    GridControlView(FormWindow& fw, ui::Grid& g, QWidget* parent) : ControlView(fw, g), grid_(g) {
        view_ = new GridView(*this, g, parent);
        widget = view_;
    }
    void Sync(ui::Prop p) override {
        ControlView::Sync(p);
        // Scrolls to the active cell first, so that the refresh below already draws the new
        // position.
        if (p == ui::Prop::ActiveCell) view_->EnsureActiveVisible();
        view_->Refresh();
    }
    void CellsChanged(int c, int r, int c2, int r2) override { view_->CellsChanged(c, r, c2, r2); }
    bool OwnMouse() const override { return true; }
    ui::Grid& grid_;
    GridView* view_;
};

// The page view: a bar (first, previous, "n / N", next, last, zoom, print) over the current page.
// Only the page in sight is made and drawn; it is kept until the page or the document changes.
class PageArea : public QAbstractScrollArea {
public:
    explicit PageArea(ui::PageView& pv, QWidget* parent) : QAbstractScrollArea(parent), pv_(pv) {
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        viewport()->setAutoFillBackground(true);
        QPalette pal = viewport()->palette();
        pal.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
        viewport()->setPalette(pal);
    }
    // Forgets the cached page before laying out. Without that, a rebuilt document showing the same
    // page number would keep its old content, because Ensure compares only the index. The view
    // also goes back to the top of the page.
    void Reset() {
        cachedIndex_ = -1;
        verticalScrollBar()->setValue(0);
        Relayout();
    }
    void Relayout() {
        // The page has to be there first, since its size goes into PagePixels and so into the
        // scroll ranges.
        Ensure();
        QSize sz = PagePixels();
        // The scrollable length is the page plus a gap on both sides, less what is visible. A page
        // of 800 pixels in a viewport of 600 gives 800 + 24 - 600 = 224; a page that fits gives 0.
        horizontalScrollBar()->setRange(0, std::max(0, sz.width() + 2 * kGap - viewport()->width()));
        verticalScrollBar()->setRange(0, std::max(0, sz.height() + 2 * kGap - viewport()->height()));
        horizontalScrollBar()->setPageStep(viewport()->width());
        verticalScrollBar()->setPageStep(viewport()->height());
        verticalScrollBar()->setSingleStep(20);
        viewport()->update();
    }
    double Scale() const {  // device pixels per twip
        if (!have_) return 1.0 / 15;
        // The lower limit of 50 keeps the scale positive when the viewport is smaller than its
        // margins. Fitting to width divides pixels by twips: a viewport of 624 leaves 600, and a
        // page 12000 twips wide gets a scale of 0.05.
        double vw = std::max(50, viewport()->width() - 2 * kGap), vh = std::max(50, viewport()->height() - 2 * kGap);
        switch (pv_.Zoom()) {
        case ui::PageView::ZoomPageWidth: return vw / page_.width;
        // The smaller of the two ratios, so that both the width and the height of the page fit.
        case ui::PageView::ZoomWholePage: return std::min(vw / page_.width, vh / page_.height);
        default: return pv_.Zoom() / 100.0 / ui::kTwipsPerPixel;
        }
    }

protected:
    void resizeEvent(QResizeEvent*) override { Relayout(); }
    // Repaints instead of shifting the pixels already drawn; paintEvent reads the scroll bars'
    // values itself to place the page.
    void scrollContentsBy(int, int) override { viewport()->update(); }
    void paintEvent(QPaintEvent*) override {
        Ensure();
        QPainter p(viewport());
        p.fillRect(viewport()->rect(), QColor(0x80, 0x80, 0x80));
        if (!have_) return;
        QSize sz = PagePixels();
        // Centres a page narrower than the viewport and otherwise starts it at the gap. A page 400
        // wide in 1000 pixels starts at 300; one 990 wide would start at 5 and is held at 12.
        // Downwards the page is not centred.
        int x = std::max(kGap, (viewport()->width() - sz.width()) / 2) - horizontalScrollBar()->value();
        int y = kGap - verticalScrollBar()->value();
        // The shadow is drawn first, so the white sheet covers all but a strip of 4 pixels at its
        // right and bottom.
        p.fillRect(QRect(x + 4, y + 4, sz.width(), sz.height()), QColor(0x50, 0x50, 0x50));
        p.fillRect(QRect(x, y, sz.width(), sz.height()), Qt::white);
        // Content that reaches past the edge of the sheet is cut off there rather than drawn on
        // the grey surround.
        p.setClipRect(QRect(x, y, sz.width(), sz.height()));
        DrawPage(p, page_, QPointF(x, y), Scale());
    }

private:
    static constexpr int kGap = 12;
    // Makes page_ match the model's current page. CurrentPage counts from 1, so page 3 is index 2.
    // As long as the index is unchanged the stored page is reused, which lets painting and
    // resizing call this freely.
    void Ensure() {
        int want = pv_.CurrentPage() - 1;
        if (want == cachedIndex_ && (want < 0 || have_)) return;
        cachedIndex_ = want;
        have_ = want >= 0;
        if (have_) page_ = pv_.CurrentPageContent();
    }
    QSize PagePixels() const {
        if (!have_) return {};
        double s = Scale();
        return QSize(static_cast<int>(page_.width * s), static_cast<int>(page_.height * s));
    }
    ui::PageView& pv_;
    ui::Page page_;
    int cachedIndex_ = -1;
    bool have_ = false;
};

// Puts a row of controls above a PageArea. The buttons and the zoom box only call the model; the
// label, the zoom shown and the page drawn change when the model's notification comes back through
// Sync.
class PageViewView : public ControlView {
public:
    PageViewView(FormWindow& fw, ui::PageView& c, QWidget* parent) : ControlView(fw, c), pv_(c) {
        auto* w = new QWidget(parent);
        auto* col = new QVBoxLayout(w);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(0);
        auto* bar = new QWidget(w);
        auto* lay = new QHBoxLayout(bar);
        lay->setContentsMargins(4, 2, 4, 2);
        lay->setSpacing(2);
        // Each button is added to the layout as it is made, so the order of these calls, with the
        // label and the spacings between them, is the order on screen.
        auto button = [&](const QString& t, const QString& tip, std::function<void()> act) {
            auto* b = new QToolButton(bar);
            b->setText(t);
            b->setToolTip(tip);
            b->setFocusPolicy(Qt::NoFocus);
            b->setAutoRaise(true);
            QObject::connect(b, &QToolButton::clicked, b, [this, act] { Enter(act); });
            lay->addWidget(b);
            return b;
        };
        button(QString::fromUtf8("|\u25C0"), QString::fromUtf8("Première page"), [this] { pv_.ShowFirstPage(); });
        button(QString::fromUtf8("\u25C0"), QString::fromUtf8("Page précédente"), [this] { pv_.ShowPreviousPage(); });
        label_ = new QLabel(bar);
        label_->setMinimumWidth(90);
        label_->setAlignment(Qt::AlignCenter);
        lay->addWidget(label_);
        button(QString::fromUtf8("\u25B6"), QString::fromUtf8("Page suivante"), [this] { pv_.ShowNextPage(); });
        button(QString::fromUtf8("\u25B6|"), QString::fromUtf8("Dernière page"), [this] { pv_.ShowLastPage(); });
        lay->addSpacing(16);
        zoom_ = new QComboBox(bar);
        zoom_->setFocusPolicy(Qt::NoFocus);
        // The item's data holds the zoom value for SetZoom and its text is only for display. The
        // two fit modes use their named constants in the same place where the others hold a
        // percentage.
        zoom_->addItem(QString::fromUtf8("Largeur de page"), int(ui::PageView::ZoomPageWidth));
        zoom_->addItem(QString::fromUtf8("Page entière"), int(ui::PageView::ZoomWholePage));
        zoom_->addItem(QString::fromUtf8("100 %"), 100);
        QObject::connect(zoom_, &QComboBox::activated, zoom_, [this](int i) {
            int z = zoom_->itemData(i).toInt();
            Enter([this, z] { pv_.SetZoom(z); });
        });
        lay->addWidget(zoom_);
        lay->addSpacing(16);
        button(QString::fromUtf8("Imprimer"), QString::fromUtf8("Imprimer"), [this] { pv_.PrintReport(); });
        lay->addStretch(1);
        col->addWidget(bar);
        area_ = new PageArea(pv_, w);
        area_->setFocusPolicy(Qt::NoFocus);
        col->addWidget(area_, 1);
        widget = w;
    }
    void Sync(ui::Prop p) override {
        ControlView::Sync(p);
        bool all = p == ui::Prop::Other;
        label_->setText(QStr(pv_.PageLabel()));
        if (all || p == ui::Prop::Layout) {
            // A zoom set from elsewhere may not be in the list. At 75 nothing is found, so an
            // entry "75 %" is added and selected; the next time findData finds it and no second
            // one is added.
            int i = zoom_->findData(pv_.Zoom());
            if (i < 0) {
                zoom_->addItem(QString::number(pv_.Zoom()) + " %", pv_.Zoom());
                i = zoom_->count() - 1;
            }
            zoom_->setCurrentIndex(i);
        }
        // A new document or page needs Reset, which fetches the content again and returns to the
        // top. A change of zoom or size needs only Relayout, which recomputes the scroll ranges
        // and keeps the stored page.
        if (all || p == ui::Prop::List || p == ui::Prop::Value) area_->Reset();
        else if (p == ui::Prop::Layout || p == ui::Prop::Geometry) area_->Relayout();
    }
    ui::PageView& pv_;
    QLabel* label_;
    QComboBox* zoom_;
    PageArea* area_;
};

}  // namespace

// Builds the view for a control according to its kind. The casts are not checked at run time, so
// each kind must belong to exactly the class it is cast to. Kinds without a visible widget give a
// null pointer, as does a kind with no case here, so the caller has to test the result. The view
// is not synced yet: it shows the model's values only after a Sync(Prop::Other).
std::unique_ptr<ControlView> MakeControlView(FormWindow& fw, ui::Control& c, QWidget* parent) {
    using K = ui::Kind;
    std::unique_ptr<ControlView> v;
    switch (c.GetKind()) {
    case K::Label: v = std::make_unique<LabelView>(fw, static_cast<ui::Label&>(c), parent); break;
    case K::TextBox: v = std::make_unique<TextBoxView>(fw, static_cast<ui::TextBox&>(c), parent); break;
    case K::CommandButton: v = std::make_unique<CommandButtonView>(fw, static_cast<ui::CommandButton&>(c), parent); break;
    case K::PressButton: v = std::make_unique<PressButtonView>(fw, static_cast<ui::PressButton&>(c), parent); break;
    case K::CheckBox: v = std::make_unique<CheckBoxView>(fw, static_cast<ui::CheckBox&>(c), parent); break;
    case K::OptionButton: v = std::make_unique<OptionView>(fw, static_cast<ui::OptionButton&>(c), parent); break;
    case K::Frame: v = std::make_unique<FrameView>(fw, static_cast<ui::Frame&>(c), parent); break;
    case K::PictureBox: v = std::make_unique<PictureBoxView>(fw, static_cast<ui::PictureBox&>(c), parent); break;
    case K::Image: v = std::make_unique<ImageView>(fw, static_cast<ui::Image&>(c), parent); break;
    case K::Shape: v = std::make_unique<ShapeView>(fw, static_cast<ui::Shape&>(c), parent); break;
    case K::Line: v = std::make_unique<LineView>(fw, static_cast<ui::Line&>(c), parent); break;
    case K::ComboBox: v = std::make_unique<ComboView>(fw, static_cast<ui::ComboBox&>(c), parent); break;
    case K::ListBox: v = std::make_unique<ListBoxView>(fw, static_cast<ui::ListBox&>(c), parent); break;
    case K::ListCombo: v = std::make_unique<ListComboView>(fw, static_cast<ui::ListCombo&>(c), parent); break;
    case K::DataCombo: v = std::make_unique<DataComboView>(fw, static_cast<ui::DataCombo&>(c), parent); break;
    case K::TabSet: v = std::make_unique<TabSetView>(fw, static_cast<ui::TabSet&>(c), parent); break;
    case K::Calendar:
    case K::MonthView: v = std::make_unique<CalendarView>(fw, static_cast<ui::CalendarControl&>(c), parent); break;
    case K::UpDown: v = std::make_unique<UpDownView>(fw, static_cast<ui::UpDown&>(c), parent); break;
    case K::DriveList: v = std::make_unique<DriveListView>(fw, static_cast<ui::DriveList&>(c), parent); break;
    case K::DirList: v = std::make_unique<DirListView>(fw, static_cast<ui::DirList&>(c), parent); break;
    case K::DataSource: v = std::make_unique<DataSourceView>(fw, static_cast<ui::DataSource&>(c), parent); break;
    case K::Grid: v = std::make_unique<GridControlView>(fw, static_cast<ui::Grid&>(c), parent); break;
    case K::PageView: v = std::make_unique<PageViewView>(fw, static_cast<ui::PageView&>(c), parent); break;
    case K::Timer:
    case K::Menu:
    case K::ImageList: return nullptr;
    }
    if (v && v->widget) {
        QWidget* w = v->widget;
        // StrongFocus takes the focus by Tab and by click but not by the mouse wheel. It is set on
        // the outer widget from the model's CanFocus; the inner buttons and bars refuse the focus
        // in their own constructors.
        w->setFocusPolicy(c.CanFocus() ? Qt::StrongFocus : Qt::NoFocus);
        // Set here as well as in Sync, so the widget can be traced to its control even before the
        // first sync.
        w->setProperty("korvControl", QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(&c)));
        // Without tracking, Qt reports mouse moves only while a button is held. The grid gets them
        // in any case, other controls only if a mouse handler is set at the time the view is made.
        if (c.GetKind() == K::Grid) w->setMouseTracking(true);
        else if (HasMouseHandlers(c)) w->setMouseTracking(true);
    }
    return v;
}

}  // namespace qtview
