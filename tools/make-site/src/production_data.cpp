// The rows of the production database: reference data, routings, orders, hours done and planned,
// operations in progress, macros and profiles.
#include "world.h"
#include "writer.h"

#include <app/password.h>
#include <schema/schema.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <utility>

namespace make_site {

namespace {

db::Value Opt(const std::string& s) { return s.empty() ? db::Value() : db::Value(s); }

double Quarter(double v) { return std::round(v * 4) / 4; }

std::string Clock(int minutes) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d:%02d", minutes / 60 % 24, minutes % 60);
    return buf;
}

// One record of the hours import file: day dd/mm/yyyy, operator (4), number (6), section (3,
// blank for a payroll event), hours hh.cc in hundredths of an hour, then CR LF: 30 bytes. Empty
// when the row cannot be written so (a longer number, hours not in hundredths).
std::string ImportRecord(db::Date d, const std::string& op, const std::string& number, const std::string& section,
                         double hours) {
    const double scaled = hours * 100;
    const long hundredths = std::lround(scaled);
    if (op.size() > 4 || number.size() > 6 || section.size() > 3 || std::fabs(scaled - static_cast<double>(hundredths)) > 1e-6 ||
        hundredths < 0 || hundredths >= 10000)
        return {};
    char buf[48];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d%-4s%-6s%-3s%02ld.%02ld\r\n", d.Day(), d.Month(), d.Year(), op.c_str(),
                  number.c_str(), section == "*" ? "" : section.c_str(), hundredths / 100, hundredths % 100);
    return buf;
}

// The 28 menu items a profile has rights on (separators left out).
constexpr std::array<const char*, 28> kMenuItems{
    "M_TAB",        "M_OPE",           "M_SEC",          "M_TAB_EVP",           "M_CAL",
    "M_GAMM",       "M_TMPS_MAN",      "M_LISTHEU",      "M_TMPS_IMPORT",       "M_TMPS_IMPORT_ASCII",
    "M_TMPS_IMPORT_CODBAR", "M_POINTEUSE", "M_SUIVI",    "M_ARCHIVE",           "M_RESTAURE",
    "M_PLANN",      "M_PLAN_MAN",      "M_PLAN_EDIT",    "M_PLANN_CHAR",        "M_PLANN_CHARDET",
    "M_STAT",       "M_STAT_HIST",     "M_STAT_PAYE",    "M_PARAM",             "M_SECUR",
    "M_MACROS",     "M_INFOS",         "M_QUIT"};

constexpr std::array<const char*, 9> kNotes{"Reprise peinture",  "Attente pièces",     "Retouche après contrôle",
                                            "Essai routier",     "Démontage habillage", "Masquage",
                                            "Ponçage apprêt",    "Réglage portes",      "Reprise de l'aile"};

// The last working day before d (Saturdays left out).
db::Date WorkingDayBefore(const World& w, db::Date d) {
    for (auto it = w.calendar.rbegin(); it != w.calendar.rend(); ++it)
        if (it->date < d && it->rate > 0 && it->date.Weekday() != 7) return it->date;
    return d.AddDays(-1);
}

struct Row {
    std::string number, section;
    db::Value done, planned, event, notes;
};

