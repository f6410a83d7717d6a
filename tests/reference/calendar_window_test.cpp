// The calendar window driven as a person would: a period from an empty calendar and after the
// last day, one day, the weekday rates as typed, erasing, deleting selected days, read only.
#include "production.h"

#include "korvsys/clock.h"
#include "tables/tables.h"

#include <cstdlib>

namespace reference_test {

using ui::testing::Driver;

class Calendar_Window : public Production {
protected:
    void SetUp() override {
        ::setenv("LC_ALL", "C", 1);  // a French workstation: "," separates decimals
        Production::SetUp();
        sys::SetCurrentClock(&clock);
        clock.Set({2024, 3, 12, 8, 0, 0});
    }
    void TearDown() override {
        Production::TearDown();
        sys::SetCurrentClock(nullptr);
    }
    void Day(int y, int m, int dd, const char* label, const db::Value& rate) {
        Db().Execute("INSERT INTO TCAL (TCAL_DATE, TCAL_LIB, TCAL_TxActiv) VALUES (?, ?, ?)",
                     {db::Date::FromYmd(y, m, dd), label, rate});
    }
    // Monday 4 to Friday 8 March 2024, the Friday written first.
    void First_Week() {
        Day(2024, 3, 8, "Ven", 1.0);
        for (int dd = 4; dd <= 7; ++dd) Day(2024, 3, dd, "x", 1.0);
    }
    reference::FCAL& Open() {
        auto& w = app->Get<reference::FCAL>();
        w.Show();
        return w;
    }
    // The days of TCAL as "yyyy-mm-dd Lab rate", in date order.
    std::vector<std::string> Days() {
        std::vector<std::string> out;
        for (auto rs = Db().OpenRecordset("SELECT * FROM TCAL ORDER BY TCAL_DATE", db::RecordsetType::Snapshot);
             !rs.EOF(); rs.MoveNext())
            out.push_back(rs["TCAL_DATE"].AsDate().Iso().substr(0, 10) + " " + rs["TCAL_LIB"].AsText() + " " +
                          rs["TCAL_TxActiv"].AsText());
        return out;
    }
    // The end of a period typed, the question answered Yes, then what the test expects next.
    Driver& Add_Period(const std::string& end) {
        return d().Type("CTX_DATFIN", end).ExpectMsgBox("Confirmez-vous l'ajout au calendrier", ui::vbYes);
    }

