// Pages through the view: the page view drawn offscreen, and a grid printed into a PDF through
// the same way out to paper as the line printer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QWidget>
#include <filesystem>
#include <unistd.h>

#include "qtview/qt.h"
#include "qtview/view.h"
#include "support/support.h"
#include "ui/design.h"
#include "ui/ui.h"

namespace {


ui::FormDesign ViewerDesign() {
    using namespace ui::design;
    return Window("FVUE", "Aperçu", 9000, 7000).Controls({
        PageView("PV", {0, 0, 8880, 6500}),
        Grid("GRD", {0, 6500, 4000, 300}).Set({{"MaxCols", 2}, {"MaxRows", 90}}),
    });
}

int PdfPages(const std::string& file) {
    QFile in(QString::fromStdString(file));
    if (!in.open(QIODevice::ReadOnly)) return -1;
    QByteArray data = in.readAll();
    if (!data.startsWith("%PDF")) return -1;
    return static_cast<int>(data.count("/Type /Page\n") + data.count("/Type /Page\r") + data.count("/Type /Page "));
}

TEST(QtPages, PageViewDrawsTheCurrentPageAndItsBar) {
    ui::App app("KORVATEL");
    qtview::View view(app);
    ui::Form& f = app.FormFromDesign(ViewerDesign());
    f.Show();
    std::vector<ui::Page> pages;
    for (int i = 1; i <= 2; ++i) {
        ui::Page p = ui::Paper::A4(true).Blank();
        p.boxes.push_back({.left = 567, .top = 567, .width = 15000, .height = 600, .fill = ui::RGB(0, 0, 0)});
        p.texts.push_back({.left = 567, .top = 1500, .width = 6000, .height = 400, .text = "Page " + std::to_string(i),
                           .font = {"Arial", 16, true}});
        pages.push_back(p);
    }
    auto& pv = f.Ctl<ui::PageView>("PV");
    pv.SetSource(std::make_shared<ui::VectorPageSource>(pages));
    pv.ShowNextPage();
    view.ProcessEvents();
    QWidget* w = qtview::ControlWidget(view, pv);
    ASSERT_NE(w, nullptr);
    bool labelShown = false;
    for (QLabel* l : w->findChildren<QLabel*>()) labelShown |= l->text() == "2 / 2";
    EXPECT_TRUE(labelShown);
    QImage img = qtview::WindowWidget(view, f)->grab().toImage();
    img.save(QString(KORV_TEST_OUTPUT) + "/page_view.png");
    // The black band of the page is drawn at page width: a dark run across most of the widget.
    int dark = 0;
    for (int y = 0; y < img.height(); ++y) {
        int run = 0;
        for (int x = 0; x < img.width(); ++x) run += qGray(img.pixel(x, y)) < 40;
        dark = std::max(dark, run);
    }
    EXPECT_GT(dark, img.width() / 2);
    f.Unload();
    view.ProcessEvents();
}

TEST(QtPages, GridPrintAndLinePrinterGoOutThroughThePdfFile) {
    ui::App app("KORVATEL");
    qtview::View view(app);
    ui::Form& f = app.FormFromDesign(ViewerDesign());
    auto& g = f.Ctl<ui::Grid>("GRD");
    for (int r = 1; r <= 90; ++r) g.SetText(1, r, "ligne " + std::to_string(r));
    support::TempDir dir("qt_grid_print");
    std::string pdf = (dir / "grid.pdf").string();
    ::setenv("KORV_PRINT_TO_PDF", pdf.c_str(), 1);
    EXPECT_TRUE(g.PrintSheet().Ok());
    EXPECT_EQ(PdfPages(pdf), ui::LayGridPages(g).PageCount());
    std::filesystem::remove(pdf);
    // A killed document leaves no file behind.
    ui::Printer& p = app.GetPrinter();
    p.Print("a");
    p.KillDoc();
    EXPECT_FALSE(std::filesystem::exists(pdf));
    ::unsetenv("KORV_PRINT_TO_PDF");
}

}  // namespace
