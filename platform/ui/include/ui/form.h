// A window: its design (data: the controls with kind, name, index, container, geometry, caption,
// font, tab index and properties) and its behaviour (a class deriving from Form, with one handler
// per event under the system's names, wired to the controls in its constructor).
//
//   class FOPE : public ui::Form {
//   public:
//       explicit FOPE(ui::App& app) : Form(app, Design()) {
//           DBG_TOPE.LeaveCell = [this](int c, int r, int nc, int nr, bool& cancel) {
//               DBG_TOPE_LeaveCell(c, r, nc, nr, cancel); };
//           Cmd_Quitter.Click = [this] { Unload(); };
//       }
//       static const ui::FormDesign& Design();
//   private:
//       void Form_Load() override;
//       ui::Grid& DBG_TOPE = Ctl<ui::Grid>("DBG_TOPE");
//       ui::CommandButton& Cmd_Quitter = Ctl<ui::CommandButton>("Cmd_Quitter");
//   };
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/controls.h"
#include "ui/data.h"
#include "ui/grid.h"

namespace ui {

// A column of a grid (index 1..n) or of a list combo (0..n-1) in a design.
struct ColumnDesign {
    std::string header;        // header text (grids)
    std::string dataField;     // bound field; "" unbound
    double width = 8.0;        // grid units for grids, twips for list combos
    int cellType = cell::Edit;
    bool locked = false;
    bool hidden = false;
    int maxEditLen = 0;
    int editCharCase = 1;
    int editCharSet = 0;
    int decimalPlaces = 2;
    std::string buttonText;
    int hAlign = 0;
};

struct ControlDesign {
    Kind kind = Kind::Label;
    std::string name;
    int index = -1;                 // control arrays: the element's Index
    std::string container;          // "" the window; else a frame, picture box, tab set or menu
    int containerIndex = -1;
    double left = 0, top = 0, width = 0, height = 0;
    std::string caption;            // Caption, or Text for text boxes, combos and press buttons
    std::optional<Font> font;       // the window's font when absent
    int tabIndex = -1;              // -1: after the explicit ones, in design order
    std::vector<std::pair<std::string, PropValue>> props;  // any other property by name
    std::vector<ColumnDesign> columns;                     // grids, list combos
};

enum class BorderStyle { None = 0, FixedSingle = 1, Sizable = 2, FixedDialog = 3,
                         FixedToolWindow = 4, SizableToolWindow = 5 };
enum class StartUpPosition { Manual = 0, CenterOwner = 1, CenterScreen = 2, WindowsDefault = 3 };

struct FormDesign {
    std::string name;
    std::string caption;
    double left = 0, top = 0, width = 12000, height = 9000;  // outer size, twips
    Font font;
    Color backColor = kButtonFace;
    BorderStyle borderStyle = BorderStyle::Sizable;
    bool controlBox = true, minButton = true, maxButton = true, showInTaskbar = true;
    bool titleBar = true;
    bool keyPreview = false;
    int windowState = vbNormal;
    StartUpPosition startUpPosition = StartUpPosition::Manual;
    std::string tag;
    int helpContextID = 0;
    std::vector<ControlDesign> controls;  // design order
};

// The view's side: what changed in a window.
class FormObserver {
public:
    virtual ~FormObserver() = default;
    virtual void ControlChanged(Control&, Prop) {}
    virtual void FormChanged(Form&, Prop) {}
    // Cells col..col2 × row..row2 changed (texts, colours, fonts, locks); -1 = all.
    virtual void CellsChanged(Grid&, int /*col*/, int /*row*/, int /*col2*/, int /*row2*/) {}
};

class Form {
public:
    Form(App& app, const FormDesign& design);
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    App& app() const { return app_; }
    const std::string& Name() const { return name_; }
    const FormDesign& Design() const { return design_; }

    // --- Lifecycle ---
    void Load();                              // runs Form_Load once; no-op when loaded
    void Show(int mode = vbModeless);         // loads; modal returns when hidden or unloaded
    void Hide();
    // QueryUnload/Unload; the instance is then dropped. vbFormControlMenu when the user closes it.
    void Unload(int unloadMode = vbFormCode);
    bool IsLoaded() const { return loaded_; }
    bool IsUnloaded() const { return unloaded_; }  // unloaded: a new instance is made on next use
    bool IsModal() const { return modal_; }
    bool Visible() const { return visible_; }
    void SetVisible(bool v) { v ? Show() : Hide(); }

