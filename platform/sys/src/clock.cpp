/*
 * Supplies the date and time, either from the system or from a clock installed in its place.
 * Callers reach it through CurrentClock, which falls back on the real clock while none is
 * installed. Moving a fixed clock goes through a count of seconds since 1970 and back to calendar
 * fields, so month ends and leap years need no cases of their own.
 */
#include "korvsys/clock.h"

#include <chrono>
#include <ctime>

namespace sys {

namespace {

// Days from 1970-01-01 of a civil date, and back (proleptic Gregorian calendar).
long long DaysFromCivil(int y, int m, int d) {
    // January and February count with the year before, so that a leap day comes last in its year.
    // 2000-03-01 gives era 5, doe 0 and so 5 * 146097 - 719468 = 11017.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

void CivilFromDays(long long z, int& y, int& m, int& d) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

RealClock& TheRealClock() {
    static RealClock clock;
    return clock;
}

// Handing out a reference to the pointer lets one function serve both reading and installing.
Clock*& Installed() {
    static Clock* clock = nullptr;
    return clock;
}

}  // namespace

DateTime Clock::Today() const {
    DateTime t = Now();
    t.hour = t.minute = t.second = 0;
    return t;
}

DateTime Clock::TimeOfDay() const {
    DateTime t = Now();
    return DateTime{1899, 12, 30, t.hour, t.minute, t.second};
}

DateTime RealClock::Now() const {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    localtime_r(&now, &tm);
    return DateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

void FixedClock::Advance(long long seconds) {
    long long total = DaysFromCivil(now_.year, now_.month, now_.day) * 86400LL +
                      now_.hour * 3600LL + now_.minute * 60LL + now_.second + seconds;
    // Rounded down, also before 1970: a total of -1 gives day -1 and rem 86399, that is 23:59:59
    // of the day before.
    long long days = total >= 0 ? total / 86400 : (total - 86399) / 86400;
    long long rem = total - days * 86400;
    CivilFromDays(days, now_.year, now_.month, now_.day);
    now_.hour = static_cast<int>(rem / 3600);
    now_.minute = static_cast<int>(rem / 60 % 60);
    now_.second = static_cast<int>(rem % 60);
}

Clock& CurrentClock() {
    Clock* c = Installed();
    return c ? *c : TheRealClock();
}

// Only the pointer is kept: the clock must outlive its use here, and null brings the real clock
// back.
void SetCurrentClock(Clock* clock) { Installed() = clock; }

}  // namespace sys
