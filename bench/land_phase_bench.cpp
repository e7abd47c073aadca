// Speed of the land phase alone, in HRU-days per second, on a basin written by make_basin.py:
// 100 subbasins of 10 HRUs (1,000 HRUs), one simulated year per iteration. Only the subbasin
// commands are timed (every HRU's day chain, the subbasin sums and the result tables they
// write); the weather, the resets, the routing and the period closes run untimed around them,
// and the reaches are not routed. The argument is the print code of the result tables:
// 2 annual (the least output), 0 monthly, 1 daily.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "route/routing.hpp"
#include "run/main_program.hpp"
#include "run/year_day_loop.hpp"
#include "state/state.hpp"

namespace {

namespace fs = std::filesystem;

constexpr int subbasins = 100;
constexpr int hrus_per_subbasin = 10;

// Writes the basin into a fresh directory of its own; empty when the generator failed.
fs::path generated_basin(int print_code) {
  const fs::path dir = fs::temp_directory_path() /
                       ("zelm_land_bench_" + std::to_string(::getpid()) + "_" + std::to_string(print_code));
  fs::remove_all(dir);
  const std::string command = "python3 '" ZELM_SOURCE_DIR "/bench/make_basin.py' '" + dir.string() +
                              "' --example '" ZELM_SOURCE_DIR "/examples/basin' -n " + std::to_string(subbasins) +
                              " -m " + std::to_string(hrus_per_subbasin) +
                              " --years 1 --print-code " + std::to_string(print_code);
  if (std::system(command.c_str()) != 0) return {};
  return dir;
}

void BM_LandPhase(benchmark::State& state) {
  const int print_code = static_cast<int>(state.range(0));
  const fs::path dir = generated_basin(print_code);
  if (dir.empty()) {
    state.SkipWithError("make_basin.py failed");
    return;
  }
  const fs::path home = fs::current_path();
  fs::current_path(dir);
  auto s = std::make_unique<zelm::State>();
  s->files.capture_console();
  long long hru_days = 0;
  zelm::RunOperations ops;
  ops.step_through_years_and_days = [&](zelm::State& run) {
    double land_seconds = 0.0;
    zelm::LoopServices sv;
    sv.execute_routing_commands = [&](zelm::State& t) {
      const auto start = std::chrono::steady_clock::now();
      for (int row = 1; row <= t.cmd_count; ++row) {
        if (t.icode(row) != 1) continue;
        zelm::take_command_row(t, row);
        zelm::execute_subbasin_command(t);
      }
      land_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      hru_days += t.hru_total;
    };
    const int first_year = run.calendar_year;
    for (auto _ : state) {
      land_seconds = 0.0;
      run.calendar_year = first_year;
      zelm::step_through_years_and_days(run, sv);
      state.SetIterationTime(land_seconds);
    }
  };
  const int status = zelm::run_program(*s, ops);
  fs::current_path(home);
  fs::remove_all(dir);
  if (status != 0) {
    state.SkipWithError(s->files.console().text().c_str());
    return;
  }
  state.counters["hrus"] = s->hru_total;
  state.SetItemsProcessed(hru_days);  // items: HRU-days
}

BENCHMARK(BM_LandPhase)->Arg(2)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
