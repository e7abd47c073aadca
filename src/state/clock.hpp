#pragma once
// The calendar helpers over the simulation clock of the state store.
#include "core/calendar.hpp"

namespace zelm {

struct State;

// Fills month_cum_days with the leap-year month starts 0, 31, 60, ..., 335, 366.
void fill_month_cum_days(State& s);
// Sets month from day_of_year and leap_offset; a day outside the year gives month 1.
void set_month_from_day(State& s);
// The day of the month of `day` counted within the clock's current month.
int day_of_month(const State& s, int day);

}  // namespace zelm
