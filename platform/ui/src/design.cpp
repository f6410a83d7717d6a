/*
 * Builds window designs as plain data through chained calls: a factory function makes a line for a
 * control or window, and each setter changes that line and returns it, so a whole design reads as
 * one expression. Some settings are stored in fields of their own, while the others go into a list
 * of named properties through ControlLine::Set. Nothing here creates a live control. The finished
 * design is handed to ui::Form, which makes the controls in the order they were listed, so that
 * order carries meaning.
 */
#include "ui/design.h"

namespace ui::design {

ColumnLine::ColumnLine(std::string h, std::string field, double w) {
    header = std::move(h);
    dataField = std::move(field);
    width = w;
}
ColumnLine& ColumnLine::Type(int t) { cellType = t; return *this; }
ColumnLine& ColumnLine::Locked(bool v) { locked = v; return *this; }
ColumnLine& ColumnLine::Hidden(bool v) { hidden = v; return *this; }
ColumnLine& ColumnLine::MaxLen(int n) { maxEditLen = n; return *this; }
ColumnLine& ColumnLine::Upper() { editCharCase = 2; return *this; }
ColumnLine& ColumnLine::CharSet(int s) { editCharSet = s; return *this; }
ColumnLine& ColumnLine::Decimals(int p) { decimalPlaces = p; return *this; }
// Sets the cell type and the text together. A Type() call later in the chain replaces the cell
// type but leaves buttonText in place.
ColumnLine& ColumnLine::Button(std::string text) {
    cellType = cell::Button;
    buttonText = std::move(text);
    return *this;
}
ColumnLine& ColumnLine::Align(int a) { hAlign = a; return *this; }

ColumnLine Column(std::string header, std::string field, double width) {
    return ColumnLine(std::move(header), std::move(field), width);
}

ControlLine::ControlLine(Kind k, std::string n, Rect at, std::string c) {
    kind = k;
    name = std::move(n);
    left = at.left, top = at.top, width = at.width, height = at.height;
    caption = std::move(c);
}

// Names the container by control name and index. Form::AddControl looks it up among the controls
// already added, so the container's line must come before this one. A negative index selects the
// element with the lowest index.
ControlLine& ControlLine::In(std::string c, int i) {
    container = std::move(c);
    containerIndex = i;
    return *this;
}
// Tells apart controls that share a name. Form::Find matches on it and Form::Array sorts by it.
ControlLine& ControlLine::Index(int i) { index = i; return *this; }
ControlLine& ControlLine::Font(const ui::Font& f) { font = f; return *this; }
// This is a sort key, not the final position. The Form constructor renumbers from 0, so two
// controls given 10 and 20 end up as 0 and 1, and a negative value counts as not set.
ControlLine& ControlLine::Tab(int t) { tabIndex = t; return *this; }

// A style without a font leaves the current one alone. Its properties are merged by name, so they
// replace equal names set earlier in the chain, and setters called after Like() override the
// style.
ControlLine& ControlLine::Like(const Style& s) {
    if (s.font) font = s.font;
    return Set(s.props);
}

// Keeps one entry per property name, compared without regard to case. Hidden() followed by
// Set("visible", true) leaves the single entry "Visible" with the value true. A replaced entry
// keeps its place in the list, which matters because Form::AddControl applies the properties in
// list order.
ControlLine& ControlLine::Set(std::string n, PropValue v) {
    for (auto& [have, value] : props)
        if (EqualsNoCase(have, n)) {
            value = std::move(v);
            return *this;
        }
    props.emplace_back(std::move(n), std::move(v));
    return *this;
}

ControlLine& ControlLine::Set(const Props& ps) {
    for (const auto& [n, v] : ps) Set(n, v);
    return *this;
}

// Columns, Tabs and RowSource all write the same column list and replace it whole, so the last of
// them called on a line decides its contents.
ControlLine& ControlLine::Columns(std::vector<ColumnDesign> c) { columns = std::move(c); return *this; }
ControlLine& ControlLine::Tabs(const std::vector<std::string>& captions) {
    columns.clear();
    for (const std::string& c : captions) columns.push_back(ColumnDesign{.header = c});
    return *this;
}

// Joins the entries with "|" into the one "List" property, so {"Red", "Green"} is stored as
// "Red|Green". A second call replaces the list and does not extend it.
ControlLine& ControlLine::Items(const std::vector<std::string>& items) {
    std::string list;
    for (const std::string& i : items) list += (list.empty() ? "" : "|") + i;
    return Set("List", list);
}

// Each field becomes a column with only its dataField filled in. An empty boundColumn writes no
// property, so a "BoundColumn" set earlier on the line stays.
ControlLine& ControlLine::RowSource(std::string source, const std::vector<std::string>& fields,
                                    std::string boundColumn) {
    columns.clear();
    for (const std::string& f : fields) columns.push_back(ColumnDesign{.dataField = f});
    Set("RowSource", std::move(source));
    if (!boundColumn.empty()) Set("BoundColumn", std::move(boundColumn));
    return *this;
}

// Stored as an ordinary property, so a later Set("Visible", true) on the same line undoes it.
// Disabled() and NoTabStop() work the same way.
ControlLine& ControlLine::Hidden() { return Set("Visible", false); }
ControlLine& ControlLine::Disabled() { return Set("Enabled", false); }
ControlLine& ControlLine::NoTabStop() { return Set("TabStop", false); }
ControlLine& ControlLine::Tip(std::string text) { return Set("ToolTipText", std::move(text)); }
ControlLine& ControlLine::Tag(std::string text) { return Set("Tag", std::move(text)); }
ControlLine& ControlLine::Back(Color c) { return Set("BackColor", c); }
ControlLine& ControlLine::Fore(Color c) { return Set("ForeColor", c); }
// The source is held by name only and is looked up when the form loads, so the data source may be
// listed after the controls that use it. An empty field writes no "DataField".
ControlLine& ControlLine::Bound(std::string source, std::string field) {
    Set("DataSource", std::move(source));
    if (!field.empty()) Set("DataField", std::move(field));
    return *this;
}

ControlLine Label(std::string n, Rect at, std::string c) { return {Kind::Label, std::move(n), at, std::move(c)}; }
ControlLine TextBox(std::string n, Rect at, std::string t) { return {Kind::TextBox, std::move(n), at, std::move(t)}; }
ControlLine CommandButton(std::string n, Rect at, std::string c) {
    return {Kind::CommandButton, std::move(n), at, std::move(c)};
}
ControlLine PressButton(std::string n, Rect at, std::string t) {
    return {Kind::PressButton, std::move(n), at, std::move(t)};
}
ControlLine CheckBox(std::string n, Rect at, std::string c) { return {Kind::CheckBox, std::move(n), at, std::move(c)}; }
ControlLine OptionButton(std::string n, Rect at, std::string c) {
    return {Kind::OptionButton, std::move(n), at, std::move(c)};
}
ControlLine Frame(std::string n, Rect at, std::string c) { return {Kind::Frame, std::move(n), at, std::move(c)}; }
ControlLine PictureBox(std::string n, Rect at) { return {Kind::PictureBox, std::move(n), at}; }
ControlLine Image(std::string n, Rect at, std::string picture) {
    ControlLine l(Kind::Image, std::move(n), at);
    // An empty name adds no "Picture" entry at all, so the control's own default applies.
    if (!picture.empty()) l.Set("Picture", std::move(picture));
    return l;
}
ControlLine Shape(std::string n, Rect at) { return {Kind::Shape, std::move(n), at}; }
ControlLine Line(std::string n, Rect at) { return {Kind::Line, std::move(n), at}; }
ControlLine ComboBox(std::string n, Rect at, std::string t) { return {Kind::ComboBox, std::move(n), at, std::move(t)}; }
ControlLine ListBox(std::string n, Rect at) { return {Kind::ListBox, std::move(n), at}; }
ControlLine ListCombo(std::string n, Rect at) { return {Kind::ListCombo, std::move(n), at}; }
ControlLine DataCombo(std::string n, Rect at) { return {Kind::DataCombo, std::move(n), at}; }
ControlLine TabSet(std::string n, Rect at) { return {Kind::TabSet, std::move(n), at}; }
ControlLine Calendar(std::string n, Rect at) { return {Kind::Calendar, std::move(n), at}; }
ControlLine MonthView(std::string n, Rect at) { return {Kind::MonthView, std::move(n), at}; }
ControlLine UpDown(std::string n, Rect at) { return {Kind::UpDown, std::move(n), at}; }
ControlLine DriveList(std::string n, Rect at) { return {Kind::DriveList, std::move(n), at}; }
ControlLine DirList(std::string n, Rect at) { return {Kind::DirList, std::move(n), at}; }
ControlLine Grid(std::string n, Rect at) { return {Kind::Grid, std::move(n), at}; }
ControlLine PageView(std::string n, Rect at) { return {Kind::PageView, std::move(n), at}; }
ControlLine ImageList(std::string n) { return {Kind::ImageList, std::move(n)}; }

ControlLine Timer(std::string n, int intervalMs) {
    ControlLine l(Kind::Timer, std::move(n));
    // An interval of 0 is left out of the properties, so the Timer control keeps its own default.
    if (intervalMs) l.Set("Interval", intervalMs);
    return l;
}

ControlLine DataSource(std::string n, std::string recordSource) {
    ControlLine l(Kind::DataSource, std::move(n));
    if (!recordSource.empty()) l.Set("RecordSource", std::move(recordSource));
    // Hidden() returns a reference to the local line, so the return value is copied from it before
    // the local goes away.
    return l.Hidden();
}

// The empty braces give a default Rect, as a menu takes no position from its caller.
ControlLine Menu(std::string n, std::string caption) { return {Kind::Menu, std::move(n), {}, std::move(caption)}; }

WindowLine::WindowLine(std::string n, std::string c, double w, double h) {
    name = std::move(n);
    caption = std::move(c);
    width = w;
    height = h;
}
// Used as the window's position unless StartUp() asks for centring on the owner or the screen. In
// that case Form::PlaceAtStartUp overwrites both values on load.
WindowLine& WindowLine::At(double l, double t) { left = l, top = t; return *this; }
WindowLine& WindowLine::Font(const ui::Font& f) { font = f; return *this; }
WindowLine& WindowLine::Back(Color c) { backColor = c; return *this; }
WindowLine& WindowLine::Border(BorderStyle b) { borderStyle = b; return *this; }
WindowLine& WindowLine::NoControlBox() { controlBox = false; return *this; }
WindowLine& WindowLine::NoMinButton() { minButton = false; return *this; }
WindowLine& WindowLine::NoMaxButton() { maxButton = false; return *this; }
WindowLine& WindowLine::NotInTaskbar() { showInTaskbar = false; return *this; }
// Also changes the frame height that Form calculates: the top edge then counts as thick as the
// left border.
WindowLine& WindowLine::NoTitleBar() { titleBar = false; return *this; }
WindowLine& WindowLine::KeyPreview(bool on) { keyPreview = on; return *this; }
WindowLine& WindowLine::StartUp(StartUpPosition p) { startUpPosition = p; return *this; }
WindowLine& WindowLine::State(int s) { windowState = s; return *this; }
WindowLine& WindowLine::Tag(std::string t) { tag = std::move(t); return *this; }
WindowLine& WindowLine::Help(int id) { helpContextID = id; return *this; }
// Appends, so several calls add up in call order. That order must put containers before their
// contents, and it settles the tab order of controls without an explicit tab index.
WindowLine& WindowLine::Controls(std::initializer_list<ControlDesign> lines) {
    controls.insert(controls.end(), lines.begin(), lines.end());
    return *this;
}

WindowLine Window(std::string name, std::string caption, double width, double height) {
    return WindowLine(std::move(name), std::move(caption), width, height);
}

}  // namespace ui::design
