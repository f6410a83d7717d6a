// The print windows and the viewer drawn through the Qt view on the offscreen platform: FIMPHTPS
// with a choice list, FIMPPAYE, and F_RPT previewing the payroll sheet.
#include <QApplication>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QRegularExpression>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "qtview/qt.h"

#include "qtview/view.h"
#include "reports/f_rpt.h"
#include "reports/fimphtps.h"
#include "reports/fimppaye.h"
#include "reports/history.h"
#include "reports/payroll.h"
#include "services/runtime.h"
#include "workshop.h"

namespace {

using reports_test::D;

// The largest total of the bench site's prints: the routing hours of its whole history.
constexpr double kBenchTotal = 20590835.50;

int argc = 1;
char name[] = "reports_pictures";
char* argv[] = {name, nullptr};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class Pictures : public reports_test::Workshop {
protected:
    void SetUp() override {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("KORV_SCREEN_TWIPS", "12000x9000", 1);
        Workshop::SetUp();
        core::Declare().Child_Form_Top = 0;
        core::Declare().Child_Form_Height = 9000;
    }
    // The picture, and how much of it is not the window's background: a window that drew nothing
    // but its background is a fault.
    QImage Picture(ui::Form& f, const std::string& file) {
        const std::string path = std::string(KORV_TEST_OUTPUT) + "/" + file;
        EXPECT_TRUE(view->Snapshot(f, path));
        return QImage(QString::fromStdString(path));
    }
    static int Dark(const QImage& img) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) n += qGray(img.pixel(x, y)) < 100;
        return n;
    }
    QApplication qt{argc, argv};
    std::unique_ptr<qtview::View> view = std::make_unique<qtview::View>(app);
    reports_test::Driver d{app};
};

TEST_F(Pictures, HistoryWithItsChoiceList) {
    app.Dispatch([&] { app.Get<reports::FIMPHTPS>().Show(ui::vbModeless); });
    d.Click("BXO_AFFOF(4)");
    view->ProcessEvents();
    QImage img = Picture(app.Get<reports::FIMPHTPS>(), "fimphtps.png");
    EXPECT_EQ(img.width(), 11910 / 15);
    EXPECT_GT(Dark(img), 2000);
    app.Dispatch([&] { app.Get<reports::FIMPHTPS>().Unload(); });
}

TEST_F(Pictures, PayrollWindowAndItsPreview) {
    app.Dispatch([&] { app.Get<reports::FIMPPAYE>().Show(ui::vbModeless); });
    d.Type("CTX_DATE(0)", "03/06/2024").Keys("{TAB}");
    view->ProcessEvents();
    QImage img = Picture(app.Get<reports::FIMPPAYE>(), "fimppaye.png");
    EXPECT_EQ(img.width(), 6360 / 15);
    ASSERT_TRUE(reports::Fill_Payroll(core::Declare().Main_Db, core::Declare().Local_Db, D(2024, 6, 3), D(2024, 6, 8), D(2024, 6, 10)));
    auto& q = reports::Report_Request();
    q.Report_File = "IMPPAYE.rpt";
    q.Report_Db_Paths[1] = core::Declare().Local_Db.Name();
    q.Report_Db_Paths[2] = core::Declare().Main_Db.Name();
    q.Report_Formula_Texts[7] = reports::Date_Formula(D(2024, 6, 3));
    q.Report_Formula_Texts[8] = reports::Date_Formula(D(2024, 6, 8));
    q.Report_Formula_Texts[9] = reports::Formula_Literal(core::Declare().Company_Title, '"');
    q.Report_Print_Mode = 0;
    d.ExpectMsgBox("Confirmation", ui::vbYes);
    app.Dispatch([&] { app.Get<reports::F_RPT>().Show(ui::vbModeless); });
    view->ProcessEvents();
    QImage rpt = Picture(app.Get<reports::F_RPT>(), "f_rpt.png");
    EXPECT_GT(Dark(rpt), 3000);  // the page's texts and rules
    EXPECT_EQ(d.PageLabel("F_RPT.Report_View"), "1 / 1");
    app.Dispatch([&] { app.Get<reports::F_RPT>().Unload(); });
    d.Verify();
}

