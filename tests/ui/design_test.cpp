// Window designs written with the design builders: what a line says is what the window gets.
#include <gtest/gtest.h>

#include <algorithm>

#include "ui/design.h"
#include "ui/ui.h"

namespace {

// Checks that a window written with the design builders comes out as its lines say. Sample()
// builds one design with a wide mix of controls, and the DesignedWindow fixture makes a fresh form
// from it for each test that uses it. Those tests read the values back through the live controls,
// or through form.Design() for settings kept in the design, so a change to a line of Sample() must
// be matched in the expectations below. The letter case test stands apart and exercises the name
// comparison directly, without a window.
const ui::Font kBold{"Arial", 9.75, true};

ui::FormDesign Sample() {
    using namespace ui::design;
    // Alignment is 1 here on purpose: CTX_NOM takes this style with Like and then sets "alignment"
    // to 2, so the test can tell the style's value from the line's.
    const Style shown{.font = kBold, .props = {{"Locked", true}, {"TabStop", false}, {"Alignment", 1}}};
    return Window("FESSAI", "Essai", 6000, 4000)
        .At(300, 200).Font({"Arial", 8.25}).Back(0xFDAD7D).Border(ui::BorderStyle::FixedToolWindow)
        .NoControlBox().NoMaxButton().NotInTaskbar().KeyPreview().Help(643).Tag("t")
        .Controls({
            DataSource("DBD_TOPE", "select * from TOPE"),
            Frame("FRA", {60, 60, 5000, 2000}, "Saisie").Back(0xC0FFFF),
            Label("LBL_CODE", {120, 240, 1200, 255}, "Code").In("FRA"),
            TextBox("CTX_CODE", {1400, 200, 900, 330}).In("FRA").Tab(1).Set("MaxLength", 4),
            TextBox("CTX_NOM", {2400, 200, 2400, 330}).In("FRA").Like(shown).Set("alignment", 2),
            TextBox("CTX_DATE", {1400, 600, 900, 330}, "01/02/2024").In("FRA").Tab(0).Bound("DBD_TOPE", "TOPE_Date"),
            OptionButton("OPT", {120, 1000, 1500, 240}, "Champ entier").In("FRA").Index(0),
            OptionButton("OPT", {120, 1300, 1500, 240}, "Début").In("FRA").Index(1).Set("Value", true),
            CommandButton("Cmd_OK", {120, 2200, 1200, 375}, "&OK").Tip("Valider").Hidden(),
            PressButton("Cmd_P", {1500, 2200, 1200, 375}, "Ac&tualiser").Disabled().NoTabStop(),
            Grid("DBG_TOPE", {0, 2700, 5800, 1000}).Bound("DBD_TOPE").Tag("Grille de saisie").Columns({
                Column("Code", "TOPE_CodOpe", 6).MaxLen(4).Upper(),
                Column("Actif", "TOPE_Actif", 5).Type(ui::cell::CheckBox).Locked(),
                Column("", "", 3).Button("Img"),
            }),
            TabSet("TAB", {0, 3800, 5800, 300}).Tabs({"Général", " Détail"}),
            ComboBox("CBO", {0, 4200, 1500, 300}).Items({"Jour", "Semaine"}),
            DataCombo("DBC_OPE", {1600, 4200, 2500, 300}).RowSource("DBD_TOPE", {"TOPE_NomOpe", "TOPE_CodOpe"}, "TOPE_CodOpe"),
            Timer("TMR", 1000),
            Menu("M_TAB", "&Tables"),
            Menu("M_OPE", "&Opérateurs").In("M_TAB"),
            Menu("M_SEP", "-").In("M_TAB"),
        });
}

// app is declared before form because members are built in that order and form takes a reference
// to it; on the way out form goes first.
struct DesignedWindow : ::testing::Test {
    ui::App app;
    ui::Form form{app, Sample()};
    // Index -1 asks for a control designed without Index(); the elements of an array such as OPT
    // need their own index, 0 or 1.
    template <class T>
    T& Get(const char* name, int index = -1) { return form.Ctl<T>(name, index); }
};

// Controls and fields are found by their names whatever the letter case, accented letters too.
TEST(Names, EqualWhateverTheLetterCase) {
    // The last pairs guard the edges of the letter range. "@" and "`" (0x40 and 0x60), like "["
    // and "{" (0x5B and 0x7B), differ by 0x20 just as "A" and "a" do, so folding that bit without
    // testing for a letter would make them equal.
    const struct {
        const char *a, *b;
        bool equal;
    } cases[] = {
        {"CTX_CodArt", "ctx_codart", true},  {"CTX_CODART", "CTX_CODARU", false}, {"DBG", "DBGX", false},
        {"", "", true},                      {"Évènement", "éVÈNEMENT", true},    {"Evenement", "Évènement", false},
        {"CTX_été", "ctx_ÉTÉ", true},        {"CTX_été", "ctx_ÈTÉ", false},       {"prix×2", "PRIX×2", true},
        {"A_Z@[`{", "a_z@[`{", true},        {"@", "`", false},                   {"[", "{", false},
    };
    // Each pair is compared both ways round, so that a prefix such as "DBG" against "DBGX" is
    // refused whichever side is the shorter.
    for (const auto& c : cases) {
        EXPECT_EQ(ui::EqualsNoCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
        EXPECT_EQ(ui::EqualsNoCase(c.b, c.a), c.equal) << c.b << " / " << c.a;
    }
}

TEST_F(DesignedWindow, TakesTheWindowLine) {
    EXPECT_EQ(form.Name(), "FESSAI");
    EXPECT_EQ(form.Caption(), "Essai");
    EXPECT_EQ(form.Left(), 300);
    EXPECT_EQ(form.Top(), 200);
    EXPECT_EQ(form.Width(), 6000);
    EXPECT_EQ(form.Height(), 4000);
    EXPECT_EQ(form.BackColor(), 0xFDAD7Du);
    EXPECT_EQ(form.GetFont().Name, "Arial");
    EXPECT_TRUE(form.KeyPreview());
    EXPECT_EQ(form.HelpContextID(), 643);
    EXPECT_EQ(form.Tag(), "t");
    const ui::FormDesign& f = form.Design();
    EXPECT_EQ(f.borderStyle, ui::BorderStyle::FixedToolWindow);
    EXPECT_FALSE(f.controlBox);
    // Sample() removes the control box and the maximize button only; the minimize button and the
    // title bar must keep their default of true.
    EXPECT_TRUE(f.minButton);
    EXPECT_FALSE(f.maxButton);
    EXPECT_FALSE(f.showInTaskbar);
    EXPECT_TRUE(f.titleBar);
}

TEST_F(DesignedWindow, EachLineGivesItsControl) {
    auto& code = Get<ui::TextBox>("CTX_CODE");
    // Compares addresses: In("FRA") must lead to the very frame object that a lookup by name
    // returns.
    EXPECT_EQ(code.Container(), &Get<ui::Frame>("FRA"));
    EXPECT_EQ(code.Left(), 1400);
    EXPECT_EQ(code.Top(), 200);
    EXPECT_EQ(code.Width(), 900);
    EXPECT_EQ(code.Height(), 330);
    EXPECT_EQ(code.MaxLength(), 4);
    EXPECT_EQ(Get<ui::Frame>("FRA").BackColor(), 0xC0FFFFu);
    EXPECT_EQ(Get<ui::Frame>("FRA").Caption(), "Saisie");
    EXPECT_EQ(Get<ui::TextBox>("CTX_DATE").Text(), "01/02/2024");
    EXPECT_EQ(Get<ui::TextBox>("CTX_DATE").DataSourceName(), "DBD_TOPE");
    EXPECT_EQ(Get<ui::TextBox>("CTX_DATE").DataField(), "TOPE_Date");

    auto& ok = Get<ui::CommandButton>("Cmd_OK");
    EXPECT_FALSE(ok.Visible());
    EXPECT_EQ(ok.ToolTipText(), "Valider");
    EXPECT_EQ(ok.Caption(), "&OK");
    auto& press = Get<ui::PressButton>("Cmd_P");
    EXPECT_EQ(press.Text(), "Ac&tualiser");
    EXPECT_FALSE(press.Enabled());
    EXPECT_FALSE(press.TabStop());

    // A control array: elements by index, each in its place.
    ASSERT_EQ(form.Array("OPT").size(), 2u);
    EXPECT_FALSE(Get<ui::OptionButton>("OPT", 0).Value());
    EXPECT_TRUE(Get<ui::OptionButton>("OPT", 1).Value());
    EXPECT_EQ(Get<ui::OptionButton>("OPT", 1).Top(), 1300);

    auto& source = Get<ui::DataSource>("DBD_TOPE");
    // The line of DBD_TOPE has no Hidden(): a data source is invisible by default, unlike Cmd_OK,
    // which asks for it.
    EXPECT_FALSE(source.Visible());
    EXPECT_EQ(source.RecordSource(), "select * from TOPE");
    EXPECT_EQ(Get<ui::Timer>("TMR").Interval(), 1000);

    auto& tabs = Get<ui::TabSet>("TAB");
    // ASSERT stops the test on a wrong count, before the captions are read by index. Tabs count
    // from 0, and the leading space of " Détail" must be kept.
    ASSERT_EQ(tabs.Tabs(), 2);
    EXPECT_EQ(tabs.TabCaption(0), "Général");
    EXPECT_EQ(tabs.TabCaption(1), " Détail");
    auto& combo = Get<ui::ComboBox>("CBO");
    ASSERT_EQ(combo.ListCount(), 2);
    EXPECT_EQ(combo.List(1), "Semaine");
    auto& list = Get<ui::DataCombo>("DBC_OPE");
    // RowSource takes three things in turn: the data source's name, the columns to list and the
    // column that gives the value. Each is read back on its own here.
    EXPECT_EQ(list.Columns(), (std::vector<std::string>{"TOPE_NomOpe", "TOPE_CodOpe"}));
    EXPECT_EQ(list.BoundColumn(), "TOPE_CodOpe");
    EXPECT_EQ(list.GetProp("RowSource").AsText(), "DBD_TOPE");

    auto items = Get<ui::Menu>("M_TAB").Items();
    // Items() holds the menus placed in M_TAB with In, in design order; the caption "-" is what
    // makes M_SEP a separator.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->Name(), "M_OPE");
    EXPECT_TRUE(items[1]->IsSeparator());
}

TEST_F(DesignedWindow, GridTakesItsColumns) {
    auto& g = Get<ui::Grid>("DBG_TOPE");
    ASSERT_EQ(g.MaxCols(), 3);
    EXPECT_EQ(g.Tag(), "Grille de saisie");
    EXPECT_EQ(g.ColDataField(1), "TOPE_CodOpe");
    // Columns count from 1 and row 0 is the header, so the first Column of the design is column 1
    // and its title is the text at (1, 0).
    EXPECT_EQ(g.Text(1, 0), "Code");
    EXPECT_EQ(g.Format(1, 1).maxEditLen, 4);
    EXPECT_EQ(g.Format(1, 1).editCharCase, 2);
    EXPECT_EQ(g.Format(2, 1).type, ui::cell::CheckBox);
    // Locked() belongs to its own column: column 2 is locked while column 1 stays open to typing.
    EXPECT_TRUE(g.IsLocked(2, 1));
    EXPECT_FALSE(g.IsLocked(1, 1));
    EXPECT_EQ(g.Format(3, 1).type, ui::cell::Button);
    EXPECT_EQ(g.Format(3, 1).buttonText, "Img");
}

TEST_F(DesignedWindow, StyleGivesFontAndPropertiesAndTheLineHasTheLastWord) {
    auto& name = Get<ui::TextBox>("CTX_NOM");
    EXPECT_EQ(name.GetFont(), kBold);
    EXPECT_TRUE(name.Locked());
    EXPECT_FALSE(name.TabStop());
    EXPECT_EQ(name.Alignment(), 2) << "the line's Alignment replaces the style's";
    // One entry per property: a name given twice in any letter case is replaced, not repeated.
    const auto& props = form.Design().controls[4].props;
    // Index 4 is CTX_NOM, counting from DBD_TOPE at 0; a control inserted before it in Sample()
    // shifts this number. The count ignores letter case because the style wrote "Alignment" and
    // the line "alignment".
    EXPECT_EQ(std::count_if(props.begin(), props.end(),
                            [](const auto& p) { return ui::EqualsNoCase(p.first, "Alignment"); }),
              1);
    // Controls without a font line take the window's.
    EXPECT_EQ(Get<ui::TextBox>("CTX_CODE").GetFont().Name, "Arial");
}

TEST_F(DesignedWindow, TabIndexesGivenComeFirstThenTheOthersInDesignOrder) {
    std::vector<std::string> order;
    for (const ui::Control* c : form.Controls())
        if (c->GetKind() == ui::Kind::TextBox) order.push_back(c->Name() + "=" + std::to_string(c->TabIndex()));
    // Tab(0) and Tab(1) go to CTX_DATE and CTX_CODE. The rest are numbered from 2 in design order,
    // and CTX_NOM gets 4 because two of the lines before it take 2 and 3.
    EXPECT_EQ(order, (std::vector<std::string>{"CTX_CODE=1", "CTX_NOM=4", "CTX_DATE=0"}));
}

}  // namespace