    sys::FixedClock clock;
};

TEST_F(Calendar_Window, APeriodFromAnEmptyCalendarAsksItsStart) {
    const struct {
        std::optional<std::string> start;
        std::size_t days;
    } cases[] = {{"04/03/2024", 10}, {std::nullopt, 0}, {"31/02/2024", 0}, {"abc", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start.value_or("(cancelled)"));
        Db().Execute("DELETE FROM TCAL");
        Open();
        Add_Period("17/03/2024").ExpectInputBox("Date de début de calendrier", c.start);
        if (!c.days) d().ExpectMsgBox("Incompatibilité de type");
        d().Click("Cmd_Ajouter").Verify();
        const auto days = Days();
        ASSERT_EQ(days.size(), c.days);
        if (c.days) {
            EXPECT_EQ(days.front(), "2024-03-04 Lun 1");
            EXPECT_EQ(days[4], "2024-03-08 Ven 1");
            EXPECT_EQ(days[5], "2024-03-11 Lun 1");
            EXPECT_EQ(days.back(), "2024-03-15 Ven 1");
            EXPECT_EQ(d().Get<ui::Grid>("DBG_CAL").MaxRows(), 10);  // the grid refreshed
        }
        d().Click("Cmd_Quitter");
    }
}

TEST_F(Calendar_Window, APeriodGoesOnFromTheGreatestDay) {
    First_Week();
    Open();
    // An end box left empty, or the question answered No: nothing asked further, nothing added.
    d().Click("Cmd_Ajouter");
    d().Type("CTX_DATFIN", "15/03/2024").ExpectMsgBox("Confirmez-vous l'ajout", ui::vbNo).Click("Cmd_Ajouter");
    EXPECT_EQ(Days().size(), 5u);
    // From Saturday on: the weekend's rates are 0, Monday to Friday are added.
    d().Type("CTX_DATFIN", "").Type("15/03/2024").ExpectMsgBox("Confirmez-vous l'ajout", ui::vbYes).Click("Cmd_Ajouter");
    auto days = Days();
    ASSERT_EQ(days.size(), 10u);
    EXPECT_EQ(days[5], "2024-03-11 Lun 1");
    // An end before the day after the last one adds nothing, and says nothing more.
    d().Type("CTX_DATFIN", "").Type("15/03/2024").ExpectMsgBox("Confirmez-vous l'ajout", ui::vbYes).Click("Cmd_Ajouter");
    EXPECT_EQ(Days().size(), 10u);
}

TEST_F(Calendar_Window, TheRatesAreReadAsTheyStandOnTheScreen) {
    First_Week();
    Open();
    EXPECT_EQ(d().Text("CTX_JOUR(2)"), "1");
    // A half Saturday typed with a comma, a Wednesday left empty: the days before it stay.
    d().Type("CTX_JOUR(7)", "").Type("0,5").Type("CTX_JOUR(4)", "").Keys("{BS}");
    EXPECT_EQ(d().Text("CTX_JOUR(4)"), "");
    Add_Period("14/03/2024").ExpectMsgBox("Incompatibilité de type").Click("Cmd_Ajouter").Verify();
    EXPECT_EQ(Days(), (std::vector<std::string>{"2024-03-04 x 1", "2024-03-05 x 1", "2024-03-06 x 1",
                                                "2024-03-07 x 1", "2024-03-08 Ven 1", "2024-03-09 Sam 0.5",
                                                "2024-03-11 Lun 1", "2024-03-12 Mar 1"}));
    // With the box right, the next period goes on from the greatest day. The key filter takes the
    // user's separator only; a point pasted into the box is read all the same.
    d().Type("CTX_JOUR(4)", "0.75");
    EXPECT_EQ(d().Text("CTX_JOUR(4)"), "075");
    app->Dispatch([&] { d().Get<ui::TextBox>("CTX_JOUR(4)").SetText("0.75"); });
    d().Type("CTX_DATFIN", "").Type("13/03/2024").ExpectMsgBox("Confirmez-vous l'ajout", ui::vbYes).Click("Cmd_Ajouter");
    EXPECT_EQ(Days().back(), "2024-03-13 Mer 0.75");
    // Letters never reach a rate box; the rates typed are kept as the window closes.
    d().Type("CTX_JOUR(1)", "a");
    EXPECT_EQ(d().Text("CTX_JOUR(1)"), "0");
    d().Click("Cmd_Quitter");
    EXPECT_EQ(Column("SELECT TPAR_TxActiv_SAM & '|' & TPAR_TxActiv_MER FROM TPAR"),
              (std::vector<std::string>{"0.5|0.75"}));
}

TEST_F(Calendar_Window, OneDayWhateverItsRate) {
    First_Week();
    Open();
    // A Sunday whose weekday rate is 0 is added with rate 0.
    d().Type("CTX_JOURNEE", "10/3/24").ExpectMsgBox("Confirmez-vous l'ajout", ui::vbYes).Click("Cmd_AjouterJour");
    EXPECT_EQ(d().Text("CTX_JOURNEE"), "10/03/2024");
    EXPECT_EQ(Days().back(), "2024-03-10 Dim 0");
    auto& g = d().Get<ui::Grid>("DBG_CAL");
    EXPECT_EQ(g.Text(1, g.ActiveRow()), "10/03/2024");  // the grid shows the new day
    // A day already there: told, the box emptied and given the focus.
    d().Type("CTX_JOURNEE", "").Type("06/03/2024");
    d().ExpectMsgBox("Cette journée existe déjà dans le calendrier.").Click("Cmd_AjouterJour");
    EXPECT_EQ(d().Text("CTX_JOURNEE"), "");
    EXPECT_EQ(d().FocusName(), "CTX_JOURNEE");
    // No date, or the question answered No: nothing added.
    d().Type("CTX_JOURNEE", "31/02/2024").ExpectMsgBox("Incompatibilité de type").Click("Cmd_AjouterJour");
    d().Type("CTX_JOURNEE", "").Type("16/03/2024").ExpectMsgBox("Confirmez-vous l'ajout", ui::vbNo).Click("Cmd_AjouterJour");
    d().Verify();
    EXPECT_EQ(Days().size(), 6u);
}

TEST_F(Calendar_Window, ErasingAsksFirst) {
    First_Week();
    Open();
    d().ExpectMsgBox("Confirmez-vous la destruction du calendrier", ui::vbNo).Click("Cmd_DEL");
    EXPECT_EQ(Days().size(), 5u);
    d().ExpectMsgBox("Confirmez-vous la destruction du calendrier", ui::vbYes).Click("Cmd_DEL");
    EXPECT_TRUE(Days().empty());
    EXPECT_EQ(d().Get<ui::Grid>("DBG_CAL").MaxRows(), 0);
}

TEST_F(Calendar_Window, ExactlyTheSelectedDaysAreDeleted) {
    First_Week();
    Open();
    auto& g = d().Get<ui::Grid>("DBG_CAL");
    ASSERT_EQ(g.Text(1, 1), "04/03/2024");  // date order, whatever the order of writing
    d().ClickCell("DBG_CAL", 0, 5).ExpectMsgBox("Confirmez la suppression", ui::vbCancel).Press(ui::key::Delete);
    EXPECT_EQ(Days().size(), 5u);
    d().ClickCell("DBG_CAL", 0, 5).ExpectMsgBox("Confirmez la suppression", ui::vbOK).Press(ui::key::Delete);
    EXPECT_EQ(Days().back(), "2024-03-07 x 1");
    // Three rows in the middle, selected by their headers with the mouse.
    app->Dispatch([&] { g.UserSelectBlock(0, 2, g.MaxCols(), 4); });
    d().ExpectMsgBox("Confirmez la suppression", ui::vbOK).Press(ui::key::Delete);
    EXPECT_EQ(Days(), (std::vector<std::string>{"2024-03-04 x 1"}));
    EXPECT_EQ(g.MaxRows(), 1);
    EXPECT_EQ(g.Text(1, 1), "04/03/2024");
}

TEST_F(Calendar_Window, OpensModalOnTodayAndItsDateBoxesTakeTheKeys) {
    First_Week();
    Day(2024, 3, 12, "Mar", 1.0);
    Day(2024, 3, 11, "Lun", 1.0);
    d().OnModal("FCAL", [](Driver& m) {
        auto& g = m.Get<ui::Grid>("DBG_CAL");
        EXPECT_EQ(g.Text(1, g.ActiveRow()), "12/03/2024");
        EXPECT_EQ(m.Active().Caption(), "Gestion du calendrier" + std::string(20, ' ') + "DATA");
        // Enter goes on to the next control; F4 and the small button open the picker.
        m.Type("CTX_JOUR(1)", "0").Press(ui::key::Return);
        EXPECT_EQ(m.FocusName(), "CTX_JOUR(2)");
        m.OnModal("F_CALENDAR", [](Driver& p) { p.ChooseDay("CAL", 2024, 3, 22); });
        m.Focus("CTX_DATFIN").Press(ui::key::F4);
        EXPECT_EQ(m.Text("CTX_DATFIN"), "22/03/2024");
        m.Press(ui::key::Return);
        EXPECT_EQ(m.FocusName(), "Cmd_Ajouter");
        m.OnModal("F_CALENDAR", [](Driver& p) { p.ChooseDay("CAL", 2024, 3, 17); });
        m.Click("Cmd_Cal_Journee");
        EXPECT_EQ(m.Text("CTX_JOURNEE"), "17/03/2024");
        m.Click("Cmd_Quitter");
    });
    app->Dispatch([&] { app->Get<reference::FCAL>().Show(ui::vbModal); });
    d().Verify();
}

TEST_F(Calendar_Window, ReadOnlyWritesNothing) {
    First_Week();
    Profile("ATELIER", {"M_CAL"});
    auto& w = Open();
    EXPECT_TRUE(w.Read_Only());
    EXPECT_NE(w.Caption().find("Gestion du calendrier (Lecture seule)"), std::string::npos);
    d().Type("CTX_JOUR(7)", "1");
    EXPECT_EQ(d().Text("CTX_JOUR(7)"), "0");
    d().Type("CTX_DATFIN", "29/03/2024").Click("Cmd_Ajouter");
    d().Type("CTX_JOURNEE", "10/03/2024").Click("Cmd_AjouterJour");
    d().Click("Cmd_DEL");
    d().TypeInCell("DBG_CAL", 3, 1, "0");
    d().ClickCell("DBG_CAL", 0, 2).Press(ui::key::Delete);
    d().Click("Cmd_Quitter");
    EXPECT_EQ(Days().size(), 5u);
    EXPECT_EQ(Column("SELECT TCAL_TxActiv FROM TCAL WHERE TCAL_DATE = #03/04/2024#"), (std::vector<std::string>{"1"}));
    EXPECT_EQ(Column("SELECT TPAR_TxActiv_SAM FROM TPAR"), (std::vector<std::string>{"0"}));
}

}  // namespace reference_test
