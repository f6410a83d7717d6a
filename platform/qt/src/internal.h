// Inside the Qt view: the view's state, the window widget, the control widgets and the grid.
#pragma once

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "qtview/qt.h"
#include "qtview/view.h"
#include "ui/app.h"

class QDialog;
class QMenu;
class QAction;

namespace qtview {

class FormWindow;
class ControlView;

inline int Px(double twips) { return static_cast<int>(twips / ui::kTwipsPerPixel + (twips >= 0 ? 0.5 : -0.5)); }
inline double Twips(double px) { return px * ui::kTwipsPerPixel; }
QString QStr(const std::string& s);
std::string Str(const QString& s);
// Index in UTF-16 units of a position in characters (code points), and back.
int Utf16Index(const QString& s, int chars);
int CharIndex(const QString& s, int utf16);
// A caption with the platform's "&" mnemonics, without them ("&&" gives "&").
QString StripMnemonic(const QString& s);
// The shift mask (1 Shift, 2 Ctrl, 4 Alt) of Qt modifiers.
int ShiftMask(Qt::KeyboardModifiers m);
int ButtonMask(Qt::MouseButtons b);
int ButtonOf(Qt::MouseButton b);
// A keystroke of a Qt key event as the model receives it; keyCode 0 when the key means nothing.
ui::KeyStroke KeyStrokeOf(int qtKey, Qt::KeyboardModifiers mods, const QString& text);
// The toolkit's key for a key code of the model (Qt::Key_unknown when it has none).
int QtKeyOf(int keyCode);
// The frame the model's designs were drawn with (twips): border on each side, title bar. Pictures
// of windows draw it; the window system's own frame is the model's (ui::Form::FrameHeight).
double BorderTwips(const ui::FormDesign& d);
double TitleTwips(const ui::FormDesign& d);
// Height of a menu bar, pixels.
inline constexpr int kMenuBarPx = 20;

// ---------------------------------------------------------------------------------------------

struct View::Impl : QObject, ui::AppObserver, ui::DialogService, ui::ModalLoop {
    Impl(View& v, ui::App& a);
    ~Impl() override;

    View& view;
    ui::App& app;
    std::map<ui::Form*, FormWindow*> windows;  // top-level widgets, deleted by deleteLater
    std::vector<QEventLoop*> loops;            // main loop then nested modal loops
    QTimer timer;                              // the model's next timer
    bool inEnter = false;
    bool passKeys = false;  // keys the view itself sends to the toolkit: the model does not see them
    QPointer<QAction> titleBeforeAlt;  // the menu bar's title in use when Alt was pressed in its menu
    int overrideCursors = 0;
    std::string printerName;                   // chosen in the set-up dialog
    int printerOrientation = 0;
    std::vector<std::string> printModuleFiles;  // where the print module is looked for; empty: the usual places
    std::unique_ptr<ui::PageOutput> pageOutput;
    std::unique_ptr<ui::GridOutput> gridOutput;
    ui::GridOutput* nextGridOutput = nullptr;  // the export side (workbook layer)

    // Runs fn as one event of the model; the model's errors become a message box.
    void Enter(const std::function<void()>& fn);
    FormWindow* WindowOf(ui::Form& f) const;
    FormWindow* EnsureWindow(ui::Form& f);
    void ScheduleTimer();
    void QuitLoops();
    void CheckEnd();
    // Throws EndProgram when the program ended while a box, a menu or a modal window was open,
    // so that the handler that opened it stops there.
    void EndIfEnded();
    void Clipboard(const ui::KeyStroke& k);
    // After a box (message, input, pop-up menu, common dialog): the model's active window made the
    // window system's active one again, with the Qt focus on its focused control; again (a few
    // times at most) when the window manager hands the activation to another window before the
    // user acts (see ui::App::Box_Shown).
    void GiveBackActivation();
    void ActivateModelWindow();
    int reassertions = 0;
    // A common dialog of the toolkit run as a box of the model; its result.
    int ExecDialog(QDialog& dialog);

