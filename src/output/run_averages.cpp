// The end of a pass: the run sums of the HRU, subbasin and reach tables become averages of
// the simulated years, and their average-annual records are written. The watershed, crop,
// pesticide and septic averages and the final summary blocks join this step later.
#include "output/hru_records.hpp"
#include "output/period_writers.hpp"
#include "output/reach_records.hpp"
#include "output/reach_sediment_records.hpp"
#include "output/run_summaries.hpp"
#include "output/subbasin_records.hpp"
#include "state/state.hpp"

namespace zelm {
namespace {

// Simulated years of the pass: the warm-up years left out, a first year begun late and a
// last year ended early counted by their share of the (last) year's length.
float simulated_years(const State& s) {
  const auto year_days = static_cast<float>(366 - s.leap_offset);
  const auto forecast = static_cast<float>(s.wshd_forecast_day_count);
  float years = 0.0f;
  for (int i = s.run_skip_years + 1; i <= s.run_years; ++i) {
    if (i == 1 && s.run_begin_day > 0)
      years += (year_days - (static_cast<float>(s.run_begin_day) - 1.0f - forecast)) / year_days;
    else if (i == s.run_years && s.run_end_day > 0)
      years += (static_cast<float>(s.run_end_day) - forecast) / year_days;
    else
      years += 1.0f;
  }
  return years;
}

template <class A>
void divide(A& table, float by) {
  for (float& x : table.all()) x /= by;
}

}  // namespace

void finish_run_averages(State& s) {
  const float years = simulated_years(s);
  if (years <= 0.0f) return;
  const bool print = s.run_print_code != 1;
  if (s.wshd_area_ha < 1e-9f) {
    divide(s.acc_rch_avg, years);
    if (print) {
      write_reach_average_annual(s, years);
      write_sediment_average_annual(s, years);
    }
    return;
  }
  for (auto* t : {&s.acc_hru_biomass_avg, &s.acc_hru_lai_max_avg, &s.acc_hru_yield_avg}) divide(*t, years);
  divide(s.acc_hru_avg, years);
  divide(s.acc_wtr_avg, years);
  divide(s.acc_rch_avg, years);
  divide(s.acc_sub_avg, years);
  if (!print) return;
  write_hru_average_annual(s, years);
  write_impoundment_average_annual(s, years);
  if (s.run_print_code != 3) write_reach_average_annual(s, years);
  write_sediment_average_annual(s, years);
  write_subbasin_average_annual(s, years);
}

}  // namespace zelm
