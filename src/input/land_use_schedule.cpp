// The land-use update schedule "lup.dat": dated changes of the HRU area fractions.
#include "input/land_use_schedule.hpp"

#include <string>
#include <string_view>

#include "core/calendar.hpp"
#include "input/startup_readers.hpp"
#include "io/errors.hpp"
#include "io/fixed_columns.hpp"
#include "io/messages.hpp"
#include "state/state.hpp"

namespace zelm {

int compute_day_of_year(const Array<int, 1>& month_cum_days, int day, int month) {
  if (month <= 0) return 0;
  if (month <= 2) return day + month_cum_days(month);
  return day + month_cum_days(month) - 1;
}

int calendar_day_of_year(const Array<int, 1>& month_cum_days, int day, int month, int calendar_year) {
  const int doy = compute_day_of_year(month_cum_days, day, month);
  return month >= 3 && leap_offset_of(calendar_year) == 0 ? doy + 1 : doy;
}

void read_land_use_update_schedule(State& s) {
  TextInput& in = s.files.input(FileRole::land_use_schedule);
  const int entries = s.lup_update_day.upper(1);
  std::string_view line;
  while (in.next_line(line)) {
    FixedFields f(in, line);
    const int n = f.I(5);
    // The closing line may carry a note after its 0: the rest of it is not read.
    if (n == 0) break;
    const int month = f.I(5);
    const int day = f.I(5);
    const int year = f.I(5);
    f.skip(1);
    const std::string_view file = f.A(13);
    if (n < 1 || n > entries)
      in.fail(std::string(msg::land_use_entry_outside) + " " + std::to_string(n));
    if (month < 0 || month > 12) in.fail(std::string(msg::land_use_month_outside) + " " + std::to_string(month));
    // The day of the year counted for 365 days, and the date itself, from which the
    // year loop finds the day the update falls on in a leap year.
    s.lup_update_day(n) = compute_day_of_year(s.month_cum_days, day, month);
    s.lup_update_month(n) = month;
    s.lup_update_day_of_month(n) = day;
    s.lup_update_year(n) = year;
    s.lup_update_file(n) = file;
  }
  s.files.close(FileRole::land_use_schedule);
}

}  // namespace zelm
