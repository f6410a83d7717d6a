// The planning prints' fills, week numbers and requests: TMP_PLANQ, TMP_CHA by section and day, the
// weekly load and the progress of the jobs, the running numbers, the texts each print hands over.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "planning_fixture.h"
#include "reports/planning.h"

namespace {

using namespace reports;
using reports_test::Day;

std::string Bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(Semaine, WeeksCountMondaysAfterTheFirstOfJanuary) {
    struct Case { db::Date d; int week; };
    const Case cases[] = {
        {Day(2024, 1, 1), 1}, {Day(2024, 1, 7), 1}, {Day(2024, 1, 8), 2},  // 1 January 2024 is a Monday
        {Day(2025, 1, 1), 1}, {Day(2025, 1, 5), 1}, {Day(2025, 1, 6), 2}, {Day(2025, 1, 7), 2},
        {Day(2012, 12, 31), 54},                                           // a leap year from a Sunday
        {Day(2024, 12, 31), 53}, {Day(2024, 6, 10), 24}, {Day(2024, 12, 2), 49}, {Day(2025, 1, 20), 4},
        {db::Date::FromYmdHms(2024, 1, 8, 23, 59, 0), 2},                  // the time plays no part
    };
    for (const auto& c : cases) EXPECT_EQ(Semaine(c.d), c.week) << c.d.Iso();
}

TEST(Semaine, TheWeeklyPeriodTakesWholeWeeks) {
    struct Case { db::Date typed, start, end; };
    const Case cases[] = {
        {Day(2024, 1, 10), Day(2024, 1, 8), Day(2024, 1, 11)},  // Wednesday: back to Monday, on to Thursday
        {Day(2024, 1, 16), Day(2024, 1, 15), Day(2024, 1, 18)},  // Tuesday
        {Day(2024, 1, 14), Day(2024, 1, 14), Day(2024, 1, 18)},  // Sunday: a start stays, an end goes on
        {Day(2024, 1, 15), Day(2024, 1, 15), Day(2024, 1, 18)},  // Monday
        {Day(2024, 1, 13), Day(2024, 1, 8), Day(2024, 1, 13)},   // Saturday: an end stays
        {Day(2024, 1, 11), Day(2024, 1, 8), Day(2024, 1, 11)},   // Thursday
        {Day(2024, 12, 29), Day(2024, 12, 29), Day(2025, 1, 2)},  // Sunday 29/12/2024: the end in 2025
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Plan_Start(c.typed), c.start) << c.typed.Iso();
        EXPECT_EQ(Plan_End(c.typed), c.end) << c.typed.Iso();
    }
}

class PlanningFill : public reports_test::Planning {};

TEST_F(PlanningFill, TheDaysOpenRowsWithNamesAndLabels) {
    const std::string before = Bytes(dir / "prod.mdb");
    auto days = Planning_Days(core::Declare().Main_Db);
    EXPECT_TRUE(days.count(Day(2024, 1, 12).days));  // closed rows only: still a planned day
    EXPECT_FALSE(days.count(Day(2024, 1, 10).days));
    Local().Execute("INSERT INTO TMP_PLANQ (THEU_NumAff) VALUES ('OLD')");
    EXPECT_EQ(Fill_Daily_Planning(Local(), Prod(), Day(2024, 1, 9)), 8);
    EXPECT_EQ(Rows("SELECT THEU_Date, THEU_CodOpe, THEU_NumAff, THEU_CodSec, THEU_NbrHPlan, THEU_NbrHRea, THEU_EvenPaye, "
                   "TOPE_NomOpe, TOPE_Prenom, TSEC_CodSec, TSEC_LibSec, THEU_Notes FROM TMP_PLANQ "
                   "ORDER BY THEU_CodOpe, THEU_NumAff, THEU_CodSec"),
              (std::vector<std::string>{
                  "9/1|****|A1002|T'L|1.25|-||-|-|T'L|Tôlerie|note A1002",
                  "9/1|OP1|*CP|*|-|7.5|CP|D'ALMEIDA|José|-|-|note *CP",  // payroll events stay in the print
                  "9/1|OP1|001234|MEC|3|-||D'ALMEIDA|José|MEC|Mécanique|note 001234",
                  "9/1|OP1|A1001|MEC|2|-||D'ALMEIDA|José|MEC|Mécanique|note A1001",
                  "9/1|OP2|A1001|MEC|4|-||MARTIN|Paul|MEC|Mécanique|note A1001",
                  "9/1|OP2|A1001|PEI|1.5|-||MARTIN|Paul|PEI|Peinture|note A1001",
                  "9/1|OP2|A1004|MEC|-|-||MARTIN|Paul|MEC|Mécanique|note A1004",
                  "9/1|OP3|A1002|XYZ|2|-||-|-|-|-|note A1002",  // no TOPE row, no TSEC row
              }));
    // A day of closed rows: an empty table, the previous rows gone.
    EXPECT_EQ(Fill_Daily_Planning(Local(), Prod(), Day(2024, 1, 12)), 0);
    EXPECT_TRUE(Rows("SELECT THEU_NumAff FROM TMP_PLANQ").empty());
    EXPECT_EQ(Bytes(dir / "prod.mdb"), before);
}