TEST_F(Pictures, AnA3TemplateGoesToPaperAndPdfOnA3) {
    ASSERT_TRUE(reports::Fill_Payroll(core::Declare().Main_Db, core::Declare().Local_Db, D(2024, 6, 3), D(2024, 6, 8), D(2024, 6, 10)));
    std::string text = ReadFile(std::string(KORV_TEST_OUTPUT) + "/IMPPAYE.rpt");
    const auto paper = text.find("Paper = A4");
    ASSERT_NE(paper, std::string::npos);
    text.replace(paper, 10, "Paper = A3");
    report::Report r = report::Report::Parse(text, "IMPPAYEA3.rpt");
    r.SetTableLocation(1, core::Declare().Local_Db.Name());
    r.SetTableLocation(2, core::Declare().Main_Db.Name());
    auto doc = r.Run(report::PlainFormatting());
    support::TempDir out("reports_a3");
    const std::string pdf = (out / "a3.pdf").string();
    ::setenv("KORV_PRINT_TO_PDF", pdf.c_str(), 1);
    const bool printed = app.PrintPages(*doc, ui::PrintMode::Default);
    ::unsetenv("KORV_PRINT_TO_PDF");
    ASSERT_TRUE(printed);
    // The sheet as the file gives it: A3 (297 x 420 mm, 841.9 x 1190.6 points), landscape.
    const QString data = QString::fromLatin1(QByteArray::fromStdString(ReadFile(pdf)));
    QRegularExpressionMatch m = QRegularExpression(R"(/MediaBox \[\s*0\s+0\s+([0-9.]+)\s+([0-9.]+)\s*\])").match(data);
    ASSERT_TRUE(m.hasMatch());
    const double w = m.captured(1).toDouble(), h = m.captured(2).toDouble();
    EXPECT_NEAR(w, 1190.55, 1.0);
    EXPECT_NEAR(h, 841.89, 1.0);
}

TEST_F(Pictures, BenchSizeTotalsHoldInTheirBoxes) {
    // Totals at least as large as the bench site's (five years of two hundred operators): every
    // number the last pages print fits the box it is drawn in, in the font it is drawn with.
    auto& prod = core::Declare().Main_Db;
    for (int day : {7, 8})
        prod.Execute("INSERT INTO THEU (THEU_Date, THEU_CodOpe, THEU_NumAff, THEU_CodSec, THEU_NbrHRea, THEU_NbrHPlan, THEU_EvenPaye) "
                     "VALUES (?, 'OP2', '000123', 'MEC', ?, ?, '')", {D(2024, 6, day), kBenchTotal, kBenchTotal});
    ASSERT_TRUE(reports::Fill_Payroll(prod, core::Declare().Local_Db, D(2024, 6, 3), D(2024, 6, 8), D(2024, 6, 10)));
    reports::History_Selection none;
    reports::Fill_History(core::Declare().Local_Db, prod.Name(), "", reports::Build_History_Criteria(none, false));
    // The routing hours of the order's rows, as large.
    core::Declare().Local_Db.Execute("UPDATE TMP_HTMPS SET TMP_NBRHGAMME = ? WHERE TMP_NBRHGAMME IS NOT NULL", {kBenchTotal});
    report::Formatting fmt = report::PlainFormatting();
    fmt.number = [](double v, std::string_view pattern) { return core::Format(v, pattern); };
    int numbers = 0;
    for (const char* name : {"IMPPAYE.rpt", "IMPHTMPS.rpt"}) {
        report::Report r = report::Report::Load(std::string(KORV_TEST_OUTPUT) + "/" + name);
        r.SetTableLocation(1, core::Declare().Local_Db.Name());
        r.SetTableLocation(2, prod.Name());
        auto doc = r.Run(fmt);
        const ui::Page page = doc->MakePage(doc->PageCount() - 1);
        for (const ui::PageText& t : page.texts) {
            if (t.text.empty() || t.text.find_first_not_of("0123456789,.- ") != std::string::npos) continue;
            QFont f = qtview::ToQFont(t.font);
            f.setPixelSize(static_cast<int>(std::lround(t.font.Size * 20)));  // twips, as pages are drawn
            EXPECT_LE(QFontMetricsF(f).horizontalAdvance(QString::fromStdString(t.text)), t.width) << name << ": " << t.text;
            ++numbers;
        }
    }
    EXPECT_GT(numbers, 10);
}

}  // namespace