    // AppObserver
    void FormLoaded(ui::Form&) override;
    void FormUnloaded(ui::Form&) override;
    void FormShown(ui::Form&, bool modal) override;
    void FormHidden(ui::Form&) override;
    void ActiveFormChanged(ui::Form*) override;
    void FocusChanged(ui::Control*) override;
    void MousePointerChanged(int) override;
    void Beeped() override;
    void PicturePreload(const std::string& path) override;
    // A picture by its file: read on a thread when it was announced, else read now; read once
    // while the file stays as it was.
    QImage Picture(const std::string& path);
    std::map<std::string, std::future<QImage>> preloads;
    struct Read_Picture {
        QImage image;
        std::pair<qint64, qint64> stamp;  // the file's size and time of last change when read
    };
    std::map<std::string, Read_Picture> pictures;
    // The picture of that file (as Picture gave it) stretched to a size of pixels, for a screen of
    // `ratio` pixels to a point: scaled once, and kept scaled in the user's cache folder for the
    // next start.
    QImage StretchedPicture(const std::string& path, const QImage& picture, QSize size, qreal ratio);
    std::map<std::pair<std::string, std::pair<int, int>>, Read_Picture> stretched;
    void ProgramEnded() override;
    void TimersChanged() override;
    bool KeyToMenu(const ui::KeyStroke& k) override;
    void OpenMenuTitle(ui::Menu& title) override;
    // DialogService
    int MsgBox(const std::string& prompt, int buttons, const std::string& title) override;
    std::optional<std::string> InputBox(const std::string& prompt, const std::string& title,
                                        const std::string& defaultText) override;
    ui::Menu* PopupMenu(ui::Form& form, ui::Menu& menu, double x, double y) override;
    // ModalLoop
    void Run(ui::Form& form) override;

    bool eventFilter(QObject* o, QEvent* e) override;
};

// ---------------------------------------------------------------------------------------------

// One control drawn as a widget. Subclasses per kind keep the widget in step with the model and
// wire the widget's signals back to the model through the view.
class ControlView {
public:
    ControlView(FormWindow& fw, ui::Control& c) : window(fw), control(c) {}
    virtual ~ControlView() = default;
    FormWindow& window;
    ui::Control& control;
    QPointer<QWidget> widget;  // owned by its Qt parent

    // Brings the widget in step with one property of the model (Prop::Other: everything).
    virtual void Sync(ui::Prop p);
    // Where the controls this one contains are put.
    virtual QWidget* ChildHost() { return widget; }
    // Offset of the child area inside the widget (the tab set's strip).
    virtual QPoint ChildOffset() const { return {}; }
    virtual void CellsChanged(int, int, int, int) {}
    // Does the view pass the mouse to the model for this widget (the grid does its own)?
    virtual bool OwnMouse() const { return false; }

protected:
    void SyncGeometry();
    void SyncFont();
    void SyncColors(bool back, bool fore);
    void Enter(const std::function<void()>& fn);
    bool syncing_ = false;
};

std::unique_ptr<ControlView> MakeControlView(FormWindow& fw, ui::Control& c, QWidget* parent);

// ---------------------------------------------------------------------------------------------

// A window of the model: a top-level widget with the menu bar and the client area.
class FormWindow : public QWidget, public ui::FormObserver {
public:
    FormWindow(View::Impl& v, ui::Form& f);
    ~FormWindow() override;

    View::Impl& view;
    ui::Form& form;
    bool dead = false;  // the form was unloaded: touch nothing of the model any more

