// The atmospheric deposition file: nitrogen in rain and dry deposition per subbasin, as one
// set of values or as a monthly series over the run's years.
#include <algorithm>
#include <string>
#include <string_view>

#include "input/startup_readers.hpp"
#include "io/fixed_columns.hpp"
#include "io/messages.hpp"
#include "state/state.hpp"

namespace zelm {

namespace {

constexpr int title_lines = 5;
constexpr int values_per_line = 600;

// One monthly record of `n` values of subbasin `sub`, continued over as many lines as it takes.
void read_monthly_record(TextInput& in, Array2<float>& series, int sub, int n) {
  for (int first = 1; first <= n; first += values_per_line) {
    FixedFields f(in, required_line(in));
    const int last = std::min(n, first + values_per_line - 1);
    for (int m = first; m <= last; ++m) series(m, sub) = f.F(10, 3);
  }
}

}  // namespace

void read_atmospheric_deposition_file(State& s) {
  const int subbasins = s.subbasin_total;
  for (int k = 1; k <= subbasins; ++k) s.sub_rain_no3(k) = s.bsn_rain_no3;
  std::string_view name = s.run_atmo_file.trimmed();
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  if (name.empty()) {
    for (int k = 1; k <= subbasins; ++k) s.sub_rain_nh4(k) = 0.0f;
    return;
  }

  TextInput& in = s.files.open_named_input(FileRole::deposition_file, 0, std::string(name));
  skip_required(in, title_lines);
  std::string_view line;
  if (s.bsn_atmo_timestep == 0) {
    for (int k = 1; k <= subbasins && in.next_line(line); ++k) {
      FixedFields f(in, line);
      f.skip(8);
      s.sub_rain_nh4(k) = f.F(10, 3);
      s.sub_rain_no3(k) = f.F(10, 3);
      s.sub_dry_nh4(k) = f.F(10, 3);
      s.sub_dry_no3(k) = f.F(10, 3);
    }
    return;
  }

  if (!in.next_line(line)) return;
  FixedFields start(in, line);
  s.atmo_first_month = start.I(6);
  s.atmo_first_year = start.I(6);
  const int months = s.run_years * 12;
  const int rows = s.sub_rain_nh4_mon.upper(1);
  if (months > rows)
    in.fail(std::string(msg::deposition_too_long) + " " + std::to_string(months) + " (the tables hold " +
            std::to_string(rows) + ")");
  for (int k = 1; k <= subbasins; ++k) {
    read_monthly_record(in, s.sub_rain_nh4_mon, k, months);
    read_monthly_record(in, s.sub_rain_no3_mon, k, months);
    read_monthly_record(in, s.sub_dry_nh4_mon, k, months);
    read_monthly_record(in, s.sub_dry_no3_mon, k, months);
  }
}

}  // namespace zelm
