/*
 * Appends a record's time field to the caller's buffer, from `period` or from the state's own
 * date.
 */
#include "output/period_field.hpp"

#include "io/format.hpp"
#include "state/clock.hpp"
#include "state/state.hpp"

namespace zelm {

void put_period_field(const State& s, PeriodField form, double period, std::string& b) {
  switch (form) {
    case PeriodField::day_of_year:
    case PeriodField::number:
      // The cast drops any fraction of `period`.
      put_I(b, static_cast<long long>(period), 4);
      break;
    case PeriodField::years:
      put_F(b, period, 4, 1);
      break;
    case PeriodField::calendar:
      // The date comes from `s`; `period` is ignored here.
      put_I(b, s.month, 2);
      b.push_back(' ');
      put_I(b, day_of_month(s, s.day_of_year), 2);
      b.push_back(' ');
      put_I(b, s.calendar_year, 4);
      // With this closing blank the date takes 11 columns, 7 more than the other forms.
      b.push_back(' ');
      break;
  }
}

}  // namespace zelm
