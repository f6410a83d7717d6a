// Date pickers opened with F4 from date boxes of the host window: where they open, what they write
// and where, Esc, the month view's start day, and the request flag.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "datepicker/datepicker.h"
#include "host.h"
#include "support/support.h"
#include "korvsys/clock.h"
#include "services/declare.h"
#include "ui/testing/driver.h"
#include "ui/ui.h"

namespace {

namespace fs = std::filesystem;
using gridtest::FHOST;
using ui::testing::Driver;

struct Pickers : ::testing::Test {
    support::TempDir temp{"pick"};
    fs::path dir = temp.path();
    sys::FixedClock clock{{2030, 3, 14, 9, 0, 0}};
    ui::App app;
    Driver d{app};
    FHOST* host = nullptr;

    void SetUp() override {
        sys::SetCurrentClock(&clock);
        core::Declare().Calendar_Style = 0;
        gridtest::Make_Hours_Database(dir / "DURVINAS.mdb");
        FHOST::Database() = (dir / "DURVINAS.mdb").string();
        host = &app.Get<FHOST>();
        host->Show();
    }
    void TearDown() override {
        sys::SetCurrentClock(nullptr);
        core::Declare().Calendar_Style = 0;
    }
};

TEST_F(Pickers, OpenBesideTheBoxInsideTheScreen) {
    struct Case { const char* box; double left, top; };
    const Case cases[] = {
        {"CTX_DATE1", 1440 + 1300 + 240 + 120, 300 + 500 + 4100},  // frame and tab offsets added
        {"CTX_DATE2", 10500 - 4035, 4200},                          // near the right edge: on its left
        {"CTX_DATE3", 6000 + 1300, 8160 + 330 - 3555},              // near the bottom: bottoms lined up
    };
    for (const auto& c : cases) {
        double left = -1, top = -1;
        d.OnModal("F_CALENDAR", [&](Driver& m) {
            left = m.Active().Left();
            top = m.Active().Top();
            EXPECT_TRUE(core::Calendar_Request_Flag());
            m.Press(ui::key::Escape);
        });
        d.Focus(c.box).Press(ui::key::F4);
        EXPECT_EQ(left, c.left) << c.box;
        EXPECT_EQ(top, c.top) << c.box;
        EXPECT_FALSE(core::Calendar_Request_Flag());
        EXPECT_EQ(d.FocusName(), c.box);
    }
}

TEST_F(Pickers, TheDayGoesIntoTheBoxThatHadTheFocus) {
    d.Type("CTX_AUTRE", "x");
    d.OnModal("F_CALENDAR", [](Driver& m) {
        EXPECT_EQ(m.Get<ui::CalendarControl>("CAL").Value(), "14/03/2030");  // today
        m.ChooseDay("CAL", 2030, 4, 2);
    });
    d.Focus("CTX_DATE2").Press(ui::key::F4);
    EXPECT_EQ(d.Text("CTX_DATE2"), "02/04/2030");
    EXPECT_EQ(d.Text("CTX_AUTRE"), "x");

    // Esc leaves the box as it was; the arrows move the day once each and Enter takes it.
    d.OnModal("F_CALENDAR", [](Driver& m) { m.Press(ui::key::Right).Press(ui::key::Escape); });
    d.Focus("CTX_DATE2").Press(ui::key::F4);
    EXPECT_EQ(d.Text("CTX_DATE2"), "02/04/2030");
    d.OnModal("F_CALENDAR", [](Driver& m) { m.Press(ui::key::Right).Press(ui::key::Down).Press(ui::key::Return); });
    d.Focus("CTX_DATE2").Press(ui::key::F4);
    EXPECT_EQ(d.Text("CTX_DATE2"), "22/03/2030");

    // The calendar button beside a box gives it the focus and sends F4.
    d.OnModal("F_CALENDAR", [](Driver& m) { m.ChooseDay("CAL", 2030, 1, 31); });
    d.Click("Cmd_Cal1");
    EXPECT_EQ(d.Text("CTX_DATE1"), "31/01/2030");
    EXPECT_FALSE(core::Calendar_Request_Flag());
}

TEST_F(Pickers, TheMonthViewStartsOnTheBoxsDateOrToday) {
    core::Declare().Calendar_Style = 1;
    struct Case { const char* text; const char* shown; };
    for (const Case& c : {Case{"05/11/2029", "05/11/2029"}, Case{"", "14/03/2030"}, Case{"pas une date", "14/03/2030"}}) {
        host->Ctl<ui::TextBox>("CTX_DATE3").SetText(c.text);
        d.OnModal("F_CALENDAR2", [&](Driver& m) {
            auto& cal = m.Get<ui::CalendarControl>("CAL");
            EXPECT_EQ(cal.Value(), c.shown) << c.text;
            EXPECT_EQ(m.Active().Width(), cal.Width() + 10);
            EXPECT_EQ(m.Active().Height(), cal.Height() + 10);
            EXPECT_EQ(cal.Left(), 5);
            EXPECT_EQ(m.Active().Top() + m.Active().Height(), 8160 + 330);  // near the bottom
            m.Press(ui::key::Escape);
        });
        d.Focus("CTX_DATE3").Press(ui::key::F4);
        EXPECT_EQ(d.Text("CTX_DATE3"), c.text);
        EXPECT_FALSE(core::Calendar_Request_Flag());
    }
    d.OnModal("F_CALENDAR2", [](Driver& m) { m.Press(ui::key::Left).Press(ui::key::Return); });
    d.Focus("CTX_DATE3").Press(ui::key::F4);
    EXPECT_EQ(d.Text("CTX_DATE3"), "13/03/2030");
}

TEST_F(Pickers, TheFlagIsDownWhenNoPickerOpens) {
    // The calendar fails: the month view is tried; it fails too: nothing opens, no message.
    d.OnModal("F_CALENDAR", [](Driver&) { throw std::runtime_error("no calendar control"); });
    d.OnModal("F_CALENDAR2", [](Driver&) { throw std::runtime_error("no month view"); });
    d.Focus("CTX_DATE1").Press(ui::key::F4);
    EXPECT_FALSE(core::Calendar_Request_Flag());
    EXPECT_EQ(d.Text("CTX_DATE1"), "");
    EXPECT_TRUE(d.Boxes().empty());
}

}  // namespace
