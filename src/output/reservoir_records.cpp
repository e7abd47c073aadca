// The reservoir result records: the tag "RES   ", the reservoir, the time field and 41
// columns from the reservoir's period elements; the monthly and annual ones at the closes.
#include "output/reservoir_records.hpp"

#include "io/file_table.hpp"
#include "io/format.hpp"
#include "output/period_writers.hpp"
#include "state/state.hpp"

namespace zelm {

namespace {

// Element of each column 1..41; 0 for the stored water (column 1) and the Secchi depth (30).
constexpr std::array<int, 42> element_of_column = {
    0,  0,  1,  2,  19, 17, 18, 3,  4,  5,  22, 23, 38, 24, 25, 36, 26, 27, 39, 28, 29,
    40, 30, 31, 41, 32, 33, 37, 34, 35, 0,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16};

// Elements holding daily rates or concentrations: the periods show their means.
constexpr bool averaged(int element) {
  return element == 1 || element == 2 || element == 5 || element == 15 || element == 16 ||
         (element >= 36 && element <= 41);
}

bool operates_in_closed_month(const State& s, int j) {
  return s.res_start_year(j) < s.calendar_year ||
         (s.res_start_year(j) == s.calendar_year && s.prev_month >= s.res_start_month(j));
}

void element_row(const Array2<float>& acc, int j, ReservoirElements& e) {
  e[0] = 0.0f;
  for (int k = 1; k <= 41; ++k) e[k] = acc(k, j);
}

}  // namespace

TextOutput* reservoir_file(State& s) {
  if (s.run_variant == 1) return s.files.find_output(FileRole::output2_rsv);
  if ((s.run_variant == 0 || s.run_variant == 2) && s.pass_number == 1) return s.files.find_output(FileRole::output_rsv);
  return nullptr;
}

void put_reservoir_record(const State& s, TextOutput& out, int reservoir, int time, const ReservoirElements& e,
                          float days, int suffix_year) {
  std::string& b = out.buffer();
  b.append("RES   ");
  put_I(b, reservoir, 8);
  b.push_back(' ');
  put_I(b, time, 4);
  for (int c = 1; c <= 41; ++c) {
    const int k = element_of_column[c];
    float v = 0.0f;
    if (c == 1)
      v = s.res_volume_m3(reservoir);
    else if (c == 30)
      v = s.res_secchi_depth_m(reservoir);
    else
      v = averaged(k) && days > 0.0f ? e[k] / days : e[k];
    put_E(b, v, 12, 4);
  }
  if (suffix_year != 0) {
    b.push_back(' ');
    put_I(b, suffix_year, 4);
  }
  b.push_back('\n');
  out.maybe_flush();
}

void write_reservoir_monthly_records(State& s) {
  TextOutput* out = reservoir_file(s);
  if (out == nullptr) return;
  const auto days = static_cast<float>(s.period_days);
  static thread_local ReservoirElements e;
  for (int j = 1; j <= s.reservoir_total; ++j) {
    if (!operates_in_closed_month(s, j)) continue;
    element_row(s.acc_res_month, j, e);
    put_reservoir_record(s, *out, j, s.prev_month, e, days, s.run_variant == 2 ? s.calendar_year : 0);
  }
}

void write_reservoir_annual_records(State& s) {
  // A reservoir that began during the year still has its means taken over all the year's days.
  s.period_days = s.day_loop_index - s.year_first_day + 1;
  const auto days = static_cast<float>(s.period_days);
  if (days > 0.0f)
    for (int j = 1; j <= s.reservoir_total; ++j)
      for (int k = 1; k <= 41; ++k)
        if (averaged(k)) s.acc_res_year(k, j) /= days;
  TextOutput* out = reservoir_file(s);
  if (out == nullptr) return;
  static thread_local ReservoirElements e;
  for (int j = 1; j <= s.reservoir_total; ++j) {
    if (s.res_start_year(j) > s.calendar_year) continue;
    element_row(s.acc_res_year, j, e);
    put_reservoir_record(s, *out, j, s.calendar_year, e, 1.0f, s.run_variant == 2 ? s.calendar_year : 0);
  }
}

}  // namespace zelm
