// The planning window driven headless on a small site: a Monday-Friday calendar (a Wednesday of
// rate 0 kept in it), three sections (one of capacity 0), a dozen hours rows around Monday
// 09/03/2026, jobs in states E, S and F and an order. Each tab's cells, marks, strips and headers
// are read back from the grid against literals; then the range, the one-row redraw, the
// navigation, the selection, the entry sheet and the read-only profile.
#include "planning/fheuplan.h"

#include "board_fixture.h"

#include "app/app_state.h"
#include "app/menu.h"
#include "services/declare.h"
#include "support/support.h"
#include "ui/testing/driver.h"
#include "ui/ui.h"

#include <gtest/gtest.h>


using ui::testing::Driver;

namespace {

db::Date D(int y, int m, int d) { return db::Date::FromYmd(y, m, d); }
const db::Date kMonday = D(2026, 3, 9);

namespace c = planning::colour;

// The number a job-view header begins with.
std::string Number_Of(const std::string& header) {
    return planning::Row_Job([&](int) { return header; }, 1);
}

class Board : public planning_test::Board_Site {
protected:
    Board() : Board_Site("board") {}

    void Fill() override {
        db::Database& p = core::Declare().Main_Db;
        // Monday to Friday, two months; Wednesday 18 March stays in the calendar at rate 0.
        for (db::Date d = D(2026, 3, 2); d <= D(2026, 5, 31); d = d.AddDays(1))
            if (d.Weekday() != 1 && d.Weekday() != 7)
                p.Execute("INSERT INTO TCAL (TCAL_DATE, TCAL_LIB, TCAL_TxActiv) VALUES (?, 'x', ?)",
                          {d, d == D(2026, 3, 18) ? 0.0 : 1.0});
        for (auto [code, label, capa] : {std::tuple{"TOL", "Tôlerie", 8.0}, std::tuple{"PEI", "Peinture", 0.0},
                                         std::tuple{"MEC", "Mécanique", 10.0}})
            p.Execute("INSERT INTO TSEC (TSEC_CodSec, TSEC_LibSec, TSEC_capa) VALUES (?, ?, ?)", {code, label, capa});
        for (auto [code, name, first, active] : {std::tuple{"DUPO", "Dupont", "Jean", true},
                                                 std::tuple{"MART", "Martin", "Sophie", true},
                                                 std::tuple{"OLDX", "Ancien", "Paul", false}})
            p.Execute("INSERT INTO TOPE (TOPE_CodOpe, TOPE_NomOpe, TOPE_Prenom, TOPE_Actif) VALUES (?, ?, ?, ?)",
                      {code, name, first, active});
        p.Execute("INSERT INTO TOFA (TOFA_NumOF, TOFA_CodArt, TOFA_IMPUT, TOFA_Qte, TOFA_DebPrev, TOFA_FinPrev) "
                  "VALUES ('012345', 'VIS12', 'S0001', 12, ?, ?)",
                  {D(2026, 3, 10), D(2026, 3, 13)});
        db::Database& com = core::Declare().Commercial_Db;
        const db::Value none;
        const char* job =
            "INSERT INTO TAFF (TAFF_NumAff, TAFF_Etat, TAFF_NomClient, TAFF_CODCLI, TAFF_CM, TAFF_NatVeh, TAFF_Immatr, "
            "TAFF_LibOpe, TAFF_DatCrea, TAFF_DatDepot, TAFF_DatlivrPrev, TAFF_LieuN, TAFF_LieuR) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
        com.Execute(job, {"A1000", "E", "DUPONT SA", "C001", none, "Clio", "AB-123", "Carrosserie", D(2026, 3, 1),
                          kMonday, D(2026, 3, 20), "Tours", ""});
        com.Execute(job, {"A2000", "S", "SOLDE", "C002", none, "x", "y", "z", D(2026, 3, 1), kMonday,
                          D(2026, 12, 31), "", ""});
        com.Execute(job, {"A3000", "F", "FACTURE", "C003", "CM3", "Master", "CD-456", "Peinture", D(2026, 3, 1), none,
                          D(2026, 5, 15), "", "Blois"});
        com.Execute("INSERT INTO TAFS (TAFS_NumAff, TAFS_CODCLI) VALUES ('S0001', 'C009')");
        struct Row {
            db::Date day;
            const char* op;
            const char* number;
            const char* section;
            double planned, done;
            bool closed = false;
        };
        for (const Row& r : {Row{kMonday, "****", "A1000", "TOL", 4, 0}, Row{D(2026, 3, 10), "DUPO", "A1000", "TOL", 6, 2},
                             Row{D(2026, 3, 11), "****", "A1000", "PEI", 3, 0},
                             Row{D(2026, 3, 12), "DUPO", "A1000", "TOL", 0, 3},
                             Row{kMonday, "MART", "012345", "TOL", 4, 0}, Row{D(2026, 3, 14), "****", "012345", "MEC", 12, 0},
                             Row{D(2026, 3, 13), "****", "A2000", "TOL", 2, 0},
                             Row{D(2026, 3, 16), "****", "A3000", "ZZZ", 5, 0},
                             Row{kMonday, "DUPO", "A1000", "MEC", 50, 0, true},
                             Row{kMonday, "DUPO", "*CP", "*", 7.5, 0},
                             Row{D(2026, 3, 13), "OLDX", "A1000", "TOL", 1, 0},
                             Row{D(2026, 3, 6), "DUPO", "A1000", "TOL", 3, 0}})
            p.Execute("INSERT INTO THEU (THEU_Date, THEU_CodOpe, THEU_NumAff, THEU_CodSec, THEU_NbrHPlan, THEU_NbrHRea, "
                      "THEU_Cloture) VALUES (?, ?, ?, ?, ?, ?, ?)",
                      {r.day, r.op, r.number, r.section, r.planned, r.done, r.closed});
    }

