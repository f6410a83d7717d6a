// The words a window's design is written in: one builder per kind of control, so that a design
// reads as a table of its controls, one line each: kind, name, geometry in twips, caption, then
// what differs from the defaults (container, font, tab index, properties, grid columns).
//
//   const ui::FormDesign& FCHERCHE::Design() {
//       using namespace ui::design;
//       static const Style entry{.font = ui::Font{"Arial", 9.75, true}, .props = {{"BackColor", 0xFBC2B9}}};
//       static const ui::FormDesign design =
//           Window("FCHERCHE", "Recherche", 4020, 2970)
//               .Border(ui::BorderStyle::FixedToolWindow).NoControlBox().NotInTaskbar().Back(0xFDAD7D)
//               .Controls({
//                   Label("FND_LabelRech",     {120, 120, 1800, 255}, "Chaine recherchée:"),
//                   TextBox("CTX3_CHERCHE",    {120, 420, 3700, 330}).Like(entry).Tab(0),
//                   Frame("FRA_MODE",          {120, 840, 3700, 1020}),
//                   OptionButton("FND3_OPTRECH", {120, 240, 3400, 240}, "Champ entier").In("FRA_MODE").Index(0),
//                   OptionButton("FND3_OPTRECH", {120, 480, 3400, 240}, "Début de champ").In("FRA_MODE").Index(1),
//                   CommandButton("Cmd_GoCherche", {120, 2040, 1300, 375}, "&Rechercher").Tip("Lancer la recherche"),
//                   DataSource("DBD_TOPE", "select * from TOPE"),
//                   Grid("DBG_TOPE", {0, 0, 8000, 3000}).Bound("DBD_TOPE").Columns({
//                       Column("Code", "TOPE_CodOpe", 6).MaxLen(4).Upper(),
//                       Column("Actif", "TOPE_Actif", 5).Type(ui::cell::CheckBox).Locked(),
//                   }),
//               });
//       return design;
//   }
//
// A container is named before the controls it holds. `Set` replaces a property already given
// (by a style, say) and adds it otherwise, so the last word on a line wins. The builders make
// plain ControlDesign and FormDesign values: anything they do not cover can still be written on
// the value itself.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/form.h"

namespace ui::design {

// A control's place in its container, in twips.
struct Rect {
    double left = 0, top = 0, width = 0, height = 0;
};

using Props = std::vector<std::pair<std::string, PropValue>>;

// What several controls of a window share: a font and properties.
struct Style {
    std::optional<ui::Font> font;
    Props props;
};

// One column of a grid (1..n) or of a list combo (0..n-1).
class ColumnLine : public ColumnDesign {
public:
    ColumnLine(std::string header, std::string field, double width);
    ColumnLine& Type(int cellType);
    ColumnLine& Locked(bool v = true);
    ColumnLine& Hidden(bool v = true);
    ColumnLine& MaxLen(int n);
    ColumnLine& Upper();             // typing shown in capitals
    ColumnLine& CharSet(int set);    // 0 any, 1 letters, 2 letters and digits, 3 digits
    ColumnLine& Decimals(int places);
    ColumnLine& Button(std::string text);  // a button cell with this text
    ColumnLine& Align(int hAlign);   // 0 left, 1 right, 2 centre
};
ColumnLine Column(std::string header, std::string field, double width);

// One control of a design.
class ControlLine : public ControlDesign {
public:
    ControlLine(Kind kind, std::string name, Rect at = {}, std::string caption = {});

    ControlLine& In(std::string container, int containerIndex = -1);
    ControlLine& Index(int index);           // element of a control array
    ControlLine& Font(const ui::Font& font);
    ControlLine& Tab(int tabIndex);
    ControlLine& Like(const Style& style);   // the style's font and properties
    ControlLine& Set(std::string name, PropValue value);
    ControlLine& Set(const Props& props);
    ControlLine& Columns(std::vector<ColumnDesign> columns);
    ControlLine& Tabs(const std::vector<std::string>& captions);   // a tab set's tabs, in order
    ControlLine& Items(const std::vector<std::string>& items);     // a combo's or list's items
    // A data-bound list's rows: its data source, the fields shown (the first is the list field)
    // and the field whose value it takes ("" the first).
    ControlLine& RowSource(std::string dataSource, const std::vector<std::string>& fields,
                           std::string boundColumn = {});
    // Shorthands for the properties most lines carry.
    ControlLine& Hidden();                   // Visible = False
    ControlLine& Disabled();                 // Enabled = False
    ControlLine& NoTabStop();                // TabStop = False
    ControlLine& Tip(std::string text);      // ToolTipText
    ControlLine& Tag(std::string text);
    ControlLine& Back(Color c);
    ControlLine& Fore(Color c);
    ControlLine& Bound(std::string dataSource, std::string dataField = {});
};

// --- One builder per kind: name, geometry, caption (or text) ---
ControlLine Label(std::string name, Rect at, std::string caption = {});
ControlLine TextBox(std::string name, Rect at, std::string text = {});
ControlLine CommandButton(std::string name, Rect at, std::string caption = {});
ControlLine PressButton(std::string name, Rect at, std::string text = {});
ControlLine CheckBox(std::string name, Rect at, std::string caption = {});
ControlLine OptionButton(std::string name, Rect at, std::string caption = {});
ControlLine Frame(std::string name, Rect at, std::string caption = {});
ControlLine PictureBox(std::string name, Rect at);
ControlLine Image(std::string name, Rect at, std::string picture = {});  // Picture: a file path
ControlLine Shape(std::string name, Rect at);
ControlLine Line(std::string name, Rect at);  // from (left, top) to (left + width, top + height)
ControlLine ComboBox(std::string name, Rect at, std::string text = {});
ControlLine ListBox(std::string name, Rect at);
ControlLine ListCombo(std::string name, Rect at);
ControlLine DataCombo(std::string name, Rect at);
ControlLine TabSet(std::string name, Rect at);
ControlLine Calendar(std::string name, Rect at);
ControlLine MonthView(std::string name, Rect at);
ControlLine UpDown(std::string name, Rect at);
ControlLine DriveList(std::string name, Rect at);
ControlLine DirList(std::string name, Rect at);
ControlLine Grid(std::string name, Rect at);
ControlLine PageView(std::string name, Rect at);  // pages of a document, one at a time
ControlLine ImageList(std::string name);
ControlLine Timer(std::string name, int intervalMs = 0);
// A data source, hidden as the windows keep them; its query is set when given.
ControlLine DataSource(std::string name, std::string recordSource = {});
// A menu item; `.In(parent)` places it in a submenu, "-" is a separator.
ControlLine Menu(std::string name, std::string caption);

// A window: name, caption and outer size in twips, then what differs from the defaults.
class WindowLine : public FormDesign {
public:
    WindowLine(std::string name, std::string caption, double width, double height);
    WindowLine& At(double left, double top);
    WindowLine& Font(const ui::Font& font);
    WindowLine& Back(Color c);
    WindowLine& Border(BorderStyle b);
    WindowLine& NoControlBox();
    WindowLine& NoMinButton();
    WindowLine& NoMaxButton();
    WindowLine& NotInTaskbar();
    WindowLine& NoTitleBar();
    WindowLine& KeyPreview(bool on = true);
    WindowLine& StartUp(StartUpPosition p);
    WindowLine& State(int windowState);
    WindowLine& Tag(std::string text);
    WindowLine& Help(int contextId);
    WindowLine& Controls(std::initializer_list<ControlDesign> lines);  // appended in order
};
WindowLine Window(std::string name, std::string caption, double width, double height);

}  // namespace ui::design