// What the hours rows hold of each number, kept as the rows are made: a million rows meet some
// 25,000 numbers, so the table is kept small and flat, a number of up to 8 bytes packed into its
// key and its sections a mask over the section codes met (a number that cannot be kept so is kept
// in a map of its own).
class Number_Tally {
public:
    void Add(const std::string& number, const std::string& section, db::Date d, bool done) {
        std::uint64_t key = 0;
        const std::size_t code = Section_Index(section);
        if (number.size() > sizeof key || number.find('\0') != std::string::npos || code >= 64) {
            Merge(others_[number], section, d, done);
            return;
        }
        std::memcpy(&key, number.data(), number.size());
        if ((count_ + 1) * 2 > slots_.size()) Grow();
        Slot& slot = Find(key);
        if (!slot.used) {
            slot = {key, 0, d, true, false};
            ++count_;
        }
        slot.sections |= std::uint64_t{1} << code;
        if (d < slot.first) slot.first = d;
        slot.done = slot.done || done;
    }
    NumberUses Uses() const {
        NumberUses uses = others_;
        for (const Slot& slot : slots_) {
            if (!slot.used) continue;
            char text[sizeof slot.key];
            std::memcpy(text, &slot.key, sizeof text);
            const std::string number(text, strnlen(text, sizeof text));
            for (std::size_t i = 0; i < sections_.size(); ++i)
                if (slot.sections >> i & 1) Merge(uses[number], sections_[i], slot.first, slot.done);
        }
        return uses;
    }

private:
    struct Slot {
        std::uint64_t key = 0;
        std::uint64_t sections = 0;
        db::Date first{};
        bool used = false;
        bool done = false;
    };
    static void Merge(NumberUse& u, const std::string& section, db::Date d, bool done) {
        const bool added = u.sections.empty();
        if (std::find(u.sections.begin(), u.sections.end(), section) == u.sections.end())
            u.sections.push_back(section);
        if (added || d < u.first) u.first = d;
        u.done = u.done || done;
    }
    std::size_t Section_Index(const std::string& section) {
        for (std::size_t i = 0; i < sections_.size(); ++i)
            if (sections_[i] == section) return i;
        sections_.push_back(section);
        return sections_.size() - 1;
    }
    Slot& Find(std::uint64_t key) {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = (key * 0x9E3779B97F4A7C15ull) >> (64 - bits_);; i = (i + 1) & mask)
            if (!slots_[i].used || slots_[i].key == key) return slots_[i];
    }
    void Grow() {
        std::vector<Slot> old(std::size_t{1} << ++bits_);
        old.swap(slots_);
        for (const Slot& slot : old)
            if (slot.used) Find(slot.key) = slot;
    }

    int bits_ = 10;
    std::vector<Slot> slots_ = std::vector<Slot>(std::size_t{1} << 10);
    std::size_t count_ = 0;
    std::vector<std::string> sections_;  // the section codes met, in the order met
    NumberUses others_;
};

class HoursWriter {
public:
    // With an archive database: a month of done hours before the period goes there, as the
    // archive of hours leaves them.
    HoursWriter(db::Database& database, const World& world, db::Database* archive)
        : w_(world),
          r_(world.size == Size::Demo ? 0x48455552ull : 0x48455542ull),
          out_(database, "THEU",
               {"THEU_Date", "THEU_CodOpe", "THEU_NumAff", "THEU_CodSec", "THEU_NbrHRea", "THEU_NbrHPlan",
                "THEU_EvenPaye", "THEU_Notes", "THEU_Cloture"},
               Inserter::Writing::Background) {
        for (const auto& c : w_.calendar) rate_[c.date.days] = c.rate;
        static const std::vector<std::string> fields{"THEU_Date",    "THEU_CodOpe",   "THEU_NumAff",
                                                     "THEU_CodSec",  "THEU_NbrHRea",  "THEU_NbrHPlan",
                                                     "THEU_EvenPaye", "THEU_Notes",   "THEU_Cloture"};
        if (archive) archiveOut_.emplace(*archive, "THEU", fields);
        archiveStart_ = archive ? AddMonths(w_.hoursStart, -1) : w_.hoursStart;
        first_ = archiveStart_.days;
        const int span = w_.plannedEnd.days - first_ + 1;
        jobsByDay_.resize(static_cast<std::size_t>(span));
        ordersByDay_.resize(static_cast<std::size_t>(span));
        for (std::size_t i = 0; i < w_.jobs.size(); ++i) {
            const auto& j = w_.jobs[i];
            for (int d = std::max(j.deposit.days, first_); d <= std::min(j.delivery.days, w_.plannedEnd.days); ++d)
                jobsByDay_[static_cast<std::size_t>(d - first_)].push_back(static_cast<int>(i));
        }
        for (std::size_t i = 0; i < w_.orders.size(); ++i) {
            const auto& o = w_.orders[i];
            for (int d = std::max(o.start.days, first_); d <= std::min(o.end.days, w_.plannedEnd.days); ++d)
                ordersByDay_[static_cast<std::size_t>(d - first_)].push_back(static_cast<int>(i));
        }
        std::map<std::string, std::vector<std::string>> routingSections;
        for (const auto& l : w_.routings) routingSections[l.article].push_back(l.section);
        // What a booking reads of the jobs and orders, kept small: it is read a million times, at
        // random places.
        routingSections_.reserve(routingSections.size());
        std::map<std::string, std::size_t> sectionsOf;
        for (auto& [article, sections] : routingSections) {
            sectionsOf[article] = routingSections_.size();
            routingSections_.push_back(std::move(sections));
        }
        for (const auto& o : w_.orders) {
            const auto it = sectionsOf.find(o.article);
            orderLooks_.push_back({o.number, it == sectionsOf.end() ? nullptr : &routingSections_[it->second]});
        }
        for (const auto& j : w_.jobs) jobLooks_.push_back({j.number, j.vehicles, j.state == "E"});
    }