    // Opens the window from the menu as the program does.
    planning::FHEUPLAN& Open() {
        planning::Wire_Planning();
        app->Dispatch([&] { app->Get<core::MENUTMPS>().Choose("M_PLAN_MAN"); });
        EXPECT_EQ(d().Active().Name(), "FHEUPLAN");
        return app->Get<planning::FHEUPLAN>();
    }

    Driver& d() { return *driver; }
    ui::Grid& G() { return d().Get<ui::Grid>("DBG_PLANGRAPH"); }
    int Col(const db::Date& day) { return day.days - kMonday.days + 1; }
    ui::Color Back(const db::Date& day, int row) { return G().BackColorAt(Col(day), row); }
    std::string Text(const db::Date& day, int row) { return G().Text(Col(day), row); }
    void Tab(int t) { app->Dispatch([&] { d().Get<ui::TabSet>("SST_PlanGraph").SetTab(t); }); }
};

TEST_F(Board, SummaryTabRowsColoursMarksAndStrips) {
    planning::FHEUPLAN& w = Open();
    EXPECT_EQ(w.Start_Date(), kMonday);
    EXPECT_EQ(d().Get<ui::TextBox>("CTX_DatDebGraph").Text(), "09/03/2026");
    // The range: up to A3000's delivery (state F counts; A2000 in state S does not).
    EXPECT_EQ(w.Days(), 68);
    ui::Grid& g = G();
    // 012345, A1000, A2000, A3000: 2n + 2 rows.
    ASSERT_EQ(g.MaxRows(), 10);
    EXPECT_EQ(g.Text(0, 1), "012345  VIS12\r\nS0001\r\n12");
    EXPECT_EQ(g.Text(0, 3), "A1000   DUPONT SA\r\nClio  AB-123\r\nCarrosserie");
    EXPECT_EQ(g.Text(0, 5), "A2000   \r\n");  // state S: the bare number
    EXPECT_EQ(g.Text(0, 7), "A3000   CM3\r\nMaster  CD-456\r\nPeinture");
    EXPECT_EQ(g.Text(0, 9), "");
    EXPECT_DOUBLE_EQ(g.RowHeight(2), static_cast<int>(g.RowHeight(1) / 6));

    // 012345: Monday black, its strip TOL 8 of 8 = 100, blue; Saturday 14 planned on a silver day,
    // MEC 12 of 10 = 120, red; start mark Tuesday, end mark Friday.
    EXPECT_EQ(Back(kMonday, 1), c::Black);
    EXPECT_EQ(Back(kMonday, 2), c::Blue);
    EXPECT_EQ(Text(kMonday, 2), "100");
    EXPECT_EQ(g.ForeColorAt(Col(kMonday), 2), c::Blue);
    EXPECT_EQ(Back(D(2026, 3, 14), 1), c::Black);
    EXPECT_EQ(Back(D(2026, 3, 14), 2), c::Red);
    EXPECT_EQ(Text(D(2026, 3, 14), 2), "120");
    EXPECT_EQ(Text(D(2026, 3, 10), 1), "(");
    EXPECT_EQ(Text(D(2026, 3, 13), 1), "  )");
    EXPECT_EQ(Back(D(2026, 3, 10), 1), c::White);

    // A1000: planned and done "---" on black; done only on pale yellow with a white strip; a
    // capacity of 0 counts 100; Friday TOL 3 of 8 = 37, green; the closed row and the day before
    // the start are left out.
    EXPECT_EQ(Back(kMonday, 3), c::Black);
    EXPECT_EQ(Text(kMonday, 3), "(");
    EXPECT_EQ(Back(D(2026, 3, 10), 3), c::Black);
    EXPECT_EQ(Text(D(2026, 3, 10), 3), "---");
    EXPECT_EQ(g.ForeColorAt(Col(D(2026, 3, 10)), 3), c::Silver);
    EXPECT_FALSE(g.FontAt(Col(D(2026, 3, 10)), 3).Bold);
    EXPECT_EQ(Back(D(2026, 3, 10), 4), c::Blue);  // 6 of 8 = 75
    EXPECT_EQ(Back(D(2026, 3, 11), 4), c::Blue);  // PEI, capacity 0
    EXPECT_EQ(Back(D(2026, 3, 12), 3), c::Pale_Yellow);
    EXPECT_EQ(Text(D(2026, 3, 12), 3), "---");
    EXPECT_EQ(Back(D(2026, 3, 12), 4), c::White);
    EXPECT_EQ(Back(D(2026, 3, 13), 4), c::Green);
    EXPECT_EQ(Text(D(2026, 3, 13), 4), "37");
    EXPECT_EQ(Text(D(2026, 3, 20), 3), "  )");  // the end mark on a day without hours

    // A3000: a section missing from TSEC is a full load; no start mark (before the start), the
    // end mark at its delivery.
    EXPECT_EQ(Back(D(2026, 3, 16), 7), c::Black);
    EXPECT_EQ(Back(D(2026, 3, 16), 8), c::Blue);
    EXPECT_EQ(Text(D(2026, 5, 15), 7), "  )");

    // Days without a calendar row are silver in every row, the empty pair included; the
    // Wednesday of rate 0 is a working day.
    for (int r : {3, 4, 9, 10}) EXPECT_EQ(Back(D(2026, 3, 15), r), c::Silver) << r;
    EXPECT_EQ(Back(D(2026, 3, 18), 3), c::White);
    EXPECT_EQ(g.BackColorAt(Col(D(2026, 3, 15)), 0), ui::kButtonFace);

    // The day header and the week row.
    ui::Grid& head = d().Get<ui::Grid>("DBG_Entete_Graph");
    EXPECT_EQ(head.Text(1, 1), "09");
    EXPECT_EQ(head.Text(1, 2), "03");
    EXPECT_EQ(head.Text(24, 1), "01");
    EXPECT_EQ(head.Text(24, 2), "04");
    EXPECT_EQ(head.Text(499, 1), "20");  // 499 days whatever the range
    EXPECT_EQ(head.Text(500, 1), "");
    ui::Grid& weeks = d().Get<ui::Grid>("DBG_SEM");
    EXPECT_EQ(weeks.Text(1, 1), "Sem. 11");  // Monday to Saturday: 6 days
    EXPECT_DOUBLE_EQ(weeks.ColWidth(1), 6 * 1.5 + 5 * 0.125);
    EXPECT_EQ(weeks.Text(2, 1), "Sem. 12");
    EXPECT_EQ(weeks.BackColorAt(2, 1), c::Yellow);
}

TEST_F(Board, DetailTabPairsPerSectionGreyOnceGiven) {
    Open();
    Tab(1);
    ui::Grid& g = G();
    // 012345 MEC, 012345 TOL, A1000 PEI, A1000 TOL, A2000 TOL, A3000 ZZZ: 14 rows.
    ASSERT_EQ(g.MaxRows(), 14);
    EXPECT_EQ(g.Text(0, 1), "012345   Mécanique(MEC)\r\nVIS12\r\nS0001");
    EXPECT_EQ(g.Text(0, 3), "            Tôlerie(TOL)\r\nVIS12\r\nS0001");
    EXPECT_EQ(g.Text(0, 7), "            Tôlerie(TOL)\r\nDUPONT SA\r\nClio   AB-123\r\nCarrosserie");
    EXPECT_EQ(g.Text(0, 11), "A3000   ****");
    // A1000 TOL: Monday on "****" black; Tuesday given to DUPO dark grey with "---"; Friday on
    // OLDX dark grey; Thursday done only pale yellow, its strip painted with the day's load (0).
    EXPECT_EQ(Back(kMonday, 7), c::Black);
    EXPECT_EQ(Back(D(2026, 3, 10), 7), c::Dark_Grey);
    EXPECT_EQ(Text(D(2026, 3, 10), 7), "---");
    EXPECT_EQ(Back(D(2026, 3, 13), 7), c::Dark_Grey);
    EXPECT_EQ(Back(D(2026, 3, 12), 7), c::Pale_Yellow);
    EXPECT_EQ(Text(D(2026, 3, 12), 8), "0");
    EXPECT_EQ(Back(kMonday, 8), c::Blue);
    // Every section row of an item carries the item's marks.
    EXPECT_EQ(Text(kMonday, 5), "(");
    EXPECT_EQ(Text(kMonday, 7), "(");
    EXPECT_EQ(Back(D(2026, 3, 16), 12), c::Blue);  // missing section: 100

    // The row helpers read the headers back.
    planning::FHEUPLAN& w = app->Get<planning::FHEUPLAN>();
    EXPECT_EQ(w.Get_Row_Job(8), "A1000");
    EXPECT_EQ(w.Get_Row_Job(3), "012345");
    app->Dispatch([&] { EXPECT_EQ(w.Get_Row_Section(7), "TOL"); });
    d().ExpectMsgBox("Entête de ligne incorrect");
    app->Dispatch([&] { EXPECT_EQ(w.Get_Row_Section(11), ""); });
    db::Date first, last;
    w.Get_Period_Bounds(7, Col(D(2026, 3, 10)), first, last);
    EXPECT_EQ(first, kMonday);
    EXPECT_EQ(last, D(2026, 3, 10));
}

TEST_F(Board, LoadTabsOneRowEachSilverHeadersOnly) {
    Open();
    Tab(2);
    ui::Grid& g = G();
    ASSERT_EQ(g.MaxRows(), 4);  // MEC, PEI, TOL, ZZZ
    EXPECT_EQ(g.Text(0, 1), "MEC : Mécanique");
    EXPECT_EQ(g.Text(0, 4), "ZZZ");
    EXPECT_EQ(Back(kMonday, 3), c::Blue);
    EXPECT_EQ(Text(kMonday, 3), "8");
    EXPECT_EQ(Back(D(2026, 3, 13), 3), c::Green);
    EXPECT_EQ(Back(D(2026, 3, 14), 1), c::Red);
    EXPECT_EQ(Back(D(2026, 3, 11), 2), c::Blue);  // capacity 0
    EXPECT_EQ(g.BackColorAt(Col(D(2026, 3, 15)), 0), c::Silver);
    EXPECT_EQ(g.BackColorAt(Col(D(2026, 3, 18)), 0), ui::kButtonFace);
    EXPECT_EQ(Back(D(2026, 3, 15), 3), c::White);

    Tab(3);
    ASSERT_EQ(g.MaxRows(), 4);  // ****, DUPO, MART, OLDX
    EXPECT_EQ(g.Text(0, 1), "**** : Non affecté ");  // the pseudo-operator the schema carries
    EXPECT_EQ(g.Text(0, 2), "DUPO : Dupont Jean");
    EXPECT_EQ(g.Text(0, 4), "OLDX");  // inactive: the bare code
    EXPECT_EQ(Back(D(2026, 3, 10), 2), c::Blue);   // 6 of 7.5 = 80
    EXPECT_EQ(Back(kMonday, 3), c::Pale_Blue);     // 4 of 7.5 = 53
    EXPECT_EQ(Back(D(2026, 3, 14), 1), c::Red);    // 12 of 7.5
    EXPECT_EQ(Back(D(2026, 3, 13), 4), c::Cyan);   // 1 of 7.5 = 13
    EXPECT_EQ(g.BackColorAt(Col(D(2026, 3, 15)), 0), c::Silver);

    // Back on tab 0: the header row loses its silver.
    Tab(0);
    EXPECT_EQ(g.BackColorAt(Col(D(2026, 3, 15)), 0), ui::kButtonFace);
    EXPECT_EQ(g.MaxRows(), 10);
}

TEST_F(Board, ScrollButtonsMoveHeaderAndBoardTogetherAndTheWeekRowFollows) {
    Open();
    ui::Grid& head = d().Get<ui::Grid>("DBG_Entete_Graph");
    ui::Grid& weeks = d().Get<ui::Grid>("DBG_SEM");
    d().Click("Cmd_sem_fwd");  // Monday: the next Sunday, 15 March
    EXPECT_EQ(head.LeftCol(), 7);
    EXPECT_EQ(G().LeftCol(), 7);
    EXPECT_EQ(weeks.Text(1, 1), "Sem. 12");
    EXPECT_DOUBLE_EQ(weeks.ColWidth(1), 7 * 1.5 + 6 * 0.125);
    d().Click("Cmd_mois_fwd");  // 15 March: 1 April
    EXPECT_EQ(head.LeftCol(), 24);
    EXPECT_EQ(G().LeftCol(), 24);
    d().Click("Cmd_mois_back");  // 1 April: 1 March, before the start: column 1
    EXPECT_EQ(head.LeftCol(), 1);
    EXPECT_EQ(weeks.Text(1, 1), "Sem. 11");
    // The cursor or the scroll bar moving the board: the header and the week row follow.
    app->Dispatch([&] { G().SetLeftCol(10); });
    EXPECT_EQ(head.LeftCol(), 10);
    EXPECT_EQ(weeks.Text(1, 1), "Sem. 12");  // Wednesday 18: to Saturday, 4 days
    EXPECT_EQ(app->Get<planning::FHEUPLAN>().Start_Date(), kMonday);  // the start never moves
}

TEST_F(Board, ZoomStartDateAndGrapheRebuild) {
    planning::FHEUPLAN& w = Open();
    d().Click("CMD_ZOOM(0)");
    EXPECT_DOUBLE_EQ(w.Board_Column_Width(), 3);
    EXPECT_DOUBLE_EQ(G().ColWidth(5), 3);
    EXPECT_DOUBLE_EQ(d().Get<ui::Grid>("DBG_Entete_Graph").ColWidth(5), 3);
    d().Click("CMD_ZOOM(0)");
    EXPECT_DOUBLE_EQ(w.Board_Column_Width(), 6);
    d().Click("CMD_ZOOM(1)");
    d().Click("CMD_ZOOM(1)");
    d().Click("CMD_ZOOM(1)");
    EXPECT_DOUBLE_EQ(w.Board_Column_Width(), 1.5);  // never narrower
    d().Click("CMD_ZOOM(0)");
    // The start date: a new day rebuilds from it at the default width.
    d().Type("CTX_DatDebGraph", "16/3/26").Press(ui::key::Return);
    EXPECT_EQ(w.Start_Date(), D(2026, 3, 16));
    EXPECT_EQ(d().Text("CTX_DatDebGraph"), "16/03/2026");
    EXPECT_DOUBLE_EQ(w.Board_Column_Width(), 1.5);
    EXPECT_EQ(G().MaxRows(), 4);  // A1000 (its end mark) and A3000 from the 16th
    EXPECT_EQ(d().Get<ui::Grid>("DBG_Entete_Graph").Text(1, 1), "16");
    // Not a date: the message, the focus back, nothing rebuilt.
    d().ExpectMsgBox("Date erronnée");
    d().Type("CTX_DatDebGraph", "31/02/2026").Press(ui::key::Return);
    EXPECT_EQ(d().FocusName(), "CTX_DatDebGraph");
    EXPECT_EQ(w.Start_Date(), D(2026, 3, 16));
    // Leaving it again unchanged says nothing more (the focus given back may leave it again as the
    // message closes); a changed text is read again.
    d().Press(ui::key::Tab);
    d().Verify();
    d().Focus("CTX_DatDebGraph");
    // Nothing planned from a far day: the message and the entry sheet.
    d().ExpectMsgBox("Aucune planification n'a été faite à partir d'aujourd'hui");
    d().Type("CTX_DatDebGraph", "01/01/2030").Press(ui::key::Return);
    EXPECT_FALSE(d().Visible("Frm_plangraph"));
    EXPECT_TRUE(d().Visible("FRM1_Feuille"));
    EXPECT_EQ(d().FocusName(), "CTX_Date");
    d().Verify();
}

TEST_F(Board, FacesHeaderDoubleClickEntrySheetAndFocus) {
    Open();
    EXPECT_EQ(d().FocusName(), "DBG_PLANGRAPH");
    EXPECT_FALSE(d().Visible("FRM1_Feuille"));
    // The board's "&Quit": the entry sheet, the focus in its date box.
    d().Click("Cmd_Close_Graph");
    EXPECT_FALSE(d().Visible("Frm_plangraph"));
    EXPECT_FALSE(d().Visible("SST_PlanGraph"));
    EXPECT_EQ(d().FocusName(), "CTX_Date");
    // The grid without a date: three beeps, the focus back in the date box.
    const int beeps = d().Beeps();
    d().Focus("DBG_HEUP");
    EXPECT_EQ(d().Beeps(), beeps + 3);
    EXPECT_EQ(d().FocusName(), "CTX_Date");
    // "&Graphe": the board again, rebuilt, the focus in it.
    d().Click("Cmd_VisuGraph");
    EXPECT_TRUE(d().Visible("Frm_plangraph"));
    EXPECT_FALSE(d().Visible("FRM1_Feuille"));
    EXPECT_EQ(d().FocusName(), "DBG_PLANGRAPH");
    // A double click on Wednesday's column of the day header (either row): that day's rows.
    d().DoubleClickCell("DBG_Entete_Graph", 3, 2);
    EXPECT_EQ(d().Text("CTX_Date"), "11/03/2026");
    ui::Grid& heup = d().Get<ui::Grid>("DBG_HEUP");
    ASSERT_EQ(heup.MaxRows(), 1);
    EXPECT_EQ(d().GridRow("DBG_HEUP", 1),
              (std::vector<std::string>{"****", "PEI", "A1000", "3", "", "11/03/2026", "Non affecté ", "Peinture"}));
    // A typed date, Enter: the grid empties and reloads as the focus moves on.
    d().Type("CTX_Date", "10/3/26").Press(ui::key::Return);
    EXPECT_EQ(d().Text("CTX_Date"), "10/03/2026");
    ASSERT_EQ(heup.MaxRows(), 1);
    EXPECT_EQ(heup.Text(planning::heup::Operator_Name, 1), "Dupont Jean");
    EXPECT_EQ(d().Text("CTX_NOMOPE"), "Dupont");
    // Not a date: "Date incorrecte.", the box emptied and focused.
    d().ExpectMsgBox("Date incorrecte.");
    d().Type("CTX_Date", "30/02/2026").Press(ui::key::Return);
    EXPECT_EQ(d().Text("CTX_Date"), "");
    EXPECT_EQ(d().FocusName(), "CTX_Date");
    d().Verify();
    // The sheet's "&Quit" closes the window and its task button.
    d().Click("Cmd_Quitter");
    EXPECT_EQ(app->FormByName("FHEUPLAN", false), nullptr);
}

TEST_F(Board, SelectionFrameNarrowsJobsAndOrders) {
    Open();
    d().Click("Cmd_Select");
    EXPECT_TRUE(d().Visible("Frm_Select"));
    EXPECT_EQ(d().FocusName(), "CTX_SEL_CODCLI");
    // The commercial TPAR has no row: the user-field pairs stay hidden.
    EXPECT_FALSE(d().Visible("CTX_Sel_AffUser1"));
    // A client with a quote and brackets is compared, never spliced.
    d().Type("CTX_SEL_CODCLI", "O'[x]; --").Press(ui::key::Return);
    EXPECT_EQ(d().FocusName(), "CTX_SEL_CM");
    d().Click("Cmd_Sel_OK");
    EXPECT_FALSE(d().Visible("Frm_Select"));
    EXPECT_EQ(d().FocusName(), "DBG_PLANGRAPH");
    // Only the order and the job in state S (not found: no test) are left.
    ASSERT_EQ(G().MaxRows(), 6);
    EXPECT_EQ(Number_Of(G().Text(0, 1)), "012345");
    EXPECT_EQ(Number_Of(G().Text(0, 3)), "A2000");
    // Client C001, orders off: A1000 and A2000.
    d().Click("Cmd_Select").Type("CTX_SEL_CODCLI", "C001").Tick("CHK_Sel_OF", false);
    EXPECT_FALSE(d().Visible("Pic_Sel_OF"));
    d().Click("Cmd_Sel_OK");
    ASSERT_EQ(G().MaxRows(), 6);
    EXPECT_EQ(Number_Of(G().Text(0, 1)), "A1000");
    // A start window: A1000 starts on the 9th (its day before the start counts).
    d().Click("Cmd_Select").Tick("CHK_Sel_OF", true);
    app->Dispatch([&] { d().Get<ui::TextBox>("CTX_SEL_CODCLI").SetText(""); });
    d().Type("CTX_Sel_MinDatdeb", "9/3/26").Press(ui::key::Return);
    EXPECT_EQ(d().Text("CTX_Sel_MinDatdeb"), "09/03/2026");
    d().Click("Cmd_Sel_OK");
    // 012345 (from the 9th), A2000 (no test), A3000 (from the 16th); A1000 began on the 6th.
    ASSERT_EQ(G().MaxRows(), 8);
    EXPECT_EQ(Number_Of(G().Text(0, 3)), "A2000");
    // A wrong date in a selection box.
    d().Click("Cmd_Select");
    d().ExpectMsgBox("Date incorrecte.");
    d().Type("CTX_Sel_MaxDatfin", "31/02/2026").Press(ui::key::Return);
    EXPECT_EQ(d().Text("CTX_Sel_MaxDatfin"), "");
    EXPECT_EQ(d().FocusName(), "CTX_Sel_MaxDatfin");
    d().Click("Cmd_FermerSelect");
    EXPECT_EQ(d().FocusName(), "DBG_PLANGRAPH");
    d().Verify();
}

// Each criterion of the selection frame alone, on the jobs' and the order's fields it tests:
// A1000 (client C001, no counter mark, new work at Tours, no repair), A3000 (client C003, CM3, no
// new work, repairs at Blois, user fields U1/U2), order 012345 (VIS12, standard job S0001 of client
// C009); A2000 is in state S, listed without a test. Null never excludes.
TEST_F(Board, EachSelectionCriterionTestsItsOwnField) {
    core::Declare().Commercial_Db.Execute(
        "UPDATE TAFF SET TAFF_USER1 = 'U1', TAFF_USER2 = 'U2' WHERE TAFF_NumAff = 'A3000'");
    Open();
    const char* boxes[] = {"CTX_SEL_CODCLI", "CTX_SEL_CM",     "CTX_Sel_AffUser1", "CTX_Sel_AffUser2",
                           "CTX_Sel_Codart", "CTX_Sel_Imput", "CTX_Sel_CLIOF"};
    struct Case {
        const char* box;  // a text criterion, or a check box ticked
        const char* value;
        std::vector<std::string> listed;
    };
    const std::vector<Case> cases{
        {"CTX_SEL_CODCLI", "C003", {"012345", "A2000", "A3000"}},
        {"CTX_SEL_CM", "CMX", {"012345", "A1000", "A2000"}},
        {"CTX_Sel_AffUser1", "UX", {"012345", "A1000", "A2000"}},
        {"CTX_Sel_AffUser2", "U2", {"012345", "A1000", "A2000", "A3000"}},
        {"CTX_Sel_AffUser2", "UX", {"012345", "A1000", "A2000"}},
        {"CHK_Sel_Neuf", nullptr, {"012345", "A1000", "A2000"}},
        {"CHK_Sel_Repar", nullptr, {"012345", "A2000", "A3000"}},
        {"CTX_Sel_Codart", "VIS", {"012345", "A1000", "A2000", "A3000"}},
        {"CTX_Sel_Codart", "VIT", {"A1000", "A2000", "A3000"}},
        {"CTX_Sel_Imput", "S0002", {"A1000", "A2000", "A3000"}},
        {"CTX_Sel_CLIOF", "C009", {"012345", "A1000", "A2000", "A3000"}},
        {"CTX_Sel_CLIOF", "C001", {"A1000", "A2000", "A3000"}},
    };
    for (int tab : {0, 1})
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(k.box) + " " + (k.value ? k.value : "ticked") + " tab " + std::to_string(tab));
            Tab(tab);
            d().Click("Cmd_Select");
            app->Dispatch([&] {
                for (const char* b : boxes) d().Get<ui::TextBox>(b).SetText("");
                d().Get<ui::CheckBox>("CHK_Sel_Neuf").SetValue(0);
                d().Get<ui::CheckBox>("CHK_Sel_Repar").SetValue(0);
                if (k.value) d().Get<ui::TextBox>(k.box).SetText(k.value);
                else d().Get<ui::CheckBox>(k.box).SetValue(1);
            });
            d().Click("Cmd_Sel_OK");
            std::vector<std::string> listed;
            for (int r = 1; r < G().MaxRows(); r += 2) {
                const std::string number = Number_Of(G().Text(0, r));
                if (!number.empty() && (listed.empty() || listed.back() != number)) listed.push_back(number);
            }
            EXPECT_EQ(listed, k.listed);
        }
    d().Verify();
}

