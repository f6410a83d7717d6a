// Controls: plain objects with the properties, methods and events the windows use, under the
// platform's names. Every property change notifies the window's observer (the view mirrors it).
// Events are slots (ui::Event) that the window's handler class wires once in its constructor.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/base.h"

namespace db { struct Date; }

namespace ui {

struct ControlDesign;

// Case-insensitive ordering for names.
struct NoCaseLess {
    bool operator()(std::string_view a, std::string_view b) const;
    using is_transparent = void;
};
bool EqualsNoCase(std::string_view a, std::string_view b);

class Control {
public:
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    // Identity
    Kind GetKind() const { return kind_; }
    const std::string& Name() const { return name_; }
    int Index() const { return index_; }            // -1 when not part of a control array
    Form& Parent() const { return form_; }
    Control* Container() const { return container_; }  // nullptr: the window itself
    void SetContainer(Control* c);

    // Geometry, twips
    double Left() const { return left_; }
    double Top() const { return top_; }
    double Width() const { return width_; }
    double Height() const { return height_; }
    void SetLeft(double v);
    void SetTop(double v);
    void SetWidth(double v);
    void SetHeight(double v);
    void Move(double left, double top, double width, double height);
    void Move(double left, double top);

    // Common properties
    bool Visible() const { return visible_; }
    void SetVisible(bool v);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool v);
    // Visible and enabled up the container chain, on a loaded window.
    bool EffectivelyVisible() const;
    bool EffectivelyEnabled() const;
    const std::string& Caption() const { return caption_; }
    virtual void SetCaption(const std::string& v);
    const std::string& Tag() const { return tag_; }
    void SetTag(const std::string& v);
    const std::string& ToolTipText() const { return toolTip_; }
    void SetToolTipText(const std::string& v);
    int TabIndex() const { return tabIndex_; }
    void SetTabIndex(int v);  // renumbers the others as the platform does
    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool v);
    int HelpContextID() const { return helpContext_; }
    void SetHelpContextID(int v) { helpContext_ = v; }
    const Font& GetFont() const { return font_; }
    void SetFont(const Font& f);
    void SetFontName(const std::string& v);
    void SetFontSize(double v);
    void SetFontBold(bool v);
    void SetFontItalic(bool v);
    void SetFontCharset(int v);
    Color BackColor() const { return backColor_; }
    void SetBackColor(Color c);
    Color ForeColor() const { return foreColor_; }
    void SetForeColor(Color c);
    // Z-order: 0 brings to the front, 1 sends to the back. ZLevel grows toward the front.
    void ZOrder(int position = 0);
    int ZLevel() const { return zLevel_; }

    // Data binding (text, check and combo boxes, lists): data-source control name and field.
    const std::string& DataSourceName() const { return dataSource_; }
    void SetDataSourceName(const std::string& v) { dataSource_ = v; }
    const std::string& DataField() const { return dataField_; }
    void SetDataField(const std::string& v) { dataField_ = v; }
    bool DataChanged() const { return dataChanged_; }
    void SetDataChanged(bool v) { dataChanged_ = v; }
    // The bound value as text, as written to and read from the field.
    virtual std::string BoundText() const { return {}; }
    virtual void LoadBoundText(const std::string&) {}  // from the data source: DataChanged stays false

    // Can this kind take the focus at all (labels, frames, images, timers... cannot)?
    virtual bool CanFocus() const { return false; }
    bool CanTakeFocusNow() const;  // focusable, visible and enabled up the chain, window shown
    bool SetFocus();               // false when the control cannot take the focus now
    bool HasFocus() const;

    // Text for the kinds that have one (text and combo boxes, press buttons, lists); "" elsewhere.
    virtual std::string Text() const { return {}; }
    virtual void SetText(const std::string&) {}

    // Any property by its design name (letter case ignored); unknown names are kept in a bag so
    // that a design can carry settings the model does not act on (the view may).
    virtual PropValue GetProp(std::string_view name) const;
    virtual void SetProp(std::string_view name, const PropValue& value);

    // Events common to the focusable kinds.
    Event<> GotFocus;
    Event<> LostFocus;
    Event<int&, int> KeyDown;   // KeyCode (0 swallows), Shift
    Event<int&> KeyPress;       // KeyAscii (0 swallows)
    Event<int&, int> KeyUp;
    Event<int, int, double, double> MouseDown;  // Button, Shift, X, Y (twips)
    Event<int, int, double, double> MouseMove;
    Event<int, int, double, double> MouseUp;

    // --- the runtime's side (used by the application object, the view and the driver) ---
    // Default handling of a key after the handlers let it through; returns true when used.
    virtual bool DefaultKey(KeyStroke&) { return false; }
    virtual void UserClick() {}       // a click as a person makes it (after focus handling)
    virtual void UserDblClick() {}
    void Notify(Prop p);

