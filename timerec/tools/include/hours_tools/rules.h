// The rules of the hours tools that need no window: the hours list's query history, the ASCII
// import record, the walk that cuts a clocked segment into pieces, the integration's start-date
// hint, and the archive's file names and statements.
#pragma once

#include "db/db.h"

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace timerec {

// ---- Hours list: the queries a user can step back through ---------------------------------------

// The initial query and up to four queries pushed after it.
class Query_History {
public:
    static constexpr int kLevels = 4;
    void Init(const std::string& initial);
    // Stores the query just produced; at the top level nothing more is stored.
    void Push(const std::string& query);
    // One step back: the query of the level below, or the initial query at level 0.
    std::string Pop();
    int Level() const { return level_; }
    const std::string& Initial() const { return initial_; }

private:
    std::string initial_;
    std::array<std::string, kLevels + 1> entries_{};
    int level_ = 0;
};

// ---- Import of hours from a fixed-width text file ----------------------------------------------

// Bytes of one record: 28 of data and the line end.
inline constexpr std::size_t kImportRecordBytes = 30;

// One record as booked: codes without their trailing blanks, texts decoded from Windows-1252.
struct Import_Record {
    db::Date date;
    std::string operator_code;
    std::string number;                // columns 15-20
    std::optional<std::string> event;  // columns 16-19 when column 15 is "*"
    std::string section;               // columns 21-23, "*" when blank
    double hours = 0;                  // columns 24-25 "." 27-28, read as a numeric literal
};

struct Import_Parse {
    std::optional<Import_Record> record;
    std::string error;  // set when the record cannot be booked: names the record and the field
};

// Reads the record numbered `index` (from 1) of a file; `bytes` holds at least its 28 data bytes.
Import_Parse Parse_Import_Record(std::string_view bytes, long index);

// The records of a file's content, 30 bytes each; fewer than 30 left at the end are ignored.
std::vector<std::string_view> Import_Records(std::string_view content);

// The file the two boxes name, as a path of this machine: an empty folder is the working folder;
// a folder ending in "\", "/" or ":" is joined without a further separator; the stored-path rule
// (drive letters, backslashes) applies to the result.
std::string Import_File_Path(const std::string& folder, const std::string& name);

// ---- Clocking integration ----------------------------------------------------------------------

// A day and a time of day, compared day first.
struct Instant {
    db::Date day;   // the day only
    db::Date time;  // the time of day only
    friend bool operator==(const Instant& a, const Instant& b) {
        return a.day.days == b.day.days && a.time.seconds == b.time.seconds;
    }
};
bool Before(const Instant& a, const Instant& b);

// A row of TPALUSK as the integration reads it.
struct Clock_Row {
    std::string operator_code, number, section;
    Instant start;
    std::optional<Instant> end;  // none on the terminal's own rows
};

// True for a row that ends before it starts: neither a segment nor part of any overlap set.
bool Ends_Before_Start(const Clock_Row& row);

// A share of a segment: the day it ends on and its hours divided by the operations open.
struct Piece {
    db::Date day;
    double hours = 0;
};

struct Pieces {
    std::vector<Piece> pieces;
    std::string error;  // the failure that ends the run ("" none)
};

// Most events one segment can carry.
inline constexpr int kMaxSegmentEvents = 30;

// The clipped bounds of a segment in a range of days: its own start and end, or the first day at
// 00:00:00 and the last day at 23:59:59.
Instant Clipped_Start(const Instant& start, const db::Date& firstDay);
Instant Clipped_End(const Instant& end, const db::Date& lastDay);

// Cuts one segment, between its clipped start and end, into pieces: every other row of the
// operator that begins or ends inside it (starts "D", presence entries "E" and exits "S", ends
// "F") cuts it, and each piece is divided by the number of the operator's rows open during it.
// A presence row that begins inside the segment is not counted open, nor taken off at its end.
// `operator_rows` are the operator's rows (the segment among them); the overlap set is made here.
Pieces Segment_Pieces(const Instant& clippedStart, const Instant& clippedEnd,
                      const std::vector<Clock_Row>& operator_rows);

// The first day of the trailing run of THEU rows (walked back from the last in key order) whose
// done hours are exactly 0; today when the last row has other hours; 01/01/1900 for no row.
// `previous` gives the rows from the last one backwards, false when there is none left.
db::Date Filled_Until_Date(const std::function<bool(db::Date& day, db::Value& doneHours)>& previous,
                           const db::Date& today);

// The grouping of the pieces into bookings: a number shorter than 5 characters is a payroll event
// (booked "*" + code, the code as event), an empty section is "*"; numbers are trimmed throughout.
inline constexpr const char* kPiecesGroupingQuery =
    "SELECT first(TMPCAL_DATE) as Rdate, first(TMPCAL_CODOPE) as RCodOpe, "
    "first(IIf(Len(Trim([TMPCAL_AFFOF]))<5,'*'+Trim([TMPCAL_AFFOF]),Trim([TMPCAL_AFFOF]))) AS RNUMAFF, "
    "first(IIf(len([TMPCAL_CODSEC])<>0,[TMPCAL_CODSEC],'*')) as RCodSec, Sum(TMPCAL_DUREE) AS RNbrHRea, "
    "First(IIf(Len(Trim([TMPCAL_AFFOF]))<5,Trim([TMPCAL_AFFOF]),'')) AS REvenPaye From TMP_CAL "
    "GROUP BY TMPCAL_DATE, TMPCAL_CODOPE, "
    "IIf(Len(Trim([TMPCAL_AFFOF]))<5,'*'+Trim([TMPCAL_AFFOF]),Trim([TMPCAL_AFFOF])), TMPCAL_CODSEC;";

// ---- Archive and restore -----------------------------------------------------------------------

// The archive file the boxes name: the folder (the working folder when empty) with "\" added when
// it ends with neither "\" nor "/", and the name with ".MDB" added when it holds no "." (an empty
// name is `emptyName`). `shown` is the name as the user wrote it, for the messages; `path` the
// file of this machine (the stored-path rule applied).
struct Archive_Name {
    std::string shown;
    std::string path;
};
Archive_Name Archive_File_Name(const std::string& folderBox, const std::string& nameBox,
                               const std::string& emptyName);

// The statements of an archive run over the attached archive `attached` (the name the database
// layer gave it) and their bound values: both dates optional, both bounds included.
struct Archive_Statements {
    std::string copy, remove;
    std::vector<db::Value> params;
};
Archive_Statements Make_Archive_Statements(const std::string& attached, const std::optional<db::Date>& first,
                                           const std::optional<db::Date>& last);

// The restore: the archived rows whose operator and section exist (the pseudo-operator "****" and
// the event section "*" always do), and the count of those that do not.
std::string Restore_Insert(const std::string& attached);
std::string Restore_Refused_Count(const std::string& attached);

// A date box's text as an archive bound: nullopt for an empty box; a text that is no date throws
// core::Runtime_Error(13).
std::optional<db::Date> Archive_Bound(const std::string& text);

}  // namespace timerec