    long Write();
    // The records of the import file: the hours of the last two working days, as the other system
    // that books them gives them.
    const std::string& ImportFile() const { return import_; }
    // What the rows written into THEU hold of each number, kept as they are made: reading it back
    // grouped from the file would sort the million rows once more.
    NumberUses Uses() const { return uses_.Uses(); }

private:
    void Emit(db::Date d, const std::string& op, const Row& row, bool closed) {
        if (target_ == &out_) Use(d, row);
        target_->Add({d, op, row.number, row.section, row.done, row.planned, row.event, row.notes, closed});
        if (d >= importFrom_ && d < w_.today && !row.done.IsNull())
            import_ += ImportRecord(d, op, row.number, row.section, row.done.AsDouble());
    }
    void Use(db::Date d, const Row& row) {
        uses_.Add(row.number, row.section, d, !row.done.IsNull() && row.done.AsDouble() != 0);
    }
    std::string RandomSection() {
        return w_.sections[static_cast<std::size_t>(r_.Between(0, static_cast<int>(w_.sections.size()) - 1))].code;
    }
    // A job or an order being worked on that day, with the section it is booked in.
    std::pair<std::string, std::string> Booking(db::Date d, const Operator& op, bool futureOnly);
    std::map<int, std::string> Events();  // one operator's payroll events, by day
    void DoneDay(db::Date d, const Operator& op, std::size_t opIndex, const std::string& event,
                 std::vector<Row> extra);
    void PlannedDay(db::Date d);

    const World& w_;
    Random r_;
    Inserter out_;
    std::optional<Inserter> archiveOut_;
    Inserter* target_ = &out_;
    db::Date archiveStart_;
    std::map<int, double> rate_;
    int first_ = 0;
    std::vector<std::vector<int>> jobsByDay_, ordersByDay_;
    std::vector<std::vector<std::string>> routingSections_;  // the sections of each routed article
    struct Order_Look {
        std::string number;
        const std::vector<std::string>* sections;  // of its article's routing; null when none
    };
    struct Job_Look {
        std::string number;
        int vehicles;
        bool inProgress;
    };
    std::vector<Order_Look> orderLooks_;  // as w_.orders
    std::vector<Job_Look> jobLooks_;      // as w_.jobs
    db::Date importFrom_{0x7FFFFFFF, 0};
    std::string import_;
    Number_Tally uses_;
};

std::pair<std::string, std::string> HoursWriter::Booking(db::Date d, const Operator& op, bool futureOnly) {
    const auto& jobs = jobsByDay_[static_cast<std::size_t>(d.days - first_)];
    const auto& orders = ordersByDay_[static_cast<std::size_t>(d.days - first_)];
    const bool order = !orders.empty() && (jobs.empty() || r_.Chance(0.35));
    if (order) {
        const auto& o = orderLooks_[static_cast<std::size_t>(r_.Pick(orders))];
        std::string section = o.sections ? r_.Pick(*o.sections) : op.section;
        if (r_.Chance(0.5)) section = op.section;
        return {o.number, section};
    }
    const Job_Look* job = nullptr;
    for (int tries = 0; tries < 8 && !jobs.empty(); ++tries) {
        const auto& j = jobLooks_[static_cast<std::size_t>(r_.Pick(jobs))];
        if (futureOnly && !j.inProgress) continue;
        job = &j;
        break;
    }
    if (!job) job = &jobLooks_[static_cast<std::size_t>(r_.Between(0, static_cast<int>(jobLooks_.size()) - 1))];
    std::string number = job->number;
    if (job->vehicles > 1) number += "-0" + std::to_string(r_.Between(1, job->vehicles));
    const std::string section = r_.Chance(0.75) ? op.section : RandomSection();
    return {number, section};
}