TEST_F(PlanningFill, WorkloadBySectionAndDay) {
    // All sections: two operators on one day add up; closed rows, rows without planned hours and
    // other days are left out; a section without TSEC row has no capacity.
    EXPECT_EQ(Fill_Workload(Local(), Prod(), Day(2024, 1, 8), Day(2024, 1, 12), std::nullopt), 6);
    const char* sql = "SELECT TCHA_CodSec, TCHA_Date, TCHA_Charof, TCHA_Capa, TCHA_NumAff FROM TMP_CHA ORDER BY TCHA_CodSec, TCHA_Date";
    EXPECT_EQ(Rows(sql), (std::vector<std::string>{"MEC|8/1|3|8|-", "MEC|9/1|9|8|-", "MEC|11/1|1|8|-", "PEI|9/1|1.5|0|-",
                                                   "T'L|9/1|1.25|-|-", "XYZ|9/1|2|-|-"}));
    // One section, named with its apostrophe.
    EXPECT_EQ(Fill_Workload(Local(), Prod(), Day(2024, 1, 1), Day(2024, 1, 31), std::string("T'L")), 1);
    EXPECT_EQ(Rows(sql), (std::vector<std::string>{"T'L|9/1|1.25|-|-"}));
    // An end before the start: nothing, and the previous fill gone.
    EXPECT_EQ(Fill_Workload(Local(), Prod(), Day(2024, 1, 31), Day(2024, 1, 1), std::nullopt), 0);
    EXPECT_TRUE(Rows(sql).empty());
}

TEST_F(PlanningFill, WeeklyLoadOfTheJobs) {
    const std::string before = Bytes(dir / "prod.mdb"), beforeComm = Bytes(dir / "comm.mdb");
    // Typed Wednesday 10/01 to Tuesday 16/01: the fill runs from Monday 08/01 to Thursday 18/01.
    Plan_Fill f = Fill_Workload_Plan(Local(), Prod(), Comm(), Plan_Mode::Weekly, Day(2024, 1, 10), Day(2024, 1, 16));
    EXPECT_EQ(f.start, Day(2024, 1, 8));
    EXPECT_EQ(f.end, Day(2024, 1, 18));
    EXPECT_EQ(f.rows, 4);
    EXPECT_EQ(f.smallestWeek, 2);
    // A job's days of one week make one row on its first day; its total over the period on each row;
    // a job without delivery date has no delivery week. Orders, closed rows and the Friday are out.
    EXPECT_EQ(Rows("SELECT TCHA_CodSec, TCHA_Date, TCHA_NumAff, TCHA_Sem, TCHA_Charof, TCHA_semlivr, TCHA_TotPlan, TCHA_Capa "
                   "FROM TMP_CHA ORDER BY Len(TCHA_CodSec), TCHA_CodSec"),
              (std::vector<std::string>{"0|8/1|A1001|2|11.5|2|17.5|-",  // Monday 3, Tuesday 2 + 4 + 1.5, Thursday 1
                                        "1|15/1|A1001|3|6|2|17.5|-", "2|9/1|A1002|2|3.25|-|10.375|-",
                                        "3|18/1|A1002|3|7.125|-|10.375|-"}));
    EXPECT_EQ(Bytes(dir / "prod.mdb"), before);
    EXPECT_EQ(Bytes(dir / "comm.mdb"), beforeComm);
}