    QWidget* Client() const { return client_; }
    ControlView* ViewOf(ui::Control* c) const;
    ui::Control* ControlAt(QWidget* w) const;  // the control a widget (or its child) draws
    void SyncWindow();                          // caption, geometry, state, colours
    void SyncZOrder(QWidget* parent);
    void FocusModel();                          // Qt focus to the model's focused control
    void BuildMenus();
    QMenu* MenuFor(ui::Menu& m);                // a pop-up of the item's sub-items
    void Detach();
    // Renders the window into an image: the client, with a drawn frame when asked.
    QImage Render(bool withFrame);
    int MenuBarHeight() const;
    // The menu bar as the keyboard reaches it: selected with its first title highlighted (as when
    // Alt is pressed and let go); the titles whose mnemonic is that key, when there are several;
    // the next of those opened (a menu) or highlighted (an item of the bar), true when done.
    void SelectMenuBar();
    bool SharesMnemonic(int qtKey) const;
    bool OpenSharedMnemonic(int qtKey, QAction* before = nullptr);
    QAction* ActiveTitle() const;  // the title of the bar open or highlighted; nullptr none
    QMenuBar* MenuBar() const { return menuBar_; }
    // Opens a title of the bar as Alt with its letter does: its menu dropped down (the window
    // active first), or a title without items chosen.
    void OpenTitle(ui::Menu& title);

    // FormObserver
    void ControlChanged(ui::Control& c, ui::Prop p) override;
    void FormChanged(ui::Form& f, ui::Prop p) override;
    void CellsChanged(ui::Grid& g, int col, int row, int col2, int row2) override;

    bool syncing = false;

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void changeEvent(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void AddControl(ui::Control& c);
    void FillMenu(QMenu* menu, ui::Menu& item);
    void SyncMenu(ui::Menu& m);
    void LayoutClient();
    // Tells the model the frame the window system drew around this window, when it differs from
    // the one the model knows (App::SetFrame).
    void LearnFrame();
    bool frameLearned_ = false;
    QMenuBar* menuBar_ = nullptr;
    QWidget* client_ = nullptr;
    std::map<ui::Control*, std::unique_ptr<ControlView>> views_;
    std::map<ui::Menu*, QAction*> menuActions_;
    bool menusDirty_ = false;
};

// ---------------------------------------------------------------------------------------------

// The grid: paints only the visible cells of the model grid; keys go to the model.
class GridView : public QAbstractScrollArea {
public:
    GridView(ControlView& cv, ui::Grid& g, QWidget* parent);
    void Refresh();           // layout changed: scroll bars, then repaint
    void CellsChanged(int col, int row, int col2, int row2);
    void EnsureActiveVisible();
    // Cell under a point of the viewport; false outside the cells (headers give col or row 0).
    bool CellAt(QPoint p, int& col, int& row) const;
    QRect CellRect(int col, int row) const;  // viewport coordinates; empty when not visible
    void PaintTo(QPainter& p, const QRect& area);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    void Enter(const std::function<void()>& fn);
    int HeaderHeight() const;
    int HeaderWidth() const;
    double ColTw(int col) const;
    double RowTw(int row) const;
    double HeaderHeightTw() const;
    double HeaderWidthTw() const;
    int Frozen(bool cols) const;
    int VisibleRowsFrom(int top) const;
    int VisibleColsFrom(int left) const;
    void UpdateScrollBars();
    const QFont& FontFor(const ui::Font& f);
    ControlView& cv_;
    ui::Grid& grid_;
    std::map<std::tuple<std::string, double, int>, QFont> fonts_;
    bool updatingBars_ = false;
    bool selecting_ = false;
    bool rowsDrag_ = false;  // pressed on a row number: the drag selects whole rows
    bool designedColumns_ = false;
    int lastRow_ = 0, lastCol_ = 0;  // the last row and column drawn by the last paint
    int pressCol_ = -1, pressRow_ = -1;
};

// A ui::Printer on the Qt printer (the routing listing and the screen print).
std::unique_ptr<ui::PageOutput> MakeQtPageOutput(View::Impl& v);
// A ui::GridOutput that prints grids with Qt and hands exports to the next output.
std::unique_ptr<ui::GridOutput> MakeQtGridOutput(View::Impl& v);
// The message of a missing printer, as the platform words it.
extern const char* const kNoPrinterMessage;

}  // namespace qtview