protected:
    Control(Form& form, Kind kind, const ControlDesign& d);

private:
    friend class Form;
    Form& form_;
    Kind kind_;
    std::string name_;
    int index_ = -1;
    Control* container_ = nullptr;
    double left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool visible_ = true, enabled_ = true, tabStop_ = true;
    std::string caption_, tag_, toolTip_, dataSource_, dataField_;
    bool dataChanged_ = false;
    int tabIndex_ = 0;
    int helpContext_ = 0;
    int zLevel_ = 0;
    Font font_;
    Color backColor_ = kButtonFace, foreColor_ = kWindowText;
    std::map<std::string, PropValue, NoCaseLess> bag_;
};

// ---------------------------------------------------------------------------------------------

class Label : public Control {
public:
    Label(Form& f, const ControlDesign& d);
    int Alignment() const { return alignment_; }  // 0 left, 1 right, 2 centre
    void SetAlignment(int v);
    int BackStyle() const { return backStyle_; }  // 0 transparent, 1 opaque
    void SetBackStyle(int v);
    Event<> Click;
    Event<> DblClick;
    void UserClick() override { Click(); }
    void UserDblClick() override { DblClick(); }
    PropValue GetProp(std::string_view name) const override;
    void SetProp(std::string_view name, const PropValue& value) override;

private:
    int alignment_ = 0, backStyle_ = 1;
};

class TextBox : public Control {
public:
    TextBox(Form& f, const ControlDesign& d);
    bool CanFocus() const override { return true; }
    std::string Text() const override { return text_; }
    void SetText(const std::string& v) override;  // fires Change when it differs
    int MaxLength() const { return maxLength_; }  // 0 = no limit
    void SetMaxLength(int v) { maxLength_ = v; }
    const std::string& PasswordChar() const { return passwordChar_; }
    void SetPasswordChar(const std::string& v);
    bool Locked() const { return locked_; }
    void SetLocked(bool v);
    bool MultiLine() const { return multiLine_; }
    int ScrollBars() const { return scrollBars_; }  // 0 none, 1 horizontal, 2 vertical, 3 both
    int Alignment() const { return alignment_; }
    void SetAlignment(int v);
    // Selection, in characters
    int SelStart() const { return selStart_; }
    void SetSelStart(int v);
    int SelLength() const { return selLength_; }
    void SetSelLength(int v);
    std::string SelText() const;
    void SetSelText(const std::string& v);  // replaces the selection (fires Change)
    // The caret stands at one end of the selection, the end that Shift with Home, End and the
    // arrows moves; the other end stays. SelStart and SelLength set by code put it at the end.
    int Caret() const { return caretAtStart_ ? selStart_ : selStart_ + selLength_; }
    void Select(int anchor, int caret);  // the characters between the two, the caret at `caret`
    std::string BoundText() const override { return text_; }
    void LoadBoundText(const std::string& v) override;

    Event<> Change;
    Event<> Click;
    Event<> DblClick;
    void UserClick() override { Click(); }
    void UserDblClick() override { DblClick(); }
    bool DefaultKey(KeyStroke& k) override;
    PropValue GetProp(std::string_view name) const override;
    void SetProp(std::string_view name, const PropValue& value) override;

private:
    void Replace(int start, int length, const std::u32string& with);
    std::string text_;
    int maxLength_ = 0;
    std::string passwordChar_;
    bool locked_ = false, multiLine_ = false;
    int scrollBars_ = 0, alignment_ = 0;
    int selStart_ = 0, selLength_ = 0;
    bool caretAtStart_ = false;
    bool loading_ = false;
};

class CommandButton : public Control {
public:
    CommandButton(Form& f, const ControlDesign& d);
    bool CanFocus() const override { return true; }
    bool Default() const { return default_; }   // Enter anywhere on the window presses it
    void SetDefault(bool v) { default_ = v; }
    bool Cancel() const { return cancel_; }     // Esc anywhere on the window presses it
    void SetCancel(bool v) { cancel_ = v; }
    // Setting Value to true presses the button, as on the platform.
    void SetValue(bool v) { if (v) Click(); }
    Event<> Click;
    void UserClick() override { Click(); }
    bool DefaultKey(KeyStroke& k) override;  // Enter and Space press it
    PropValue GetProp(std::string_view name) const override;
    void SetProp(std::string_view name, const PropValue& value) override;

private:
    bool default_ = false, cancel_ = false;
};

