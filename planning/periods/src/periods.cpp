/*
 * Works out and writes changes to planned periods in the THEU table, whose rows are keyed by day,
 * operator, number and section. Most operations go through two stages: the dates or rows concerned
 * are worked out completely from the calendar, the board row and snapshots, then the writes run
 * inside one transaction. Moving and re-scheduling share a routine that orders the updates so that
 * the primary key is not violated on the way. Splitting and extending instead seek each target key
 * and add to the row found there, or create one. The calendar is only read, and a refusal found
 * while planning leaves the database untouched.
 */
#include "planning/periods.h"

#include "calendar/calendar.h"
#include "hours/rules.h"
#include "services/helpers.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <tuple>

namespace planning {

namespace {

// Each of these colours has three equal bytes, so the order of red, green and blue in the colour
// value does not matter.
constexpr long kBlack = 0x000000;
constexpr long kDarkGrey = 0x404040;
constexpr long kSilver = 0xC0C0C0;
constexpr const char* kUnassigned = "****";

// Any other kind of day, whatever the reason, counts as not working.
bool Working(db::Recordset& calendar, const db::Date& day) {
    return calendar::Calendar_Day(calendar, day) == calendar::Day_Kind::Working;
}

// Null hours count as 0, so shares can be added to a row whose planned hours were never filled in.
double Hours(const db::Value& v) { return v.IsNull() ? 0.0 : v.AsDouble(); }

// The key's text parts as the database compares them (letter case set aside).
std::string Key_Text(std::string_view s) { return core::Upper_Text(s); }

// "THEU_NumAff = ? [AND THEU_CodSec = ?]" and its values.
std::string Rows_Condition(const Period_Rows& rows, std::vector<db::Value>& params) {
    // Values are appended to what params already holds, and placeholders are positional. The
    // caller must therefore have pushed the values of every earlier "?" before calling, and must
    // push those of later ones afterwards.
    params.emplace_back(rows.number);
    if (!rows.section) return "THEU_NumAff = ?";
    params.emplace_back(*rows.section);
    return "THEU_NumAff = ? AND THEU_CodSec = ?";
}

// Runs `work` in one transaction: committed when it returns, rolled back when it throws.
template <class Work>
auto In_Transaction(db::Database& database, Work&& work) {
    database.BeginTrans();
    try {
        // A void result cannot be stored in a variable, hence the two branches. In both, the
        // commit comes before the return and inside the try, so a commit that throws is rolled
        // back too.
        if constexpr (std::is_void_v<decltype(work())>) {
            work();
            database.CommitTrans();
        } else {
            auto result = work();
            database.CommitTrans();
            return result;
        }
    } catch (...) {
        database.Rollback();
        throw;
    }
}

// Carries the database's own duplicate key code and wording, so a caller handles a clash found in
// advance exactly like one the database reports.
db::Error Duplicate_Key() {
    return db::Error(db::err::DuplicateKey,
                     "Les modifications n'ont pas été effectuées car elles entraîneraient des doublons dans l'index "
                     "ou la clé primaire (PrimaryKey).");
}

// Puts every item on its target in an order where none lands on a place another item still holds.
// `place` gives an item's current place, `target` its new one (both comparable keys). Items whose
// target is their place are left. A ring of items (none can go first) is refused as a duplicate key.
template <class Item, class Place, class Target, class Move>
void Move_In_Order(std::vector<Item> items, Place place, Target target, Move move) {
    // Updating in list order could hit the primary key halfway. With day 3 going to 4 and day 4 to
    // 5, the first update would land on rows still at 4, so 4 must move first and 3 afterwards.
    // Each pass picks an item whose target nobody still waiting holds.
    std::erase_if(items, [&](const Item& i) { return place(i) == target(i); });
    if (items.empty()) return;
    // A multiset, because several items may share a place: it stays held until the last of them
    // has left.
    std::multiset<decltype(place(items.front()))> held;
    for (const Item& i : items) held.insert(place(i));
    while (!items.empty()) {
        auto next = std::find_if(items.begin(), items.end(), [&](const Item& i) { return !held.contains(target(i)); });
        if (next == items.end()) throw Duplicate_Key();
        move(*next);
        // One occurrence is erased through its iterator; erasing by value would release the place
        // for all items sharing it. The place is still the old one here, since move writes to the
        // database and leaves the item unchanged.
        held.erase(held.find(place(*next)));
        items.erase(next);
    }
}

}  // namespace

Board_Cell Cell_Of(long backColour, const std::string& text) {
    Board_Cell cell;
    if (backColour == kBlack || backColour == kDarkGrey) cell.kind = Cell_Kind::Planned;
    else if (backColour == kSilver) cell.kind = Cell_Kind::Not_In_Calendar;
    // The hours mark is read from the text independently of the colour, so a cell of any kind can
    // be recorded.
    cell.recorded = text == "---" || text == "( -" || text == "- )";
    return cell;
}

// ---------------------------------------------------------------------------------------------
// Moving a period
// ---------------------------------------------------------------------------------------------

Move_Result Plan_Move(db::Recordset& calendar, const Board_Row& row, const db::Date& boardStart, int first_column,
                      int target_column, int length) {
    // The column is checked before the index is formed, so walks may run past either end of the
    // row and simply see cells without planned hours.
    const auto cell = [&](int c) {
        return c >= 1 && c <= static_cast<int>(row.size()) ? row[static_cast<std::size_t>(c - 1)] : Board_Cell{};
    };
    const db::Date start = boardStart.DayOnly();
    const auto date = [&](int c) { return start.AddDays(c - 1); };
    Move_Result result;
    const int c1 = first_column, n = length;
    // This test precedes the one for an unchanged drop, so a period with recorded hours answers
    // Recorded even when it is released on its own first column.
    for (int c = c1; c < c1 + n; ++c)
        if (cell(c).recorded) {
            result.outcome = Move_Outcome::Recorded;
            return result;
        }
    if (target_column == c1 || target_column < 1 || c1 < 1 || n <= 0) return result;

    // Silver columns are left out of the mapping, so the period may yield fewer pairs than its
    // length.
    std::vector<int> moving;  // the period's columns that carry a day
    for (int c = c1; c < c1 + n; ++c)
        if (cell(c).kind != Cell_Kind::Not_In_Calendar) moving.push_back(c);
    if (moving.empty()) return result;
    const std::optional<db::Date> end = calendar::Calendar_End(calendar);
    if (!end) {
        result.outcome = Move_Outcome::Calendar_Short;
        return result;
    }

    std::vector<std::pair<db::Date, db::Date>> days;
    if (target_column > c1) {
        // Where the period's last day lands: each column of the period advances the target by one,
        // working days only, up to the next planned day of the row or the calendar's end.
        // A planned day met while passing days off (a weekend before the next period) stops the
        // walk as one met on a working day does, so the days never land on the next period.
        int a = c1, t = target_column;
        // Columns of the period itself are planned as well, and a short move lays the period over
        // them. Only planned cells beyond its last column may stop the walk.
        const auto next_period = [&](int c) { return cell(c).kind == Cell_Kind::Planned && c >= c1 + n; };
        bool stopped = false;
        // Take a period in columns 3 to 5 dropped on 6, all working days. The target goes 6, 7, 8
        // and the days become 6, 7 and 8. If column 8 is planned, the walk steps back to 7 and the
        // period is packed onto 5, 6 and 7, directly before its neighbour.
        for (;;) {
            if (cell(a).kind != Cell_Kind::Not_In_Calendar) {
                if (next_period(t)) {
                    --t;
                    break;
                }
                // The calendar's end bounds this search, which could otherwise run on for ever
                // over days that have no calendar row.
                while (date(t) < *end && !Working(calendar, date(t)))
                    if (next_period(++t)) {
                        --t;
                        stopped = true;
                        break;
                    }
                if (stopped || date(t) >= *end) break;
            }
            if (++a == c1 + n) break;
            ++t;
        }
        // The days laid backwards from there, on working days, not before the board's start.
        db::Date d = date(t);
        // Filling from the last day backwards is what closes the gap in front of an obstacle. Each
        // day found is followed by a search from the day before it, so two days of the period
        // cannot share a target.
        for (auto s = moving.rbegin(); s != moving.rend(); ++s) {
            const std::optional<db::Date> w = calendar::Last_Working_Day(calendar, d);
            if (!w || *w < start) {
                result.outcome = Move_Outcome::Calendar_Short;
                return result;
            }
            days.emplace_back(date(*s), *w);
            d = w->AddDays(-1);
        }
        // Restores chronological order, which Move_Period relies on when it uses the first and
        // last pairs as date bounds.
        std::reverse(days.begin(), days.end());
    } else {
        // Earlier: from the target, or just after a planned day of the row between it and the period.
        int c2 = target_column;
        for (int s = c1 - 1; s >= target_column; --s)
            if (cell(s).kind == Cell_Kind::Planned) {
                c2 = s + 1;
                break;
            }
        db::Date d = date(c2);
        for (int s : moving) {
            const std::optional<db::Date> w = calendar::First_Working_Day(calendar, d);
            if (!w) {
                result.outcome = Move_Outcome::Calendar_Short;
                return result;
            }
            days.emplace_back(date(s), *w);
            d = w->AddDays(1);
        }
    }
    // A blocked or packed move can end on the very days it started from. That is reported as
    // Unchanged, so Move_Period writes nothing.
    result.outcome = std::all_of(days.begin(), days.end(), [](const auto& p) { return p.first == p.second; })
                         ? Move_Outcome::Unchanged
                         : Move_Outcome::Moved;
    result.days = std::move(days);
    return result;
}

Move_Result Move_Period(db::Database& database, db::Recordset& calendar, const Board_Row& row,
                        const db::Date& boardStart, int first_column, int target_column, int length,
                        const Period_Rows& rows) {
    // Recorded, Unchanged and Calendar_Short plans go straight back to the caller before the
    // database is queried.
    Move_Result plan = Plan_Move(calendar, row, boardStart, first_column, target_column, length);
    if (plan.outcome != Move_Outcome::Moved) return plan;

    // Two old days onto one date: refused before anything is written.
    std::set<db::Date> targets;
    for (const auto& [from, to] : plan.days)
        if (!targets.insert(to).second) throw Duplicate_Key();

    // Done hours on a moved day, in any row (closed ones too): the period stays.
    {
        std::vector<db::Value> params;
        const std::string condition = Rows_Condition(rows, params);
        params.emplace_back(plan.days.front().first);
        params.emplace_back(plan.days.back().first);
        db::Recordset done = database.OpenRecordset(
            "SELECT THEU_Date FROM THEU WHERE " + condition +
                " AND THEU_Date >= ? AND THEU_Date <= ? AND THEU_NbrHRea <> 0",
            db::RecordsetType::Snapshot, params);
        // The query covers the whole range between the first and last old day, which may include
        // silver days that do not move. Done hours on such a day must not block the move, so each
        // hit is checked against the moving days.
        std::set<db::Date> old;
        for (const auto& p : plan.days) old.insert(p.first);
        for (; !done.EOF(); done.MoveNext())
            if (old.contains(done.Get(0).AsDate().DayOnly())) {
                plan.outcome = Move_Outcome::Recorded;
                plan.days.clear();
                return plan;
            }
    }

    // The two leading slots stand for the new and the old day and are overwritten for each update.
    // They must exist before Rows_Condition appends the number and section behind them.
    std::vector<db::Value> params{db::Value(), db::Value()};
    const std::string sql = "UPDATE THEU SET THEU_Date = ? WHERE THEU_Date = ? AND " + Rows_Condition(rows, params);
    using Day = std::pair<db::Date, db::Date>;
    In_Transaction(database, [&] {
        Move_In_Order(
            plan.days, [](const Day& p) { return p.first; }, [](const Day& p) { return p.second; },
            [&](const Day& p) {
                params[0] = p.second;
                params[1] = p.first;
                database.Execute(sql, params);
            });
    });
    return plan;
}

// ---------------------------------------------------------------------------------------------
// Re-scheduling
// ---------------------------------------------------------------------------------------------

namespace {

struct Hours_Row {
    db::Date date;
    std::string op, section;
};

using Row_Key = std::tuple<db::Date, std::string, std::string>;

// The number is left out of the key because each ordering handles the rows of a single number.
// Operator and section are put in upper case so that two keys the database holds equal also
// compare equal here.
Row_Key Key_Of(const db::Date& date, const Hours_Row& r) { return {date, Key_Text(r.op), Key_Text(r.section)}; }

// "field = ? OR field = ? ..." for n values, bracketed as a balanced tree so that the statement
// nests only as deep as the logarithm of n.
std::string Any_Equal(const std::string& field, std::size_t n) {
    // n must be at least 1, since 0 would never reach the end of the recursion. Five values split
    // into 2 and 3, then the 3 into 1 and 2; 500 values nest about nine levels deep, where a plain
    // chain would nest hundreds.
    if (n == 1) return field + " = ?";
    return "(" + Any_Equal(field, n / 2) + " OR " + Any_Equal(field, n - n / 2) + ")";
}

}  // namespace

Reschedule_Result Reschedule(db::Database& database, db::Recordset& calendar, const db::Date& from) {
    Reschedule_Result result;
    const db::Date start = from.DayOnly();
    // The late unstarted numbers and every row of theirs, each number's rows by date, operator,
    // section: a number with an open row of planned hours, no done hours on any row (closed ones
    // included) and its earliest row before the start. Read whole before anything is written.
    struct Number_Rows {
        std::string number;
        std::vector<Hours_Row> records;
    };
    std::vector<Number_Rows> numbers;
    db::Date earliest{};  // the first day of any of them: their rows are read from there on
    {
        // The tests on done hours and on open planned hours are sums over the group, because they
        // concern all rows of a number and not single rows. IIf turns a Null comparison into 0, so
        // Null hours count as none. Numbers beginning with "*" are excluded.
        db::Recordset late = database.OpenRecordset(
            "SELECT THEU_NumAff, Min(THEU_Date) FROM THEU WHERE Left(THEU_NumAff, 1) <> '*' GROUP BY THEU_NumAff "
            "HAVING Min(THEU_Date) < ? AND Sum(IIf(THEU_NbrHRea <> 0, 1, 0)) = 0 "
            "AND Sum(IIf(THEU_Cloture = False AND THEU_NbrHPlan <> 0, 1, 0)) > 0 ORDER BY THEU_NumAff",
            db::RecordsetType::Snapshot, {start});
        for (; !late.EOF(); late.MoveNext()) {
            numbers.push_back({late.Get(0).AsText(), {}});
            const db::Date first = late.Get(1).AsDate().DayOnly();
            // The first number sets the value outright, as the default date is no real minimum to
            // compare with.
            if (numbers.size() == 1 || first < earliest) earliest = first;
        }
    }
    // Their rows, a few hundred numbers to a statement.
    constexpr std::size_t kBatch = 500;
    // 1200 numbers, for instance, are read by three statements of 500, 500 and 200. This bounds
    // the length and the parameter count of each statement.
    for (std::size_t from_number = 0; from_number < numbers.size(); from_number += kBatch) {
        const std::size_t to_number = std::min(numbers.size(), from_number + kBatch);
        std::vector<db::Value> values{earliest};
        std::map<std::string, std::size_t> index;
        for (std::size_t i = from_number; i < to_number; ++i) {
            values.emplace_back(numbers[i].number);
            // The key is upper-cased because the database may match a number written in another
            // letter case; such rows must still find their entry.
            index.emplace(Key_Text(numbers[i].number), i);
        }
        // The first value is the date, hence the count less one. The ordering matters beyond
        // display: it fixes which row of a number receives which working day.
        const std::string sql = "SELECT THEU_NumAff, THEU_Date, THEU_CodOpe, THEU_CodSec FROM THEU WHERE THEU_Date >= ? AND " +
                                Any_Equal("THEU_NumAff", values.size() - 1) +
                                " ORDER BY THEU_NumAff, THEU_Date, THEU_CodOpe, THEU_CodSec";
        db::Recordset rows = database.OpenRecordset(sql, db::RecordsetType::Snapshot, values);
        for (; !rows.EOF(); rows.MoveNext()) {
            const auto it = index.find(Key_Text(rows.Get(0).AsText()));
            if (it == index.end()) continue;
            numbers[it->second].records.push_back(
                {rows.Get(1).AsDate().DayOnly(), rows.Get(2).AsText(), rows.Get(3).AsText()});
        }
    }

    std::vector<db::Value> params(5);
    const std::string update =
        "UPDATE THEU SET THEU_Date = ? WHERE THEU_Date = ? AND THEU_CodOpe = ? AND THEU_NumAff = ? AND THEU_CodSec = ?";
    for (const Number_Rows& x : numbers) {
        const std::vector<Hours_Row>& records = x.records;
        if (records.empty()) continue;
        // The k-th row's day: the k-th working day from the start, all found before any write.
        std::vector<db::Date> days;
        // Rows, not days, are spread out: two operators planned on the same date end up on two
        // successive working days. With weekends off, three rows starting on a Friday go to
        // Friday, Monday and Tuesday.
        std::optional<db::Date> w = calendar::First_Working_Day(calendar, start);
        for (std::size_t k = 0; k < records.size(); ++k) {
            if (!w) {
                // Nothing has been written for this number yet, and the earlier ones are already
                // committed, so returning here leaves no number half moved.
                result.calendar_short = true;
                result.short_number = x.number;
                return result;
            }
            days.push_back(*w);
            if (k + 1 < records.size()) w = calendar::First_Working_Day(calendar, w->AddDays(1));
        }
        // Indexes are ordered instead of the rows themselves, because each row's old key and its
        // new day sit at the same position in two separate vectors.
        std::vector<std::size_t> order(records.size());
        for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
        // The number stays the same throughout the transaction; the other four slots are set for
        // each row.
        params[3] = x.number;
        In_Transaction(database, [&] {
            Move_In_Order(
                order, [&](std::size_t k) { return Key_Of(records[k].date, records[k]); },
                [&](std::size_t k) { return Key_Of(days[k], records[k]); },
                [&](std::size_t k) {
                    params[0] = days[k];
                    params[1] = records[k].date;
                    params[2] = records[k].op;
                    params[4] = records[k].section;
                    database.Execute(update, params);
                });
        });
        // Reached only after the commit, so the list never names a number that was rolled back.
        result.moved.push_back(x.number);
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// Splitting among operators
// ---------------------------------------------------------------------------------------------

bool Equal_Split(const std::vector<Operator_Share>& shares) {
    // The exact comparison of doubles works because an equal share comes from the same rounding:
    // three operators must each hold exactly 33.33. One operator at 100 is an equal split too.
    if (shares.empty()) return false;
    const double equal = core::Round_To(100.0 / static_cast<double>(shares.size()), 2);
    return std::all_of(shares.begin(), shares.end(), [&](const Operator_Share& s) { return s.percent == equal; });
}

bool Needs_Total_Question(const std::vector<Operator_Share>& shares) {
    // Three shares of 33.33 total 99.99 but raise no question, since the equal split is recognised
    // first. Shares of 60 and 30 do raise it. Rounding the total hides the small errors of adding
    // doubles.
    if (shares.empty() || Equal_Split(shares)) return false;
    double total = 0;
    for (const auto& s : shares) total += s.percent;
    return core::Round_To(total, 2) != 100.0;
}

int Split_Among_Operators(db::Database& database, const Period_Rows& rows, const db::Date& first,
                          const db::Date& last, const std::vector<Operator_Share>& shares) {
    if (shares.empty()) return 0;
    const std::string section = rows.section.value_or("");
    struct Unassigned {
        db::Date date;
        double planned;
    };
    // The days and hours are copied out before any write, because the split deletes and re-keys
    // the very rows this query selects.
    std::vector<Unassigned> unassigned;
    {
        db::Recordset rs = database.OpenRecordset(
            "SELECT THEU_Date, THEU_NbrHPlan FROM THEU WHERE THEU_Date >= ? AND THEU_Date <= ? "
            "AND THEU_NbrHPlan <> 0 AND THEU_CodOpe = ? AND THEU_NumAff = ? AND THEU_CodSec = ? "
            "ORDER BY THEU_Date",
            db::RecordsetType::Snapshot, {first.DayOnly(), last.DayOnly(), kUnassigned, rows.number, section});
        for (; !rs.EOF(); rs.MoveNext()) unassigned.push_back({rs.Get(0).AsDate().DayOnly(), rs.Get(1).AsDouble()});
    }
    if (unassigned.empty()) return 0;

    const bool whole = shares.size() == 1 && shares.front().percent == 100.0;
    const bool remainder = !Needs_Total_Question(shares);
    db::Recordset hours = database.OpenRecordset("THEU", db::RecordsetType::Table);
    hours.SetIndex("PrimaryKey");
    const int f_op = hours.FieldIndex("THEU_CodOpe"), f_plan = hours.FieldIndex("THEU_NbrHPlan"),
              f_done = hours.FieldIndex("THEU_NbrHRea"), f_notes = hours.FieldIndex("THEU_Notes");
    // Moves the table's single cursor, so values needed from the current row must be read before
    // the next call. The key order is day, operator, number, section.
    const auto seek = [&](const db::Date& d, const std::string& op) {
        hours.Seek("=", {db::Value(d), db::Value(op), db::Value(rows.number), db::Value(section)});
        database.ReleaseLocks();
        return !hours.NoMatch();
    };

    In_Transaction(database, [&] {
        for (const Unassigned& u : unassigned) {
            const double h = u.planned;
            std::vector<double> part(shares.size());
            double others = 0;
            for (std::size_t i = 0; i < shares.size(); ++i) {
                // For 10 hours and three operators at 33.33, each share rounds to 3.33. The other
                // two add up to 6.66, so the first receives 3.34 and no hundredth is lost.
                part[i] = core::Round_To(shares[i].percent * h / 100.0, 2);
                if (i > 0) others += part[i];
            }
            if (whole) part[0] = h;
            else if (remainder) part[0] = h == core::Round_To(h, 2) ? core::Round_To(h - others, 2) : h - others;

            // The first operator takes the unassigned row over.
            const std::string& taker = shares.front().code;
            // The first share may itself be the unassigned code. The row then keeps its key and
            // only its planned hours change.
            if (Key_Text(taker) == kUnassigned) {
                seek(u.date, kUnassigned);
                hours.Edit();
                hours.Set(f_plan, part[0]);
                hours.Update();
            } else if (seek(u.date, taker)) {
                // Two rows become one here, and both are reached through the same cursor. The
                // taker's values are saved, the unassigned row is read and deleted, then the
                // taker's row is sought again for the update.
                const db::Value done = hours.Get(f_done);
                const std::string notes = hours.Get(f_notes).AsText();
                const double planned = Hours(hours.Get(f_plan));
                seek(u.date, kUnassigned);
                const db::Value own_done = hours.Get(f_done);
                const std::string own_notes = hours.Get(f_notes).AsText();
                hours.Delete();
                hours::Row_Texts kept, other;
                kept.notes = notes;
                other.notes = own_notes;
                seek(u.date, taker);
                hours.Edit();
                hours.Set(f_plan, planned + part[0]);
                // When both rows have Null done hours the field is left alone, so that "nothing
                // recorded" does not turn into a recorded 0.
                if (!done.IsNull() || !own_done.IsNull()) hours.Set(f_done, Hours(done) + Hours(own_done));
                hours.Set(f_notes, hours::Merge_Entry(kept, other).notes);
                hours.Update();
            } else {
                // Changing the operator in place keeps the row's done hours, notes and other
                // fields without copying them.
                seek(u.date, kUnassigned);
                hours.Edit();
                hours.Set(f_op, taker);
                hours.Set(f_plan, part[0]);
                hours.Update();
            }
            // The others' shares go to their own row of the key, or make one.
            for (std::size_t i = 1; i < shares.size(); ++i) {
                // The seek comes after the first operator's part is written, so a code listed
                // twice finds the row just made and adds to it instead of breaking the key.
                if (seek(u.date, shares[i].code)) {
                    const double planned = Hours(hours.Get(f_plan));
                    hours.Edit();
                    hours.Set(f_plan, planned + part[i]);
                } else {
                    hours.AddNew();
                    hours.Set("THEU_Date", u.date);
                    hours.Set(f_op, shares[i].code);
                    hours.Set("THEU_NumAff", rows.number);
                    hours.Set("THEU_CodSec", section);
                    hours.Set(f_plan, part[i]);
                }
                // Completes either the edit or the new row begun above.
                hours.Update();
            }
        }
    });
    return static_cast<int>(unassigned.size());
}

// ---------------------------------------------------------------------------------------------
// Extending a period
// ---------------------------------------------------------------------------------------------

Extend_Outcome Read_Days(const std::optional<std::string>& answer, int& days) {
    // Cleared first, so every outcome other than Extended leaves the caller with 0 days.
    days = 0;
    if (!answer) return Extend_Outcome::Invalid;
    std::string_view t = *answer;
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    // A number as the locale reads one: a sign, digits, one separator (full stop or comma), digits.
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    bool digits = false, separator = false;
    // strtod alone would accept a number followed by letters, or an exponent such as 1e3. Checking
    // each character first makes those Invalid, as are a second separator and a lone sign.
    for (; i < t.size(); ++i) {
        if (t[i] >= '0' && t[i] <= '9') digits = true;
        else if ((t[i] == '.' || t[i] == ',') && !separator) separator = true;
        else return Extend_Outcome::Invalid;
    }
    if (!digits) return Extend_Outcome::Invalid;
    // Its value read with the full stop as separator, up to the first character that ends it.
    const double value = std::strtod(std::string(t).c_str(), nullptr);
    if (value > 32767.0) return Extend_Outcome::Invalid;
    // nearbyint follows the thread's current rounding mode, so half to even is set for the call
    // and the former mode restored. A value of 2.5 becomes 2, 3.5 becomes 4, and 0.5 becomes 0,
    // which counts as Nothing.
    const int saved = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(value);
    std::fesetround(saved);
    if (rounded <= 0) return Extend_Outcome::Nothing;
    if (rounded > 32767.0) return Extend_Outcome::Invalid;
    days = static_cast<int>(rounded);
    return Extend_Outcome::Extended;
}

Extend_Outcome Check_Room(db::Recordset& calendar, const Board_Row& row, const db::Date& boardStart,
                          int last_column, int days) {
    int counted = 0;
    // The loop ends as soon as enough days are counted, so a period starting right after them is
    // no obstacle. For 2 days after column 5, with 6 and 7 a weekend, columns 8 and 9 are counted.
    for (int c = last_column + 1; counted < days; ++c) {
        if (c < 1 || c > static_cast<int>(row.size())) return Extend_Outcome::Board_Too_Small;
        const Board_Cell& cell = row[static_cast<std::size_t>(c - 1)];
        // Tested before the calendar, so a planned cell refuses the extension even on a day that
        // is not worked.
        if (cell.kind == Cell_Kind::Planned) return Extend_Outcome::Next_Period;
        if (cell.kind == Cell_Kind::Not_In_Calendar) continue;
        if (!Working(calendar, boardStart.DayOnly().AddDays(c - 1))) continue;
        ++counted;
    }
    return Extend_Outcome::Extended;
}

Extend_Outcome Extend_Period(db::Database& database, db::Recordset& calendar, const Period_Rows& rows,
                             const db::Date& source, const db::Date& last, int days) {
    if (days <= 0) return Extend_Outcome::Nothing;
    std::vector<db::Date> targets;
    // Each search starts the day after the previous result, beginning after the period's last day,
    // so the targets are distinct and in ascending order.
    std::optional<db::Date> w = last.DayOnly();
    for (int k = 0; k < days; ++k) {
        w = calendar::First_Working_Day(calendar, w->AddDays(1));
        if (!w) return Extend_Outcome::Board_Too_Small;
        targets.push_back(*w);
    }
    struct Source_Row {
        std::string op, section;
        double planned;
    };
    std::vector<Source_Row> sources;
    {
        // The source day is placed first because its placeholder precedes those of Rows_Condition.
        std::vector<db::Value> params{source.DayOnly()};
        const std::string condition = Rows_Condition(rows, params);
        db::Recordset rs = database.OpenRecordset(
            "SELECT THEU_CodOpe, THEU_CodSec, THEU_NbrHPlan FROM THEU WHERE THEU_Date = ? AND " + condition +
                " AND THEU_NbrHPlan <> 0 ORDER BY THEU_CodOpe, THEU_CodSec",
            db::RecordsetType::Snapshot, params);
        for (; !rs.EOF(); rs.MoveNext())
            sources.push_back({rs.Get(0).AsText(), rs.Get(1).AsText(), rs.Get(2).AsDouble()});
    }
    // A source day without planned hours is no failure: the outcome is Extended with nothing
    // written.
    if (sources.empty()) return Extend_Outcome::Extended;
    db::Recordset hours = database.OpenRecordset("THEU", db::RecordsetType::Table);
    hours.SetIndex("PrimaryKey");
    const int f_plan = hours.FieldIndex("THEU_NbrHPlan");
    In_Transaction(database, [&] {
        for (const db::Date& day : targets)
            for (const Source_Row& s : sources) {
                // The section comes from the source row and not from the request, so without a
                // requested section each section's hours are copied to that same section.
                hours.Seek("=", {db::Value(day), db::Value(s.op), db::Value(rows.number), db::Value(s.section)});
                database.ReleaseLocks();
                if (!hours.NoMatch()) {
                    const double planned = Hours(hours.Get(f_plan));
                    hours.Edit();
                    hours.Set(f_plan, planned + s.planned);
                } else {
                    hours.AddNew();
                    hours.Set("THEU_Date", day);
                    hours.Set("THEU_CodOpe", s.op);
                    hours.Set("THEU_NumAff", rows.number);
                    hours.Set("THEU_CodSec", s.section);
                    // Only the planned hours are carried over; done hours and notes belong to the
                    // source day.
                    hours.Set(f_plan, s.planned);
                }
                hours.Update();
            }
    });
    return Extend_Outcome::Extended;
}

// ---------------------------------------------------------------------------------------------
// Deleting a period
// ---------------------------------------------------------------------------------------------

long Delete_Period(db::Database& database, const Period_Rows& rows, const db::Date& first, const db::Date& last) {
    // Both statements share this condition and these values, so they work on the same open rows.
    // Whether done hours are present then splits those rows into two groups that do not overlap.
    std::vector<db::Value> params{first.DayOnly(), last.DayOnly()};
    const std::string where =
        " WHERE THEU_Date >= ? AND THEU_Date <= ? AND " + Rows_Condition(rows, params) + " AND THEU_Cloture = False";
    return In_Transaction(database, [&] {
        database.Execute("UPDATE THEU SET THEU_NbrHPlan = 0" + where + " AND THEU_NbrHRea <> 0", params);
        // The Null test is needed because a comparison of Null with 0 is not true in SQL, and rows
        // that never had done hours would remain. Rows that merely lost their planned hours are
        // not in the returned count.
        return database.Execute("DELETE FROM THEU" + where + " AND (THEU_NbrHRea = 0 OR THEU_NbrHRea Is Null)", params);
    });
}

}  // namespace planning
