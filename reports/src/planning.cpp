/*
 * Prepares three planning reports and one workbook. Each Fill_ function attaches the source bases
 * to the scratch base, then empties and refills TMP_PLANQ or TMP_CHA in one transaction; the
 * matching Request_ function then loads the report request block. TMP_CHA is shared by the section
 * workload and the workload plan, so each fill wipes the other's rows. Export_Workload_Plan reads
 * what a weekly Fill_Workload_Plan left there, and must be given the same adjusted dates. Semaine
 * numbers the weeks for the fill, the column headings and the cell positions alike.
 */
#include "reports/planning.h"

#include <algorithm>
#include <map>

#include "reports/payroll.h"
#include "services/helpers.h"
#include "xlsx/book.h"

namespace reports {

namespace {

// The scratch base with other files attached for one fill, detached on every way out.
class Attached {
public:
    Attached(db::Database& scratch, const std::string& production, const std::string& commercial = {})
        : d_(scratch), prod_(scratch.Attach(production)) {
        // If this second attach throws, the object was never fully built and its destructor will
        // not run, so the first base is detached by hand.
        if (!commercial.empty()) {
            try {
                comm_ = scratch.Attach(commercial);
            } catch (...) {
                Detach(prod_);
                throw;
            }
        }
    }
    ~Attached() {
        if (!comm_.empty()) Detach(comm_);
        Detach(prod_);
    }
    const std::string& prod() const { return prod_; }
    const std::string& comm() const { return comm_; }

private:
    // Called from the destructor, where an escaping exception would end the program, so a failed
    // detach is ignored.
    void Detach(const std::string& a) {
        try {
            d_.Detach(a);
        } catch (...) {
        }
    }
    // Held by reference: the database must outlive this object.
    db::Database& d_;
    std::string prod_, comm_;
};

// Commits when the callable returns, otherwise rolls back and passes the exception on, so a failed
// fill leaves the earlier table contents. Callers create Attached first, and the detach therefore
// comes after the transaction has ended.
template <class F>
void In_Transaction(db::Database& d, F&& f) {
    d.BeginTrans();
    try {
        f();
        d.CommitTrans();
    } catch (...) {
        d.Rollback();
        throw;
    }
}

}  // namespace

// ---- Daily planning ----

std::set<std::int32_t> Planning_Days(db::Recordset& r) {
    std::set<std::int32_t> days;
    // An empty recordset is at both ends at once and has no first row to move to; otherwise the
    // walk restarts from the top wherever the cursor stood.
    if (!r.BOF() || !r.EOF()) r.MoveFirst();
    for (; !r.EOF(); r.MoveNext()) {
        db::Value v = r.Get(0);
        // Null dates are left out, and rows of one day at different times collapse into a single
        // entry.
        if (!v.IsNull()) days.insert(v.AsDate().DayOnly().days);
    }
    return days;
}

std::set<std::int32_t> Planning_Days(db::Database& production) {
    db::Recordset r = production.OpenRecordset(kPlanning_Days_Query, db::RecordsetType::Dynaset, {},
                                               db::RecordsetOptions{.readOnly = true});
    return Planning_Days(r);
}

long Fill_Daily_Planning(db::Database& scratch, const std::string& productionPath, const db::Date& day) {
    Attached a(scratch, productionPath);
    const std::string& p = a.prod();
    // Payroll-event rows are copied with the work: no number equals the one-character "*".
    const std::string sql =
        "INSERT INTO TMP_PLANQ (THEU_Date, THEU_NumAff, THEU_CodSec, THEU_NbrHPlan, THEU_NbrHRea, THEU_EvenPaye, "
        "THEU_Notes, THEU_CodOpe, TOPE_NomOpe, TOPE_Prenom, TSEC_CodSec, TSEC_LibSec) "
        "SELECT THEU.THEU_Date, THEU.THEU_NumAff, THEU.THEU_CodSec, THEU.THEU_NbrHPlan, THEU.THEU_NbrHRea, "
        "THEU.THEU_EvenPaye, THEU.THEU_Notes, THEU.THEU_CodOpe, TOPE.TOPE_NomOpe, TOPE.TOPE_Prenom, TSEC.TSEC_CodSec, "
        "TSEC.TSEC_LibSec FROM ([" + p + "].THEU AS THEU LEFT JOIN [" + p + "].TOPE AS TOPE ON THEU.THEU_CodOpe = "
        "TOPE.TOPE_CodOpe) LEFT JOIN [" + p + "].TSEC AS TSEC ON THEU.THEU_CodSec = TSEC.TSEC_CodSec "
        "WHERE THEU.THEU_Date >= ? AND THEU.THEU_Date < ? AND THEU.THEU_Cloture = False AND THEU.THEU_NumAff <> '*'";
    long rows = 0;
    In_Transaction(scratch, [&] {
        scratch.Execute("DELETE FROM TMP_PLANQ");
        // The day is a half-open range, so rows stored with a time of day are found as well: 12/06
        // selects from 12/06 up to, but not including, 13/06.
        rows = scratch.Execute(sql, {day.DayOnly(), day.DayOnly().AddDays(1)});
    });
    return rows;
}

// Sets only the slots this report uses; the others in the shared block keep what an earlier
// request put there.
void Request_Daily_Planning(Report_Request_Block& q, const std::string& file, const std::string& scratchPath,
                            const std::string& companyTitle, int mode) {
    q.Report_File = file;
    q.Report_Db_Paths[1] = scratchPath;
    q.Report_Formula_Texts[5] = Formula_Literal(companyTitle, '"');
    q.Report_Print_Mode = static_cast<std::int16_t>(mode);
}

// ---- Workload by section ----

long Fill_Workload(db::Database& scratch, const std::string& productionPath, const db::Date& s, const db::Date& e,
                   const std::optional<std::string>& section) {
    Attached a(scratch, productionPath);
    const std::string& p = a.prod();
    // One row results per section and stored date, with the planned hours summed and the section's
    // capacity taken once by First rather than summed. Closed rows and rows with zero planned
    // hours are left out.
    std::string sql =
        "INSERT INTO TMP_CHA (TCHA_CodSec, TCHA_Date, TCHA_Charof, TCHA_Capa) "
        "SELECT THEU.THEU_CodSec, THEU.THEU_Date, Sum(THEU.THEU_NbrHPlan) AS SommeDeTHEU_NbrHPlan, "
        "First(TSEC.TSEC_capa) AS PremierDeTSEC_capa FROM [" + p + "].THEU AS THEU LEFT JOIN [" + p +
        "].TSEC AS TSEC ON THEU.THEU_CodSec = TSEC.TSEC_CodSec "
        "WHERE THEU.THEU_NbrHPlan <> 0 AND THEU.THEU_Cloture = False AND THEU.THEU_Date >= ? AND THEU.THEU_Date < ?";
    std::vector<db::Value> values{s.DayOnly(), e.DayOnly().AddDays(1)};
    // No section means all of them. The condition and its value both go last, which keeps the
    // values in placeholder order.
    if (section) {
        sql += " AND THEU.THEU_CodSec = ?";
        values.emplace_back(*section);
    }
    // The grouping has to follow the optional condition, so it is appended separately.
    sql += " GROUP BY THEU.THEU_CodSec, THEU.THEU_Date ORDER BY THEU.THEU_CodSec, THEU.THEU_Date";
    long rows = 0;
    In_Transaction(scratch, [&] {
        scratch.Execute("DELETE FROM TMP_CHA");
        // With the end before the start, the table is still emptied and 0 is returned, so no rows
        // of an earlier period remain.
        if (e.DayOnly() >= s.DayOnly()) rows = scratch.Execute(sql, values);
    });
    return rows;
}

void Request_Workload(Report_Request_Block& q, const std::string& file, const std::string& scratchPath,
                      const std::string& startText, const std::string& endText, int mode) {
    q.Report_File = file;
    q.Report_Db_Paths[1] = scratchPath;
    q.Report_Formula_Texts[2] = Formula_Literal(startText + " ", '\'');
    q.Report_Formula_Texts[3] = Formula_Literal(endText, '\'');
    q.Report_Print_Mode = static_cast<std::int16_t>(mode);
}

// ---- Detailed workload plan ----

int Semaine(const db::Date& d) {
    // Week 1 runs from 1 January to the eve of the first Monday after it, and every Monday then
    // opens a new week. These are not ISO weeks: 31/12/2024 is week 53 here, where ISO 8601 gives
    // week 1 of 2025.
    const db::Date day = d.DayOnly();
    const db::Date jan1 = db::Date::FromYmd(day.Year(), 1, 1);
    int ahead = (2 - jan1.Weekday() + 7) % 7;  // days to the first Monday after 1 January
    // When 1 January is itself a Monday, the next Monday is wanted. In 2024 this gives 08/01, so
    // 01/01 to 07/01 are week 1; with 0 kept, 01/01 would come out as week 2.
    if (ahead == 0) ahead = 7;
    const db::Date monday = jan1.AddDays(ahead);
    if (day < monday) return 1;
    // For Wednesday 12/06/2024, 156 days after 08/01/2024, 156 / 7 gives 22 and the week is 24.
    return 2 + (day.days - monday.days) / 7;
}

db::Date Plan_Start(const db::Date& typed) {
    db::Date d = typed.DayOnly();
    const int wd = d.Weekday();
    // Tuesday to Saturday go back to the Monday of their week; Monday stays, and so does Sunday,
    // which Semaine counts with the week before.
    return wd >= 3 ? d.AddDays(2 - wd) : d;
}

db::Date Plan_End(const db::Date& typed) {
    db::Date d = typed.DayOnly();
    const int wd = d.Weekday();
    // Sunday to Wednesday move forward to Thursday, and later days stay: Monday 10/06/2024 becomes
    // 13/06/2024, while Friday 14/06/2024 is kept.
    return wd <= 4 ? d.AddDays(5 - wd) : d;
}

// Weekly mode stores one row per job and week with planned hours; the other mode stores one row
// per job with its first date and its hours done. The commercial path is required in both, because
// the query names TAFF. Too many rows raise an error before TMP_CHA is touched.
Plan_Fill Fill_Workload_Plan(db::Database& scratch, const std::string& productionPath,
                             const std::string& commercialPath, Plan_Mode mode, const db::Date& start,
                             const db::Date& end, long maxRows) {
    Plan_Fill fill;
    const bool weekly = mode == Plan_Mode::Weekly;
    fill.start = weekly ? Plan_Start(start) : start.DayOnly();
    fill.end = weekly ? Plan_End(end) : end.DayOnly();
    Attached a(scratch, productionPath, commercialPath);
    const std::string from = "[" + a.prod() + "].THEU AS THEU LEFT JOIN [" + a.comm() +
                             "].TAFF AS TAFF ON THEU.THEU_NumAff = TAFF.TAFF_NumAff ";
    struct Row {
        std::string job;
        db::Date day;
        int week = 0;
        double hours = 0;
        db::Value delivery;
    };
    std::vector<Row> rows;
    std::map<std::string, double> totals;  // the job's planned hours over the period
    {
        // The weekly query bounds the dates on both sides. The other uses only the end date, and
        // keeps jobs whose TAFF_DatSortieEff is Null, which includes jobs absent from TAFF because
        // of the left join. Both drop numbers beginning with a digit, through the test on the
        // first character.
        db::Recordset q =
            weekly ? scratch.OpenRecordset(
                         "SELECT THEU.THEU_NumAff, THEU.THEU_Date, Sum(THEU.THEU_NbrHPlan) AS CharOF, "
                         "First(TAFF.TAFF_DatLivrPrev) AS DatLivr FROM " + from +
                             "WHERE THEU.THEU_NbrHPlan <> 0 AND THEU.THEU_Cloture = False AND Left(THEU.THEU_NumAff, 1) > '9' "
                             "AND THEU.THEU_Date >= ? AND THEU.THEU_Date < ? "
                             "GROUP BY THEU.THEU_NumAff, THEU.THEU_Date ORDER BY THEU.THEU_NumAff, THEU.THEU_Date",
                         db::RecordsetType::Snapshot, {fill.start, fill.end.AddDays(1)},
                         db::RecordsetOptions{.readOnly = true})
                   : scratch.OpenRecordset(
                         "SELECT THEU.THEU_NumAff, Min(THEU.THEU_Date) AS datdeb, Sum(THEU.THEU_NbrHRea) AS Realise, "
                         "First(TAFF.TAFF_DatLivrPrev) AS DatLivr FROM " + from +
                             "WHERE THEU.THEU_NbrHRea <> 0 AND TAFF.TAFF_DatSortieEff Is Null AND "
                             "Left(THEU.THEU_NumAff, 1) > '9' AND THEU.THEU_Date < ? "
                             "GROUP BY THEU.THEU_NumAff ORDER BY THEU.THEU_NumAff, Min(THEU.THEU_Date)",
                         db::RecordsetType::Snapshot, {fill.end.AddDays(1)}, db::RecordsetOptions{.readOnly = true});
        std::string previousJob;
        int previousWeek = 0;
        for (; !q.EOF(); q.MoveNext()) {
            Row r;
            r.job = q.Get(0).AsText();
            r.day = q.Get(1).AsDate().DayOnly();
            r.hours = q.Get(2).AsDouble();
            r.delivery = q.Get(3);
            if (weekly) {
                r.week = Semaine(r.day);
                // Added before the merge below can skip to the next record, so the total covers
                // every day of the job.
                totals[r.job] += r.hours;
                // Works because the query sorts by job, then date, which puts the days of one week
                // next to each other. Monday 10/06 with 4 hours and Thursday 13/06 with 3 become
                // one row dated 10/06 with 7 hours.
                if (!rows.empty() && r.week == previousWeek && r.job == previousJob) {
                    rows.back().hours += r.hours;
                    continue;
                }
                previousJob = r.job;
                previousWeek = r.week;
            }
            // Tested after merging and before adding, so the limit applies to stored rows and
            // exactly maxRows of them are accepted.
            if (static_cast<long>(rows.size()) >= maxRows)
                throw db::Error(db::err::General, "Plus de " + std::to_string(maxRows) +
                                                      " lignes à préparer : choisissez une période plus courte.");
            rows.push_back(std::move(r));
        }
    }
    In_Transaction(scratch, [&] {
        scratch.Execute("DELETE FROM TMP_CHA");
        const char* sql = weekly ? "INSERT INTO TMP_CHA (TCHA_CodSec, TCHA_Date, TCHA_NumAff, TCHA_Sem, TCHA_Charof, "
                                   "TCHA_semlivr, TCHA_TotPlan) VALUES (?, ?, ?, ?, ?, ?, ?)"
                                 : "INSERT INTO TMP_CHA (TCHA_CodSec, TCHA_Date, TCHA_NumAff, TCHA_Charof) VALUES (?, ?, ?, ?)";
        // The running number is stored as text in TCHA_CodSec, where the export later uses it to
        // restore this order.
        long n = 0;
        for (const Row& r : rows) {
            if (weekly) {
                // A job without delivery date, or not in TAFF, has no delivery week.
                db::Value delivery = r.delivery.IsNull() ? db::Value() : db::Value(Semaine(r.delivery.AsDate()));
                scratch.Execute(sql, {std::to_string(n), r.day, r.job, r.week, r.hours, delivery, totals[r.job]});
            } else {
                scratch.Execute(sql, {std::to_string(n), r.day, r.job, r.hours});
            }
            ++n;
        }
    });
    fill.rows = static_cast<long>(rows.size());
    if (!rows.empty()) {
        // Starts above any week number Semaine can return, so the first weekly row replaces it. In
        // the other mode it stays at 100 and has no meaning.
        fill.smallestWeek = 100;
        for (const Row& r : rows)
            if (weekly) fill.smallestWeek = std::min(fill.smallestWeek, r.week);
    }
    return fill;
}

void Request_Workload_Plan(Report_Request_Block& q, const std::string& file, const std::string& scratchPath,
                           const std::string& productionPath, const std::string& commercialPath, Plan_Mode mode,
                           int smallestWeek, const std::string& endText, int printMode) {
    // Formula slot 1 serves both modes under different names, so its name and text must be set
    // together.
    if (mode == Plan_Mode::Weekly) {
        q.Report_Formula_Names[1] = "{@SemDeb}";
        q.Report_Formula_Texts[1] = "ToNumber( " + std::to_string(smallestWeek) + ")";
    } else {
        q.Report_Formula_Names[1] = "{@DatFin}";
        q.Report_Formula_Texts[1] = Formula_Literal(endText, '\'');
    }
    q.Report_File = file;
    // Table name and base path are paired by index: slot 1 for the scratch base, 2 for production,
    // 3 for the commercial base.
    q.Report_Table_Names[1] = "TMP_CHAR";
    q.Report_Db_Paths[1] = scratchPath;
    q.Report_Table_Names[2] = "THEU";
    q.Report_Db_Paths[2] = productionPath;
    q.Report_Table_Names[3] = "TAFF";
    q.Report_Db_Paths[3] = commercialPath;
    q.Report_Print_Mode = static_cast<std::int16_t>(printMode);
}

// ---- Workbook export ----

int Week_Header::Position(const db::Date& d) const {
    const int w = Semaine(d);
    // Within the start year the column is the distance from the first week. Later dates are placed
    // as belonging to the next year, after the columns left in the start year: with ws 50 and ny
    // 53, weeks 50 to 53 take 0 to 3, and week 1 takes 4.
    if (d.Year() <= startYear) return w - ws;
    return (ny - ws + 1) + (w - 1);
}

Week_Header Export_Weeks(const db::Date& adjustedStart, const db::Date& adjustedEnd, const db::Date& typedEnd) {
    Week_Header h;
    h.startYear = adjustedStart.Year();
    h.ws = Semaine(adjustedStart);
    // The last week of the start year, 53 for 2024. It must be set, with startYear and ws, before
    // Position is called below, because Position reads all three.
    h.ny = std::max(52, Semaine(db::Date::FromYmd(h.startYear, 12, 31)));
    // Leaves one column beyond the week of the typed end, or reaches the adjusted end if that lies
    // further.
    const int last = std::max(h.Position(typedEnd) + 1, h.Position(adjustedEnd));
    for (int k = 0; k <= last; ++k) {
        // Numbers past the last week wrap to 1, which keeps this list in step with Position: from
        // week 50 with ny 53, the fifth entry is 54 - 53 = 1.
        int w = h.ws + k;
        while (w > h.ny) w -= h.ny;
        h.weeks.push_back(w);
    }
    return h;
}

// Returns the path of the new workbook, or an empty string, with no file made, when TMP_CHA is
// empty. Each job found in TAFF gets one line, and each of its weeks one filled cell.
std::string Export_Workload_Plan(db::Database& scratch, db::Database& commercial, const std::string& templatePath,
                                 const std::string& folder, const db::Date& adjustedStart,
                                 const db::Date& adjustedEnd, const db::Date& typedEnd) {
    // In fill order: the running numbers' text order would put "10" before "2".
    db::Recordset t = scratch.OpenRecordset(
        "SELECT TCHA_NumAff, TCHA_Date, TCHA_Charof, TCHA_semlivr, TCHA_TotPlan FROM TMP_CHA "
        "ORDER BY Len(TCHA_CodSec), TCHA_CodSec",
        db::RecordsetType::Snapshot, {}, db::RecordsetOptions{.readOnly = true});
    if (t.EOF()) return {};
    const Week_Header h = Export_Weeks(adjustedStart, adjustedEnd, typedEnd);
    xlsx::Book book = xlsx::Book::Load_Template(templatePath);
    // A column name missing from the template gives 0, and the later writes test for that, so
    // these five columns are optional; SEMAINES and AFFAIRES are not.
    auto column = [&](const char* name) { auto r = book.Name(name); return r ? r->col : 0; };
    const int client = column("CLIENT"), brand = column("MARQUE"), work = column("TRAVAUX"),
              delivery = column("SEMLIVR"), allotted = column("TMPSALLOUE");
    const auto weeks = book.Name("SEMAINES"), jobs = book.Name("AFFAIRES");
    if (!weeks) throw xlsx::Error("Le modèle de classeur n'a pas de nom SEMAINES.");
    if (!jobs) throw xlsx::Error("Le modèle de classeur n'a pas de nom AFFAIRES.");
    // The headings go one row below the SEMAINES name, and the first job line comes directly under
    // them.
    const int header = weeks->row + 1;
    // The week numbers look like the job column's heading, as whole numbers.
    xlsx::Format weekFormat;
    if (const auto* c = book.Get(header, jobs->col)) weekFormat = c->format;
    weekFormat.pattern = "0";
    for (std::size_t k = 0; k < h.weeks.size(); ++k) {
        const int col = weeks->col + static_cast<int>(k);
        book.Set_Number(header, col, h.weeks[k]);
        book.Set_Format(header, col, weekFormat);
    }
    // Empty until the first job, then replaced with a fresh recordset each time the job changes.
    std::optional<db::Recordset> lookup;
    int line = header;
    std::string previous;
    bool found = false;
    auto text = [](const db::Value& v) { return v.IsNull() ? std::string() : v.AsText(); };
    for (; !t.EOF(); t.MoveNext()) {
        const std::string job = t.Get(0).AsText();
        // Relies on the rows of a job being consecutive, as the weekly fill writes them; a job
        // that came back later would get a second line.
        if (job != previous) {
            previous = job;
            lookup.emplace(commercial.OpenRecordset(
                "SELECT TAFF_codcli, TAFF_NatVeh, TAFF_libope FROM TAFF WHERE TAFF_NumAff = ?",
                db::RecordsetType::Snapshot, {job}, db::RecordsetOptions{.readOnly = true}));
            found = !lookup->EOF();
            if (!found) continue;  // a job not in TAFF gets no line
            ++line;
            book.Set_Text(line, jobs->col, job);
            if (client) book.Set_Text(line, client, text(lookup->Get(0)));
            if (brand) book.Set_Text(line, brand, text(lookup->Get(1)));
            if (work) book.Set_Text(line, work, text(lookup->Get(2)));
            if (delivery && !t.Get(3).IsNull()) book.Set_Number(line, delivery, t.Get(3).AsDouble());
            if (allotted && !t.Get(4).IsNull()) book.Set_Number(line, allotted, core::Round_To(t.Get(4).AsDouble(), std::int16_t{2}));
        }
        // Skips the remaining rows of a job not in TAFF, which would otherwise land on the line of
        // the job before.
        if (!found) continue;
        const int pos = h.Position(t.Get(1).AsDate());
        if (pos < 0 || pos >= static_cast<int>(h.weeks.size())) continue;  // outside the period asked for
        const int col = weeks->col + pos;
        // The value is set, not added, which is enough because the weekly fill merges a job's
        // hours for a week into one row.
        book.Set_Number(line, col, core::Round_To(t.Get(2).AsDouble(), std::int16_t{2}));
        book.Set_Fill(line, col, 0x00FFFF);
    }
    return book.Save_New(folder, "PlaAffSem", ".xlsx").string();
}

}  // namespace reports
