// The print windows and the viewer drawn through the Qt view on the offscreen platform: FIMPHTPS
// with a choice list, FIMPPAYE, and F_RPT previewing the payroll sheet.
#include <QApplication>
#include <QImage>

#include "qtview/view.h"
#include "reports/f_rpt.h"
#include "reports/fimphtps.h"
#include "reports/fimppaye.h"
#include "reports/payroll.h"
#include "workshop.h"

namespace {

using reports_test::D;

int argc = 1;
char name[] = "reports_pictures";
char* argv[] = {name, nullptr};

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

}  // namespace
