// Message boxes, input boxes and pop-up menus of the model, with French buttons.
#include <QApplication>
#include <QCursor>
#include <QGridLayout>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include "internal.h"

namespace qtview {

namespace {

QWidget* OwnerWindow(View::Impl& v) {
    if (ui::Form* f = v.app.ActiveForm())
        if (FormWindow* w = v.WindowOf(*f))
            if (w->isVisible()) return w;
    return QApplication::activeWindow();
}

// A message box in the middle of the screen, as the platform shows them, not over its owner (the
// main menu is a strip along the top of the screen).
class CentredBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;
    // Wide enough for its title too, beside the title bar's icon and buttons: a short message left
    // the window manager to cut the program's name. The box sizes itself from its layout.
    void KeepTitleWhole() {
        constexpr int kTitleBarRoom = 120;  // the title bar's icon, buttons and margins, in pixels
        auto* grid = qobject_cast<QGridLayout*>(layout());
        if (!grid) return;
        grid->addItem(new QSpacerItem(fontMetrics().horizontalAdvance(windowTitle()) + kTitleBarRoom, 0),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }

protected:
    void showEvent(QShowEvent* e) override {
        QMessageBox::showEvent(e);  // sizes the box to its text
        const QScreen* screen = windowHandle() && windowHandle()->screen() ? windowHandle()->screen()
                                                                          : QGuiApplication::primaryScreen();
        if (!screen) return;
        const QRect area = screen->geometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
};

}  // namespace

int View::Impl::MsgBox(const std::string& prompt, int buttons, const std::string& title) {
    QPointer<QWidget> owner = OwnerWindow(*this);
    CentredBox box(owner);
    box.setWindowTitle(QStr(title));
    box.setText(QStr(prompt));
    box.setTextFormat(Qt::PlainText);
    switch (buttons & 0x70) {
    case ui::vbCritical: box.setIcon(QMessageBox::Critical); break;
    case ui::vbQuestion: box.setIcon(QMessageBox::Question); break;
    case ui::vbExclamation: box.setIcon(QMessageBox::Warning); break;
    case ui::vbInformation: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
    }
    struct B {
        const char* text;
        int result;
        QMessageBox::ButtonRole role;
    };
    std::vector<B> set;
    switch (buttons & 0x7) {
    case ui::vbOKCancel: set = {{"OK", ui::vbOK, QMessageBox::AcceptRole}, {"Annuler", ui::vbCancel, QMessageBox::RejectRole}}; break;
    case ui::vbAbortRetryIgnore:
        set = {{"&Abandonner", ui::vbAbort, QMessageBox::RejectRole},
               {"&Réessayer", ui::vbRetry, QMessageBox::AcceptRole},
               {"&Ignorer", ui::vbIgnore, QMessageBox::AcceptRole}};
        break;
    case ui::vbYesNoCancel:
        set = {{"&Oui", ui::vbYes, QMessageBox::YesRole}, {"&Non", ui::vbNo, QMessageBox::NoRole},
               {"Annuler", ui::vbCancel, QMessageBox::RejectRole}};
        break;
    case ui::vbYesNo: set = {{"&Oui", ui::vbYes, QMessageBox::YesRole}, {"&Non", ui::vbNo, QMessageBox::NoRole}}; break;
    case ui::vbRetryCancel:
        set = {{"&Réessayer", ui::vbRetry, QMessageBox::AcceptRole}, {"Annuler", ui::vbCancel, QMessageBox::RejectRole}};
        break;
    default: set = {{"OK", ui::vbOK, QMessageBox::AcceptRole}}; break;
    }
    std::vector<QPushButton*> made;
    for (const B& b : set) {
        QPushButton* p = box.addButton(QString::fromUtf8(b.text), b.role);
        p->setMinimumWidth(75);
        made.push_back(p);
    }
    size_t def = (buttons & 0x300) == ui::vbDefaultButton3 ? 2 : (buttons & 0x300) == ui::vbDefaultButton2 ? 1 : 0;
    if (def >= made.size()) def = 0;
    box.setDefaultButton(made[def]);
    // Esc answers Cancel where there is one, OK on a box with OK alone; Yes/No boxes need a choice.
    QPushButton* escape = nullptr;
    for (size_t i = 0; i < set.size(); ++i)
        if (set[i].result == ui::vbCancel) escape = made[i];
    if (!escape && set.size() == 1) escape = made[0];
    box.setEscapeButton(escape);
    box.KeepTitleWhole();  // last: setting the icon lays the box out anew
    int savedCursors = overrideCursors;
    for (int i = 0; i < savedCursors; ++i) QApplication::restoreOverrideCursor();
    box.exec();
    GiveBackActivation();
    for (int i = 0; i < savedCursors; ++i) QApplication::setOverrideCursor(Qt::WaitCursor);
    EndIfEnded();
    QAbstractButton* clicked = box.clickedButton();
    for (size_t i = 0; i < made.size(); ++i)
        if (clicked == made[i]) return set[i].result;
    return escape ? set[static_cast<size_t>(std::find(made.begin(), made.end(), escape) - made.begin())].result
                  : set[0].result;
}

std::optional<std::string> View::Impl::InputBox(const std::string& prompt, const std::string& title,
                                                const std::string& defaultText) {
    QPointer<QWidget> owner = OwnerWindow(*this);
    QInputDialog dlg(owner);
    dlg.setWindowTitle(QStr(title));
    dlg.setLabelText(QStr(prompt));
    dlg.setTextValue(QStr(defaultText));
    dlg.setInputMode(QInputDialog::TextInput);
    dlg.setOkButtonText("OK");
    dlg.setCancelButtonText("Annuler");
    dlg.setMinimumWidth(360);
    int result = dlg.exec();
    GiveBackActivation();
    EndIfEnded();
    if (result != QDialog::Accepted) return std::nullopt;
    return Str(dlg.textValue());
}

// The model's active window is the active one again once a box is gone, its focused control with
// the keyboard's focus: a window manager left to choose may hand the activation to another window
// (a tool window, one kept out of the task bar, is passed over), where the user's next keys would go.
void View::Impl::GiveBackActivation() {
    reassertions = 3;
    ActivateModelWindow();
}

void View::Impl::ActivateModelWindow() {
    ui::Form* f = app.ActiveForm();
    FormWindow* w = f ? WindowOf(*f) : nullptr;
    if (!w || w->dead || !w->isVisible()) return;
    w->raise();
    w->activateWindow();
    w->FocusModel();
}

ui::Menu* View::Impl::PopupMenu(ui::Form& form, ui::Menu& menu, double x, double y) {
    FormWindow* w = EnsureWindow(form);
    std::unique_ptr<QMenu> m(w->MenuFor(menu));
    QPoint at = (x < 0 || y < 0) ? QCursor::pos() : w->Client()->mapToGlobal(QPoint(Px(x), Px(y)));
    QAction* chosen = nullptr;
    QObject::connect(m.get(), &QMenu::triggered, m.get(), [&chosen](QAction* a) { chosen = a; });
    if (QAction* a = m->exec(at)) chosen = a;
    GiveBackActivation();
    EndIfEnded();
    if (!chosen) return nullptr;
    QVariant v = chosen->data();
    if (!v.isValid()) return nullptr;
    return reinterpret_cast<ui::Menu*>(v.value<quintptr>());
}

}  // namespace qtview
