// The hours record's rules that need no database: what a booking number is, the hours of an
// operation, the notes it leaves.
#include "record/booking_number.h"
#include "record/operation_close.h"

#include <gtest/gtest.h>

namespace {

using record::Booking_Kind;
using record::Typed_Kind;

// The length that decides the kind is counted after trimming: one to four characters make an
// event, five a job, six an order, eight a job with its vehicle, and seven or nine are refused.
// Five characters must be a letter and digits, which is why "12345" and "*A123" fail while
// "*12345", with six, passes as an order.
TEST(Booking_Number, TypedNumbersByLength) {
    struct Case {
        const char* typed;
        Typed_Kind kind;
        // The code to search for, in capitals. For eight characters it is the first five alone, so
        // "a1234-01" is looked up as "A1234" but stored whole. Empty for a refused or blank entry.
        const char* lookup;
        // What goes into the record. An event gets a "*" in front here, which the look-up code
        // does not have.
        const char* stored;
    } cases[] = {
        {"", Typed_Kind::Empty, "", ""},
        {"   ", Typed_Kind::Empty, "", ""},
        {"c", Typed_Kind::Event, "C", "*C"},
        {"cp", Typed_Kind::Event, "CP", "*CP"},
        {" cp ", Typed_Kind::Event, "CP", "*CP"},       // trimmed before look-up and storage
        {"mal", Typed_Kind::Event, "MAL", "*MAL"},
        {"form", Typed_Kind::Event, "FORM", "*FORM"},
        {"*cp", Typed_Kind::Event, "*CP", "**CP"},      // a typed "*" is a character of the code
        {"*A123", Typed_Kind::Not_A_Job, "", ""},
        {"*12345", Typed_Kind::Order, "*12345", "*12345"},
        {"a1234", Typed_Kind::Job, "A1234", "A1234"},
        {"Z0001 ", Typed_Kind::Job, "Z0001", "Z0001"},
        {"12345", Typed_Kind::Not_A_Job, "", ""},
        {"-1234", Typed_Kind::Not_A_Job, "", ""},
        {"123456", Typed_Kind::Order, "123456", "123456"},
        {" 004711", Typed_Kind::Order, "004711", "004711"},
        {"A123456", Typed_Kind::Wrong_Length, "", ""},
        {"a1234-01", Typed_Kind::Job_Vehicle, "A1234", "A1234-01"},
        {"A1234XYZ", Typed_Kind::Job_Vehicle, "A1234", "A1234XYZ"},  // the suffix is not checked
        {"A1234-012", Typed_Kind::Wrong_Length, "", ""},
    };
    for (const Case& c : cases) {
        // The quotes make blank and padded entries visible in a failure message.
        SCOPED_TRACE(std::string("typed '") + c.typed + "'");
        record::Typed_Number t = record::Classify_Typed_Number(c.typed);
        EXPECT_EQ(t.kind, c.kind);
        EXPECT_EQ(t.lookup, c.lookup);
        EXPECT_EQ(t.stored, c.stored);
    }
}

// Reading a stored number back needs no length: leading blanks are skipped, then "*" means an
// event, a digit an order and anything else a job. Only an empty number has no kind.
TEST(Booking_Number, StoredNumbersByFirstCharacter) {
    struct Case {
        const char* number;
        Booking_Kind kind;
    } cases[] = {
        {"", Booking_Kind::None},   {"*CP", Booking_Kind::Event},      {"*", Booking_Kind::Event},
        {"004711", Booking_Kind::Order}, {"9", Booking_Kind::Order},   {"A1234", Booking_Kind::Job},
        {"A1234-01", Booking_Kind::Job}, {"/E/", Booking_Kind::Job},   {" *MAL", Booking_Kind::Event},
    };
    for (const Case& c : cases) EXPECT_EQ(record::Kind_Of_Number(c.number), c.kind) << c.number;
}

// A date is a day count plus the seconds of that day, so Day(45000, 10, 45, 10) is {45000, 38710}.
db::Date Day(int days, int h = 0, int m = 0, int s = 0) { return db::Date{days, h * 3600 + m * 60 + s}; }
// A time of day alone has day 0, the form in which an operation's start time is passed beside its
// start day.
db::Date Time(int h, int m, int s) { return db::Date{0, h * 3600 + m * 60 + s}; }

// The hours are cut, never rounded. From 08:15:30 to 10:45:10 is 8980 seconds; at 36 seconds a
// hundredth that is 249.4, so 2.49. The cut has to be made on whole seconds: 1044 / 36 is exactly
// 29, while 0.29 * 100 in floating point falls just under 29 and would be cut to 28.
TEST(Operation_Hours, WholeSecondsCutToHundredths) {
    const int d = 45000;
    struct Case {
        db::Date startDay, startTime, end;
        double hours;
        const char* segment;
    } cases[] = {
        {Day(d), Time(8, 15, 30), Day(d, 10, 45, 10), 2.49, "08:15-10:45"},
        {Day(d), Time(8, 0, 0), Day(d, 8, 17, 24), 0.29, "08:00-08:17"},     // 1044 s: 0.29, not 0.28
        {Day(d), Time(8, 0, 0), Day(d, 8, 0, 35), 0.00, "08:00-08:00"},
        {Day(d), Time(8, 0, 0), Day(d, 8, 0, 36), 0.01, "08:00-08:00"},      // 36 s is one hundredth
        {Day(d), Time(8, 0, 0), Day(d, 8, 36, 0), 0.60, "08:00-08:36"},
        {Day(d), Time(8, 0, 0), Day(d, 8, 35, 59), 0.59, "08:00-08:35"},
        {Day(d), Time(8, 0, 0), Day(d, 10, 30, 0), 2.50, "08:00-10:30"},
        {Day(d), Time(22, 0, 0), Day(d + 1, 6, 0, 0), 8.00, "22:00-06:00"},  // over midnight
        {Day(d), Time(23, 59, 59), Day(d + 1, 0, 0, 0), 0.00, "23:59-00:00"},
        {Day(d), Time(7, 0, 0), Day(d + 2, 7, 0, 0), 48.00, "07:00-07:00"},  // several days
        {Day(d), Time(7, 0, 0), Day(d + 3, 6, 59, 59), 71.99, "07:00-06:59"},
        {Day(d), Time(10, 0, 0), Day(d, 9, 0, 0), 0.00, "10:00-09:00"},      // clock set back: none
        {Day(d + 1), Time(8, 0, 0), Day(d, 9, 0, 0), 0.00, "08:00-09:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.segment);
        // The start's day and time are joined before subtracting, which carries an operation over
        // midnight: 22:00 to 06:00 the next day gives 28800 seconds, 8.00 hours. A negative span
        // counts as zero hours.
        EXPECT_DOUBLE_EQ(record::Hours_Of_Seconds(record::Elapsed_Seconds(c.startDay, c.startTime, c.end)), c.hours);
        // The segment keeps hours and minutes only, with seconds dropped and no date, so 48 hours
        // read "07:00-07:00". The hours cannot be worked out again from it.
        EXPECT_EQ(record::Time_Segment(c.startTime, c.end), c.segment);
    }
    // The elapsed seconds keep their sign; it is the conversion to hours that turns a negative
    // span into zero.
    EXPECT_EQ(record::Elapsed_Seconds(Day(d), Time(10, 0, 0), Day(d, 9, 0, 0)), -3600);
}

// A new segment is added after two spaces and the whole is then cut to 50 characters, so the
// oldest segments survive and the newest is lost.
TEST(Operation_Notes, SegmentsJoinedAndCutAtFifty) {
    EXPECT_EQ(record::Extended_Notes(db::Value("08:00-10:00"), "13:00-15:30"), "08:00-10:00  13:00-15:30");
    // Null and empty notes give the same result, and the two spaces are put in even with nothing
    // before them.
    EXPECT_EQ(record::Extended_Notes(db::Value(), "13:00-15:30"), "  13:00-15:30");
    EXPECT_EQ(record::Extended_Notes(db::Value(""), "13:00-15:30"), "  13:00-15:30");
    // Four segments make exactly 50 characters; a fifth is cut away, a longer note cut inside.
    const std::string three = "08:00-09:00  09:30-10:00  10:30-11:00";
    // Three segments take 3 * 11 + 2 * 2 = 37 characters; two spaces and a fourth segment add 13,
    // which makes 50.
    const std::string four = record::Extended_Notes(db::Value(three), "11:30-12:00");
    EXPECT_EQ(four, three + "  11:30-12:00");
    EXPECT_EQ(four.size(), 50u);
    EXPECT_EQ(record::Extended_Notes(db::Value(four), "13:00-14:00"), four);
    // 45 characters and two spaces leave room for three more, hence "08:".
    EXPECT_EQ(record::Extended_Notes(db::Value(std::string(45, 'x')), "08:00-09:00"), std::string(45, 'x') + "  08:");
    // Characters, not bytes: accented notes are cut on a character.
    const std::string accented(48, 'a');
    // The note has 49 characters, so one of the two spaces still fits. Counted in bytes the
    // accented letter would take two, and the space would be lost.
    EXPECT_EQ(record::Extended_Notes(db::Value(accented + "é"), "08:00-09:00"), accented + "é ");
}

// A row counts as an operation only if its date value is null and its number is not a code between
// slashes. Blanks around the code and its letter case make no difference. The number's kind alone
// cannot tell, since "/E/" is classed as a job.
TEST(Operation_Source, OtherClockingRowsAreNotOperations) {
    EXPECT_TRUE(record::Is_Terminal_Operation(db::Value(), "A1234"));
    EXPECT_TRUE(record::Is_Terminal_Operation(db::Value(), "*CP"));
    EXPECT_FALSE(record::Is_Terminal_Operation(db::Value(db::Date{45000, 0}), "A1234"));
    EXPECT_FALSE(record::Is_Terminal_Operation(db::Value(), "/E/"));
    EXPECT_FALSE(record::Is_Terminal_Operation(db::Value(), " /s/ "));
}

}  // namespace
