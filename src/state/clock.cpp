/*
 * Applies the core calendar functions to the clock fields of State.
 */
#include "state/clock.hpp"

#include "state/state.hpp"

namespace zelm {

void fill_month_cum_days(State& s) {
  // Entry 13 closes December: 366 - 335 = 31 days.
  for (int m = 1; m <= 13; ++m) s.month_cum_days(m) = leap_year_month_start(m);
}

void set_month_from_day(State& s) { s.month = month_of_day(s.day_of_year, s.leap_offset); }

int day_of_month(const State& s, int day) { return day_of_month(day, s.month, s.leap_offset); }

}  // namespace zelm
