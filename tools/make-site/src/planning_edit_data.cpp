// Planned hours to edit on the planning board, added once the hours are written, on jobs and
// orders that have no hours yet (so that no row meets another's key).
//
// Demo: a job and an order planned last week, nothing done on them (what "&Recaler" moves); a
// period on "****" where an operator already has a row of the job and section on one of its days
// (the operator split takes that row over); a period ending before a weekend and planned again
// the next week; a period with hours recorded today; one whose only recorded hours are on a
// closed row. Bench: about 300 jobs and orders planned over the two weeks before today, nothing
// done on them.
#include "world.h"
#include "writer.h"

#include "schema/schema.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace make_site {

namespace {

struct Planner {
    const World& w;
    Inserter out;
    std::vector<db::Date> working;  // the calendar's working days, in order

    Planner(db::Database& database, const World& world)
        : w(world),
          out(database, "THEU",
              {"THEU_Date", "THEU_CodOpe", "THEU_NumAff", "THEU_CodSec", "THEU_NbrHRea", "THEU_NbrHPlan",
               "THEU_EvenPaye", "THEU_Notes", "THEU_Cloture"}) {
        for (const auto& c : w.calendar)
            if (c.rate > 0) working.push_back(c.date);
    }
    // The n working days from the first one on or after d.
    std::vector<db::Date> Days(db::Date d, int n) const {
        std::vector<db::Date> days;
        for (const db::Date& x : working)
            if (x >= d && static_cast<int>(days.size()) < n) days.push_back(x);
        return days;
    }
    void Plan(const std::vector<db::Date>& days, const std::string& op, const std::string& number,
              const std::string& section, double hours) {
        for (const db::Date& d : days) out.Add({d, op, number, section, {}, hours, {}, {}, false});
    }
};

db::Date Monday_Of(db::Date d) {
    while (d.Weekday() != 2) d = d.AddDays(-1);
    return d;
}

}  // namespace

long WritePlanningEditData(db::Database& database, const World& w, const NumberUses& used) {
    if (w.jobs.empty() || w.orders.empty() || w.operators.size() < 4) return 0;
    // A number that rows before today leave late and unstarted: no hours yet, or only planned
    // ones from today on.
    const auto unstarted = [&](const std::string& number) {
        const auto it = used.find(number);
        return it == used.end() || (!it->second.done && !(it->second.first < w.today));
    };
    // A section the number has no row in, for a job and section pair of the board of its own.
    const auto free_section = [&](const std::string& number, const std::string& section) {
        const auto it = used.find(number);
        return it == used.end() || std::ranges::find(it->second.sections, section) == it->second.sections.end();
    };
    std::set<std::string> articles;
    for (const auto& a : w.articles) articles.insert(a.code);
    // Jobs that can be booked, newest first: those late once planned before today, the others
    // in progress first.
    std::vector<std::string> late_jobs, open_jobs, other_jobs, late_orders;
    for (auto j = w.jobs.rbegin(); j != w.jobs.rend(); ++j) {
        if (j->state == "S" || j->state == "B" || j->vehicles != 1) continue;
        if (unstarted(j->number)) late_jobs.push_back(j->number);
        else (j->state == "E" ? open_jobs : other_jobs).push_back(j->number);
    }
    open_jobs.insert(open_jobs.end(), other_jobs.begin(), other_jobs.end());
    for (const auto& o : w.orders)
        if (unstarted(o.number) && articles.contains(o.article)) late_orders.push_back(o.number);

    Planner p(database, w);
    const std::string nobody(schema::kUnassignedOperator);
    const db::Date monday = Monday_Of(w.today);
    if (w.size == Size::Demo) {
        std::vector<std::string> active;
        for (const auto& op : w.operators)
            if (op.active) active.push_back(op.code);
        // Late and not started: moved by "&Recaler".
        if (!late_jobs.empty()) p.Plan(p.Days(monday.AddDays(-7), 3), nobody, late_jobs.front(), "MEC", 7.5);
        if (!late_orders.empty()) p.Plan(p.Days(monday.AddDays(-4), 2), nobody, late_orders.front(), "PEI", 4.0);
        // Periods of jobs being worked on, each in a section the job has no row in yet.
        std::vector<std::pair<std::string, std::string>> pairs;
        for (const auto& j : open_jobs)
            for (const auto& section : w.sections)
                if (pairs.size() < 4 && free_section(j, section.code) &&
                    (pairs.empty() || pairs.back().first != j)) {
                    pairs.emplace_back(j, section.code);
                    break;
                }
        if (pairs.size() < 4 || active.size() < 3) {
            p.out.Commit();
            return p.out.Count();
        }
        // Unassigned hours, an operator already on the job and section on the second day.
        const auto split = p.Days(monday.AddDays(7), 3);
        p.Plan(split, nobody, pairs[0].first, pairs[0].second, 8.0);
        if (split.size() == 3)
            p.out.Add({split[1], active[0], pairs[0].first, pairs[0].second, {}, 2.0, {}, db::Value("Reprise"), false});
        // Wednesday to Friday, then Tuesday to Thursday of the next week: two periods.
        for (int day : {9, 10, 11, 15, 16, 17}) {
            const db::Date d = monday.AddDays(day);
            if (p.Days(d, 1) == std::vector<db::Date>{d}) p.Plan({d}, nobody, pairs[1].first, pairs[1].second, 6.0);
        }
        // Hours recorded today on a planned period.
        p.Plan(p.Days(w.today, 3), nobody, pairs[2].first, pairs[2].second, 5.0);
        p.out.Add({w.today, active[1], pairs[2].first, pairs[2].second, 2.0, {}, {}, db::Value("07:30-09:30"), false});
        // The only recorded hours of a period on a closed row (today's: no hours are done ahead).
        p.Plan(p.Days(w.today, 3), nobody, pairs[3].first, pairs[3].second, 6.0);
        p.out.Add({w.today, active[2], pairs[3].first, pairs[3].second, 3.0, {}, {}, {}, true});
    } else if (w.size == Size::Bench) {
        // About 300 late unstarted numbers, two jobs to one order, over the ten working days
        // before today.
        static const char* const kSections[] = {"MEC", "TOL", "PEI", "SEL"};
        const auto days = p.Days(monday.AddDays(-14), 10);
        std::size_t j = 0, o = 0;
        int invented = 0;
        for (int k = 0; k < 300 && !days.empty(); ++k) {
            const bool order = k % 3 == 2 && o < late_orders.size();
            std::string number;
            if (order) number = late_orders[o++];
            else if (j < late_jobs.size()) number = late_jobs[j++];
            else {
                // Past the jobs and orders the site has without hours: orders the production
                // product does not know (the board draws them all the same).
                do number = "9" + std::to_string(10000 + invented++);
                while (used.contains(number));
            }
            const std::size_t first = static_cast<std::size_t>(k * 7) % days.size();
            const std::string& op = k % 4 == 0 ? w.operators[static_cast<std::size_t>(k) % w.operators.size()].code : nobody;
            for (std::size_t i = 0; i < static_cast<std::size_t>(1 + k % 3) && first + i < days.size(); ++i)
                p.Plan({days[first + i]}, op, number, kSections[k % 4], 8.0);
        }
    }
    p.out.Commit();
    return p.out.Count();
}

}  // namespace make_site
