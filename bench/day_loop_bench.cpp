// Cost of the day loop per HRU-day on generated stores of a few basin sizes, with the
// system's own services (the processes not yet built are empty): the daily and yearly
// resets, the profile sums and the year end.
#include <benchmark/benchmark.h>

#include <memory>

#include "run/year_day_loop.hpp"
#include "state/allocation.hpp"
#include "state/state.hpp"

namespace {

// A basin of `hrus` HRUs, three to a subbasin, one reach per subbasin, five soil layers an
// HRU, an hourly step as the example basin has (25 step slots), daily runoff and routing.
std::unique_ptr<zelm::State> generated_basin(int hrus) {
  zelm::ModelDimensions d;
  const int subbasins = (hrus + 2) / 3;
  d.hru_count = hrus;
  d.subbasin_count = subbasins;
  d.reach_count = subbasins + 1;
  d.reservoir_count = 1;
  d.hru_group_count = 1;
  d.hydrograph_count = 3 * subbasins + 1;
  d.subdaily_record_count = d.monthly_record_count = d.annual_record_count = 1;
  d.daily_record_count = d.constant_record_count = 1;
  d.year_slots = 3;
  d.steps_per_day = 25;
  d.max_gauges = 10;
  d.plant_max_id = d.tillage_max_id = d.pesticide_max_id = d.fertilizer_max_id = d.urban_max_id = 10;
  d.layer_slots = 9;
  d.max_mgt_ops = 20;
  d.max_rotation_plantings = 2;
  d.pesticide_use_count = 2;
  auto s = std::make_unique<zelm::State>();
  s->dim = d;
  zelm::allocate_model_arrays(*s);
  s->files.capture_console();
  // The settings of a one-year daily run with an hourly step.
  s->dim.steps_per_day = 24;
  s->run_step_minutes = 60;
  s->run_years = 1;
  s->run_print_code = 1;
  s->pass_number = 1;
  s->run_precip_source = 1;
  s->hru_total = hrus;
  s->subbasin_total = subbasins;
  for (int j = 1; j <= hrus; ++j) {
    s->hru_subbasin(j) = (j + 2) / 3;
    s->hru_layer_count(j) = 5;
    s->hru_op_count(j) = 10;
    s->hru_next_op(j) = 1;
  }
  return s;
}

void BM_DayLoopPerHruDay(benchmark::State& state) {
  const int hrus = static_cast<int>(state.range(0));
  auto s = generated_basin(hrus);
  const zelm::LoopServices services;
  for (auto _ : state) {
    s->calendar_year = 2003;
    zelm::step_through_years_and_days(*s, services);
    benchmark::ClobberMemory();
  }
  state.counters["hru_day"] = benchmark::Counter(static_cast<double>(state.iterations()) * hrus * 365,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_DayLoopPerHruDay)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The year end per HRU: a year of one day, so the HRU loop after the last day dominates.
void BM_YearEndPerHru(benchmark::State& state) {
  const int hrus = static_cast<int>(state.range(0));
  auto s = generated_basin(hrus);
  s->run_end_day = 1;
  const zelm::LoopServices services;
  for (auto _ : state) {
    s->calendar_year = 2003;
    zelm::step_through_years_and_days(*s, services);
    benchmark::ClobberMemory();
  }
  state.counters["hru"] = benchmark::Counter(static_cast<double>(state.iterations()) * hrus,
                                             benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_YearEndPerHru)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
