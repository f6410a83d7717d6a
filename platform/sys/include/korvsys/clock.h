// The clock, injectable: the programs read the real clock, tests a fixed one. One reading per
// call: a caller that needs the date and the time of one moment reads Now() once.
#pragma once

#include <compare>

namespace sys {

struct DateTime {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0;
    friend auto operator<=>(const DateTime&, const DateTime&) = default;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual DateTime Now() const = 0;  // local time, whole seconds
    DateTime Today() const;            // Now() with the time of day at 00:00:00
    DateTime TimeOfDay() const;        // Now() on 30/12/1899 (the platform's date of "no date")
};

class RealClock final : public Clock {
public:
    DateTime Now() const override;
};

// A clock that says what it was told; Advance moves it by whole seconds across days and months.
class FixedClock final : public Clock {
public:
    explicit FixedClock(DateTime now = {2024, 1, 1, 8, 0, 0}) : now_(now) {}
    DateTime Now() const override { return now_; }
    void Set(DateTime now) { now_ = now; }
    void Advance(long long seconds);

private:
    DateTime now_;
};

// The clock of the program: the real one unless a test put another in its place.
Clock& CurrentClock();
// Puts a clock in place of the real one (nullptr gives the real one back). The clock must outlive
// its use.
void SetCurrentClock(Clock* clock);

}  // namespace sys
