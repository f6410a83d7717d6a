// The planning print windows and the template chooser drawn through the Qt view on the offscreen
// platform: FIMPPLAN, FCHAR, FCHARDETAIL, FCHXRPT with the workload
// print's two templates.
#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QRegularExpression>
#include <fstream>
#include <sstream>

#include "korvsys/files.h"
#include "planning_fixture.h"
#include "qtview/qt.h"
#include "qtview/view.h"
#include "reports/fchar.h"
#include "reports/fchardetail.h"
#include "reports/fimpplan.h"
#include "report/report.h"
#include "services/runtime.h"
#include "templates/templates.h"
#include "ui/testing/driver.h"

namespace {

using reports_test::Day;

int argc = 1;
char name[] = "planning_pictures";
char* argv[] = {name, nullptr};

class PlanningPictures : public reports_test::Planning {
protected:
    void SetUp() override {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("KORV_SCREEN_TWIPS", "12000x9000", 1);
        Planning::SetUp();
        core::Declare().Child_Form_Top = 0;
        core::Declare().Child_Form_Height = 9000;
    }
    // The picture, and how much of it is dark: a window that drew nothing but its background is a fault.
    int Dark(ui::Form& f, const std::string& file) {
        view->ProcessEvents();
        const std::string path = std::string(KORV_TEST_OUTPUT) + "/" + file;
        EXPECT_TRUE(view->Snapshot(f, path));
        QImage img(QString::fromStdString(path));
        EXPECT_EQ(img.width(), static_cast<int>(f.Width() / 15));
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) n += qGray(img.pixel(x, y)) < 100;
        return n;
    }
    QApplication qt{argc, argv};
    std::unique_ptr<qtview::View> view = std::make_unique<qtview::View>(app);
    ui::testing::Driver d{app};
};

TEST_F(PlanningPictures, DailyPlanning) {
    app.Dispatch([&] { app.Get<reports::FIMPPLAN>().Show(ui::vbModeless); });
    d.Type("CTX_DATE", "09/01/2024").Keys("{TAB}");
    EXPECT_GT(Dark(app.Get<reports::FIMPPLAN>(), "fimpplan.png"), 500);
    app.Dispatch([&] { app.Get<reports::FIMPPLAN>().Unload(); });
}

TEST_F(PlanningPictures, Workload) {
    app.Dispatch([&] { app.Get<reports::FCHAR>().Show(ui::vbModeless); });
    d.Type("CTX_DATE(0)", "08/01/2024").Keys("{TAB}");
    d.Type("CTX_DATE(1)", "12/01/2024").Keys("{TAB}");
    // The section list left empty (all sections): text in the combo brings in a fallback font of
    // the toolkit's that the leak check reports.
    EXPECT_GT(Dark(app.Get<reports::FCHAR>(), "fchar.png"), 500);
    app.Dispatch([&] { app.Get<reports::FCHAR>().Unload(); });
}

TEST_F(PlanningPictures, DetailedPlan) {
    app.Dispatch([&] { app.Get<reports::FCHARDETAIL>().Show(ui::vbModeless); });
    d.Type("CTX_DATE(0)", "10/01/2024").Keys("{TAB}");
    d.Type("CTX_DATE(1)", "16/01/2024").Keys("{TAB}");
    EXPECT_GT(Dark(app.Get<reports::FCHARDETAIL>(), "fchardetail.png"), 500);
    app.Dispatch([&] { app.Get<reports::FCHARDETAIL>().Unload(); });
}

TEST_F(PlanningPictures, TheChooserOfTheWorkloadTemplates) {
    app.Dispatch([&] {
        auto& c = app.Get<core::FCHXRPT>();
        c.Ctl<ui::TextBox>("CTX_PATH").SetText(sys::ProgramFolder());
        c.Ctl<ui::TextBox>("CTX_PREFRPT").SetText("IMPCHTM");
        c.Show(ui::vbModeless);
    });
    EXPECT_EQ(d.Cell("FCHXRPT.DBG_Liste", 1, 2), "A3");
    EXPECT_GT(Dark(app.Get<core::FCHXRPT>(), "fchxrpt.png"), 300);
    app.Dispatch([&] { app.Get<core::FCHXRPT>().Unload(); });
}