TEST_F(Board, OneRowRedrawAndReturnWithoutRebuild) {
    planning::FHEUPLAN& w = Open();
    // Tuesday's planned hours of A1000 go; the pair of A1000 alone is redrawn.
    core::Declare().Main_Db.Execute("UPDATE THEU SET THEU_NbrHPlan = 0 WHERE THEU_NumAff = 'A1000' AND THEU_Date = ?",
                                    {D(2026, 3, 10)});
    G().SetText(Col(kMonday), 1, "kept");
    app->Dispatch([&] { w.Affich_Graph(3); });
    EXPECT_EQ(G().MaxRows(), 10);
    EXPECT_EQ(Back(D(2026, 3, 10), 3), c::Pale_Yellow);  // done only now
    EXPECT_EQ(Back(kMonday, 3), c::Black);
    EXPECT_EQ(Back(D(2026, 3, 14), 3), c::Silver);
    EXPECT_EQ(Text(kMonday, 1), "kept");  // the other rows untouched
    EXPECT_EQ(G().Text(0, 3), "A1000   DUPONT SA\r\nClio  AB-123\r\nCarrosserie");
    // An item gone from the query leaves its pair cleared.
    core::Declare().Main_Db.Execute("UPDATE THEU SET THEU_Cloture = true WHERE THEU_NumAff = 'A2000'");
    app->Dispatch([&] { w.Affich_Graph(5); });
    EXPECT_EQ(Back(D(2026, 3, 13), 5), c::White);
    EXPECT_EQ(G().Text(0, 5), "A2000   \r\n");
    // Leaving the window and coming back rebuilds nothing.
    G().SetText(Col(kMonday), 9, "mine");
    app->Dispatch([&] { menu->Show(); });
    app->Dispatch([&] { w.Show(); });
    EXPECT_EQ(Text(kMonday, 9), "mine");
    // F12 maximises and back; the key still reaches the control.
    d().Press(ui::key::F12);
    EXPECT_EQ(w.WindowState(), ui::vbMaximized);
    d().Press(ui::key::F12);
    EXPECT_EQ(w.WindowState(), ui::vbNormal);
}

