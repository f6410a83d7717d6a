// The planning prints on the demo site of a December day: the cases the site carries for them are
// there and come out of the fills as the prints show them.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "reports/planning.h"
#include "schema/schema.h"
#include "support/support.h"

namespace {

using namespace reports;

TEST(DemoSitePrints, CarriesTheCasesOfThePlanningPrints) {
    support::TempDir dir{"demo_prints"};
    const db::Date today = db::Date::FromYmd(2026, 12, 16);
    support::MakeDemoSite(dir.path(), today);
    const std::string prod = (dir / "DATA" / "DURVINAS.mdb").string(), comm = (dir / "DATA" / "PELSTRA.mdb").string();
    auto loc = db::Database::Create(dir / "loc.mdb");
    for (const auto& t : schema::TemplateTables())
        if (t.name == "TMP_PLANQ" || t.name == "TMP_CHA") loc.CreateTable(t);
    loc.CreateIndex("TMP_CHA", db::IndexDef{"PrimaryKey", {"TCHA_CodSec", "TCHA_date"}, true, true});
    auto production = db::Database::Open(prod, db::OpenOptions{.readOnly = true});
    auto rows = [&](const std::string& sql) { return loc.OpenRecordset(sql, db::RecordsetType::Snapshot); };

    // A day whose rows are all closed passes the day check and prints nothing; a day with a payroll
    // event prints it with the work.
    db::Recordset closed = production.OpenRecordset(
        "SELECT THEU_Date FROM THEU GROUP BY THEU_Date HAVING Min(THEU_Cloture) <> 0", db::RecordsetType::Snapshot);
    ASSERT_FALSE(closed.EOF());
    const db::Date closedDay = closed.Get(0).AsDate();
    EXPECT_TRUE(Planning_Days(production).count(closedDay.days));
    EXPECT_EQ(Fill_Daily_Planning(loc, prod, closedDay), 0);
    db::Recordset event = production.OpenRecordset(
        "SELECT Max(THEU_Date) FROM THEU WHERE Left(THEU_NumAff, 1) = '*' AND THEU_Cloture = False", db::RecordsetType::Snapshot);
    ASSERT_FALSE(event.Get(0).IsNull());
    EXPECT_GT(Fill_Daily_Planning(loc, prod, event.Get(0).AsDate()), 0);
    EXPECT_FALSE(rows("SELECT * FROM TMP_PLANQ WHERE Left(THEU_NumAff, 1) = '*'").EOF());

    // A section without capacity, planned hours on "****" counted in the load.
    Fill_Workload(loc, prod, today, today.AddDays(60), std::nullopt);
    EXPECT_FALSE(rows("SELECT * FROM TMP_CHA WHERE TCHA_Capa = 0 OR TCHA_Capa Is Null").EOF());
    EXPECT_FALSE(production.OpenRecordset("SELECT * FROM THEU WHERE THEU_CodOpe = '****' AND THEU_NbrHPlan > 0 "
                                          "AND THEU_Cloture = False", db::RecordsetType::Snapshot).EOF());

    // Weeks planned across the year's end, a job over three weeks or more, one without delivery week.
    Plan_Fill f = Fill_Workload_Plan(loc, prod, comm, Plan_Mode::Weekly, today, today.AddDays(40));
    std::map<std::string, int> weeksOfJob;
    std::set<int> years;
    bool noDelivery = false;
    for (db::Recordset r = rows("SELECT TCHA_NumAff, TCHA_Date, TCHA_semlivr FROM TMP_CHA"); !r.EOF(); r.MoveNext()) {
        ++weeksOfJob[r.Get(0).AsText()];
        years.insert(r.Get(1).AsDate().Year());
        noDelivery |= r.Get(2).IsNull();
    }
    EXPECT_EQ(years, (std::set<int>{2026, 2027}));
    EXPECT_TRUE(std::any_of(weeksOfJob.begin(), weeksOfJob.end(), [](auto& j) { return j.second >= 3; }));
    EXPECT_TRUE(noDelivery);
    const Week_Header h = Export_Weeks(f.start, f.end, today.AddDays(40));
    EXPECT_NE(std::find(h.weeks.begin(), h.weeks.end(), 53), h.weeks.end());
    EXPECT_EQ(h.weeks.back(), 6);  // the week after Monday 25/01/2027's week 5

    // Progress: delivered jobs have done hours but are left out.
    Fill_Workload_Plan(loc, prod, comm, Plan_Mode::Progress, today, today);
    auto commercial = db::Database::Open(comm, db::OpenOptions{.readOnly = true});
    std::set<std::string> delivered;
    for (db::Recordset r = commercial.OpenRecordset("SELECT TAFF_NumAff FROM TAFF WHERE TAFF_DatSortieEff Is Not Null",
                                                    db::RecordsetType::Snapshot);
         !r.EOF(); r.MoveNext())
        delivered.insert(r.Get(0).AsText());
    ASSERT_FALSE(delivered.empty());
    EXPECT_FALSE(production.OpenRecordset("SELECT * FROM THEU WHERE THEU_NbrHRea > 0 AND THEU_NumAff = ?",
                                          db::RecordsetType::Snapshot, {*delivered.begin()}).EOF());
    long progress = 0;
    for (db::Recordset r = rows("SELECT TCHA_NumAff FROM TMP_CHA"); !r.EOF(); r.MoveNext(), ++progress)
        EXPECT_FALSE(delivered.count(r.Get(0).AsText())) << r.Get(0).AsText();
    EXPECT_GT(progress, 10);
}

}  // namespace
