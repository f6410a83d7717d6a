/*
 * Works out the rules behind the hours windows: stepping back through queries, reading import
 * records, sharing clocked time, and naming, copying and restoring archives. Import_Records cuts
 * the file into fixed-size records and Parse_Import_Record turns one into fields or an error text.
 * For clocked time the two Clipped functions bound a span before Segment_Pieces divides it among
 * the rows open at each moment. Archive_Bound supplies the dates for Make_Archive_Statements,
 * whose copy must run before its delete. Query_History alone keeps state between calls.
 */
#include "hours_tools/rules.h"

#include "korvsys/encoding.h"
#include "korvsys/files.h"
#include "services/helpers.h"
#include "services/paths.h"
#include "services/runtime.h"

#include <algorithm>

namespace timerec {

namespace {

std::string Trim_Right(std::string_view s) {
    std::size_t n = s.size();
    while (n > 0 && s[n - 1] == ' ') --n;
    return std::string(s.substr(0, n));
}

std::string Trim(std::string_view s) {
    std::size_t a = 0;
    while (a < s.size() && s[a] == ' ') ++a;
    return Trim_Right(s.substr(a));
}

bool Ends_With_Separator(const std::string& folder) {
    return !folder.empty() && (folder.back() == '\\' || folder.back() == '/' || folder.back() == ':');
}

}  // namespace

// ---- Query history ----------------------------------------------------------------------------

void Query_History::Init(const std::string& initial) {
    level_ = 0;
    initial_ = initial;
    entries_.fill({});
    entries_[0] = initial;
}

void Query_History::Push(const std::string& query) {
    // A push at full depth is dropped without notice. The test lets level_ reach kLevels itself,
    // so entries_ needs kLevels + 1 places.
    if (level_ >= kLevels) return;
    ++level_;
    entries_[static_cast<std::size_t>(level_)] = query;
}

// After Init with A and pushes of B and C, pops give B, then A, then A again: at the bottom the
// first query is returned and the level stays 0.
std::string Query_History::Pop() {
    if (level_ < 1) return initial_;
    --level_;
    return entries_[static_cast<std::size_t>(level_)];
}

// ---- Import -----------------------------------------------------------------------------------

Import_Parse Parse_Import_Record(std::string_view bytes, long index) {
    Import_Parse out;
    // A line that ended early: its line end inside the 28 data bytes. Refused, not read across.
    if (const std::size_t end = bytes.substr(0, kImportRecordBytes - 2).find_first_of("\r\n");
        end != std::string_view::npos) {
        out.error = "Enregistrement " + std::to_string(index) + " : la ligne se termine à la colonne " +
                    std::to_string(end + 1) + " ; 28 caractères sont attendus avant la fin de ligne.";
        return out;
    }
    const auto column = [&](std::size_t from, std::size_t width) {
        // Columns are bytes, numbered from 1; the text is decoded once cut.
        return sys::Cp1252ToUtf8(bytes.substr(from - 1, width));
    };
    const std::string dateText = column(1, 10);
    std::optional<db::Date> date;
    // Day, month and year in their columns, digits only: "15/03/2024".
    const bool shaped = std::all_of(dateText.begin(), dateText.end(), [](char c) {
        return (c >= '0' && c <= '9') || c == '/' || c == ' ';
    });
    // The length test keeps the cuts below in range; a text cut short could make substr throw.
    if (shaped && dateText.size() == 10) {
        const int d = static_cast<int>(core::Val(dateText.substr(0, 2)));
        const int m = static_cast<int>(core::Val(dateText.substr(3, 2)));
        const int y = static_cast<int>(core::Val(dateText.substr(6, 4)));
        if (db::Date::IsValidYmd(y, m, d)) date = db::Date::FromYmd(y, m, d);
    }
    if (!date) {
        out.error = "Enregistrement " + std::to_string(index) + " : la date \"" + dateText +
                    "\" (colonnes 1 à 10) n'est pas une date.";
        return out;
    }
    Import_Record r;
    r.date = *date;
    r.operator_code = Trim_Right(column(11, 4));
    r.number = Trim_Right(column(15, 6));
    // Byte 14 is column 15, the first of the number: a star there marks an event in columns 16 to
    // 19. The direct index needs a whole record, as Import_Records cuts them.
    if (bytes[14] == '*') r.event = Trim_Right(column(16, 4));
    r.section = Trim_Right(column(21, 3));
    // A blank section becomes "*", the one code kPresent accepts with no row in TSEC.
    if (r.section.empty()) r.section = "*";
    // Column 26 is skipped, so the decimal sign in the file does not matter: "07,50" becomes
    // "07.50", 7.5 hours.
    r.hours = core::Val(column(24, 2) + "." + column(27, 2));
    out.record = std::move(r);
    return out;
}

// The records are views into content, which must outlive them. A tail shorter than a record is
// dropped: at 30 bytes each, 65 bytes give two records.
std::vector<std::string_view> Import_Records(std::string_view content) {
    std::vector<std::string_view> records;
    for (std::size_t at = 0; content.size() - at >= kImportRecordBytes; at += kImportRecordBytes)
        records.push_back(content.substr(at, kImportRecordBytes));
    return records;
}

std::string Import_File_Path(const std::string& folder, const std::string& name) {
    if (folder.empty()) return core::Join_Path(sys::WorkingFolder(), name);
    const std::string written = Ends_With_Separator(folder) ? folder + name : folder + "\\" + name;
    return core::Local_Path(written);
}

// ---- Clocking integration -----------------------------------------------------------------------

bool Before(const Instant& a, const Instant& b) {
    // Strict: equal instants are not before each other, so rows that only touch a segment do not
    // overlap it.
    return a.day.days < b.day.days || (a.day.days == b.day.days && a.time.seconds < b.time.seconds);
}

bool Ends_Before_Start(const Clock_Row& row) { return row.end && Before(*row.end, row.start); }

Instant Clipped_Start(const Instant& start, const db::Date& firstDay) {
    if (start.day.days >= firstDay.days) return start;
    return {firstDay.DayOnly(), db::Date::FromTime(0, 0, 0)};
}

Instant Clipped_End(const Instant& end, const db::Date& lastDay) {
    if (end.day.days <= lastDay.days) return end;
    // The last second of lastDay and not the next midnight, so the instant keeps lastDay as its
    // day, the day a piece is booked on.
    return {lastDay.DayOnly(), db::Date::FromTime(23, 59, 59)};
}

// Cuts the segment where other rows begin or end and divides each piece by the number of rows then
// open. For a segment from 8:00 to 12:00 with one row over all of it and another from 10:00 to
// 11:00, the pieces are 2 / 1, 1 / 2 and 1 / 1: 3.5 hours in all. On an error, pieces already
// found stay in the result.
Pieces Segment_Pieces(const Instant& clippedStart, const Instant& clippedEnd,
                      const std::vector<Clock_Row>& operator_rows) {
    Pieces out;
    struct Event {
        Instant at;
        char kind;
    };
    std::vector<Event> events;
    int open = 0;
    for (const Clock_Row& row : operator_rows) {
        // The overlap set: rows that begin before the clipped end and end after the clipped start.
        if (!row.end || Ends_Before_Start(row)) continue;
        if (!Before(row.start, clippedEnd) || !Before(clippedStart, *row.end)) continue;
        const auto add = [&](const Instant& at, char kind) {
            if (static_cast<int>(events.size()) >= kMaxSegmentEvents) return false;
            events.push_back({at, kind});
            return true;
        };
        bool room = true;
        bool counted = true;  // the row is in the open count from its beginning on
        if (!Before(clippedStart, row.start)) {
            ++open;
        } else {
            const std::string n = Trim(row.number);
            const char kind = n == "/E/" ? 'E' : n == "/S/" ? 'S' : 'D';
            counted = kind == 'D';
            room = add(row.start, kind);
        }
        // The end of a row cuts the segment; it lowers the count only when the row's beginning
        // raised it ("f": a presence entry or exit that began inside the segment).
        if (room && Before(*row.end, clippedEnd)) room = add(*row.end, counted ? 'F' : 'f');
        if (!room) {
            out.error = "L'indice n'appartient pas à la sélection.";
            return out;
        }
    }
    // Exchange sort by instant: events of one instant are never swapped with each other.
    for (std::size_t i = 0; i + 1 < events.size(); ++i)
        for (std::size_t j = i + 1; j < events.size(); ++j)
            if (Before(events[j].at, events[i].at)) std::swap(events[i], events[j]);
    Instant previous = clippedStart;
    const auto piece = [&](const Instant& to) {
        const double h = core::Hours_Between(previous.day, previous.time, to.day, to.time);
        // Must come before the count test: when one row ends at 10:00 and the next starts at
        // 10:00, the count may be 0 between the two events, but no time passes.
        if (h == 0) return true;
        if (open == 0) {
            out.error = "Division par zéro";
            return false;
        }
        out.pieces.push_back({to.day.DayOnly(), h / open});
        return true;
    };
    for (const Event& e : events) {
        if (!piece(e.at)) return out;
        if (e.kind == 'D') ++open;
        else if (e.kind == 'F') --open;
        previous = e.at;
    }
    piece(clippedEnd);
    return out;
}

// Takes rows from previous until one has hours or a null, and returns the last day with zero hours
// before it. Today the 15th, then the 14th and 13th at 0 and the 12th at 7.5, gives the 13th;
// hours on the first row give today; no row at all gives 1 January 1900.
db::Date Filled_Until_Date(const std::function<bool(db::Date& day, db::Value& doneHours)>& previous,
                           const db::Date& today) {
    db::Date day;
    db::Value done;
    if (!previous(day, done)) return db::Date::FromYmd(1900, 1, 1);
    db::Date filled = today.DayOnly();
    do {
        if (done.IsNull() || done.AsDouble() != 0) break;
        filled = day.DayOnly();
    } while (previous(day, done));
    return filled;
}

// ---- Archive and restore ------------------------------------------------------------------------

Archive_Name Archive_File_Name(const std::string& folderBox, const std::string& nameBox,
                               const std::string& emptyName) {
    std::string name = nameBox.empty() ? emptyName : nameBox;
    // Any dot counts as an extension: "ARCHIVE" becomes "ARCHIVE.MDB", "HEURES.2024" stays.
    if (name.find('.') == std::string::npos) name += ".MDB";
    Archive_Name out;
    if (folderBox.empty()) {
        out.path = core::Join_Path(sys::WorkingFolder(), name);
        out.shown = out.path;
        return out;
    }
    const bool ends = folderBox.back() == '\\' || folderBox.back() == '/';
    out.shown = ends ? folderBox + name : folderBox + "\\" + name;
    out.path = core::Local_Path(out.shown);
    return out;
}

Archive_Statements Make_Archive_Statements(const std::string& attached, const std::optional<db::Date>& first,
                                           const std::optional<db::Date>& last) {
    Archive_Statements s;
    std::string condition;
    if (first) {
        condition = "THEU.THEU_DATE >= ?";
        s.params.push_back(first->DayOnly());
    }
    if (last) {
        if (!condition.empty()) condition += " and ";
        condition += "THEU.THEU_DATE <= ?";
        s.params.push_back(last->DayOnly());
    }
    // One condition and one parameter list serve both statements, so the delete selects by the
    // same dates as the copy. With no bound the condition is empty and both take the whole table.
    const std::string where = condition.empty() ? std::string() : "WHERE " + condition;
    s.copy = "SELECT DISTINCTROW THEU.* INTO THEU IN '" + attached + "' FROM THEU " + where + ";";
    s.remove = "DELETE DISTINCTROW THEU.*, THEU.THEU_DATE From THEU " + where + ";";
    return s;
}

namespace {

// Left joins keep archived rows whose operator or section is gone, with nulls that kPresent can
// test.
std::string Restore_Source(const std::string& attached) {
    return "FROM (THEU AS A IN '" + attached +
           "' LEFT JOIN TOPE ON A.THEU_CodOpe = TOPE.TOPE_CodOpe) LEFT JOIN TSEC ON A.THEU_CodSec = TSEC.TSEC_CodSec ";
}
const char* const kPresent =
    "(TOPE.TOPE_CodOpe Is Not Null Or A.THEU_CodOpe = '****') And (TSEC.TSEC_CodSec Is Not Null Or A.THEU_CodSec = '*')";

}  // namespace

std::string Restore_Insert(const std::string& attached) {
    return "INSERT INTO THEU SELECT A.* " + Restore_Source(attached) + "WHERE " + kPresent + ";";
}

std::string Restore_Refused_Count(const std::string& attached) {
    return "SELECT Count(*) AS N " + Restore_Source(attached) + "WHERE Not (" + kPresent + ");";
}

std::optional<db::Date> Archive_Bound(const std::string& text) {
    if (Trim(text).empty()) return std::nullopt;
    auto d = core::Text_To_Date(text);
    // Unreadable text throws instead of counting as no bound, which would widen the archive, and
    // its delete, to more rows.
    if (!d) throw core::Runtime_Error(core::Err_Type_Mismatch, "Incompatibilité de type");
    return d->DayOnly();
}

}  // namespace timerec
