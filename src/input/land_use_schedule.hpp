#pragma once
// Days of the year of calendar dates, for the dated land-use updates, operations and practices.
#include "state/array.hpp"

namespace zelm {

// The day of the year of a month and day from the leap-year month starts, counted for a
// year of 365 days: month 0 gives 0, January and February day + start, March to December
// day + start - 1. The month must lie in 0..12.
int compute_day_of_year(const Array<int, 1>& month_cum_days, int day, int month);

// The day of the year on which the calendar date falls in the given year (a leap year
// when it divides by 4): the same as compute_day_of_year except from March on in a leap
// year, one day later. Month 0 gives 0.
int calendar_day_of_year(const Array<int, 1>& month_cum_days, int day, int month, int calendar_year);

}  // namespace zelm
