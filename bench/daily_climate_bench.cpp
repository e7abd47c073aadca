// Speed of the daily climate driver over a basin of 100 subbasins of 10 HRUs: all weather
// generated, and with precipitation and temperature measured at 100 gauges.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "state/allocation.hpp"
#include "state/initial_values.hpp"
#include "state/state.hpp"
#include "weather/weather.hpp"

namespace {

// The run length of one pass; run_days starts the year over once this many days have been played.
constexpr int subbasins = 100;
constexpr int hrus_per_subbasin = 10;
constexpr int days = 365;

std::unique_ptr<zelm::State> basin() {
  auto s = std::make_unique<zelm::State>();
  zelm::ModelDimensions& d = s->dim;
  d = zelm::smallest_dimensions();
  d.subbasin_count = subbasins;
  d.hru_count = subbasins * hrus_per_subbasin;
  // One slot more than the 24 hourly steps of the run: the arrays are allocated with 25, and the
  // count is lowered to 24 further down.
  d.steps_per_day = 25;
  d.max_gauges = subbasins;
  zelm::allocate_model_arrays(*s);
  zelm::init_run_settings(*s);
  s->hru_total = d.hru_count;
  s->subbasin_total = subbasins;
  // Integer division puts HRUs 1 to 10 in subbasin 1 and HRU 11 in subbasin 2, since (11 - 1) / 10
  // + 1 = 2.
  for (int j = 1; j <= d.hru_count; ++j) s->hru_subbasin(j) = (j - 1) / hrus_per_subbasin + 1;
  for (int k = 1; k <= subbasins; ++k) {
    s->sub_lat_sin(k) = std::sin(0.7f);
    s->sub_lat_cos(k) = std::cos(0.7f);
    s->sub_precip_gage(k) = s->sub_tmp_gage(k) = k;
    for (int m = 1; m <= 12; ++m) {
      // The third value fits the first two as the long-run share of wet days: 0.25 / (1 - 0.55 +
      // 0.25) = 0.357.
      s->wgn_wet_probs(1, m, k) = 0.25f;
      s->wgn_wet_probs(2, m, k) = 0.55f;
      s->wgn_wet_probs(3, m, k) = 0.36f;
      s->wgn_precip_dist(m, 1, k) = 7.0f;
      s->wgn_precip_dist(m, 2, k) = 8.0f;
      s->wgn_precip_dist(m, 3, k) = 1.5f;
      s->wgn_tmp_mx_mean(m, k) = 20.0f;
      s->wgn_tmp_mn_mean(m, k) = 8.0f;
      s->wgn_tmp_mx_sd(m, k) = s->wgn_tmp_mn_sd(m, k) = 3.0f;
      s->wgn_solar_mean(m, k) = 15.0f;
      s->wgn_humidity_mean(m, k) = 0.7f;
      s->wgn_wind_mean(m, k) = 3.0f;
    }
  }
  s->run_precip_source = s->run_tmp_source = s->run_solar_source = s->run_humidity_source = 2;
  s->run_wind_source = 2;
  s->bsn_pet_method = 1;
  s->run_step_minutes = 60;
  s->dim.steps_per_day = 24;
  init_random_streams(*s);
  s->calendar_year = 2001;
  s->year_first_day = 1;
  s->month = 6;
  return s;
}

// A year of daily records of every gauge: F5.1 precipitation, or F5.1 pairs of temperature.
std::string year_of_records(int fields, bool pairs) {
  std::string text;
  char b[16];
  for (int d = 1; d <= days; ++d) {
    std::snprintf(b, sizeof b, "%4d%3d", 2001, d);
    text += b;
    for (int g = 1; g <= fields; ++g) {
      // The remainder keeps the values between 0.0 and 9.6, so each fills exactly five columns;
      // day 10 at gauge 10 gives 100 % 97 = 3, written as 0.3.
      std::snprintf(b, sizeof b, "%5.1f", static_cast<float>((d * g) % 97) * 0.1f);
      text += b;
      if (pairs) text += "  1.0";
    }
    text += '\n';
  }
  return text;
}

// One iteration is one day. The day number carries over between iterations, so they walk through
// the year in order, as the records were written.
void run_days(benchmark::State& state, zelm::State& s, bool measured) {
  int day = 0;
  for (auto _ : state) {
    // After day 365 the year starts again, outside the timed span. The first-read flags are raised
    // together with the rewind, so that reading resumes at the record of day 1; the generated run
    // has opened no gauge file to rewind.
    if (day == days) {
      state.PauseTiming();
      day = 0;
      s.gage_precip_first_read(1) = s.gage_tmp_first_read(1) = 1;
      if (measured) {
        s.files.rewind(zelm::FileRole::precip_gauge_file, 1, 0);
        s.files.rewind(zelm::FileRole::tmp_gauge_file, 1, 0);
      }
      state.ResumeTiming();
    }
    s.day_of_year = s.day_loop_index = ++day;
    zelm::set_daily_climate(s);
    benchmark::DoNotOptimize(s.hru_precip(1));
  }
  state.SetItemsProcessed(state.iterations() * s.hru_total);
}

void BM_DailyClimate_Generated(benchmark::State& state) {
  auto s = basin();
  run_days(state, *s, false);
}

void BM_DailyClimate_MeasuredPrecipitationAndTemperature(benchmark::State& state) {
  auto s = basin();
  // Set after basin(), which chose generated values for all five sources; the other three stay
  // generated.
  s->run_precip_source = s->run_tmp_source = 1;
  s->run_precip_file_count = s->run_tmp_file_count = 1;
  s->run_precip_gages_per_file = s->run_precip_gage_count = subbasins;
  s->run_tmp_gages_per_file = s->run_tmp_gage_count = subbasins;
  s->files.open_text_input(zelm::FileRole::precip_gauge_file, 1, "p.pcp", year_of_records(subbasins, false));
  s->files.open_text_input(zelm::FileRole::tmp_gauge_file, 1, "t.tmp", year_of_records(subbasins, true));
  run_days(state, *s, true);
}

}  // namespace

BENCHMARK(BM_DailyClimate_Generated);
BENCHMARK(BM_DailyClimate_MeasuredPrecipitationAndTemperature);