TEST_F(PlanningFill, ProgressOfTheJobsNotDelivered) {
    H(core::Declare().Main_Db, Day(2024, 1, 3), "OP1", "A1002", "MEC", 0, 2.5, "", true);  // closed rows count
    H(core::Declare().Main_Db, Day(2024, 2, 1), "OP1", "A1002", "MEC", 0, 4);              // after the end
    H(core::Declare().Main_Db, Day(2024, 1, 2), "OP1", "A1003", "MEC", 0, 6);              // delivered
    H(core::Declare().Main_Db, Day(2024, 1, 4), "OP1", "A9999", "MEC", 0, 1);              // not in TAFF
    Plan_Fill f = Fill_Workload_Plan(Local(), Prod(), Comm(), Plan_Mode::Progress, Day(2024, 1, 25), Day(2024, 1, 31));
    EXPECT_EQ(f.start, Day(2024, 1, 25));  // not adjusted; the start plays no part
    EXPECT_EQ(f.rows, 3);
    EXPECT_EQ(f.smallestWeek, 100);
    EXPECT_EQ(Rows("SELECT TCHA_CodSec, TCHA_Date, TCHA_NumAff, TCHA_Charof, TCHA_Sem, TCHA_semlivr FROM TMP_CHA "
                   "ORDER BY TCHA_CodSec"),
              (std::vector<std::string>{"0|8/1|A1001|1|-|-", "1|3/1|A1002|2.5|-|-", "2|4/1|A9999|1|-|-"}));
    // Nothing done up to the end: an empty table.
    f = Fill_Workload_Plan(Local(), Prod(), Comm(), Plan_Mode::Progress, Day(2023, 1, 1), Day(2023, 12, 31));
    EXPECT_EQ(f.rows, 0);
    EXPECT_EQ(f.smallestWeek, 0);
    EXPECT_TRUE(Rows("SELECT TCHA_NumAff FROM TMP_CHA").empty());
}

TEST_F(PlanningFill, RunningNumbersGoPastAThousand) {
    // 1200 jobs planned on one day: every row keeps its whole number, none is cut to "000".
    auto& prod = core::Declare().Main_Db;
    prod.BeginTrans();
    for (int i = 0; i < 1200; ++i) H(prod, Day(2024, 3, 5), "OP1", ("B" + std::to_string(10000 + i)).c_str(), "MEC", 1, 0);
    prod.CommitTrans();
    Plan_Fill f = Fill_Workload_Plan(Local(), Prod(), Comm(), Plan_Mode::Weekly, Day(2024, 3, 4), Day(2024, 3, 8));
    EXPECT_EQ(f.rows, 1200);
    EXPECT_EQ(Rows("SELECT TCHA_CodSec, TCHA_NumAff FROM TMP_CHA WHERE TCHA_CodSec = '0' OR TCHA_CodSec = '999' OR TCHA_CodSec = '1000' OR TCHA_CodSec = '1199' ORDER BY TCHA_CodSec"),
              (std::vector<std::string>{"0|B10000", "1000|B11000", "1199|B11199", "999|B10999"}));
    EXPECT_TRUE(Rows("SELECT TCHA_CodSec FROM TMP_CHA WHERE TCHA_CodSec = '000'").empty());
}

