#include "core/calendar.hpp"

namespace zelm {

namespace {
constexpr int month_starts[13] = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366};
}  // namespace

int leap_year_month_start(int m) { return m >= 1 && m <= 13 ? month_starts[m - 1] : 0; }

int leap_offset_of(int calendar_year) { return calendar_year % 4 == 0 ? 0 : 1; }

int month_of_day(int day, int leap_offset) {
  // Day 0 and negative days fall back to January as well.
  if (day <= month_starts[1]) return 1;
  // In a common year every boundary from the end of February on lies one day earlier.
  for (int m = 2; m <= 12; ++m)
    if (day <= month_starts[m] - leap_offset) return m;
  return 1;
}

int day_of_month(int day, int month, int leap_offset) {
  if (month < 1 || month > 12) return day;
  int dom = day - month_starts[month - 1];
  if (month >= 3) dom += leap_offset;
  return dom;
}

}  // namespace zelm
