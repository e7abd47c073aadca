// The reach result records: 45 columns from the reach's day record or its period sums, with
// the flows optionally as log10, printed in the selected order behind the tag "REACH ".
// One record per subbasin number: a reach slot that no route command fills prints zeros.
#include "output/reach_records.hpp"

#include <array>
#include <cmath>

#include "io/file_table.hpp"
#include "io/format.hpp"
#include "output/hru_records.hpp"
#include "output/period_writers.hpp"
#include "output/reach_sediment_records.hpp"
#include "state/clock.hpp"
#include "state/state.hpp"

namespace zelm {
namespace {

constexpr int rch_columns = 45;
using ReachColumns = std::array<float, rch_columns + 1>;  // indexed 1..45

enum class Layout { day_of_year, calendar, average, subdaily };

void fill_day_columns(const State& s, int j, ReachColumns& v) {
  const auto e = [&](int k) { return s.rch_day_output(k, j); };
  v[0] = 0.0f;
  for (int k = 1; k <= 42; ++k) v[k] = e(k);
  v[43] = e(9) + e(13) + e(17) + e(15);
  v[44] = e(11) + e(19);
  v[45] = e(2) > 0.001f ? e(13) / (e(2) * 86.4f) : 0.0f;
}

// Period columns from a reach table; `days` divides the mean columns (1 for none).
void fill_period_columns(const State& s, const Array2<float>& acc, int j, float days, ReachColumns& v) {
  // Accumulator element of columns 1..42; column 37 is today's bed pesticide instead.
  static constexpr std::array<std::uint8_t, 43> element_of = {
      0,  1,  2,  10, 11, 3,  4,  5,  6,  7,  8,  9,  15, 16, 32, 33, 34, 35, 17, 18, 30, 31,
      36, 37, 38, 39, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 0,  40, 41, 12, 13, 14};
  const auto a = [&](int k) { return acc(k, j); };
  v[0] = 0.0f;
  for (int c = 1; c <= 42; ++c) v[c] = element_of[c] != 0 ? a(element_of[c]) : 0.0f;
  for (int c : {1, 2, 3, 4, 7}) v[c] /= days;
  v[37] = s.rch_day_output(37, j);
  v[43] = a(7) + a(16) + a(35) + a(33);
  v[44] = a(9) + a(18);
  v[45] = 0.0f;
}

void log_flows(const State& s, ReachColumns& v) {
  if (s.run_print_log_flows < 1) return;
  for (int c : {1, 2}) v[c] = v[c] > 1.0f ? std::log10(v[c]) : 0.0f;
}

// The file of a record, by pass and variant; none for later passes of variants 0 and 2.
TextOutput* reach_file(State& s) {
  if (s.run_variant == 1) return s.files.find_output(FileRole::output2_rch);
  if ((s.run_variant == 0 || s.run_variant == 2) && s.pass_number == 1) return s.files.find_output(FileRole::output_rch);
  return nullptr;
}

// `time` is the day, month or year (the years of the average year); `step` the sub-daily
// step; `suffix_year` follows the values under variant 2 (0: none).
void put_record(const State& s, int j, Layout layout, double time, int step, int suffix_year,
                const ReachColumns& v, TextOutput& out) {
  std::string& b = out.buffer();
  b.append("REACH ");
  put_I(b, j, 4);
  b.push_back(' ');
  put_I(b, s.sub_gis(j), 8);
  switch (layout) {
    case Layout::day_of_year:
      b.push_back(' ');
      put_I(b, static_cast<long long>(time), 5);
      break;
    case Layout::average:
      b.push_back(' ');
      put_F(b, time, 5, 1);
      break;
    case Layout::subdaily:
      b.push_back(' ');
      put_I(b, static_cast<long long>(time), 5);
      b.push_back(' ');
      put_I(b, step, 5);
      break;
    case Layout::calendar:
      // One blank before the month under variant 2, two otherwise.
      b.append(s.run_variant == 2 ? " " : "  ");
      put_I(b, s.month, 2);
      b.push_back(' ');
      put_I(b, day_of_month(s, s.day_of_year), 2);
      b.push_back(' ');
      put_I(b, s.calendar_year, 4);
      b.push_back(' ');
      break;
  }
  put_E(b, s.rch_drainage_area_km2(j), 12, 4);
  for (int p = 1; p <= s.run_rch_print_var_count; ++p) put_E(b, v[s.run_rch_print_vars(p)], 12, 4);
  if (suffix_year != 0) {
    b.push_back(' ');
    put_I(b, suffix_year, 4);
  }
  b.push_back('\n');
  out.maybe_flush();
}

void put_binary(const State& s, int j, const ReachColumns& v, TextOutput& out) {
  std::string& b = out.buffer();
  const auto length = static_cast<std::uint32_t>(16 + 4 * s.run_rch_print_var_count);
  put_binary_record_length(b, length);
  put_binary_int(b, j);
  put_binary_int(b, s.sub_gis(j));
  put_binary_int(b, s.day_of_year);
  put_binary_real(b, s.rch_drainage_area_km2(j));
  for (int p = 1; p <= s.run_rch_print_var_count; ++p) put_binary_real(b, v[s.run_rch_print_vars(p)]);
  put_binary_record_length(b, length);
  out.maybe_flush();
}

void write_subdaily_reach(State& s) {
  if (s.pass_number != 1 || s.run_variant != 0) return;
  TextOutput* out = s.files.find_output(FileRole::output_rch);
  if (out == nullptr) return;
  static thread_local ReachColumns v;
  // The step table is sized by route commands and step slots: outside it a record is zeros.
  const int reaches = s.rch_step_output.upper(2);
  const int steps = s.rch_step_output.upper(3);
  for (int j = 1; j <= s.subbasin_total; ++j) {
    for (int step = 1; step <= s.dim.steps_per_day; ++step) {
      const bool held = j <= reaches && step <= steps;
      for (int c = 1; c <= rch_columns; ++c) v[c] = held ? s.rch_step_output(c, j, step) : 0.0f;
      put_record(s, j, Layout::subdaily, s.day_of_year, step, 0, v, *out);
    }
  }
}

void write_period(State& s, const Array2<float>& acc, Layout layout, double time, float days, int suffix_year) {
  TextOutput* out = reach_file(s);
  if (out == nullptr) return;
  static thread_local ReachColumns v;
  for (int j = 1; j <= s.subbasin_total; ++j) {
    fill_period_columns(s, acc, j, days, v);
    log_flows(s, v);
    put_record(s, j, layout, time, 0, s.run_variant == 2 ? suffix_year : 0, v, *out);
  }
}

}  // namespace

void write_daily_reach(State& s) {
  if (s.run_print_code == 3 && s.bsn_rain_runoff_route_option == 3) {
    write_subdaily_reach(s);
    return;
  }
  TextOutput* text = reach_file(s);
  TextOutput* binary = nullptr;
  Layout layout = Layout::day_of_year;
  if (s.run_variant != 1) {
    const int calendar = s.run_print_calendar_dates;
    if (calendar == 1) layout = Layout::calendar;
    if (calendar != 0 && calendar != 1) text = nullptr;
    if (s.run_variant == 0 && s.pass_number == 1 && s.run_print_binary == 1)
      binary = s.files.find_output(FileRole::outputb_rch);
  }
  if (text == nullptr && binary == nullptr) return;
  static thread_local ReachColumns v;
  for (int j = 1; j <= s.subbasin_total; ++j) {
    fill_day_columns(s, j, v);
    log_flows(s, v);
    if (text != nullptr)
      put_record(s, j, layout, s.day_of_year, 0, s.run_variant == 2 ? s.calendar_year : 0, v, *text);
    if (binary != nullptr) put_binary(s, j, v, *binary);
  }
}

void write_reach_daily_records(State& s) {
  if (s.run_print_code == 1 || s.run_print_code == 3) {
    write_daily_reach(s);
    write_daily_sediment(s);
  }
}

void write_reach_monthly_output(State& s, int& period_days) {
  if (period_days < 1) return;
  write_period(s, s.acc_rch_month, Layout::day_of_year, s.prev_month, static_cast<float>(period_days),
               s.calendar_year);
}

void write_reach_annual_output(State& s, int& period_days) {
  period_days = s.day_loop_index - s.year_first_day + 1;
  if (period_days < 1) return;
  // The year's flows become means in the table itself, so the average year sums means.
  const auto days = static_cast<float>(period_days);
  for (int j = 1; j <= s.acc_rch_year.upper(2); ++j)
    for (int e : {1, 2, 5, 10, 11}) s.acc_rch_year(e, j) /= days;
  write_period(s, s.acc_rch_year, Layout::day_of_year, s.calendar_year, 1.0f, s.calendar_year);
}

void write_reach_average_annual(State& s, float years) {
  // At the end of a pass the clock stands one year past the last simulated one.
  write_period(s, s.acc_rch_avg, Layout::average, years, 1.0f, s.calendar_year - 1);
}

}  // namespace zelm