// The grid maker's press button: Text, two face colours, CellTag, press event (Click). With
// FocusOnPress false (a tool button) pressing it leaves the focus where it was, so that keys it
// sends reach the control that had it; it is then no tab stop either.
class PressButton : public Control {
public:
    PressButton(Form& f, const ControlDesign& d);
    bool CanFocus() const override { return focusOnPress_; }
    bool FocusOnPress() const { return focusOnPress_; }
    std::string Text() const override { return caption_text_; }
    void SetText(const std::string& v) override;
    const std::string& CellTag() const { return cellTag_; }
    void SetCellTag(const std::string& v) { cellTag_ = v; }
    bool Value() const { return value_; }         // pressed state of a two-state button
    void SetValue(bool v);
    const std::string& Picture() const { return picture_; }
    void SetPicture(const std::string& path);
    Event<> Click;  // the press event
    void UserClick() override { Click(); }
    bool DefaultKey(KeyStroke& k) override;
    PropValue GetProp(std::string_view name) const override;
    void SetProp(std::string_view name, const PropValue& value) override;

private:
    std::string caption_text_, cellTag_, picture_;
    bool value_ = false;
    bool focusOnPress_ = true;
};

class CheckBox : public Control {
public:
    CheckBox(Form& f, const ControlDesign& d);
    bool CanFocus() const override { return true; }
    int Value() const { return value_; }   // 0 unchecked, 1 checked, 2 greyed
    void SetValue(int v);                  // fires Click when it changes, as on the platform
    std::string BoundText() const override;
    void LoadBoundText(const std::string& v) override;
    Event<> Click;
    void UserClick() override;             // toggles
    bool DefaultKey(KeyStroke& k) override;  // Space toggles
    PropValue GetProp(std::string_view name) const override;
    void SetProp(std::string_view name, const PropValue& value) override;

private:
    int value_ = 0;
};

// Option buttons: exclusive among the option buttons of the same container.
class OptionButton : public Control {
public:
    OptionButton(Form& f, const ControlDesign& d);
    bool CanFocus() const override { return true; }
    bool Value() const { return value_; }
    void SetValue(bool v);  // true clears the others of the group and fires Click
    Event<> Click;
    void UserClick() override { SetValue(true); }
    bool DefaultKey(KeyStroke& k) override;
    PropValue GetProp(std::string_view name) const override;
    void SetProp(std::string_view name, const PropValue& value) override;

private:
    bool value_ = false;
};

class Frame : public Control {
public:
    Frame(Form& f, const ControlDesign& d);
    int BorderStyle() const { return borderStyle_; }
    Event<> Click;
    void UserClick() override { Click(); }
    PropValue GetProp(std::string_view name) const override;
    void SetProp(std::string_view name, const PropValue& value) override;

private:
    int borderStyle_ = 1;
};

class PictureBox : public Control {
public:
    PictureBox(Form& f, const ControlDesign& d);
    bool CanFocus() const override { return true; }
    const std::string& Picture() const { return picture_; }
    void SetPicture(const std::string& path);
    int BorderStyle() const { return borderStyle_; }
    Event<> Click;
    Event<> DblClick;
    void UserClick() override { Click(); }
    void UserDblClick() override { DblClick(); }
    PropValue GetProp(std::string_view name) const override;
    void SetProp(std::string_view name, const PropValue& value) override;

private:
    std::string picture_;
    int borderStyle_ = 1;
};

class Image : public Control {
public:
    Image(Form& f, const ControlDesign& d);
    const std::string& Picture() const { return picture_; }  // a file path; "" none
    void SetPicture(const std::string& path);
    bool Stretch() const { return stretch_; }
    void SetStretch(bool v);
    Event<> Click;
    void UserClick() override { Click(); }
    PropValue GetProp(std::string_view name) const override;
    void SetProp(std::string_view name, const PropValue& value) override;

private:
    std::string picture_;
    bool stretch_ = false;
};

class Shape : public Control {
public:
    Shape(Form& f, const ControlDesign& d);
    int ShapeKind() const { return shape_; }  // 0 rectangle .. 3 circle
    int FillStyle() const { return fillStyle_; }  // 0 solid, 1 transparent
    void SetFillStyle(int v);
    Color FillColor() const { return fillColor_; }
    void SetFillColor(Color c);
    Color BorderColor() const { return borderColor_; }
    void SetBorderColor(Color c);
    PropValue GetProp(std::string_view name) const override;
    void SetProp(std::string_view name, const PropValue& value) override;

private:
    int shape_ = 0, fillStyle_ = 1;
    Color fillColor_ = 0, borderColor_ = 0;
};