TEST_F(Board, ReadOnlyProfileAndNoCommercialProduct) {
    core::App_Vars().Current_Profile = "ATELIER";
    menu->Find("M_PLAN_MAN")->SetTag("*RO*");
    core::Declare_State& s = core::Declare();
    s.Commercial_Db_Folder.clear();
    s.Commercial_Db.Close();
    planning::FHEUPLAN& w = Open();
    EXPECT_NE(w.Caption().find(" (Lecture seule)"), std::string::npos);
    EXPECT_NE(w.Access(), 2);
    // Every job drawn with its bare number, no marks; the order is still looked up.
    ASSERT_EQ(G().MaxRows(), 10);
    EXPECT_EQ(G().Text(0, 1), "012345  VIS12\r\nS0001\r\n12");
    EXPECT_EQ(G().Text(0, 3), "A1000   \r\n");
    EXPECT_EQ(Text(kMonday, 3), "");
    EXPECT_EQ(w.Days(), 8);  // up to the 16th: no delivery dates
    d().DoubleClickCell("DBG_Entete_Graph", 2, 1);
    ASSERT_EQ(d().Get<ui::Grid>("DBG_HEUP").MaxRows(), 1);
    EXPECT_TRUE(d().Get<ui::Grid>("DBG_HEUP").IsLocked(2, 1));
}

