// The demo's planning board cases, added to the planned hours the hours writer made: a job in
// each state the board meets (E, F, V, and S drawn bare), an order missing from TOFA, a section
// code missing from TSEC, a closed planned row, an inactive operator with planned hours, a day
// planned both on "****" and on an operator, and hours recorded today on a planned day. All in
// the week after today, where the board opens. A row whose key is already there is left alone.
#include "world.h"

#include "db/db.h"

namespace make_site {

namespace {

struct Planned {
    int day;  // working days after today (0: today)
    std::string op, number, section;
    double planned, done;
    bool closed = false;
};

// The n-th working day after today (0: today), as the calendar has it.
db::Date Working_Day(const World& w, int n) {
    if (n == 0) return w.today;
    for (const auto& c : w.calendar)
        if (c.date > w.today && c.rate > 0 && --n == 0) return c.date;
    return w.today.AddDays(n);
}

const Job* First_Job(const World& w, const char* state) {
    for (std::size_t i = 4; i < w.jobs.size(); ++i)
        if (w.jobs[i].state == state && w.jobs[i].vehicles <= 1) return &w.jobs[i];
    return nullptr;
}

}  // namespace

long WritePlanningData(db::Database& database, const World& w) {
    if (w.size != Size::Demo || w.jobs.size() < 40 || w.operators.size() < 4) return 0;
    std::vector<Planned> rows;
    const std::string unassigned = "****";
    const std::string& op0 = w.operators[0].code;
    const std::string& op1 = w.operators[1].code;
    for (const char* state : {"F", "V"})
        if (const Job* j = First_Job(w, state)) {
            rows.push_back({2, unassigned, j->number, "TOL", 6, 0});
            rows.push_back({3, unassigned, j->number, "TOL", 6, 0});
        }
    rows.push_back({2, unassigned, w.jobs[1].number, "PEI", 4, 0});  // settled: drawn bare
    rows.push_back({3, unassigned, "999999", "MON", 5, 0});        // an order missing from TOFA
    if (const Job* j = First_Job(w, "E")) {
        rows.push_back({4, unassigned, j->number, "XYZ", 3, 0});  // a section missing from TSEC
        rows.push_back({1, op1, j->number, "CTL", 2, 0});         // quality control: capacity 0
    }
    rows.push_back({4, op0, w.jobs[36].number, "SEL", 7.5, 0, true});       // closed: left out
    for (const auto& op : w.operators)
        if (!op.active) {
            rows.push_back({2, op.code, w.jobs[36].number, "MEC", 4, 0});  // an operator who has left
            break;
        }
    // One day planned both on "****" and on an operator, and an overload of the section.
    rows.push_back({1, unassigned, w.jobs[36].number, "SEL", 6, 0});
    rows.push_back({1, op0, w.jobs[36].number, "SEL", 6, 0});
    // Today: hours recorded on a planned day.
    rows.push_back({0, op1, w.jobs[36].number, "SEL", 3.75, 2.5});

    const char* exists = "SELECT count(*) FROM THEU WHERE THEU_Date = ? AND THEU_CodOpe = ? AND THEU_NumAff = ? AND "
                         "THEU_CodSec = ?";
    long written = 0;
    database.BeginTrans();
    for (const Planned& p : rows) {
        const db::Date d = Working_Day(w, p.day);
        if (database.OpenRecordset(exists, db::RecordsetType::Snapshot, {d, p.op, p.number, p.section}).Get(0).AsInt() > 0)
            continue;
        database.Execute(
            "INSERT INTO THEU (THEU_Date, THEU_CodOpe, THEU_NumAff, THEU_CodSec, THEU_NbrHPlan, THEU_NbrHRea, THEU_Cloture) "
            "VALUES (?, ?, ?, ?, ?, ?, ?)",
            {d, p.op, p.number, p.section, p.planned, p.done == 0 ? db::Value() : db::Value(p.done), p.closed});
        ++written;
    }
    database.CommitTrans();
    return written;
}

}  // namespace make_site