std::map<int, std::string> HoursWriter::Events() {
    std::map<int, std::string> out;
    for (const auto& c : w_.calendar) {
        if (c.date < w_.hoursStart || c.date >= w_.today || c.rate <= 0 || c.date.Weekday() == 7) continue;
        if (out.count(c.date.days)) continue;
        int length = 0;
        std::string code;
        const double u = r_.Unit();
        if (u < 1.0 / 110) code = "CP", length = r_.Between(5, 10);
        else if (u < 1.0 / 110 + 1.0 / 220) code = "MAL", length = r_.Between(1, 4);
        else if (u < 1.0 / 110 + 1.0 / 220 + 1.0 / 150) code = "FOR", length = 1;
        else if (u < 1.0 / 110 + 1.0 / 220 + 1.0 / 150 + 1.0 / 70) code = "RTT", length = 1;
        else if (u < 1.0 / 110 + 1.0 / 220 + 1.0 / 150 + 1.0 / 70 + 1.0 / 400) code = "DELG", length = 1;
        if (code.empty()) continue;
        for (db::Date d = c.date; length > 0 && d < w_.today; d = d.AddDays(1)) {
            const auto it = rate_.find(d.days);
            if (it == rate_.end() || it->second <= 0 || d.Weekday() == 7) continue;
            out[d.days] = code;
            --length;
        }
    }
    return out;
}

void HoursWriter::DoneDay(db::Date d, const Operator& op, std::size_t opIndex, const std::string& event,
                          std::vector<Row> extra) {
    const bool closed = d.days < w_.hoursStart.days + 14;
    std::set<std::pair<std::string, std::string>> used;
    double extraHours = 0;
    for (auto& row : extra) {
        if (!used.insert({row.number, row.section}).second) continue;
        Emit(d, op.code, row, closed);
        extraHours += row.done.IsNull() ? 0.0 : row.done.AsDouble();
    }
    if (!event.empty()) {
        Emit(d, op.code, {"*" + event, "*", db::Value(7.5), db::Value(0.0), db::Value(event), {}}, closed);
        return;
    }
    const double rate = rate_[d.days];
    if (d.Weekday() == 7 && (opIndex % 3) != 0) return;  // a third of the workshop comes on Saturdays
    double total = 7.5 * rate;
    if (d.Weekday() != 7 && r_.Chance(0.1)) total += 1;  // overtime
    total = std::max(0.0, total - Quarter(extraHours));
    const int k = r_.Between(w_.volumes.minRowsPerDay, w_.volumes.maxRowsPerDay);
    double left = total;
    for (int i = 0; i < k && left > 0; ++i) {
        double h = i == k - 1 ? left : Quarter(total / k * (0.6 + 0.8 * r_.Unit()));
        if (h <= 0) h = 0.25;
        if (h > left) h = left;
        left -= h;
        auto [number, section] = Booking(d, op, false);
        if (!used.insert({number, section}).second) {
            left += h;  // same booking again: its hours go to the next row
            continue;
        }
        Row row{number, section, db::Value(h), {}, {}, {}};
        if (r_.Chance(0.3)) row.planned = db::Value(Quarter(h * (0.8 + 0.4 * r_.Unit())));
        if (r_.Chance(0.08)) row.notes = db::Value(std::string(r_.Pick(kNotes)));
        else if (r_.Chance(0.04)) {
            const int start = r_.Between(7 * 60, 14 * 60);
            row.notes = db::Value(Clock(start) + "-" + Clock(start + static_cast<int>(h * 60)));
        }
        if (r_.Chance(0.2)) row.event = db::Value("");
        Emit(d, op.code, row, closed);
    }
}

