// The watershed line of the day, the daily watershed sums, and the month and year closes
// that print, roll up and clear the period tables.
#include <array>
#include <span>

#include "io/format.hpp"
#include "io/text_output.hpp"
#include "output/daily_outputs.hpp"
#include "output/period_writers.hpp"
#include "output/run_summaries.hpp"
#include "run/year_day_loop.hpp"
#include "state/state.hpp"

namespace zelm {

namespace {

// Watershed items of the 19 columns of the daily, monthly and annual lines, in order.
constexpr std::array<int, 19> line_items = {1, 3, 4, 104, 5, 109, 35, 7, 108, 6, 12, 42, 45, 46, 44, 40, 43, 41, 111};
constexpr int soil_water_item = 35;
constexpr int sediment_item = 12;
constexpr int max_temp_item = 8;
constexpr int min_temp_item = 9;
// Calendar-month items: precipitation, snowfall, surface runoff, lateral flow, water yield,
// ET, sediment yield and potential ET of the closed month.
constexpr std::array<int, 8> calendar_month_items = {1, 39, 3, 4, 6, 7, 12, 108};

// One watershed line: the time field and the 19 columns of `values`; the soil water column
// always shows the last simulated day.
void write_watershed_line(State& s, TextOutput& out, int time, const Array<float, 1>& values,
                          float sediment) {
  static const Format layout("(I5,15F8.2,1X,4F8.2)");
  std::array<float, 19> v{};
  for (std::size_t c = 0; c < line_items.size(); ++c) {
    const int item = line_items[c];
    v[c] = item == soil_water_item ? s.wshd_day_values(item) : values(item);
  }
  v[10] = sediment;
  out.write(layout, {time, std::span<const float>(v)});
}

bool run_last_day(const State& s) { return s.year_index == s.run_years && s.day_loop_index == s.run_end_day; }

// First and last day of month m in the current year.
int month_first_day(const State& s, int m) {
  return s.month_cum_days(m) + 1 - (m >= 3 ? s.leap_offset : 0);
}
int month_last_day(const State& s, int m) { return s.month_cum_days(m + 1) - (m + 1 >= 3 ? s.leap_offset : 0); }

template <class T, int R>
void add_into(Array<T, R>& to, const Array<T, R>& from) {
  std::span<T> t = to.all();
  std::span<const T> f = from.all();
  for (std::size_t k = 0; k < t.size(); ++k) t[k] += f[k];
}

}  // namespace

int closed_month_days(const State& s) {
  const int m = s.prev_month;
  const bool first_month = s.month_counter == 1 && s.run_begin_day > 0;
  const bool last_day = run_last_day(s);
  // A run that begins and ends within one month counts only the days between.
  const int first = first_month ? s.run_begin_day : month_first_day(s, m);
  const int last = last_day ? s.day_loop_index : month_last_day(s, m);
  return last - first + 1;
}

void write_daily_outputs(State& s) {
  write_optional_daily_files(s);
  write_reach_daily_records(s);
  const bool daily_lines = s.run_print_code == 1 || s.run_print_code == 3;
  // A basin without area has no watershed values: only its reaches are reported.
  if (daily_lines && s.wshd_area_ha < 1e-9f) return;
  if (daily_lines) {
    if (TextOutput* out = watershed_summary_file(s))
      write_watershed_line(s, *out, s.day_of_year, s.wshd_day_values,
                           s.wshd_day_values(sediment_item) / s.wshd_area_ha);
  }
  write_pesticide_daily_lines(s);
  write_reach_velocity_depth(s);

  s.wshd_day_values(sediment_item) /= s.wshd_area_ha + 1e-6f;
  add_into(s.acc_wshd_month, s.wshd_day_values);
  add_into(s.acc_wshd_pst_month, s.wshd_day_pest_values);
  add_into(s.acc_pst_month, s.hru_pest_yield);
}

void close_month_summaries(State& s) {
  if (!month_end_reached(s)) return;
  ++s.atmo_month_index;
  s.period_days = closed_month_days(s);

  // The year's temperature means are taken over its days, so it keeps the daily sums.
  const float max_temp_sum = s.acc_wshd_month(max_temp_item);
  const float min_temp_sum = s.acc_wshd_month(min_temp_item);
  const float days = static_cast<float>(s.period_days);
  s.acc_wshd_month(max_temp_item) = s.period_days > 0 ? max_temp_sum / days : 0.0f;
  s.acc_wshd_month(min_temp_item) = s.period_days > 0 ? min_temp_sum / days : 0.0f;

  if (s.run_print_code != 2) {
    if (TextOutput* out = watershed_summary_file(s))
      write_watershed_line(s, *out, s.prev_month, s.acc_wshd_month, s.acc_wshd_month(sediment_item));
  }
  if (s.run_print_code == 0) {
    write_pesticide_monthly_lines(s);
    write_reservoir_monthly_records(s);
    write_hru_monthly_output(s);
    write_water_body_monthly_output(s);
    write_subbasin_monthly_output(s);
    if (s.period_days > 0) {
      write_reach_monthly_output(s, s.period_days);
      write_reach_sediment_monthly_output(s, s.period_days);
    }
  }

  for (std::size_t k = 0; k < calendar_month_items.size(); ++k)
    s.acc_wshd_calendar_month(s.prev_month, static_cast<int>(k) + 1) += s.acc_wshd_month(calendar_month_items[k]);
  s.acc_wshd_month(max_temp_item) = max_temp_sum;
  s.acc_wshd_month(min_temp_item) = min_temp_sum;
  add_into(s.acc_wshd_year, s.acc_wshd_month);
  add_into(s.acc_wshd_pst_year, s.acc_wshd_pst_month);
  add_into(s.acc_hru_year, s.acc_hru_month);
  add_into(s.acc_wtr_year, s.acc_wtr_month);
  add_into(s.acc_sub_year, s.acc_sub_month);
  add_into(s.acc_rch_year, s.acc_rch_month);
  add_into(s.acc_res_year, s.acc_res_month);
  add_into(s.acc_pst_year, s.acc_pst_month);

  s.acc_wshd_month.fill(0.0f);
  s.acc_sub_month.fill(0.0f);
  s.acc_wshd_pst_month.fill(0.0f);
  s.acc_hru_month.fill(0.0f);
  s.acc_wtr_month.fill(0.0f);
  s.acc_rch_month.fill(0.0f);
  s.acc_res_month.fill(0.0f);
  s.acc_pst_month.fill(0.0f);

  close_year_summaries(s);
}

void close_year_summaries(State& s) {
  if (s.prev_month < s.month && !run_last_day(s)) return;

  const int year_days = s.day_loop_index - s.year_first_day + 1;
  for (int item : {max_temp_item, min_temp_item})
    s.acc_wshd_year(item) = year_days > 0 ? s.acc_wshd_year(item) / static_cast<float>(year_days) : 0.0f;

  if (TextOutput* out = watershed_summary_file(s)) {
    out->line("");
    write_watershed_line(s, *out, s.calendar_year, s.acc_wshd_year, s.acc_wshd_year(sediment_item));
  }
  if (s.bsn_ch_degradation == 1) write_channel_dimensions_year_end(s);
  if (s.run_print_code != 1) {
    write_pesticide_annual_lines(s);
    write_hru_annual_output(s);
    write_water_body_annual_output(s);
    write_subbasin_annual_output(s);
    write_reach_annual_output(s, s.period_days);
    write_reach_sediment_annual_output(s, s.period_days);
    s.period_days = year_days;
    write_reservoir_annual_records(s);
  }

  add_into(s.acc_hru_biomass_avg, s.acc_hru_biomass_year);
  add_into(s.acc_hru_lai_max_avg, s.hru_lai_max_year);
  add_into(s.acc_hru_yield_avg, s.acc_hru_yield_year);
  add_into(s.acc_wshd_avg, s.acc_wshd_year);
  add_into(s.acc_wshd_pst_avg, s.acc_wshd_pst_year);
  add_into(s.acc_hru_avg, s.acc_hru_year);
  add_into(s.acc_wtr_avg, s.acc_wtr_year);
  add_into(s.acc_sub_avg, s.acc_sub_year);
  add_into(s.acc_rch_avg, s.acc_rch_year);
  add_into(s.acc_pst_avg, s.acc_pst_year);

  s.acc_wshd_year.fill(0.0f);
  s.acc_wshd_pst_year.fill(0.0f);
  s.acc_hru_year.fill(0.0f);
  s.acc_wtr_year.fill(0.0f);
  s.acc_sub_year.fill(0.0f);
  s.acc_rch_year.fill(0.0f);
  s.acc_res_year.fill(0.0f);
  s.acc_pst_year.fill(0.0f);
}

}  // namespace zelm