// A line from (X1, Y1) to (X2, Y2); Left/Top/Width/Height give its bounding box.
class Line : public Control {
public:
    Line(Form& f, const ControlDesign& d);
    double X1() const { return Left(); }
    double Y1() const { return Top(); }
    double X2() const { return Left() + Width(); }
    double Y2() const { return Top() + Height(); }
    Color BorderColor() const { return borderColor_; }
    void SetBorderColor(Color c);
    PropValue GetProp(std::string_view name) const override;
    void SetProp(std::string_view name, const PropValue& value) override;

private:
    Color borderColor_ = 0;
};

// Lists: standard combo, list box. Items with an ItemData each.
class ListControl : public Control {
public:
    bool CanFocus() const override { return true; }
    void AddItem(const std::string& item, int index = -1);
    void RemoveItem(int index);
    void Clear();
    int ListCount() const { return static_cast<int>(items_.size()); }
    std::string List(int index) const;
    void SetList(int index, const std::string& v);
    int ItemData(int index) const;
    void SetItemData(int index, int v);
    int ListIndex() const { return listIndex_; }  // -1 none
    void SetListIndex(int v);                     // fires Click when it changes
    int NewIndex() const { return newIndex_; }
    Event<> Click;
    Event<> DblClick;
    void UserDblClick() override { DblClick(); }
    bool DefaultKey(KeyStroke& k) override;  // Up/Down move the choice
    // Chooses the item with this text; false when there is none.
    bool ChooseText(const std::string& text);
    PropValue GetProp(std::string_view name) const override;
    void SetProp(std::string_view name, const PropValue& value) override;

protected:
    ListControl(Form& f, Kind k, const ControlDesign& d);
    virtual void ListIndexChanged() {}
    struct Item {
        std::string text;
        int data = 0;
    };
    std::vector<Item> items_;
    int listIndex_ = -1, newIndex_ = -1;
};

class ComboBox : public ListControl {
public:
    ComboBox(Form& f, const ControlDesign& d);
    int Style() const { return style_; }  // 0 drop-down combo, 2 drop-down list (no typing)
    std::string Text() const override { return text_; }
    void SetText(const std::string& v) override;
    std::string BoundText() const override { return text_; }
    void LoadBoundText(const std::string& v) override;
    Event<> Change;
    Event<> DropDown;
    bool DefaultKey(KeyStroke& k) override;
    PropValue GetProp(std::string_view name) const override;
    void SetProp(std::string_view name, const PropValue& value) override;

protected:
    void ListIndexChanged() override;

private:
    int style_ = 0;
    std::string text_;
};

class ListBox : public ListControl {
public:
    ListBox(Form& f, const ControlDesign& d);
    std::string Text() const override { return listIndex_ >= 0 ? List(listIndex_) : std::string(); }
    void UserClick() override {}
};

// The grid maker's list combo: rows of several columns, column widths, list width, row height,
// tool-tip font; Text is the first column of the chosen row.
class ListCombo : public Control {
public:
    ListCombo(Form& f, const ControlDesign& d);
    bool CanFocus() const override { return true; }
    int ColumnCount() const { return static_cast<int>(colWidths_.size()); }
    void SetColumnCount(int n);
    double ColumnWidth(int col) const;        // twips
    void SetColumnWidth(int col, double w);
    double ListWidth() const { return listWidth_; }
    void SetListWidth(double w);
    double RowHeight() const { return rowHeight_; }
    void SetRowHeight(double h);
    const Font& ToolTipFont() const { return toolTipFont_; }
    void SetToolTipFont(const Font& f);
    void AddRow(std::vector<std::string> cells);
    void ClearRows();
    int ListCount() const { return static_cast<int>(rows_.size()); }
    const std::vector<std::string>& RowCells(int row) const;
    int ListIndex() const { return listIndex_; }
    void SetListIndex(int v);  // fires Click; Text = first column
    std::string Text() const override { return text_; }
    void SetText(const std::string& v) override;
    std::string BoundText() const override { return text_; }
    void LoadBoundText(const std::string& v) override;
    bool ChooseText(const std::string& text);
    Event<> Click;
    Event<> Change;
    bool DefaultKey(KeyStroke& k) override;
    PropValue GetProp(std::string_view name) const override;
    void SetProp(std::string_view name, const PropValue& value) override;

private:
    std::vector<double> colWidths_;
    std::vector<std::vector<std::string>> rows_;
    double listWidth_ = 0, rowHeight_ = 240;
    Font toolTipFont_;
    int listIndex_ = -1;
    std::string text_;
};