void HoursWriter::PlannedDay(db::Date d) {
    const bool demo = w_.size == Size::Demo;
    for (const auto& op : w_.operators) {
        if (!op.active || !r_.Chance(demo ? 0.35 : 0.5)) continue;
        std::set<std::pair<std::string, std::string>> used;
        const int k = r_.Between(1, 2);
        for (int i = 0; i < k; ++i) {
            auto [number, section] = Booking(d, op, true);
            if (!used.insert({number, section}).second) continue;
            Emit(d, op.code, {number, section, {}, db::Value(k == 1 ? 7.5 : 3.75), {}, {}}, false);
        }
    }
    // Hours planned on a job and a section, not yet given to anyone.
    std::set<std::pair<std::string, std::string>> used;
    const int unassigned = demo ? 1 : 20;
    for (int i = 0; i < unassigned; ++i) {
        Operator nobody{std::string(schema::kUnassignedOperator), "", "", "", "", true, 0, 0, RandomSection()};
        auto [number, section] = Booking(d, nobody, true);
        if (!used.insert({number, section}).second) continue;
        Emit(d, nobody.code, {number, section, {}, db::Value(Quarter(4 + 4 * r_.Unit())), {}, {}}, false);
    }
}

long HoursWriter::Write() {
    // The last full working day before today, and a few rows that the windows must be able to show.
    db::Date lastDay = w_.today;
    for (auto it = w_.calendar.rbegin(); it != w_.calendar.rend(); ++it)
        if (it->date < w_.today && it->rate > 0 && it->date.Weekday() != 7) {
            lastDay = it->date;
            break;
        }
    importFrom_ = WorkingDayBefore(w_, lastDay);  // the file holds the last two working days
    std::map<std::pair<std::size_t, int>, std::vector<Row>> extra;
    const bool demo = w_.size == Size::Demo;
    const auto& multi = demo ? w_.jobs[3] : w_.jobs.front();
    const std::string firstOrder = w_.orders.front().number;
    // A vehicle line as the hours entry writes it, and as the terminal takes it (any 3 characters).
    extra[{0, lastDay.days}].push_back({multi.number + "-02", "TOL", db::Value(2.5), db::Value(3.0), {}, {}});
    if (demo) extra[{3, lastDay.days}].push_back({w_.jobs[30].number + "V02", "MON", db::Value(3.0), {}, {}, {}});
    extra[{1, lastDay.days}].push_back({firstOrder, "PEI", db::Value(2.3333), {}, db::Value(""), db::Value("08:00-10:20")});
    extra[{2, lastDay.AddDays(-7).days}].push_back({multi.number, "SEL", {}, db::Value(0.0), {}, db::Value("Ligne vide")});
    // A day of absence booked by the import of a file: number and event code keep their blanks.
    if (demo)
        extra[{9, lastDay.days}].push_back({"*ABS  ", "*", db::Value(7.5), {}, db::Value("ABS "), {}});

    for (std::size_t i = 0; i < w_.operators.size(); ++i) {
        const auto& op = w_.operators[i];
        auto events = Events();
        if (w_.size == Size::Demo && i < 3) {
            // Congés payés, maladie and formation are always there to be seen.
            static constexpr std::array<std::pair<const char*, int>, 3> forced{{{"CP", 5}, {"MAL", 2}, {"FOR", 1}}};
            static constexpr std::array<int, 3> back{21, 10, 5};
            int left = forced[i].second;
            for (db::Date d = w_.today.AddDays(-back[i]); left > 0 && d < w_.today; d = d.AddDays(1)) {
                const auto it = rate_.find(d.days);
                if (it == rate_.end() || it->second <= 0 || d.Weekday() == 7) continue;
                events[d.days] = forced[i].first;
                --left;
            }
        }
        const db::Date leaving = op.active ? w_.today : w_.hoursStart.AddDays(30);
        for (const auto& c : w_.calendar) {
            const db::Date d = c.date;
            if (d < w_.hoursStart || d >= w_.today || d >= leaving || c.rate <= 0) continue;
            auto x = extra.find({i, d.days});
            if (x != extra.end()) events.erase(d.days);  // the special rows are worked hours
            const auto e = events.find(d.days);
            DoneDay(d, op, i, e == events.end() ? std::string() : e->second,
                    x == extra.end() ? std::vector<Row>{} : x->second);
        }
    }
    // One operator's weekend of last week, for the payroll sheet: on the Saturday a line of work
    // without an event code and one with the empty code (one line of the sheet, the day adding
    // both), on the Sunday hours that count only in the total.
    if (demo && w_.operators.size() > 4) {
        db::Date monday = w_.today.AddDays(-7);  // the last full week
        while (monday.Weekday() != 2) monday = monday.AddDays(-1);
        const db::Date saturday = monday.AddDays(5);
        const std::string& code = w_.operators[4].code;
        Emit(saturday, code, {w_.jobs[5].number, "TOL", db::Value(2.0), {}, {}, db::Value("Samedi matin")}, true);
        Emit(saturday, code, {w_.jobs[6].number, "MEC", db::Value(1.5), {}, db::Value(""), {}}, true);
        Emit(saturday.AddDays(1), code, {w_.jobs[5].number, "TOL", db::Value(3.0), {}, db::Value(""), db::Value("Dimanche")},
             true);
    }
    // Today: the morning operations the terminal has already closed.
    for (std::size_t i = 0; i < 4 && i < w_.operators.size(); ++i) {
        auto [number, section] = Booking(w_.today, w_.operators[i], true);
        Emit(w_.today, w_.operators[i].code, {number, section, db::Value(2.75), {}, {}, db::Value("07:30-10:15")},
             false);
    }
    for (const auto& c : w_.calendar)
        if (c.date > w_.today && c.date <= w_.plannedEnd && c.rate > 0 && c.date.Weekday() != 7) PlannedDay(c.date);
    out_.Commit();
    if (archiveOut_) {
        target_ = &*archiveOut_;
        std::optional<db::Date> lastDay;
        for (const auto& c : w_.calendar)
            if (c.date >= archiveStart_ && c.date < w_.hoursStart && c.rate > 0) {
                for (std::size_t i = 0; i < w_.operators.size(); ++i) DoneDay(c.date, w_.operators[i], i, {}, {});
                lastDay = c.date;
            }
        // An operator who has left since: the restore leaves these rows out and says so.
        if (lastDay && !w_.jobs.empty())
            for (const char* section : {"TOL", "PEI", "MEC"})
                archiveOut_->Add({*lastDay, "ANC", w_.jobs.front().number, section, db::Value(2.5), db::Value(),
                                  db::Value(), db::Value(), false});
        archiveOut_->Commit();
        target_ = &out_;
    }
    return out_.Count();
}

