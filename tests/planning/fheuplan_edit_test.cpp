// The planning window's editing half driven headless on a small site: a Monday-Friday calendar,
// the board opened on Monday 09/03/2026. The period commands (drag, pop-up menu, operator choice,
// "&Recaler"), the frames and F5, the entry grid's roads, and the read-only profile; the hours
// rows are read back from THEU after each road and compared with literals.
#include "planning/fheuplan.h"

#include "board_fixture.h"

#include "app/app_state.h"
#include "app/menu.h"
#include "services/declare.h"
#include "support/support.h"
#include "ui/testing/driver.h"
#include "ui/ui.h"

#include <gtest/gtest.h>

#include <functional>

using ui::testing::Driver;

namespace {

db::Date D(int d, int m = 3) { return db::Date::FromYmd(2026, m, d); }
const db::Date kMonday = D(9);
using Lines = std::vector<std::string>;

class Editing : public planning_test::Board_Site {
protected:
    Editing() : Board_Site("boardedit") {}
    void TearDown() override {
        if (driver) driver->Verify();
        Board_Site::TearDown();
    }

    db::Database& Db() { return core::Declare().Main_Db; }
    void Hours(const db::Date& d, const char* op, const char* number, const char* section, const db::Value& planned,
               const db::Value& done = nullptr, bool closed = false) {
        Db().Execute("INSERT INTO THEU (THEU_Date, THEU_CodOpe, THEU_NumAff, THEU_CodSec, THEU_NbrHPlan, THEU_NbrHRea, "
                     "THEU_Cloture) VALUES (?, ?, ?, ?, ?, ?, ?)",
                     {d, op, number, section, planned, done, closed});
    }
    void Fill() override {
        db::Database& p = Db();
        for (db::Date d = D(2, 3); d <= D(29, 5); d = d.AddDays(1))
            if (d.Weekday() != 1 && d.Weekday() != 7)
                p.Execute("INSERT INTO TCAL (TCAL_DATE, TCAL_LIB, TCAL_TxActiv) VALUES (?, 'x', 1)", {d});
        for (auto [code, label, capa] : {std::tuple{"TOL", "Tôlerie", 8.0}, std::tuple{"MEC", "Mécanique", 10.0}})
            p.Execute("INSERT INTO TSEC (TSEC_CodSec, TSEC_LibSec, TSEC_capa) VALUES (?, ?, ?)", {code, label, capa});
        for (auto [code, name, first, active] : {std::tuple{"DUPO", "Dupont", "Jean", true},
                                                 std::tuple{"MART", "Martin", "Sophie", true},
                                                 std::tuple{"OLDX", "Ancien", "Paul", false}})
            p.Execute("INSERT INTO TOPE (TOPE_CodOpe, TOPE_NomOpe, TOPE_Prenom, TOPE_Actif) VALUES (?, ?, ?, ?)",
                      {code, name, first, active});
        p.Execute("INSERT INTO TOFA (TOFA_NumOF, TOFA_CodArt, TOFA_IMPUT, TOFA_Qte) VALUES ('012345', 'VIS12', 'S0001', 12)");
        db::Database& com = core::Declare().Commercial_Db;
        for (auto [number, state, client] : {std::tuple{"A1000", "E", "DUPONT SA"}, std::tuple{"A2000", "S", "SOLDE"},
                                             std::tuple{"A3000", "F", "FACTURE"}, std::tuple{"A4000", "V", "VERIFIE"}})
            com.Execute("INSERT INTO TAFF (TAFF_NumAff, TAFF_Etat, TAFF_NomClient, TAFF_DatlivrPrev) VALUES (?, ?, ?, ?)",
                        {number, state, client, D(31)});
        // A1000 TOL: Monday to Wednesday on "****", DUPO already on the Tuesday.
        for (int d : {9, 10, 11}) Hours(D(d), "****", "A1000", "TOL", 8.0);
        Hours(D(10), "DUPO", "A1000", "TOL", 2.0);
        // A1000 MEC: the next Monday and Tuesday.
        for (int d : {16, 17}) Hours(D(d), "****", "A1000", "MEC", 4.0);
        // A4000: planned last week, nothing done: late.
        for (int d : {4, 5}) Hours(D(d), "****", "A4000", "TOL", 3.0);
    }

    // Every hours row: "dd/mm op number section planned done", by number, date, operator, section.
    Lines Rows() {
        Lines out;
        auto rs = Db().OpenRecordset("SELECT THEU_Date, THEU_CodOpe, THEU_NumAff, THEU_CodSec, THEU_NbrHPlan, "
                                     "THEU_NbrHRea FROM THEU ORDER BY THEU_NumAff, THEU_Date, THEU_CodOpe, THEU_CodSec",
                                     db::RecordsetType::Snapshot);
        for (; !rs.EOF(); rs.MoveNext()) {
            const auto num = [&](int i) { return rs.Get(i).IsNull() ? std::string("-") : rs.Get(i).AsText(); };
            out.push_back(rs.Get(0).AsText().substr(0, 5) + " " + rs.Get(1).AsText() + " " + rs.Get(2).AsText() + " " +
                          rs.Get(3).AsText() + " " + num(4) + " " + num(5));
        }
        return out;
    }

