/*
 * Applies the pay-week rules to dates, writes dates and text as report formulas, and builds the
 * TMP_PAYE table. Fill_Payroll reads hours summed by day, operator and event, merges them in
 * memory into one line per operator and event with six day columns, then replaces the table in one
 * transaction. Monday_On_Or_Before supplies both the corrected start of a week and the origin of
 * those columns, so a change there moves both.
 */
#include "reports/payroll.h"

#include <array>
#include <map>
#include <optional>
#include <vector>

namespace reports {

// Weekdays run from 1 for Sunday to 7 for Saturday, so 2 is Monday; the loop takes at most six
// steps back.
db::Date Monday_On_Or_Before(const db::Date& d) {
    db::Date m = d.DayOnly();
    while (m.Weekday() != 2) m = m.AddDays(-1);
    return m;
}

Payroll_Week Correct_Payroll_Start(const db::Date& typed) {
    Payroll_Week w;
    w.start = typed.DayOnly();
    // The first of a month is kept whatever its weekday, so a pay period can begin in the middle
    // of a week.
    if (w.start.Day() != 1) {
        int wd = w.start.Weekday();
        w.notMonday = wd != 2;
        // Sunday moves forward a day while the other days move back: Sunday 09/06/2024 and
        // Wednesday 12/06/2024 both give Monday 10/06/2024.
        if (wd == 1) w.start = w.start.AddDays(1);
        else w.start = Monday_On_Or_Before(w.start);
    }
    int wd = w.start.Weekday();
    // The period ends on the Saturday of the week. A start on a Saturday, possible only for the
    // first of a month, would end the same day, so it runs six days more: 01/06/2024 to
    // 07/06/2024.
    w.end = w.start.AddDays(wd == 7 ? 6 : 7 - wd);
    return w;
}

std::string Date_Formula(const db::Date& d) {
    return "date(" + std::to_string(d.Year()) + "," + std::to_string(d.Month()) + "," + std::to_string(d.Day()) + ")";
}

// A delimiter inside the text is doubled so that it does not close the literal: 5" between double
// quotes becomes "5""". Empty text gives just the two delimiters.
std::string Formula_Literal(std::string_view text, char delimiter) {
    std::string out(1, delimiter);
    for (char c : text) {
        out += c;
        if (c == delimiter) out += delimiter;
    }
    out += delimiter;
    return out;
}

bool Fill_Payroll(db::Database& production, db::Database& scratch, const db::Date& s, const db::Date& e,
                  const db::Date& today) {
    db::Recordset q = production.OpenRecordset(
        "SELECT THEU.THEU_Date, THEU.THEU_CodOpe, THEU.THEU_EvenPaye, First(TOPE.TOPE_NomOpe) AS Nom, "
        "First(TOPE.TOPE_Prenom) AS Prenom, Sum(IIf(THEU.THEU_NbrHRea Is Null, 0, THEU.THEU_NbrHRea)) AS NbrHRea "
        "FROM THEU LEFT JOIN TOPE ON THEU.THEU_CodOpe = TOPE.TOPE_CodOpe "
        "WHERE THEU.THEU_Date >= ? AND THEU.THEU_Date < ? "
        "GROUP BY THEU.THEU_Date, THEU.THEU_CodOpe, THEU.THEU_EvenPaye "
        "ORDER BY THEU.THEU_Date, THEU.THEU_CodOpe, THEU.THEU_EvenPaye",
        db::RecordsetType::Snapshot, {s.DayOnly(), e.DayOnly().AddDays(1)}, db::RecordsetOptions{.readOnly = true});
    // Leaves before the scratch base is touched. Rows that exist but all sum to zero pass this
    // test, giving true and an emptied table.
    if (q.EOF()) return false;
    struct Line {
        std::string ope, name, code;
        std::array<std::optional<db::Date>, 6> dates;
        std::array<double, 6> hours{};
        std::optional<double> total;
    };
    std::vector<Line> lines;
    // Operator and event codes as the database compares them: letter case set aside, so that "laur"
    // and "LAUR" make one line (the spelling met first is printed).
    struct KeyLess {
        bool operator()(const std::pair<std::string, std::string>& a, const std::pair<std::string, std::string>& b) const {
            if (int c = db::CompareText(a.first, b.first)) return c < 0;
            return db::CompareText(a.second, b.second) < 0;
        }
    };
    // Holds positions in the vector, not pointers, which would dangle when the vector grows.
    std::map<std::pair<std::string, std::string>, size_t, KeyLess> byKey;
    const db::Date monday = Monday_On_Or_Before(s);
    for (; !q.EOF(); q.MoveNext()) {
        double hours = q.Get("NbrHRea").AsDouble();
        if (hours == 0) continue;
        std::string ope = q.Get("THEU_CodOpe").AsText();
        // Null and "" alike; a code stored with blanks around it is the event's code.
        std::string code = q.Get("THEU_EvenPaye").AsText();
        const size_t from = code.find_first_not_of(' '), to = code.find_last_not_of(' ');
        code = from == std::string::npos ? std::string() : code.substr(from, to - from + 1);
        auto [it, added] = byKey.try_emplace({ope, code}, lines.size());
        if (added) {
            Line l;
            l.ope = ope;
            l.code = code;
            l.name = q.Get("Nom").AsText() + " " + q.Get("Prenom").AsText();
            lines.push_back(std::move(l));
        }
        Line& l = lines[it->second];
        db::Date day = q.Get("THEU_Date").AsDate().DayOnly();
        // Counts from 1 on Monday to 6 on Saturday: with Monday 10/06, Thursday 13/06 gives 4 and
        // goes to index 3.
        int k = day.days - monday.days + 1;
        if (k >= 1 && k <= 6) {
            auto idx = static_cast<size_t>(k - 1);
            // The same day twice is one line's codes met apart (Null and "", two letter cases, blanks
            // around): their hours add up.
            if (l.dates[idx] == day) l.hours[idx] += hours;
            else l.hours[idx] = hours;
            l.dates[idx] = day;
        }
        // Sits outside the column test on purpose: a Sunday, or a day after the first week, has no
        // column but still counts in the total.
        l.total = l.total ? *l.total + hours : hours;
    }
    q.Close();
    scratch.BeginTrans();
    try {
        scratch.Execute("DELETE FROM TMP_PAYE");
        std::string sql = "INSERT INTO TMP_PAYE (THEU_Date, THEU_CodOpe, NomPrenom";
        for (int d = 1; d <= 6; ++d) sql += ", DATE" + std::to_string(d) + ", JOUR" + std::to_string(d);
        sql += ", THEU_NbrHRea, THEU_EvenPaye) VALUES (?, ?, ?";
        for (int d = 1; d <= 6; ++d) sql += ", ?, ?";
        sql += ", ?, ?)";
        std::vector<db::Value> v;
        for (const Line& l : lines) {
            v.clear();
            v.push_back(today.DayOnly());
            v.push_back(l.ope);
            v.push_back(l.name);
            for (size_t d = 0; d < 6; ++d) {
                // A day without hours is stored as a Null date beside 0 hours. The pairs must
                // follow the DATEn, JOURn order of the column list.
                v.push_back(l.dates[d] ? db::Value(*l.dates[d]) : db::Value());
                v.push_back(l.hours[d]);
            }
            v.push_back(l.total ? db::Value(*l.total) : db::Value());
            v.push_back(l.code);
            scratch.Execute(sql, v);
        }
        scratch.CommitTrans();
    } catch (...) {
        scratch.Rollback();
        throw;
    }
    return true;
}

}  // namespace reports
