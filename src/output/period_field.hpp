#pragma once
// The period field of the HRU and subbasin records: a day of the year, a month or year number,
// a count of years, or the calendar date of the day.
#include <string>

namespace zelm {

struct State;

enum class PeriodField { day_of_year, calendar, number, years };

void put_period_field(const State& s, PeriodField form, double period, std::string& b);

}  // namespace zelm