TEST_F(Board, TheoreticalDayOfZeroStopsTheOperatorViewWithOneMessage) {
    core::Declare().Theoretical_Hours = 0;
    Open();
    d().ExpectMsgBox("Procédure Affiche_Graph_Oper   Erreur : 11   Division par zéro");
    Tab(3);
    EXPECT_EQ(G().MaxRows(), 1);
    d().Verify();
}

TEST_F(Board, TheCalendarButtonPicksTheEntrySheetsDay) {
    Open();
    d().Click("Cmd_Close_Graph");
    d().OnModal("F_CALENDAR", [](Driver& m) { m.ChooseDay("CAL", 2026, 3, 10); });
    d().Click("Cmd_Cal_Date");
    EXPECT_EQ(d().Text("CTX_Date"), "10/03/2026");
    // The day's rows come when the box is left.
    d().Press(ui::key::Tab);
    EXPECT_EQ(d().Get<ui::Grid>("DBG_HEUP").MaxRows(), 1);
    EXPECT_EQ(d().Get<ui::Grid>("DBG_HEUP").Text(3, 1), "A1000");
}

TEST_F(Board, ALoadThatFailsSaysWhereAndClosesTheWindow) {
    core::Declare().Main_Db.DropTable("TCAL");
    planning::Wire_Planning();
    d().ExpectMsgBox("Procédure Form Load   Erreur : ");
    app->Dispatch([&] { app->Get<core::MENUTMPS>().Choose("M_PLAN_MAN"); });
    d().Verify();
    EXPECT_EQ(app->FormByName("FHEUPLAN", false), nullptr);
}