    planning::FHEUPLAN& Open() {
        planning::Wire_Planning();
        app->Dispatch([&] { app->Get<core::MENUTMPS>().Choose("M_PLAN_MAN"); });
        EXPECT_EQ(d().Active().Name(), "FHEUPLAN");
        return app->Get<planning::FHEUPLAN>();
    }
    void Read_Only() {
        core::App_Vars().Current_Profile = "ATELIER";
        menu->Find("M_PLAN_MAN")->SetTag("*RO*");
    }
    Driver& d() { return *driver; }
    ui::Grid& G() { return d().Get<ui::Grid>("DBG_PLANGRAPH"); }
    int Col(const db::Date& day) { return day.days - kMonday.days + 1; }
    void Tab(int t) { app->Dispatch([&] { d().Get<ui::TabSet>("SST_PlanGraph").SetTab(t); }); }
    // The planning row whose header begins with the text.
    int Row_Of(const std::string& header_start) {
        for (int r = 1; r <= G().MaxRows(); r += 2)
            if (G().Text(0, r).rfind(header_start, 0) == 0 || G().Text(0, r).find(header_start) != std::string::npos) return r;
        ADD_FAILURE() << "no row " << header_start;
        return 0;
    }
    // The middle of a cell, as the grid reports mouse positions.
    std::pair<double, double> At(int col, int row) {
        const ui::CellRect c = G().CellPosition(col, row);
        return {c.x + c.width / 2, c.y + c.height / 2};
    }
    // Presses on a cell, moves with the button down to another column and releases there.
    void Drag(int row, int from, int to) {
        const auto [x0, y] = At(from, row);
        const auto [x1, y1] = At(to, row);
        d().MouseDown("DBG_PLANGRAPH", x0, y);
        d().MouseMove("DBG_PLANGRAPH", x0 + 10, y, ui::kLeftButton);
        d().MouseMove("DBG_PLANGRAPH", x1, y1, ui::kLeftButton);
        d().MouseUp("DBG_PLANGRAPH", x1, y1);
    }
};

const Lines kStart{
    "09/03 **** A1000 TOL 8 -", "10/03 **** A1000 TOL 8 -", "10/03 DUPO A1000 TOL 2 -", "11/03 **** A1000 TOL 8 -",
    "16/03 **** A1000 MEC 4 -", "17/03 **** A1000 MEC 4 -", "04/03 **** A4000 TOL 3 -", "05/03 **** A4000 TOL 3 -",
};

// ---- Dragging ----

TEST_F(Editing, DraggingABarAsksThenMovesItsDaysOrNothing) {
    Open();
    Tab(1);
    const int row = Row_Of("Tôlerie(TOL)");
    ASSERT_GT(row, 0);
    ASSERT_EQ(G().BackColorAt(Col(D(11)), row), planning::colour::Black);
    // No: nothing moves, the board keeps its cells.
    d().ExpectMsgBox("Confirmation ?", ui::vbNo);
    Drag(row, Col(D(9)), Col(D(12)));
    EXPECT_EQ(Rows(), kStart);
    EXPECT_FALSE(d().Visible("Pic_pointer"));
    // Yes: Monday to Wednesday go to Thursday, Friday and the next Monday; only TOL moves.
    d().ExpectMsgBox("Confirmation ?", ui::vbYes);
    Drag(row, Col(D(9)), Col(D(12)));
    EXPECT_EQ(Rows(), (Lines{"12/03 **** A1000 TOL 8 -", "13/03 **** A1000 TOL 8 -", "13/03 DUPO A1000 TOL 2 -",
                             "16/03 **** A1000 MEC 4 -", "16/03 **** A1000 TOL 8 -", "17/03 **** A1000 MEC 4 -",
                             "04/03 **** A4000 TOL 3 -", "05/03 **** A4000 TOL 3 -"}));
    EXPECT_EQ(G().BackColorAt(Col(D(9)), row), planning::colour::White);
    EXPECT_EQ(G().BackColorAt(Col(D(16)), row), planning::colour::Black);
    EXPECT_EQ(d().FocusName(), "DBG_PLANGRAPH");
    // A drop left of the first day column, or on its own column: nothing asked, nothing moved.
    const Lines moved = Rows();
    const auto [x, y] = At(Col(D(12)), row);
    d().MouseDown("DBG_PLANGRAPH", x, y).MouseMove("DBG_PLANGRAPH", x + 10, y, ui::kLeftButton);
    d().MouseMove("DBG_PLANGRAPH", 10, y, ui::kLeftButton).MouseMove("DBG_PLANGRAPH", 10, y);
    Drag(row, Col(D(12)), Col(D(12)));
    EXPECT_EQ(Rows(), moved);
}

TEST_F(Editing, AMoveMeetingARowOfItsKeyRollsBackAndSaysSo) {
    // Done hours only on the Thursday: drawn pale yellow, not part of the bar; the move of
    // Tuesday then Monday onto Wednesday and Thursday meets its key on the second day.
    Hours(D(12), "****", "A1000", "TOL", nullptr, 1.5);
    Open();
    Tab(1);
    const int row = Row_Of("Tôlerie(TOL)");
    const Lines before = Rows();
    d().ExpectMsgBox("Confirmation ?", ui::vbYes);
    d().ExpectMsgBox("Procédure Glisser_Plage   Erreur : Les modifications n'ont pas été effectuées");
    Drag(row, Col(D(10)), Col(D(12)));
    EXPECT_EQ(Rows(), before);
    // Recorded hours on a moved day, the board's "---": refused with its message.
    d().ExpectMsgBox("Confirmation ?", ui::vbYes);
    d().ExpectMsgBox("Temps relevé sur cette plage - Déplacement impossible");
    Db().Execute("UPDATE THEU SET THEU_NbrHRea = 1 WHERE THEU_CodOpe = 'DUPO'");
    app->Dispatch([&] { app->Get<planning::FHEUPLAN>().Affich_Graph(-1); });
    Drag(row, Col(D(9)), Col(D(13)));
    EXPECT_EQ(Rows()[2], "10/03 DUPO A1000 TOL 2 1");
    EXPECT_EQ(Rows()[0], "09/03 **** A1000 TOL 8 -");
}

TEST_F(Editing, HeaderHoverAndPressesThatArmNothing) {
    Open();
    const int row = Row_Of("A1000");
    // Resting on a row header shows its whole text; elsewhere the frame goes.
    const ui::CellRect header = G().CellPosition(0, row);
    d().MouseMove("DBG_PLANGRAPH", header.x + 30, header.y + header.height / 2);
    EXPECT_TRUE(d().Visible("Frm_detail"));
    EXPECT_EQ(d().Text("CTX_DETAIL"), G().Text(0, row));
    const auto [x, y] = At(Col(D(10)), row);
    d().MouseMove("DBG_PLANGRAPH", x, y);
    EXPECT_FALSE(d().Visible("Frm_detail"));
    // A press above the first row, or on the headers, arms nothing: the move after it asks nothing.
    const ui::CellRect first = G().CellPosition(Col(D(9)), 1);
    d().MouseDown("DBG_PLANGRAPH", first.x + 5, first.y - 20).MouseMove("DBG_PLANGRAPH", x + 200, y, ui::kLeftButton);
    d().MouseUp("DBG_PLANGRAPH", x + 200, y);
    d().MouseDown("DBG_PLANGRAPH", header.x + 30, y).MouseMove("DBG_PLANGRAPH", x + 200, y, ui::kLeftButton);
    d().MouseUp("DBG_PLANGRAPH", x + 200, y);
    EXPECT_FALSE(d().Visible("Pic_pointer"));
    EXPECT_EQ(Rows(), kStart);
}

// ---- The pop-up menu of tab 1 ----

TEST_F(Editing, PopUpOnlyOnPlannedCellsOfTabOne) {
    Open();
    const int row0 = Row_Of("A1000");
    d().RightClickCell("DBG_PLANGRAPH", Col(D(9)), row0);  // tab 0: no menu
    Tab(1);
    const int row = Row_Of("Tôlerie(TOL)");
    d().RightClickCell("DBG_PLANGRAPH", Col(D(12)), row);  // white: no menu
    d().RightClickCell("DBG_PLANGRAPH", Col(D(14)), row);  // silver: no menu
    // Delete the period: No writes nothing; Yes deletes its rows.
    d().ExpectPopup("M_SupprPeriod").ExpectMsgBox("Confirmez-vous la suppression de cette période", ui::vbNo);
    d().RightClickCell("DBG_PLANGRAPH", Col(D(10)), row);
    EXPECT_EQ(Rows(), kStart);
    Hours(D(11), "MART", "A1000", "TOL", 2.0, 3.0);
    d().ExpectPopup("M_SupprPeriod").ExpectMsgBox("Confirmez-vous la suppression de cette période", ui::vbYes);
    d().RightClickCell("DBG_PLANGRAPH", Col(D(10)), row);
    EXPECT_EQ(Rows(), (Lines{"11/03 MART A1000 TOL 0 3", "16/03 **** A1000 MEC 4 -", "17/03 **** A1000 MEC 4 -",
                             "04/03 **** A4000 TOL 3 -", "05/03 **** A4000 TOL 3 -"}));
    EXPECT_EQ(d().FocusName(), "DBG_PLANGRAPH");
}

TEST_F(Editing, ExtendingAPeriodByTypedDays) {
    Open();
    Tab(1);
    const int row = Row_Of("Tôlerie(TOL)");
    // Letters, Cancel: "Durée invalide"; 0: nothing; over the next period: refused.
    d().ExpectPopup("M_AllongePeriod").ExpectInputBox("Durée à rajouter (en jours): ", "abc").ExpectMsgBox("Durée invalide");
    d().RightClickCell("DBG_PLANGRAPH", Col(D(9)), row);
    d().ExpectPopup("M_AllongePeriod").ExpectInputBox("Durée à rajouter", std::nullopt).ExpectMsgBox("Durée invalide");
    d().RightClickCell("DBG_PLANGRAPH", Col(D(9)), row);
    d().ExpectPopup("M_AllongePeriod").ExpectInputBox("Durée à rajouter", "0");
    d().RightClickCell("DBG_PLANGRAPH", Col(D(9)), row);
    d().ExpectPopup("M_AllongePeriod").ExpectInputBox("Durée à rajouter", "40000").ExpectMsgBox("Durée invalide");
    d().RightClickCell("DBG_PLANGRAPH", Col(D(9)), row);
    EXPECT_EQ(Rows(), kStart);
    // Two days after Wednesday, the Tuesday's plan (the clicked day) copied, DUPO's row included.
    d().ExpectPopup("M_AllongePeriod").ExpectInputBox("Durée à rajouter", "2");
    d().RightClickCell("DBG_PLANGRAPH", Col(D(10)), row);
    EXPECT_EQ(Rows(), (Lines{"09/03 **** A1000 TOL 8 -", "10/03 **** A1000 TOL 8 -", "10/03 DUPO A1000 TOL 2 -",
                             "11/03 **** A1000 TOL 8 -", "12/03 **** A1000 TOL 8 -", "12/03 DUPO A1000 TOL 2 -",
                             "13/03 **** A1000 TOL 8 -", "13/03 DUPO A1000 TOL 2 -", "16/03 **** A1000 MEC 4 -",
                             "17/03 **** A1000 MEC 4 -", "04/03 **** A4000 TOL 3 -", "05/03 **** A4000 TOL 3 -"}));
    EXPECT_EQ(G().BackColorAt(Col(D(13)), row), planning::colour::Black);
}

TEST_F(Editing, OperatorChoiceSplitsTheCapturedPeriod) {
    Open();
    Tab(1);
    const int row = Row_Of("Tôlerie(TOL)");
    d().ExpectPopup("M_ChoixOpe");
    d().RightClickCell("DBG_PLANGRAPH", Col(D(10)), row);
    ASSERT_TRUE(d().Visible("Frm_ChoixOpe"));
    ui::Grid& sel = d().Get<ui::Grid>("DBG_SELECT");
    ASSERT_EQ(sel.MaxRows(), 3);  // ****, DUPO, MART
    EXPECT_EQ(sel.Text(1, 2), "DUPO");
    // DUPO has 2 planned hours on a row of the period: above a quarter of 7.5; MART none.
    EXPECT_EQ(sel.BackColorAt(6, 2), planning::colour::Green);
    EXPECT_EQ(sel.BackColorAt(6, 3), sel.LockBackColor());
    d().ToggleCell("DBG_SELECT", 4, 2);
    EXPECT_EQ(sel.Text(5, 2), "100.00");
    d().ToggleCell("DBG_SELECT", 4, 3);
    EXPECT_EQ(sel.Text(5, 2), "50.00");
    EXPECT_EQ(sel.Text(5, 3), "50.00");
    // A click elsewhere on the board meanwhile changes nothing of what the OK works on.
    d().ClickCell("DBG_PLANGRAPH", Col(D(16)), Row_Of("Mécanique(MEC)"));
    d().Click("Cmd_OkChoixOpe");
    EXPECT_FALSE(d().Visible("Frm_ChoixOpe"));
    EXPECT_EQ(Rows(), (Lines{"09/03 DUPO A1000 TOL 4 -", "09/03 MART A1000 TOL 4 -", "10/03 DUPO A1000 TOL 6 -",
                             "10/03 MART A1000 TOL 4 -", "11/03 DUPO A1000 TOL 4 -", "11/03 MART A1000 TOL 4 -",
                             "16/03 **** A1000 MEC 4 -", "17/03 **** A1000 MEC 4 -", "04/03 **** A4000 TOL 3 -",
                             "05/03 **** A4000 TOL 3 -"}));
    EXPECT_EQ(G().BackColorAt(Col(D(9)), row), planning::colour::Dark_Grey);
    EXPECT_EQ(d().FocusName(), "DBG_PLANGRAPH");
    // A dark grey day opens the menu too (the person picks nothing).
    d().ExpectPopup("");
    d().RightClickCell("DBG_PLANGRAPH", Col(D(9)), row);
}

TEST_F(Editing, SharesNotMakingAHundredAreConfirmedFirst) {
    Open();
    Tab(1);
    const int row = Row_Of("Tôlerie(TOL)");
    d().ExpectPopup("M_ChoixOpe");
    d().RightClickCell("DBG_PLANGRAPH", Col(D(9)), row);
    d().ToggleCell("DBG_SELECT", 4, 3).ToggleCell("DBG_SELECT", 4, 2);
    d().TypeInCell("DBG_SELECT", 5, 2, "25").TypeInCell("DBG_SELECT", 5, 3, "25");
    d().ExpectMsgBox("Le total des pourcentages n'est pas égal à 100 %. Confirmez-vous la répartition ?", ui::vbNo);
    d().Click("Cmd_OkChoixOpe");
    EXPECT_EQ(Rows(), kStart);
    d().ExpectMsgBox("Le total des pourcentages", ui::vbYes);
    d().Click("Cmd_OkChoixOpe");
    EXPECT_EQ(Rows(), (Lines{"09/03 DUPO A1000 TOL 2 -", "09/03 MART A1000 TOL 2 -", "10/03 DUPO A1000 TOL 4 -",
                             "10/03 MART A1000 TOL 2 -", "11/03 DUPO A1000 TOL 2 -", "11/03 MART A1000 TOL 2 -",
                             "16/03 **** A1000 MEC 4 -", "17/03 **** A1000 MEC 4 -", "04/03 **** A4000 TOL 3 -",
                             "05/03 **** A4000 TOL 3 -"}));
}

// ---- "&Recaler" ----

TEST_F(Editing, RecalerMovesLateUnstartedWorkFromTheStartDate) {
    Open();
    EXPECT_TRUE(d().Enabled("CMD_REFRESH"));
    d().ExpectMsgBox("Confirmer le recalage", ui::vbCancel);
    d().Click("CMD_REFRESH");
    EXPECT_EQ(Rows(), kStart);
    d().ExpectMsgBox("Les travaux planifiés avant ce jour et non encore commencés seront recalés à partir d'aujourd'hui",
                     ui::vbOK);
    d().Click("CMD_REFRESH");
    EXPECT_EQ(Rows(), (Lines{"09/03 **** A1000 TOL 8 -", "10/03 **** A1000 TOL 8 -", "10/03 DUPO A1000 TOL 2 -",
                             "11/03 **** A1000 TOL 8 -", "16/03 **** A1000 MEC 4 -", "17/03 **** A1000 MEC 4 -",
                             "09/03 **** A4000 TOL 3 -", "10/03 **** A4000 TOL 3 -"}));
    EXPECT_EQ(G().BackColorAt(Col(D(10)), Row_Of("A4000")), planning::colour::Black);
}

// ---- The entry grid ----

TEST_F(Editing, EntryGridRoads) {
    Open();
    d().Click("Cmd_Close_Graph");  // the entry sheet
    ui::Grid& g = d().Get<ui::Grid>("DBG_HEUP");
    // No date: three beeps, the focus back in the date box.
    const int beeps = d().Beeps();
    d().Focus("DBG_HEUP");
    EXPECT_EQ(d().Beeps(), beeps + 3);
    EXPECT_EQ(d().FocusName(), "CTX_Date");
    // A day without rows: one empty row.
    d().Type("CTX_Date", "12/03/26").Press(ui::key::Return);
    EXPECT_EQ(d().Text("CTX_Date"), "12/03/2026");
    d().Focus("DBG_HEUP");
    ASSERT_EQ(g.MaxRows(), 1);
    // Left without an operator, the row never stored goes; back in the grid, one again.
    d().Focus("CTX_Date");
    EXPECT_EQ(g.MaxRows(), 0);
    d().Focus("DBG_HEUP");
    ASSERT_EQ(g.MaxRows(), 1);
    // A code holding a quote and a bracket: looked up as a value, unknown, the list comes up.
    d().TypeInCell("DBG_HEUP", 1, 1, "O'[X");
    d().GoToCell("DBG_HEUP", 2, 1);
    EXPECT_TRUE(d().Visible("FRM1_OPE"));
    EXPECT_EQ(g.ActiveCol(), 1);
    d().Press(ui::key::Escape);
    // A row typed: the names follow, the hours default to 0, the date is the box's.
    d().TypeInCell("DBG_HEUP", 1, 1, "DUPO");
    d().TypeInCell("DBG_HEUP", 2, 1, "TOL");
    // An unknown order: the message once, then refused silently.
    d().ExpectMsgBox("N° d'OF inconnu");
    d().TypeInCell("DBG_HEUP", 3, 1, "999999");
    EXPECT_EQ(g.Text(7, 1), "Dupont Jean");
    EXPECT_EQ(g.Text(8, 1), "Tôlerie");
    d().GoToCell("DBG_HEUP", 4, 1);
    EXPECT_EQ(g.ActiveCol(), 3);
    d().GoToCell("DBG_HEUP", 4, 1);
    EXPECT_EQ(g.ActiveCol(), 3);
    // An unknown job: the job list instead of a message.
    d().TypeInCell("DBG_HEUP", 3, 1, "A9999");
    d().GoToCell("DBG_HEUP", 4, 1);
    EXPECT_TRUE(d().Visible("FRM1_AFF"));
    d().Press(ui::key::Escape);
    EXPECT_FALSE(d().Visible("FRM1_AFF"));
    EXPECT_EQ(d().FocusName(), "DBG_HEUP");
    // An invoiced job: Cancel refuses it, OK keeps it.
    d().ExpectMsgBox("ATTENTION: Cette affaire est déjà facturée.", ui::vbCancel);
    d().TypeInCell("DBG_HEUP", 3, 1, "A3000");
    d().GoToCell("DBG_HEUP", 4, 1);
    EXPECT_EQ(g.ActiveCol(), 3);
    d().Press(ui::key::Escape);
    d().ExpectMsgBox("ATTENTION: Cette affaire est déjà vérifiée.", ui::vbOK);
    d().TypeInCell("DBG_HEUP", 3, 1, "A4000");
    d().GoToCell("DBG_HEUP", 4, 1);
    EXPECT_EQ(g.ActiveCol(), 4);
    // Down on the last row: a new row, the row left written.
    d().GoToCell("DBG_HEUP", 5, 1).Press(ui::key::Down);
    ASSERT_EQ(g.MaxRows(), 2);
    d().Press(ui::key::Down);
    EXPECT_EQ(g.ActiveRow(), 2);
    EXPECT_EQ(Rows()[8], "12/03 DUPO A4000 TOL 0 -");
    // The operator picked from its list (F4, Enter).
    d().GoToCell("DBG_HEUP", 1, 2).Press(ui::key::F4);
    EXPECT_TRUE(d().Visible("FRM1_OPE"));
    d().GoToCell("DBG_OPE", 1, 3).Press(ui::key::Return);
    EXPECT_FALSE(d().Visible("FRM1_OPE"));
    EXPECT_EQ(g.Text(1, 2), "MART");
    EXPECT_EQ(d().FocusName(), "DBG_HEUP");
    // An incomplete row cannot be left.
    d().GoToCell("DBG_HEUP", 1, 1);
    EXPECT_EQ(g.ActiveRow(), 2);
    d().TypeInCell("DBG_HEUP", 2, 2, "MEC");
    d().TypeInCell("DBG_HEUP", 3, 2, "012345");
    d().TypeInCell("DBG_HEUP", 4, 2, "2.5");
    d().GoToCell("DBG_HEUP", 1, 1);
    EXPECT_EQ(g.ActiveRow(), 1);
    EXPECT_EQ(Rows()[0], "12/03 MART 012345 MEC 2.5 -");
    // The same key twice: refused, the typing kept.
    d().GoToCell("DBG_HEUP", 5, 2).Press(ui::key::Down).Press(ui::key::Down);
    ASSERT_EQ(g.MaxRows(), 3);
    d().TypeInCell("DBG_HEUP", 1, 3, "MART").TypeInCell("DBG_HEUP", 2, 3, "MEC").TypeInCell("DBG_HEUP", 3, 3, "012345");
    d().ExpectMsgBox("Saisie incorrecte (err. 104)");
    d().GoToCell("DBG_HEUP", 1, 1);
    EXPECT_EQ(g.Text(1, 3), "MART");
    EXPECT_EQ(Rows().size(), 10u);
    // Shift+Del on a row never stored goes at once; on a stored one it asks.
    d().GoToCell("DBG_HEUP", 1, 3).Press(ui::key::Delete, ui::kShiftMask);
    EXPECT_EQ(g.MaxRows(), 2);
    d().ExpectMsgBox("Confirmez-vous la suppression?", ui::vbNo);
    d().GoToCell("DBG_HEUP", 3, 2).Press(ui::key::Delete, ui::kShiftMask);
    EXPECT_EQ(Rows().size(), 10u);
    d().ExpectMsgBox("Confirmez-vous la suppression?", ui::vbYes);
    d().GoToCell("DBG_HEUP", 3, 2).Press(ui::key::Delete, ui::kShiftMask);
    EXPECT_EQ(Rows().size(), 9u);
    // A stored row whose operator is emptied cannot be left.
    d().TypeInCell("DBG_HEUP", 1, 1, "");
    d().GoToCell("DBG_HEUP", 1, 2);
    EXPECT_EQ(g.ActiveRow(), 1);
}

TEST_F(Editing, FramesAndCellInformationOnEachTab) {
    Open();
    // Tab 0: the job frame of A1000, its days from the start on, its total.
    d().ExpectMsgBox("FARNOLIS");
    d().DoubleClickCell("DBG_PLANGRAPH", 0, Row_Of("A1000"));
    ASSERT_TRUE(d().Visible("Frm_DetAff"));
    EXPECT_EQ(d().GridRow("DBG_DetAFF", 1), (Lines{"09/03/2026", "TOL", "Tôlerie", "8,00"}));
    EXPECT_EQ(d().Get<ui::Grid>("DBG_DetAFF").MaxRows(), 5);
    EXPECT_EQ(d().Text("CTX_DetAff_TotH"), "34,00");
    EXPECT_EQ(d().Text("CTX_DetAff_Nomclient"), "DUPONT SA");
    EXPECT_EQ(d().FocusName(), "CTX_DetAff_TotH");
    d().Press(ui::key::Escape);
    EXPECT_FALSE(d().Visible("Frm_DetAff"));
    // F5 on a day of A1000: all its sections' hours, the load of the strip.
    const int row = Row_Of("A1000");
    d().ClickCell("DBG_PLANGRAPH", Col(D(10)), row).Press(ui::key::F5);
    EXPECT_TRUE(d().Visible("Frm_info_graph"));
    EXPECT_EQ(d().Text("CTX_INFO_GRAPH_NUMAFF"), "A1000");
    EXPECT_EQ(d().Text("CTX_INFO_GRAPH_DATE"), "10/03");
    EXPECT_EQ(d().Text("CTX_INFO_GRAPH_DUREE"), "10,00");
    EXPECT_EQ(d().Text("CTX_INFO_GRAPH_CHARGE"), G().Text(Col(D(10)), row + 1) + " %");
    d().ClickCell("DBG_PLANGRAPH", Col(D(11)), row);
    EXPECT_FALSE(d().Visible("Frm_info_graph"));
    // Tab 1: the row's section only; on a load strip, the planning row above it.
    Tab(1);
    const int tol = Row_Of("Tôlerie(TOL)");
    d().ClickCell("DBG_PLANGRAPH", Col(D(10)), tol + 1).Press(ui::key::F5);
    EXPECT_EQ(d().Text("CTX_INFO_GRAPH_NUMAFF"), "A1000");
    EXPECT_EQ(d().Text("CTX_INFO_GRAPH_LIBSEC"), "Tôlerie(TOL)");
    EXPECT_EQ(d().Text("CTX_INFO_GRAPH_DUREE"), "10,00");
    // Tab 2: the section frame; F5 on TOL's Monday.
    Tab(2);
    d().ExpectMsgBox("FARNOLIS");
    d().DoubleClickCell("DBG_PLANGRAPH", 0, 2);
    ASSERT_TRUE(d().Visible("Frm_DetSec"));
    EXPECT_EQ(d().Text("CTX_DetSec_LibSec"), "Tôlerie");
    EXPECT_EQ(d().Text("CTX_CapaJour"), "8");
    EXPECT_EQ(d().GridRow("DBG_DetSec", 1), (Lines{"09/03/2026", "A1000", "8,00", "DUPONT SA"}));
    d().ClickCell("DBG_PLANGRAPH", Col(D(9)), 2).Press(ui::key::F5);
    EXPECT_EQ(d().Text("CTX_INFO_GRAPH_DUREE"), " 8");
    EXPECT_EQ(d().Text("CTX_INFO_GRAPH_CHARGE"), " 100 %");
    // Tab 3: the operator frame of DUPO; F5 on its Tuesday, 2 of 7.5 hours.
    Tab(3);
    d().ExpectMsgBox("FARNOLIS");
    d().DoubleClickCell("DBG_PLANGRAPH", 0, 2);
    ASSERT_TRUE(d().Visible("Frm_DetOper"));
    EXPECT_EQ(d().Text("CTX_DetOper_NOM"), "Dupont");
    EXPECT_EQ(d().GridRow("DBG_DetOper", 1), (Lines{"10/03/2026", "A1000", "2,00", "DUPONT SA"}));
    d().ClickCell("DBG_PLANGRAPH", Col(D(10)), 2).Press(ui::key::F5);
    EXPECT_EQ(d().Text("CTX_INFO_GRAPH_CHARGE"), " 26.67 %");
    EXPECT_EQ(d().Caption("CTL_INFO_GRAPH_SecOper"), "Opér.");
}

// F5 on the load row of a section code missing from the sections: "???" and no load, as for any
// section not found (the header of such a row is the code alone, with no blank after it).
TEST_F(Editing, CellInformationOfASectionMissingFromTheSections) {
    Hours(D(12), "****", "A1000", "XYZ", 3.0);
    Open();
    Tab(2);
    int row = 0;
    for (int r = 1; r <= G().MaxRows(); ++r)
        if (G().Text(0, r) == "XYZ") row = r;
    ASSERT_GT(row, 0);
    d().ClickCell("DBG_PLANGRAPH", Col(D(12)), row).Press(ui::key::F5);
    EXPECT_TRUE(d().Visible("Frm_info_graph"));
    EXPECT_EQ(d().Text("CTX_INFO_GRAPH_LIBSEC"), "???");
    EXPECT_EQ(d().Text("CTX_INFO_GRAPH_DUREE"), " 3");
    EXPECT_EQ(d().Text("CTX_INFO_GRAPH_CHARGE"), "");
}

TEST_F(Editing, DetailButtonOfTheEntrySheet) {
    Open();
    d().Click("Cmd_Close_Graph");
    // No date: three beeps, the focus in the date box.
    int beeps = d().Beeps();
    EXPECT_EQ(d().Text("CTX_Date"), "");
    d().Click("Cmd_AFFAIRE");
    EXPECT_EQ(d().Beeps(), beeps + 3);
    EXPECT_EQ(d().FocusName(), "CTX_Date");
    // A job's row: its detail window, the number handed over.
    d().Type("CTX_Date", "10/03/2026").Press(ui::key::Return);
    d().Focus("DBG_HEUP");
    d().GoToCell("DBG_HEUP", 3, 1);
    ASSERT_EQ(d().Get<ui::Grid>("DBG_HEUP").Text(3, 1), "A1000");
    bool shown = false;
    d().OnModal("FHEUAFF", [&](Driver& dr) {
        shown = true;
        dr.Click("FHEUAFF.Cmd_Quitter");
    });
    d().Click("Cmd_AFFAIRE");
    EXPECT_TRUE(shown);
    EXPECT_EQ(core::Declare().Current_Job_Number, "A1000");
    // An empty row: three beeps, the focus in the grid.
    ui::Grid& g = d().Get<ui::Grid>("DBG_HEUP");
    app->Dispatch([&] {
        g.SetMaxRows(g.MaxRows() + 1);
        g.SetActiveCell(3, g.MaxRows());
    });
    beeps = d().Beeps();
    d().Click("Cmd_AFFAIRE");
    EXPECT_EQ(d().Beeps(), beeps + 3);
    EXPECT_EQ(d().FocusName(), "DBG_HEUP");
}

// ---- Read only ----

// A code refused stays refused: leaving its cell again after the list was closed checks it again,
// and closing the window over it writes nothing; nor does closing over a stored row whose operator
// was emptied.
TEST_F(Editing, ARefusedCodeIsNeverWritten) {
    for (const char* typed : {"ZZZZ", ""}) {
        SCOPED_TRACE(typed);
        Open();
        d().Click("Cmd_Close_Graph");
        d().Type("CTX_Date", "10/03/26").Press(ui::key::Return);
        d().Focus("DBG_HEUP");
        ui::Grid& g = d().Get<ui::Grid>("DBG_HEUP");
        ASSERT_EQ(g.MaxRows(), 2);
        d().TypeInCell("DBG_HEUP", 1, 2, typed);
        if (*typed) {
            for (int attempt = 0; attempt < 2; ++attempt) {
                d().GoToCell("DBG_HEUP", 2, 2);
                EXPECT_TRUE(d().Visible("FRM1_OPE"));
                EXPECT_EQ(g.ActiveCol(), 1);
                d().Press(ui::key::Escape);
            }
        }
        d().Click("Cmd_Quitter");
        EXPECT_EQ(Rows(), kStart);
    }
}

TEST_F(Editing, ReadOnlyWritesNothing) {
    Read_Only();
    Open();
    EXPECT_FALSE(d().Enabled("CMD_REFRESH"));
    Tab(1);
    const int row = Row_Of("Tôlerie(TOL)");
    d().RightClickCell("DBG_PLANGRAPH", Col(D(10)), row);  // no menu
    Drag(row, Col(D(9)), Col(D(12)));                       // no question
    EXPECT_FALSE(d().Visible("Pic_pointer"));
    EXPECT_EQ(Rows(), kStart);
    // Reading stays: the detail frame (the stock product's absence said at every double click).
    d().ExpectMsgBox("Cette fonction ne peut pas fonctionner sans FARNOLIS");
    d().DoubleClickCell("DBG_PLANGRAPH", 0, row);
    EXPECT_TRUE(d().Visible("Frm_DetAff"));
}

}  // namespace
