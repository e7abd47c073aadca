#pragma once
// The calendar: no century rule, every year divisible by 4 is a leap year. Day numbers
// are days of the year, 1 to 365 or 366; months 1 to 12.

namespace zelm {

// Days before month m (1 to 12) in a leap year; m = 13 gives the 366 days of the year.
// Months outside 1..13 give 0, the start of the year.
int leap_year_month_start(int m);
// 0 when the year is a leap year, else 1.
int leap_offset_of(int calendar_year);
// The month of `day` in a year with the given leap offset; a day outside the year
// (0, negative or past its last day) gives month 1.
int month_of_day(int day, int leap_offset);
// The day of the month of `day` counted within `month`, whether or not the day lies in it.
// A month outside 1..12 counts from the start of the year.
int day_of_month(int day, int month, int leap_offset);

}  // namespace zelm
