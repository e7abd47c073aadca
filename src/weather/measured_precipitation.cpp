// Measured precipitation: one day of every gauge file, daily records or sub-daily step
// records, and each HRU's amount from its subbasin's gauge, missing days generated.
#include <string_view>

#include "io/fixed_columns.hpp"
#include "io/format.hpp"
#include "io/messages.hpp"
#include "state/state.hpp"
#include "weather/climate.hpp"
#include "weather/weather_records.hpp"

namespace zelm {

namespace {

// Columns count from 1, as the index separator_column - 1 in is_step_record shows.
constexpr int daily_first_column = 8;
constexpr int subdaily_first_column = 13;
constexpr int separator_column = 10;

// A record of fewer than 10 characters counts as a daily one, so the index stays inside the view.
bool is_step_record(std::string_view record) {
  return record.size() >= separator_column && record[separator_column - 1] != ' ';
}

// A sub-daily record dated otherwise than the simulated day is reported; its values are used.
void report_date_mismatch(State& s, const TextInput& in, std::string_view record) {
  const RecordDate d = record_date(in, record);
  if (d.year == s.calendar_year && d.day == s.day_loop_index) return;
  TextOutput* out = s.files.find_output(FileRole::input_std);
  if (!out) return;
  std::string& line = out->buffer();
  line.append(10, ' ');
  line.append(msg::precip_dates_mismatch);
  line.append(msg::simulation_year_label);
  put_I(line, s.calendar_year, 4);
  line.append(msg::julian_date_label);
  put_I(line, s.day_loop_index, 3);
  line.push_back('\n');
  out->maybe_flush();
}

// Gauge numbers run on across the files while the columns start again in each. With a range of 19
// to 36, the field at column 8 goes to gauge 19 and the one at column 13 to gauge 20.
void read_daily_layout(State& s, TextInput& in, int file, GaugeRange g) {
  FixedFields f(in, day_record(in, s.gage_precip_first_read(file), s));
  f.tab(daily_first_column);
  for (int k = g.first; k <= g.last; ++k) s.gage_day_precip(k) = f.F(5, 1);
}

void read_step_values(State& s, const TextInput& in, std::string_view record, GaugeRange g, int step) {
  FixedFields f(in, record);
  f.tab(subdaily_first_column);
  for (int k = g.first; k <= g.last; ++k) s.gage_step_precip(k, step) = f.F(6, 2);
}

// Leaves every gauge of the range with a day total, taken from a daily record or summed from the
// steps. On the first read the file is searched for the simulated date; later days take the
// records in sequence and only report a differing date.
void read_subdaily_layout(State& s, TextInput& in, int file, GaugeRange g) {
  const int year = s.calendar_year;
  const int day = s.day_loop_index;
  const int steps = s.dim.steps_per_day;
  std::string_view record;
  bool check_dates = true;
  if (s.gage_precip_first_read(file) == 1) {
    s.gage_precip_first_read(file) = 0;
    // The search below matches the date itself, and the remaining steps of that first day go
    // unchecked too.
    check_dates = false;
    for (;;) {
      if (!in.next_line(record)) in.fail_at(0, std::string(msg::weather_start_not_found) + " " +
                                                   std::to_string(year) + " " + std::to_string(day));
      const RecordDate d = record_date(in, record);
      if (d.year == year && d.day == day) break;
    }
  } else {
    // Column 10 of the record tells a daily record from the first of the day's steps.
    record = next_weather_record(in, year, day);
  }
  if (check_dates) report_date_mismatch(s, in, record);

  // A daily record sets only the total. The day's steps keep the zeros that
  // read_daily_precipitation filled in.
  if (!is_step_record(record)) {
    FixedFields f(in, record);
    f.tab(subdaily_first_column);
    for (int k = g.first; k <= g.last; ++k) s.gage_day_precip(k) = f.F(5, 1);
    return;
  }
  // Step 1 is in the record already fetched to tell the layouts apart, so it is stored before the
  // loop replaces that record, and the loop starts at 2.
  read_step_values(s, in, record, g, 1);
  for (int t = 2; t <= steps; ++t) {
    record = next_weather_record(in, year, day);
    if (check_dates) report_date_mismatch(s, in, record);
    read_step_values(s, in, record, g, t);
  }
  // A day with a missing step is a missing day: its steps would otherwise enter the
  // sub-daily runoff as -99 mm. Its total is generated and its steps are 0.
  for (int k = g.first; k <= g.last; ++k) {
    float total = 0.0f;
    bool missing = false;
    for (int t = 1; t <= steps; ++t) {
      const float v = s.gage_step_precip(k, t);
      // Each step is tested, not the sum: one step of -99 beside 120 mm of rain would add up to a
      // plausible 21 mm.
      if (v < missing_below) missing = true;
      total += v;
    }
    if (missing) {
      for (int t = 1; t <= steps; ++t) s.gage_step_precip(k, t) = 0.0f;
      // This total marks the gauge as missing, which sends its HRUs to generate_precipitation.
      total = -99.0f;
    }
    s.gage_day_precip(k) = total;
  }
}

}  // namespace

void read_daily_precipitation(State& s) {
  const int option = s.bsn_rain_runoff_route_option;
  const bool subdaily = option >= 2;
  const int steps = s.dim.steps_per_day;
  // A gauge whose file is not found keeps this 0 and counts as a dry day, not as a missing one.
  s.gage_day_precip.fill(0.0f);
  if (subdaily) s.gage_step_precip.fill(0.0f);

  for (int file = 1; file <= s.run_precip_file_count; ++file) {
    const GaugeRange g =
        gauge_range(file, s.run_precip_file_count, s.run_precip_gages_per_file, s.run_precip_gage_count);
    if (g.last < g.first) continue;
    TextInput* in = s.files.find_input(FileRole::precip_gauge_file, file);
    if (!in) continue;
    if (subdaily)
      read_subdaily_layout(s, *in, file, g);
    else
      read_daily_layout(s, *in, file, g);
  }

  // The last generated amount and its subbasin. If HRUs 1 to 3 share a subbasin with a missing
  // gauge, HRU 1 draws an amount and HRUs 2 and 3 copy it. Only the latest subbasin is remembered,
  // so sharing relies on its HRUs being numbered together. Subbasin 0 never shares.
  int filled_sub = 0;
  float filled = 0.0f;
  for (int j = 1; j <= s.hru_total; ++j) {
    const int sb = s.hru_subbasin(j);
    const int g = s.sub_precip_gage(sb);
    const float amount = s.gage_day_precip(g);
    s.hru_precip(j) = amount;
    if (subdaily)
      for (int t = 1; t <= steps; ++t) s.hru_step_precip(t, j) = s.gage_step_precip(g, t);
    if (amount < missing_below) {
      if (sb != 0 && sb == filled_sub) {
        s.hru_precip(j) = filled;
        if (option == 1)
          for (int t = 1; t <= steps; ++t) s.hru_step_precip(t, j) = s.gage_day_step_precip(t);
      } else {
        generate_precipitation(s, j);
        filled = s.hru_precip(j);
        filled_sub = sb;
        if (option == 1)
          for (int t = 1; t <= steps; ++t) s.gage_day_step_precip(t) = s.hru_step_precip(t, j);
      }
    } else if (option == 1 && amount >= 0.01f) {
      // Spreads the amount in hru_precip, which therefore has to be assigned before this call.
      distribute_daily_rainfall(s, j);
    }
  }
}

}  // namespace zelm
