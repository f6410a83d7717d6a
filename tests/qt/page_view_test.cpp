// Pages through the view: the page view drawn offscreen, and a grid printed into a PDF through
// the same way out to paper as the line printer; the page view's print through the print module,
// or the French word of why it cannot print.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTimer>
#include <QToolButton>
#include <QWidget>
#include <dlfcn.h>
#include <exception>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "support/boxes.h"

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

// The page view's window with `pages` A3 pages in its view, shown.
ui::PageView& ShowPages(ui::App& app, int pages) {
    ui::Form& f = app.FormFromDesign(ViewerDesign());
    std::vector<ui::Page> doc;
    for (int i = 1; i <= pages; ++i) {
        ui::Page p = ui::Paper::A3().Blank();
        p.texts.push_back({.left = 567, .top = 567, .width = 6000, .height = 400, .text = "Page " + std::to_string(i)});
        doc.push_back(p);
    }
    auto& pv = f.Ctl<ui::PageView>("PV");
    pv.SetSource(std::make_shared<ui::VectorPageSource>(doc, "Essai"));
    f.Show();
    return pv;
}

// The page view's "Imprimer" button pressed as a person presses it.
bool ClickPrint(qtview::View& view, ui::PageView& pv) {
    view.ProcessEvents();
    for (QToolButton* b : qtview::ControlWidget(view, pv)->findChildren<QToolButton*>())
        if (b->text() == "Imprimer") {
            b->click();
            return true;
        }
    return false;
}

bool Loaded(const std::string& file) {
    void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (module) dlclose(module);
    return module != nullptr;
}

// The view loads Qt's print support, from the file it is given, when something prints, not before;
// the print dialog comes from it and the pages go out on their paper.
TEST(QtPages, APrintGoesOutThroughThePrintModuleLoadedWhenFirstAsked) {
    ui::App app("KORVATEL");
    qtview::View view(app);
    support::TempDir dir("qt_print_module");
    const std::string module = (dir / "libkorv_qtprint.so").string();
    std::filesystem::copy_file(KORV_QTPRINT_MODULE, module);
    qtview::SetPrintModuleFiles(view, {(dir / "ailleurs" / "libkorv_qtprint.so").string(), module});
    ui::PageView& pv = ShowPages(app, 3);
    EXPECT_FALSE(Loaded(module)) << "loaded before anything printed";
    const std::string pdf = (dir / "apercu.pdf").string();
    ::setenv("KORV_PRINT_TO_PDF", pdf.c_str(), 1);
    QString dialogTitle;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        answer.stop();
        dialogTitle = dialog->windowTitle();
        dialog->accept();
    });
    answer.start(10);
    support::Box_Answers boxes({}, &app);
    ASSERT_TRUE(ClickPrint(view, pv));
    ::unsetenv("KORV_PRINT_TO_PDF");
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{});
    EXPECT_EQ(dialogTitle, "Imprimer") << "the print dialog was shown";
    EXPECT_TRUE(Loaded(module));
    EXPECT_EQ(PdfPages(pdf), 3);
    QFile out(QString::fromStdString(pdf));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    const QRegularExpressionMatch paper =
        QRegularExpression(R"(/MediaBox \[\s*0\s+0\s+([0-9.]+)\s+([0-9.]+)\s*\])").match(QString::fromLatin1(out.readAll()));
    ASSERT_TRUE(paper.hasMatch());
    EXPECT_NEAR(paper.captured(1).toDouble(), 841.89, 1.0) << "A3 paper";
    EXPECT_NEAR(paper.captured(2).toDouble(), 1190.55, 1.0);
}

// A print module that cannot be had (missing, not a program's library, another library than the
// module): the print asked from the page view says why in French, in a box, and writes nothing;
// the printer set-up says the same.
TEST(QtPages, APrintModuleMissingOrBrokenIsSaidInFrenchWhereThePrintWasAsked) {
    ui::App app("KORVATEL");
    qtview::View view(app);
    support::TempDir dir("qt_print_module_missing");
    std::filesystem::create_directories(dir / "vide");
    const std::string broken = (dir / "libkorv_qtprint.so").string();
    std::ofstream(broken) << "pas une bibliothèque";
    Dl_info stdlib{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&std::terminate), &stdlib), 0);
    const std::string other = stdlib.dli_fname;
    ui::PageView& pv = ShowPages(app, 2);
    const std::string pdf = (dir / "apercu.pdf").string();
    ::setenv("KORV_PRINT_TO_PDF", pdf.c_str(), 1);
    struct Case {
        std::vector<std::string> files;
        std::string said;  // the box's text, or its beginning when it ends with the system's word
        bool whole;
    };
    // A print dialog shown means the print went on: it is closed, and the test fails below.
    int printDialogs = 0;
    QTimer closeDialogs;
    QObject::connect(&closeDialogs, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || qobject_cast<QMessageBox*>(dialog)) return;
        ++printDialogs;
        dialog->reject();
    });
    closeDialogs.start(10);
    const std::string cannot = "Impression impossible : ";
    const Case cases[] = {
        {{(dir / "vide" / "libkorv_qtprint.so").string(), (dir / "absent" / "libkorv_qtprint.so").string()},
         cannot + "le module d'impression libkorv_qtprint.so est introuvable (cherché dans " + (dir / "vide").string() +
             " et " + (dir / "absent").string() + ").",
         true},
        {{broken}, cannot + "le module d'impression " + broken + " n'a pas pu être chargé (", false},
        {{other}, cannot + other + " n'est pas le module d'impression de cette version du programme.", true},
    };
    for (const Case& c : cases) {
        qtview::SetPrintModuleFiles(view, c.files);
        support::Box_Answers boxes({}, &app);
        ASSERT_TRUE(ClickPrint(view, pv));
        ASSERT_TRUE(support::Wait_For([&] { return !boxes.Texts().empty() || printDialogs > 0; })) << c.said;
        EXPECT_EQ(printDialogs, 0) << c.said;
        ASSERT_EQ(boxes.Texts().size(), 1u) << c.said;
        if (c.whole)
            EXPECT_EQ(boxes.Texts()[0], c.said);
        else
            EXPECT_EQ(boxes.Texts()[0].substr(0, c.said.size()), c.said);
        EXPECT_FALSE(std::filesystem::exists(pdf)) << c.said;
    }
    qtview::SetPrintModuleFiles(view, cases[0].files);
    support::Box_Answers boxes({}, &app);
    EXPECT_FALSE(view.PrinterSetupDialog());
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{cases[0].said});
    ::unsetenv("KORV_PRINT_TO_PDF");
}

}  // namespace