// A tab set: Tabs tabs, the current one Tab, captions (leading blanks kept), TabHeight.
// Controls of hidden tabs are kept at Left - 75000 by the code that switches tabs.
class TabSet : public Control {
public:
    TabSet(Form& f, const ControlDesign& d);
    bool CanFocus() const override { return true; }
    int Tabs() const { return static_cast<int>(captions_.size()); }
    void SetTabs(int n);
    int Tab() const { return tab_; }
    void SetTab(int v);  // fires Click(PreviousTab)
    std::string TabCaption(int i) const;
    void SetTabCaption(int i, const std::string& v);
    bool TabVisible(int i) const;
    void SetTabVisible(int i, bool v);
    double TabHeight() const { return tabHeight_; }
    void SetTabHeight(double v);
    Event<int> Click;  // PreviousTab
    PropValue GetProp(std::string_view name) const override;
    void SetProp(std::string_view name, const PropValue& value) override;

private:
    std::vector<std::string> captions_;
    std::vector<bool> visible_;
    int tab_ = 0;
    double tabHeight_ = 300;
};

// Calendar and month view: a chosen day (serial day number of the database layer's dates).
class CalendarControl : public Control {
public:
    CalendarControl(Form& f, Kind k, const ControlDesign& d);
    bool CanFocus() const override { return true; }
    int Year() const { return year_; }
    int Month() const { return month_; }
    int Day() const { return day_; }
    void SetDate(int year, int month, int day);  // fires nothing
    std::string Value() const;                   // "dd/mm/yyyy"
    Event<int, int, int> DateClick;              // year, month, day: a day chosen by the user
    // A user's click on a day: the value changes, then DateClick.
    void UserChooseDay(int year, int month, int day);
    bool DefaultKey(KeyStroke& k) override;      // arrows move the day
    PropValue GetProp(std::string_view name) const override;
    void SetProp(std::string_view name, const PropValue& value) override;

private:
    int year_ = 2000, month_ = 1, day_ = 1;
};

class UpDown : public Control {
public:
    UpDown(Form& f, const ControlDesign& d);
    bool CanFocus() const override { return true; }
    Event<> UpClick;
    Event<> DownClick;
    PropValue GetProp(std::string_view name) const override;
    void SetProp(std::string_view name, const PropValue& value) override;
};

// Drive list and folder list. Drives are the ones the application object knows.
class DriveList : public Control {
public:
    DriveList(Form& f, const ControlDesign& d);
    bool CanFocus() const override { return true; }
    const std::string& Drive() const { return drive_; }
    void SetDrive(const std::string& v);  // an unknown or unreadable drive raises ui::Error(68)
    std::vector<std::string> List() const;
    Event<> Change;

private:
    std::string drive_;
};

class DirList : public Control {
public:
    DirList(Form& f, const ControlDesign& d);
    bool CanFocus() const override { return true; }
    const std::string& Path() const { return path_; }
    void SetPath(const std::string& v);  // a folder that does not exist raises ui::Error(76)
    std::vector<std::string> List() const;  // sub-folders, sorted
    Event<> Change;

private:
    std::string path_;
};

// A timer: ticks every Interval ms while Enabled and its window is loaded (on the app's clock).
class Timer : public Control {
public:
    Timer(Form& f, const ControlDesign& d);
    int Interval() const { return interval_; }
    void SetInterval(int ms);
    Event<> Tick;  // the platform's Timer event
    PropValue GetProp(std::string_view name) const override;
    void SetProp(std::string_view name, const PropValue& value) override;
    // Runtime side
    long long NextDue() const { return nextDue_; }
    void Arm();

private:
    friend class App;
    int interval_ = 0;
    long long nextDue_ = -1;  // clock ms; -1 not armed
};

// Menu items: the container chain gives the submenu; caption "-" is a separator.
class Menu : public Control {
public:
    Menu(Form& f, const ControlDesign& d);
    bool Checked() const { return checked_; }
    void SetChecked(bool v);
    bool IsSeparator() const { return Caption() == "-"; }
    std::vector<Menu*> Items() const;  // direct sub-items in design order
    Event<> Click;
    void UserClick() override { Click(); }

private:
    bool checked_ = false;
};

class ImageList : public Control {
public:
    ImageList(Form& f, const ControlDesign& d);
};

std::string Utf8(std::u32string_view s);
std::u32string Utf32(std::string_view s);

}  // namespace ui