void WriteReference(db::Database& database, const World& w) {
    {
        Inserter out(database, "TOPE",
                     {"TOPE_CodOpe", "TOPE_NomOpe", "TOPE_Prenom", "TOPE_Tel", "TOPE_Notes", "TOPE_Actif",
                      "TOPE_CoutHRevient", "TOPE_CoutHVente"});
        for (const auto& o : w.operators)
            out.Add({o.code, o.name, o.first, o.tel, Opt(o.notes), o.active, o.costCost, o.costSale});
        out.Commit();
    }
    {
        Inserter out(database, "TSEC",
                     {"TSEC_CodSec", "TSEC_LibSec", "TSEC_CoutHRevient", "TSEC_CoutHVente", "TSEC_capa",
                      "TSEC_pcmax", "TSEC_Note", "TSEC_Imput"});
        for (const auto& s : w.sections)
            out.Add({s.code, s.label, s.costCost, s.costSale, s.capa, 100.0, Opt(s.note), s.imput});
        out.Commit();
    }
    {
        Inserter out(database, "TEVP", {"TEVP_Code", "TEVP_Libelle", "TEVP_Travaille", "TEVP_Notes", "TEVP_Imput"});
        for (const auto& e : w.events) out.Add({e.code, e.label, e.worked, Opt(e.notes), ""});
        out.Commit();
    }
    {
        Inserter out(database, "TCAL", {"TCAL_DATE", "TCAL_LIB", "TCAL_TxActiv"});
        for (const auto& c : w.calendar) out.Add({c.date, WeekdayAbbrev(c.date), c.rate});
        out.Commit();
    }
    {
        Inserter out(database, "TGAM",
                     {"TGAM_CodArt", "TGAM_VarGam", "TGAM_NumOpe", "TGAM_CodSec", "TGAM_LibOpe", "TGAM_TmpPrep",
                      "TGAM_TmpPie", "TGAM_Note", "TGAM_DureeCycle", "TGAM_JoursCycle", "TGAM_CodFourn"});
        for (const auto& l : w.routings)
            out.Add({l.article, l.variant, l.number, l.section, l.label, l.prep, l.perPiece, Opt(l.note), l.cycleDays,
                     l.cycleWorkDays, Opt(l.supplier)});
        // The demo keeps one operation of a section that no longer exists: the routing listing
        // prints "?? section inconnue" for it and the labour cost says the section is gone.
        if (w.size == Size::Demo && !w.routings.empty()) {
            const auto& first = w.routings.front();
            int last = 0;
            for (const auto& l : w.routings)
                if (l.article == first.article && l.variant == "01") last = std::max(last, l.number);
            out.Add({first.article, "01", last + 10, "CHA", "Chaudronnerie", 0.5, 0.75, "ancien poste", 1.0, 1, db::Value()});
        }
        out.Commit();
    }
    {
        Inserter out(database, "TOFA",
                     {"TOFA_NumOF", "TOFA_Date", "TOFA_CodArt", "TOFA_VarGam", "TOFA_Qte", "TOFA_QteReel",
                      "TOFA_IMPUT", "TOFA_EtatCloture", "TOFA_User1", "TOFA_User2", "TOFA_DebPrev", "TOFA_FinPrev",
                      "TOFA_DatDispoMat"});
        for (const auto& o : w.orders)
            out.Add({o.number, o.date, o.article, o.variant, o.quantity, o.made, o.standardJob, Opt(o.closed),
                     Opt(o.user1), Opt(o.user2), o.start, o.end, o.material});
        out.Commit();
    }
}

