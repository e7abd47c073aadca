#pragma once
// Calendar helpers over the simulation clock. The calendar has no century rule:
// every year divisible by 4 is a leap year.

namespace zelm {

struct State;

// Fills month_cum_days with the leap-year month starts 0, 31, 60, ..., 335, 366.
void fill_month_cum_days(State& s);
// 0 when the year is a leap year, else 1.
int leap_offset_of(int calendar_year);
// Sets month from day_of_year; a day outside the year gives month 1.
void set_month_from_day(State& s);
// The day of the month of `day` counted within the clock's current month.
int day_of_month(const State& s, int day);

}  // namespace zelm
