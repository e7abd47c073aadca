/*
 * Converts a day of the year to month and day of month through one leap-year table, shifted by
 * leap_offset in common years; table and offset must be set first.
 */
#include "run/clock.hpp"

#include "state/state.hpp"

namespace zelm {

void fill_month_cum_days(State& s) {
  static const int starts[13] = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366};
  for (int m = 1; m <= 13; ++m) s.month_cum_days(m) = starts[m - 1];
}

int leap_offset_of(int calendar_year) { return calendar_year % 4 == 0 ? 0 : 1; }

void set_month_from_day(State& s) {
  const int day = s.day_of_year;
  if (day <= s.month_cum_days(2)) {
    // Day 0 and negative days fall back to January as well.
    s.month = 1;
    return;
  }
  for (int m = 2; m <= 12; ++m) {
    if (day <= s.month_cum_days(m + 1) - s.leap_offset) {
      s.month = m;
      return;
    }
  }
  // Day 366 of a common year ends up here.
  s.month = 1;
}

int day_of_month(const State& s, int day) {
  int dom = day - s.month_cum_days(s.month);
  // Day 60 of a common year is March 1: 60 - 60 + 1.
  if (s.month >= 3) dom += s.leap_offset;
  return dom;
}

}  // namespace zelm