TEST_F(Board, AFailedFirstBuildSaysSoAndTheNextActivationTriesAgain) {
    // A table of hours without its closed flag: the board's queries fail, the table still opens.
    db::Database& p = core::Declare().Main_Db;
    p.DropTable("THEU");
    p.CreateTable({"THEU",
                   {support::DateField("THEU_Date"), support::Text("THEU_CodOpe", 4), support::Text("THEU_NumAff", 8),
                    support::Text("THEU_CodSec", 3), support::Num("THEU_NbrHPlan", db::FieldType::Double),
                    support::Num("THEU_NbrHRea", db::FieldType::Double)},
                   {support::PrimaryKey({"THEU_Date", "THEU_CodOpe", "THEU_NumAff", "THEU_CodSec"})}});
    planning::Wire_Planning();
    d().ExpectMsgBox("Procédure Affich_Graph  Erreur : ");
    app->Dispatch([&] { app->Get<core::MENUTMPS>().Choose("M_PLAN_MAN"); });
    d().Verify();
    planning::FHEUPLAN& w = app->Get<planning::FHEUPLAN>();
    d().ExpectMsgBox("Procédure Affich_Graph  Erreur : ");
    app->Dispatch([&] { menu->Show(); });
    app->Dispatch([&] { w.Show(); });
    d().Verify();
}

}  // namespace
