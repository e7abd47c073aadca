// Cost of the subbasin command per HRU-day, with the processes built so far (the later ones
// are empty): daily curve-number runoff, and hourly Green & Ampt runoff with the unit
// hydrograph and the step outflows.
#include <benchmark/benchmark.h>

#include "../tests/land/land_fixture.hpp"
#include "land/subbasin_command.hpp"
#include "run/resets.hpp"
#include "state/state.hpp"

namespace {

void set_weather(zelm::State& s, int hrus, int steps) {
  for (int j = 1; j <= hrus; ++j) {
    s.hru_precip(j) = 24.0f;
    s.hru_tmp_av(j) = 8.0f;
    s.hru_tmp_mx(j) = 14.0f;
    for (int k = 1; k <= steps; ++k) s.hru_step_precip(k, j) = k >= 6 && k <= 11 ? 4.0f : 0.0f;
  }
}

void BM_SubbasinCommand(benchmark::State& state) {
  const int steps = static_cast<int>(state.range(0));
  const int per_subbasin = 10, subbasins = 10, hrus = per_subbasin * subbasins;
  auto s = zelm::testing::land_store(
      {.subbasins = subbasins, .hrus_per_subbasin = per_subbasin, .steps = steps, .hydrographs = subbasins + 1});
  for (int k = 1; k <= subbasins; ++k) {
    s->sub_uh_len(k) = 3;
    s->sub_uh(k, 1) = 0.3f;
    s->sub_uh(k, 2) = 0.5f;
    s->sub_uh(k, 3) = 0.2f;
  }
  for (int j = 1; j <= hrus; ++j) {
    s->plt_max_lai(1) = 3.0f;
    s->hru_plant_id(j) = 1;
    s->hru_lai(j) = 2.0f;
    s->hru_canopy_max_mm(j) = 2.0f;
    s->sol_ksat(1, j) = 2.0f;
    s->sol_porosity(1, j) = 0.4f;
    s->hru_ga_suction_mm(j) = 80.0f;
  }
  for (auto _ : state) {
    zelm::reset_daily_state(*s);
    set_weather(*s, hrus, steps);
    for (int k = 1; k <= subbasins; ++k) {
      zelm::testing::select_subbasin(*s, k);
      zelm::execute_subbasin_command(*s);
    }
    benchmark::DoNotOptimize(s->hyd_day(2, 1));
  }
  state.SetItemsProcessed(state.iterations() * hrus);
}
BENCHMARK(BM_SubbasinCommand)->Arg(0)->Arg(24);

}  // namespace
