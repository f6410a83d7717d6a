// The planning print windows and the template chooser drawn through the Qt view on the offscreen
// platform: FIMPPLAN, FCHAR, FCHARDETAIL, FCHXRPT with the workload
// print's two templates.
#include <QApplication>
#include <QImage>

#include "korvsys/files.h"
#include "planning_fixture.h"
#include "qtview/view.h"
#include "reports/fchar.h"
#include "reports/fchardetail.h"
#include "reports/fimpplan.h"
#include "templates/templates.h"
#include "ui/testing/driver.h"

namespace {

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

}  // namespace