void WriteOperationsInProgress(db::Database& database, const World& w) {
    const auto& ops = w.operators;
    const bool demo = w.size == Size::Demo;
    const std::string job = demo ? w.jobs[3].number : w.jobs.back().number;
    const std::string order = w.orders.back().number;
    // A job and an order being worked on a given day.
    auto jobOn = [&](db::Date d) {
        for (const auto& j : w.jobs)
            if (j.state == "E" && j.vehicles == 1 && j.deposit <= d && d <= j.delivery) return j.number;
        return job;
    };
    auto orderOn = [&](db::Date d) {
        for (const auto& o : w.orders)
            if (o.start <= d && d <= o.end) return o.number;
        return order;
    };
    auto t = [](int h, int m) { return db::Date::FromTime(h, m, 0); };
    Inserter out(database, "TPALUSK", {"CODOPE", "AFFOF", "CODSEC", "DATDEB", "HEUDEB", "DATFIN", "HEUFIN"});
    // Open at the terminal: no end yet.
    out.Add({ops[4].code, job, ops[4].section, w.today, t(7, 30), {}, {}});
    out.Add({ops[5].code, order, "MON", w.today, t(8, 15), {}, {}});
    out.Add({ops[6].code, "*FOR", "*", w.today, t(13, 0), {}, {}});
    out.Add({ops[11].code, jobOn(w.today), ops[11].section, w.today, t(9, 45), {}, {}});
    // Written over the last week by the other clocking source: presence rows around the segments
    // of a day worker and of a night worker (whose segments cross midnight); overlapping segments
    // and a bare event code once.
    std::vector<db::Date> week{WorkingDayBefore(w, w.today)};
    while (week.size() < 5) week.push_back(WorkingDayBefore(w, week.back()));
    for (std::size_t k = 0; k < week.size(); ++k) {
        const db::Date d = week[k], next = d.AddDays(1);
        const auto& day = ops[7];
        out.Add({day.code, "/E/", {}, d, t(7, 58), d, t(7, 58)});
        if (k == 0) {
            out.Add({day.code, jobOn(d), day.section, d, t(8, 0), d, t(10, 30)});
            out.Add({day.code, orderOn(d), "TOL", d, t(9, 0), d, t(12, 0)});
        } else if (k == 2) {
            out.Add({day.code, jobOn(d), day.section, d, t(8, 0), d, t(12, 0)});
            out.Add({day.code, "FOR", "", d, t(13, 30), d, t(17, 0)});
        } else {
            out.Add({day.code, jobOn(d), day.section, d, t(8, 0), d, t(12, 0)});
            out.Add({day.code, orderOn(d), day.section, d, t(13, 30), d, t(17, 0)});
        }
        out.Add({day.code, "/S/", {}, d, t(17, 5), d, t(17, 5)});
        const auto& night = ops[8];
        out.Add({night.code, "/E/", {}, d, t(20, 55), d, t(20, 55)});
        out.Add({night.code, jobOn(d), night.section, d, t(21, 0), next, t(1, 30)});
        out.Add({night.code, orderOn(d), night.section, next, t(1, 30), next, t(5, 0)});
        out.Add({night.code, "/S/", {}, next, t(5, 5), next, t(5, 5)});
    }
    out.Commit();
}