TEST_F(PlanningFill, AFailedFillKeepsThePreviousRows) {
    Fill_Workload_Plan(Local(), Prod(), Comm(), Plan_Mode::Weekly, Day(2024, 1, 10), Day(2024, 1, 16));
    // The commercial base is gone: the fill refuses and TMP_CHA keeps what it held.
    std::filesystem::remove(dir / "comm.mdb");
    EXPECT_NE(support::ErrorOf([&] {
                  Fill_Workload_Plan(Local(), Prod(), Comm(), Plan_Mode::Weekly, Day(2024, 1, 10), Day(2024, 1, 16));
              }),
              0);
    EXPECT_EQ(Rows("SELECT TCHA_NumAff FROM TMP_CHA").size(), 4u);
}

TEST_F(PlanningFill, AFillPastItsMostRowsStopsAndKeepsThePreviousRows) {
    Fill_Workload_Plan(Local(), Prod(), Comm(), Plan_Mode::Progress, Day(2024, 1, 10), Day(2024, 1, 16));
    try {
        Fill_Workload_Plan(Local(), Prod(), Comm(), Plan_Mode::Weekly, Day(2024, 1, 10), Day(2024, 1, 16), 3);
        ADD_FAILURE() << "four rows went into a fill of three at most";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.Description(), "Plus de 3 lignes à préparer : choisissez une période plus courte.");
    }
    EXPECT_EQ(Rows("SELECT TCHA_NumAff FROM TMP_CHA"), (std::vector<std::string>{"A1001"}));
    EXPECT_EQ(Fill_Workload_Plan(Local(), Prod(), Comm(), Plan_Mode::Weekly, Day(2024, 1, 10), Day(2024, 1, 16), 4).rows, 4);
}

TEST(PlanningRequests, TextsHandedToTheViewer) {
    Report_Request_Block q;
    Request_Daily_Planning(q, "IMPPLANQ.rpt", "/l/loc.mdb", "Atelier \"Le Lion\"", 2);
    EXPECT_EQ(q.Report_Formula_Texts[5], "\"Atelier \"\"Le Lion\"\"\"");
    EXPECT_EQ(q.Report_Db_Paths[1], "/l/loc.mdb");
    EXPECT_TRUE(q.Report_Table_Names[1].empty());
    EXPECT_EQ(q.Report_Print_Mode, 2);

    q.Clear();
    Request_Workload(q, "IMPCHTM.rpt", "/l/loc.mdb", "03/06/2024", "3'0/06/2024", 0);
    EXPECT_EQ(q.Report_Formula_Texts[2], "'03/06/2024 '");  // a blank before the closing apostrophe
    EXPECT_EQ(q.Report_Formula_Texts[3], "'3''0/06/2024'");
    EXPECT_TRUE(q.Report_Formula_Names[2].empty());

    q.Clear();
    Request_Workload_Plan(q, "IMPCHPlaSem.RPT", "/l/loc.mdb", "/p/prod.mdb", "/c/comm.mdb", Plan_Mode::Weekly, 7,
                          "31/01/2024", 1);
    EXPECT_EQ(q.Report_Formula_Names[1], "{@SemDeb}");
    EXPECT_EQ(q.Report_Formula_Texts[1], "ToNumber( 7)");
    EXPECT_EQ(q.Report_Table_Names[1], "TMP_CHAR");
    EXPECT_EQ(q.Report_Db_Paths[1], "/l/loc.mdb");
    EXPECT_EQ(q.Report_Table_Names[2], "THEU");
    EXPECT_EQ(q.Report_Db_Paths[2], "/p/prod.mdb");
    EXPECT_EQ(q.Report_Table_Names[3], "TAFF");
    EXPECT_EQ(q.Report_Db_Paths[3], "/c/comm.mdb");
    q.Clear();
    Request_Workload_Plan(q, "IMPCHAvAff.RPT", "/l/loc.mdb", "/p/prod.mdb", "/c/comm.mdb", Plan_Mode::Progress, 100,
                          "31/01/2024", 0);
    EXPECT_EQ(q.Report_Formula_Names[1], "{@DatFin}");
    EXPECT_EQ(q.Report_Formula_Texts[1], "'31/01/2024'");
}

}  // namespace
