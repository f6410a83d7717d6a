// Pages and the one way out to paper: the line printer, grids laid on pages, the page view.
#include <gtest/gtest.h>

#include "ui/testing/driver.h"
#include "ui/design.h"
#include "ui/ui.h"

namespace {

using ui::testing::Driver;

// Prints a title and 80 lines, more than one landscape sheet holds, then one line on a page of its
// own. That makes at least three pages: two or more for the 81 lines and the last one.
TEST(LinePrinter, LaysLinesOnPagesAndSendsThemAtTheEnd) {
    ui::App app;
    ui::Printer& p = app.GetPrinter();
    p.SetFont(ui::Font{"Courier New", 10});
    p.SetOrientation(2);
    p.Print("LISTE DES ELEMENTS DE GAMME");
    for (int i = 0; i < 80; ++i) p.Print("ligne " + std::to_string(i));
    p.NewPage();
    p.Print("dernière");
    auto& rec = app.RecordedPages();
    ASSERT_EQ(rec.documents.size(), 1u);
    // The document is on record from its first line, but Printed() counts it only after EndDoc.
    // Both rec and pages are references, so they show the state at the time they are read.
    EXPECT_FALSE(rec.documents[0].ended);
    p.EndDoc();
    ASSERT_EQ(rec.Printed().size(), 1u);
    const auto& pages = rec.documents[0].pages;
    ASSERT_GE(pages.size(), 3u);
    EXPECT_TRUE(pages[0].Landscape());
    EXPECT_EQ(pages[0].TextLines().front(), "LISTE DES ELEMENTS DE GAMME");
    // Lines go on where the page before ended, and stay inside the sheet.
    int total = 0;
    // The bound leaves out the last page, which holds only "dernière". Writing i + 1 < size()
    // rather than i < size() - 1 avoids unsigned wrap-around should there be no page.
    for (size_t i = 0; i + 1 < pages.size(); ++i) {
        total += static_cast<int>(pages[i].texts.size());
        for (const auto& t : pages[i].texts) EXPECT_LE(t.top + t.height, pages[i].height);
    }
    EXPECT_EQ(total, 81);
    // rfind with start position 0 can match only at the beginning, so a result of 0 means the line
    // starts with "ligne": the second page goes on with the list and doesn't repeat the title.
    EXPECT_EQ(pages[1].TextLines().front().rfind("ligne", 0), 0u);
    EXPECT_EQ(pages.back().TextLines(), std::vector<std::string>{"dernière"});
}

TEST(LinePrinter, ANewPageStartsAtTheNextLineSoEndingRightAfterAddsNoBlankPageAndEachLineKeepsItsFont) {
    ui::App app;
    ui::Printer& p = app.GetPrinter();
    ui::Font title{"Courier New", 10};
    title.Bold = title.Underline = true;
    p.SetFont(title);
    p.Print("TITRE");
    p.SetFont(ui::Font{"Courier New", 10});
    p.Print("corps");
    // NewPage only takes note; the page comes with the next Print. EndDoc follows directly here,
    // so the document keeps its single page.
    p.NewPage();
    p.EndDoc();
    auto& rec = app.RecordedPages();
    ASSERT_EQ(rec.Printed().size(), 1u);
    const auto& pages = rec.documents[0].pages;
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(pages[0].texts.size(), 2u);
    // A line takes the font set when it is printed: the later SetFont for "corps" leaves "TITRE"
    // bold and underlined.
    EXPECT_TRUE(pages[0].texts[0].font.Bold && pages[0].texts[0].font.Underline);
    EXPECT_FALSE(pages[0].texts[1].font.Bold || pages[0].texts[1].font.Underline);

    // Between two lines the new page does come out.
    p.Print("un");
    p.NewPage();
    p.Print("deux");
    p.EndDoc();
    // The first Print after EndDoc opened a second document, so "un" and "deux" are in
    // documents[1] and the first one is unchanged.
    ASSERT_EQ(rec.documents.size(), 2u);
    ASSERT_EQ(rec.documents[1].pages.size(), 2u);
    EXPECT_EQ(rec.documents[1].pages[1].TextLines(), std::vector<std::string>{"deux"});
}

TEST(LinePrinter, KillDocAbandonsAndAMissingPrinterFailsAtTheFirstLine) {
    ui::App app;
    ui::Printer& p = app.GetPrinter();
    p.Print("a");
    p.KillDoc();
    EXPECT_TRUE(app.RecordedPages().Printed().empty());
    // An abandoned document stays on record, marked killed, but doesn't count as printed.
    EXPECT_TRUE(app.RecordedPages().documents.at(0).killed);
    p.EndDoc();  // nothing open: nothing sent
    EXPECT_TRUE(app.RecordedPages().Printed().empty());

    // The missing printer is noticed by Print itself, not as late as EndDoc. FAIL is reached only
    // if that Print returns without throwing.
    app.RecordedPages().noPrinter = true;
    try {
        p.Print("x");
        FAIL() << "printing without a printer must fail";
    } catch (const ui::Error& e) {
        EXPECT_EQ(e.Number(), 482);
        EXPECT_STREQ(e.what(), "Aucune imprimante n'est installée.");
    }
}

// Serves both the page view tests and the grid layout test. The 120 rows are there to make the
// grid run over more than one sheet.
ui::FormDesign ViewerDesign() {
    using namespace ui::design;
    return Window("FVUE", "", 9000, 7000).Controls({
        PageView("PV", {0, 0, 8800, 6500}),
        Grid("GRD", {0, 0, 4000, 2000}).Set({{"MaxCols", 2}, {"MaxRows", 120}}),
    });
}

// The texts count from 1 like the page label, so the page shown as "2 / 3" has the line "page 2".
std::shared_ptr<ui::VectorPageSource> ThreePages() {
    std::vector<ui::Page> pages;
    for (int i = 1; i <= 3; ++i) {
        ui::Page p = ui::Paper::A4().Blank();
        p.texts.push_back({.left = 500, .top = 500, .width = 3000, .height = 300, .text = "page " + std::to_string(i)});
        pages.push_back(p);
    }
    return std::make_shared<ui::VectorPageSource>(pages, "essai");
}

TEST(PageView, TurnsPagesWithinTheDocument) {
    ui::App app;
    Driver d(app);
    ui::Form& f = app.FormFromDesign(ViewerDesign());
    f.Show();
    auto& pv = f.Ctl<ui::PageView>("PV");
    EXPECT_EQ(d.PageLabel("PV"), "0 / 0");
    EXPECT_TRUE(d.PageLines("PV").empty());
    pv.SetSource(ThreePages());
    struct Step { const char* button; const char* label; };
    // Covers both ends: "next" on page 3 stays at "3 / 3", and "previous" on page 1 stays at "1 /
    // 3". Each step starts from the page the one before left, so their order matters.
    for (Step s : {Step{"next", "2 / 3"}, Step{"next", "3 / 3"}, Step{"next", "3 / 3"}, Step{"first", "1 / 3"},
                   Step{"previous", "1 / 3"}, Step{"last", "3 / 3"}, Step{"previous", "2 / 3"}}) {
        d.TurnPage("PV", s.button);
        EXPECT_EQ(d.PageLabel("PV"), s.label) << s.button;
    }
    EXPECT_EQ(d.PageLines("PV"), std::vector<std::string>{"page 2"});
    // A page number can be given in place of a button name; 99 is beyond the end and leads to the
    // last page, 3.
    d.TurnPage("PV", 99);
    EXPECT_EQ(d.PageLabel("PV"), "3 / 3");
}

TEST(PageView, APageThatCannotBeMadeIsReportedAndTheViewStays) {
    struct Failing : ui::PageSource {
        int PageCount() const override { return 3; }
        ui::Page MakePage(int i) const override {
            // MakePage counts from 0, so it is the second page that fails. "next" from page 1 and
            // "previous" from page 3 both run into it, while "last" goes from 1 to 3 without
            // needing it.
            if (i == 1) throw std::runtime_error("essai.rpt, ligne 6 : la formule {T.X} a échoué");
            ui::Page p = ui::Paper::A4().Blank();
            p.texts.push_back({.left = 500, .top = 500, .width = 3000, .height = 300, .text = "page " + std::to_string(i + 1)});
            return p;
        }
    };
    ui::App app;
    Driver d(app);
    ui::Form& f = app.FormFromDesign(ViewerDesign());
    f.Show();
    auto& pv = f.Ctl<ui::PageView>("PV");
    pv.SetSource(std::make_shared<Failing>());
    // Without a handler, the description in a box; the first page stays.
    d.ExpectMsgBox("essai.rpt, ligne 6 : la formule {T.X} a échoué", ui::vbOK);
    d.TurnPage("PV", "next");
    EXPECT_EQ(d.PageLabel("PV"), "1 / 3");
    EXPECT_EQ(d.PageLines("PV"), std::vector<std::string>{"page 1"});
    d.TurnPage("PV", "last");
    EXPECT_EQ(d.PageLabel("PV"), "3 / 3");
    // With one, the handler hears it (the viewer closes on it).
    std::vector<std::string> heard;
    // With a handler set no box opens. None is scripted for the next step, so a box would fail the
    // test.
    pv.PageFailed = [&](const std::string& description) { heard.push_back(description); };
    d.TurnPage("PV", "previous");
    EXPECT_EQ(heard, std::vector<std::string>{"essai.rpt, ligne 6 : la formule {T.X} a échoué"});
    EXPECT_EQ(d.PageLabel("PV"), "3 / 3");
    d.Verify();
}

TEST(PageView, PrintsWithTheDialogAndReportsFailures) {
    ui::App app;
    Driver d(app);
    ui::Form& f = app.FormFromDesign(ViewerDesign());
    f.Show();
    f.Ctl<ui::PageView>("PV").SetSource(ThreePages());
    auto& rec = app.RecordedPages();
    d.TurnPage("PV", "print");
    ASSERT_EQ(rec.Printed().size(), 1u);
    EXPECT_EQ(rec.Printed()[0]->pages.size(), 3u);
    EXPECT_EQ(rec.Printed()[0]->job.mode, ui::PrintMode::PrintDialog);
    EXPECT_EQ(rec.dialogsShown, 1);

    // Cancelling the dialog is no error: no message is expected and the count of printed documents
    // stays at 1.
    rec.cancelDialogs = true;
    d.TurnPage("PV", "print");
    EXPECT_EQ(rec.Printed().size(), 1u);

    rec.cancelDialogs = false;
    rec.noPrinter = true;
    // The driver needs only part of the message. The page view reports the failed print in a box,
    // so the error doesn't reach the caller of TurnPage.
    d.ExpectMsgBox("Aucune imprimante", ui::vbOK);
    d.TurnPage("PV", "print");
    EXPECT_EQ(rec.Printed().size(), 1u);
}

TEST(GridPages, EveryVisibleRowWithHeadersOnEachPage) {
    ui::App app;
    ui::Form& f = app.FormFromDesign(ViewerDesign());
    auto& g = f.Ctl<ui::Grid>("GRD");
    // Row 0 is the header row. Its texts come out as the first line of each page, the cells joined
    // by a space.
    g.SetText(1, 0, "Code");
    g.SetText(2, 0, "Libellé");
    for (int r = 1; r <= 120; ++r) {
        g.SetText(1, r, "R" + std::to_string(r));
        g.SetText(2, r, "ligne");
    }
    // SetRow picks the row that SetRowHidden acts on. Row 5 has to be missing from all the pages.
    g.SetRow(5);
    g.SetRowHidden(true);
    g.SetProp("PrintRowHeaders", 0);
    ui::VectorPageSource doc = ui::LayGridPages(g);
    ASSERT_GE(doc.PageCount(), 2);
    int rows = 0;
    for (int i = 0; i < doc.PageCount(); ++i) {
        auto lines = doc.MakePage(i).TextLines();
        EXPECT_EQ(lines.front(), "Code Libellé") << "page " << i + 1;
        // One line per page is the header and is taken off. The sum is 119: the 120 rows less the
        // hidden one.
        rows += static_cast<int>(lines.size()) - 1;
        for (const auto& l : lines) EXPECT_NE(l, "R5 ligne");
    }
    EXPECT_EQ(rows, 119);
    // The form was never shown: laying out and printing the grid need no open window.
    EXPECT_TRUE(app.PrintPages(doc, ui::PrintMode::Default));
    EXPECT_EQ(app.RecordedPages().Printed().at(0)->pages.size(), static_cast<size_t>(doc.PageCount()));
}

}  // namespace