// The planning templates on paper with more rows than a page holds and loads larger than the
// bench site's: a group that goes on over a page shows its header again at the top of that page,
// every number fits its box in its font, and the A3 workload comes out of the PDF on A3 landscape.
TEST_F(PlanningPictures, TemplatesOnPaperWithLongGroupsAndLargeLoads) {
    auto& loc = Local();
    const double big = 99999.75;  // a day's load of a section, a job's week, more than the bench site has
    for (int i = 0; i < 150; ++i) {
        const db::Date day = Day(2024, 1, 1).AddDays(i);
        // TMP_PLANQ: one operator on 70 numbers (the detailed edition's group), 80 operators of one
        // section (the summary's group).
        if (i < 70)
            loc.Execute("INSERT INTO TMP_PLANQ (THEU_Date, THEU_NumAff, THEU_CodSec, THEU_NbrHPlan, THEU_NbrHRea, THEU_CodOpe, "
                        "TOPE_NomOpe, TOPE_Prenom, TSEC_CodSec, TSEC_LibSec) VALUES (?, ?, 'PEI', ?, ?, 'OP1', 'MARTIN', "
                        "'Paul', 'PEI', 'Peinture')",
                        {Day(2024, 1, 9), "A" + std::to_string(1000 + i), big / 10, big / 10});
        if (i < 80)
            loc.Execute("INSERT INTO TMP_PLANQ (THEU_Date, THEU_NumAff, THEU_CodSec, THEU_NbrHPlan, THEU_NbrHRea, THEU_CodOpe, "
                        "TOPE_NomOpe, TOPE_Prenom, TSEC_CodSec, TSEC_LibSec) VALUES (?, 'A1001', 'MEC', ?, ?, ?, 'NOM', "
                        "'Prénom', 'MEC', 'Mécanique')",
                        {Day(2024, 1, 9), big / 10, big / 10, "O" + std::to_string(100 + i)});
        // TMP_CHA: a section's 150 days, or a job's 150 weeks.
        loc.Execute("INSERT INTO TMP_CHA (TCHA_CodSec, TCHA_Date, TCHA_Charof, TCHA_Capa, TCHA_NumAff, TCHA_Sem, TCHA_semlivr) "
                    "VALUES ('MEC', ?, ?, ?, 'A1001', ?, 2)",
                    {day, big, big / 2, i % 53 + 1});
    }
    report::Formatting fmt = report::PlainFormatting();
    fmt.number = [](double v, std::string_view pattern) { return core::Format(v, pattern); };
    struct Case {
        const char* file;
        std::string header;  // how the group headers' line begins, first below the page's column headings
    };
    for (const Case& c : {Case{"IMPPLANQ.rpt", "MEC  Mécanique"}, Case{"IMPPLANI.rpt", "O"},
                          Case{"IMPCHTM.rpt", "Section MEC"}, Case{"IMPCHTMA3.rpt", "Section MEC"},
                          Case{"IMPCHPlaSem.rpt", "Affaire A1001   GARAGE  Garage du Lion"}, Case{"IMPCHAvAff.rpt", ""}}) {
        SCOPED_TRACE(c.file);
        report::Report r = report::Report::Load(std::string(KORV_TEST_OUTPUT) + "/" + c.file);
        for (int t = 1; t <= r.TableCount(); ++t)
            r.SetTableLocation(t, r.TableName(t) == "TAFF" ? Comm() : r.TableName(t) == "THEU" ? Prod() : loc.Name());
        auto doc = r.Run(fmt);
        ASSERT_GE(doc->PageCount(), 2);
        for (int p = 0; p < doc->PageCount(); ++p) {
            const ui::Page page = doc->MakePage(p);
            const std::vector<std::string> lines = page.TextLines();
            if (!c.header.empty()) {
                // The page's header lines end with the column headings: the group's header follows.
                auto below = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
                    return l.rfind("Section / opérateur", 0) == 0 || l.rfind("N°", 0) == 0 || l.rfind("Jour", 0) == 0 ||
                           l.rfind("Semaine Premier jour", 0) == 0;
                });
                ASSERT_NE(below, lines.end());
                ASSERT_NE(below + 1, lines.end());
                const std::string& first = *(below + 1);
                const bool isHeader = first.rfind(c.header, 0) == 0;
                EXPECT_TRUE(isHeader) << "page " << p + 1 << ": " << first;
            }
            for (const ui::PageText& t : page.texts) {
                if (t.text.empty() || t.text.find_first_not_of("0123456789,.- ") != std::string::npos) continue;
                QFont f = qtview::ToQFont(t.font);
                f.setPixelSize(static_cast<int>(std::lround(t.font.Size * 20)));  // twips, as pages are drawn
                EXPECT_LE(QFontMetricsF(f).horizontalAdvance(QString::fromStdString(t.text)), t.width)
                    << "page " << p + 1 << ": " << t.text;
            }
        }
        if (std::string(c.file) == "IMPCHTMA3.rpt") {
            support::TempDir out("planning_a3");
            const std::string pdf = (out / "a3.pdf").string();
            ::setenv("KORV_PRINT_TO_PDF", pdf.c_str(), 1);
            const bool printed = app.PrintPages(*doc, ui::PrintMode::Default);
            ::unsetenv("KORV_PRINT_TO_PDF");
            ASSERT_TRUE(printed);
            std::ifstream in(pdf, std::ios::binary);
            std::stringstream data;
            data << in.rdbuf();
            // A3 landscape: 420 x 297 mm, 1190.6 x 841.9 points.
            QRegularExpressionMatch m = QRegularExpression(R"(/MediaBox \[\s*0\s+0\s+([0-9.]+)\s+([0-9.]+)\s*\])")
                                            .match(QString::fromLatin1(QByteArray::fromStdString(data.str())));
            ASSERT_TRUE(m.hasMatch());
            EXPECT_NEAR(m.captured(1).toDouble(), 1190.55, 1.0);
            EXPECT_NEAR(m.captured(2).toDouble(), 841.89, 1.0);
        }
    }
}

}  // namespace