    // --- Properties ---
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& v);
    double Left() const { return left_; }
    double Top() const { return top_; }
    double Width() const { return width_; }
    double Height() const { return height_; }
    void SetLeft(double v);
    void SetTop(double v);
    void SetWidth(double v);   // fires Resize
    void SetHeight(double v);  // fires Resize
    void Move(double left, double top, double width, double height);
    double ScaleWidth() const;   // client area, twips
    double ScaleHeight() const;
    // The window system's frame around the client area (the screen's Frame_Metrics): borders left
    // and right; title bar and borders above and below. The menu bar is inside the client area.
    double FrameWidth() const;
    double FrameHeight() const;
    int WindowState() const { return windowState_; }
    void SetWindowState(int v);  // fires Resize
    Color BackColor() const { return backColor_; }
    void SetBackColor(Color c);
    const Font& GetFont() const { return font_; }
    void SetFont(const Font& f);
    const std::string& Tag() const { return tag_; }
    void SetTag(const std::string& v) { tag_ = v; }
    bool KeyPreview() const { return keyPreview_; }
    void SetKeyPreview(bool v) { keyPreview_ = v; }
    int HelpContextID() const { return helpContextID_; }
    void SetHelpContextID(int v) { helpContextID_ = v; }
    BorderStyle GetBorderStyle() const { return design_.borderStyle; }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool v);
    int MousePointer() const { return mousePointer_; }
    void SetMousePointer(int v);

    // --- Controls ---
    const std::vector<Control*>& Controls() const { return order_; }  // design order
    Control* Find(std::string_view name, int index = -1) const;       // letter case ignored
    std::vector<Control*> Array(std::string_view name) const;         // elements by Index
    template <class T>
    T& Ctl(std::string_view name, int index = -1) const {
        Control* c = Find(name, index);
        T* t = c ? dynamic_cast<T*>(c) : nullptr;
        if (!t) ThrowNoControl(name, index);
        return *t;
    }
    Control* ActiveControl() const { return activeControl_; }
    // Tab order: the controls that can take the focus now, by TabIndex.
    std::vector<Control*> TabOrder() const;
    Control* NextInTabOrder(Control* from, bool backward = false) const;
    // The controls whose caption marks `keyCode` (a letter or a digit) with "&" and that answer it
    // now (shown and enabled): labels, buttons, check boxes and option buttons, by TabIndex. None
    // when a title of the window's menu bar marks it: the menu bar has it.
    std::vector<Control*> AccessKeyControls(int keyCode) const;
    // The titles of the window's menu bar whose caption marks `keyCode` with "&" and that can be
    // opened now (shown and enabled), in the bar's order.
    std::vector<Menu*> MenuTitlesWithKey(int keyCode) const;
    // Where a label's access key sends the focus: the first control after it by TabIndex that can
    // take the focus now; nullptr when none.
    Control* ControlAfterLabel(const Control& label) const;
    // Shows a pop-up menu at (x, y) twips; the choice (if any) fires its Click.
    void PopupMenu(Menu& menu, double x = -1, double y = -1);
    // Re-applies control dependent things after controls were added (not normally needed).
    void SetObserver(FormObserver* o) { observer_ = o; }
    FormObserver* Observer() const { return observer_; }

    // --- The system's event handlers: override in the window's class ---
    virtual void Form_Load() {}
    virtual void Form_Activate() {}
    virtual void Form_Deactivate() {}
    virtual void Form_Resize() {}
    virtual void Form_Paint() {}
    virtual void Form_QueryUnload(int& /*Cancel*/, int /*UnloadMode*/) {}
    virtual void Form_Unload(int& /*Cancel*/) {}
    virtual void Form_KeyDown(int& /*KeyCode*/, int /*Shift*/) {}
    virtual void Form_KeyPress(int& /*KeyAscii*/) {}
    virtual void Form_KeyUp(int& /*KeyCode*/, int /*Shift*/) {}
    virtual void Form_Click() {}
    virtual void Form_DblClick() {}
    virtual void Form_MouseDown(int, int, double, double) {}
    virtual void Form_MouseMove(int, int, double, double) {}
    virtual void Form_MouseUp(int, int, double, double) {}

    // --- Runtime side (application object, view, driver) ---
    void NotifyControl(Control& c, Prop p);
    void NotifyForm(Prop p);
    void NotifyCells(Grid& g, int col, int row, int col2, int row2);
    void SetActiveControl(Control* c) { activeControl_ = c; }
    void RenumberTabIndex(Control& moved, int newIndex);
    int NextZLevel() { return ++zCounter_; }
    int MinZLevel() { return --zCounterBack_; }

protected:
    // Adds a control at run time (control arrays grown by Load); returns it.
    Control& AddControl(const ControlDesign& d);

private:
    friend class App;
    [[noreturn]] void ThrowNoControl(std::string_view name, int index) const;
    void ResolveBindings();
    void FireResize();
    void PlaceAtStartUp();
    bool ResizeFrame(double dWidth, double dHeight);  // the frame changed: same client area  // StartUpPosition: centred on the screen or on the owner

    App& app_;
    FormDesign design_;
    std::string name_, caption_, tag_;
    double left_, top_, width_, height_;
    Font font_;
    Color backColor_;
    int windowState_;
    bool keyPreview_;
    int helpContextID_;
    bool enabled_ = true;
    int mousePointer_ = 0;
    bool loaded_ = false, unloaded_ = false, visible_ = false, modal_ = false;
    bool inResize_ = false;
    std::vector<std::unique_ptr<Control>> controls_;
    std::vector<Control*> order_;
    Control* activeControl_ = nullptr;
    FormObserver* observer_ = nullptr;
    int zCounter_ = 0, zCounterBack_ = 0;
};

// Builds a control of the design's kind (used by Form; exposed for tools).
std::unique_ptr<Control> MakeControl(Form& f, const ControlDesign& d);

}  // namespace ui