void WriteProfiles(db::Database& database) {
    // The demo's passwords (README): stored as the login's salted hashes, never in the clear.
    {
        Inserter out(database, "TZPR2", {"TZPR_PROFIL", "TZPR_MDP", "TZPR_NOTE"});
        out.Add({"ADMIN", core::Encode_Password(kDemoPasswordAdmin), "Administrateur"});
        out.Add({"ATELIER", core::Encode_Password(kDemoPasswordWorkshop), "Chef d'atelier"});
        out.Add({"CONSULT", core::Encode_Password(kDemoPasswordConsult), "Consultation"});
        out.Commit();
    }
    {
        Inserter out(database, "TZMN2", {"TZMN_PROFIL", "TZMN_NOM", "TZMN_ACCES"});
        for (const char* m : kMenuItems) out.Add({"ADMIN", m, 2});
        for (const std::string m : kMenuItems) {
            // Read only: the payroll events, the routings, the security, the settings, the
            // macro editor and the planning board; hidden: the restore of archived hours.
            const int access = m == "M_RESTAURE" ? 0
                               : m == "M_TAB_EVP" || m == "M_GAMM" || m == "M_SECUR" || m == "M_PARAM" || m == "M_MACROS" ||
                                       m == "M_PLAN_MAN"
                                   ? 1
                                   : 2;
            out.Add({"ATELIER", m, access});
        }
        // Consultation: every item carries the read-only mark (the mark is the item's own: a
        // submenu's does not pass to its items, so each one is written).
        for (const char* m : kMenuItems) out.Add({"CONSULT", m, 1});
        out.Commit();
    }
    {
        Inserter out(database, "TZCH2", {"TZCH_PROFIL", "TZCH_FRMNOM", "TZCH_CHPNOM", "TZCH_CHPTAG", "TZCH_ACCES"});
        // Read only: the reference grids and the period frame; hidden: the day frame's button.
        out.Add({"ATELIER", "FOPE", "DBG_TOPE", "Grille de saisie", 1});
        out.Add({"ATELIER", "FSEC", "DBG_TSEC", "Grille de saisie", 1});
        out.Add({"ATELIER", "FEVP", "DBG_TEVP", "Grille de saisie", 1});
        out.Add({"ATELIER", "FHEU", "Cmd_Jour", "Saisie d'un évènement sur une journée (pour tous)", 0});
        out.Add({"ATELIER", "FHEU", "Cmd_Periode", "Saisie d'un évènement sur toute une période pour un salarié", 1});
        out.Add({"ATELIER", "FHEU", "Cmd_FermerJour", "Créer", 1});
        out.Add({"ATELIER", "FHEU", "Cmd_FermerPeriod", "Créer", 1});
        out.Add({"ATELIER", "FHEU", "Cmd_AFFAIRE", "Détail Affaire/OF", 1});
        out.Commit();
    }
}

}  // namespace

long WriteProductionData(db::Database& database, const World& w, bool profiles, std::string* importFile,
                         db::Database* archive) {
    database.Execute("UPDATE TPAR SET TPAR_TITRESOC = ?, TPAR_PlanPrev = ?",
                     {"Carrosserie Industrielle du Val de Loire", true});
    WriteReference(database, w);
    HoursWriter hours(database, w, archive);
    long rows = hours.Write();
    rows += WritePlanningEditData(database, w, hours.Uses());
    rows += WritePlanningData(database, w);
    if (importFile) *importFile = hours.ImportFile();
    WriteOperationsInProgress(database, w);
    {
        Inserter out(database, "TMACRO", {"TMACRO_NomMacro", "TMACRO_Form", "TMACRO_Detail"});
        out.Add({"Journée complète", "FHEU", "7.5{TAB}"});
        out.Add({"Demi-journée planifiée", "FHEUPLAN", "3.75{ENTER}"});
        out.Add({"Copie écran", "*", "[ImpEcran]"});
        out.Add({"Agrandir le menu", "MENUTMPS", "{F12}"});
        out.Commit();
    }
    if (profiles && w.size == Size::Demo) WriteProfiles(database);
    return rows;
}

}  // namespace make_site
