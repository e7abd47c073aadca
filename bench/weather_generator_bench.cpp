// Reading speed of a subbasin's weather-generator statistics, with the multipliers' deviates
// drawn afresh (a subbasin whose seed differs from the one before) and reused (the same seed).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "input/subbasin_readers.hpp"
#include "state/allocation.hpp"
#include "state/state.hpp"
#include "weather/weather.hpp"

namespace {

// A station of the example basin's kind: 14 monthly rows of 12 F6.2 fields.
const char* const station_text =
    " Weather generator statistics of a benchmark station\n"
    "  LATITUDE =  40.25\n"
    "  ELEV [m] = 285.00\n"
    "  RAIN_YRS =  20.00\n"
    " -1.50  1.50  8.00 15.50 21.50 26.50 28.80 27.80 24.00 17.30  9.00  1.80\n"
    "-11.00 -8.50 -2.70  3.20  9.00 14.30 16.90 15.80 11.20  4.80 -1.00 -7.80\n"
    "  5.20  5.50  5.80  5.40  4.50  3.60  2.90  3.00  3.90  4.90  5.30  5.30\n"
    "  5.70  5.90  5.00  4.50  4.20  3.50  2.90  3.00  3.90  4.40  5.00  5.60\n"
    " 38.00 35.00 60.00 85.00110.00115.00100.00 95.00 85.00 70.00 60.00 45.00\n"
    "  6.50  6.50  8.30 10.50 12.00 14.50 14.00 13.50 12.70 10.50  9.00  7.30\n"
    "  2.60  2.40  2.20  2.00  2.10  2.30  2.50  2.70  2.60  2.40  2.20  2.40\n"
    "  0.18  0.19  0.23  0.26  0.29  0.27  0.24  0.22  0.21  0.19  0.21  0.19\n"
    "  0.40  0.41  0.46  0.50  0.52  0.48  0.43  0.42  0.45  0.46  0.47  0.45\n"
    "  7.50  7.00  9.50 10.50 11.50 10.50  9.00  8.50  8.00  7.50  8.50  8.00\n"
    "  5.10  6.30  9.20 14.20 20.10 26.40 28.50 25.90 21.30 13.60  9.00  5.80\n"
    "  7.00 10.00 13.50 17.50 21.00 23.50 23.50 21.00 16.50 11.50  7.50  5.80\n"
    "  0.72  0.70  0.67  0.64  0.66  0.69  0.71  0.73  0.72  0.70  0.72  0.75\n"
    "  4.80  4.80  5.20  5.20  4.50  4.00  3.50  3.40  3.80  4.20  4.70  4.80\n";

// A store of the smallest dimensions with subbasin 1 current, the one whose statistics the loop
// reads again and again.
std::unique_ptr<zelm::State> one_subbasin_store() {
  auto s = std::make_unique<zelm::State>();
  zelm::ModelDimensions& d = s->dim;
  d = zelm::smallest_dimensions();
  zelm::allocate_model_arrays(*s);
  // The random streams have to be ready before the first read, since the reader draws deviates.
  zelm::init_random_streams(*s);
  s->current_subbasin = 1;
  s->bsn_halfhr_rain_adj = 1.0f;
  return s;
}

void BM_WeatherGeneratorFile(benchmark::State& state) {
  const bool same_seed = state.range(0) != 0;
  auto s = one_subbasin_store();
  const std::string text = station_text;
  for (auto _ : state) {
    // Clearing the remembered seed makes the reader take the subbasin's seed as new and draw the
    // deviates again. Left alone, the seed remembered from one iteration matches in the next, so
    // from the second iteration on the deviates are reused.
    if (!same_seed) s->wgn_skew_deviates_seed = 0;
    // Reading uses up the opened text, so it is opened anew each time; the cost of opening is part
    // of the timing in both cases.
    s->files.open_text_input(zelm::FileRole::weather_generator_file, 0, "bench.wgn", text);
    zelm::read_weather_generator_file(*s);
    benchmark::DoNotOptimize(s->wgn_precip_adj(1, 1));
  }
  state.SetLabel(same_seed ? "seed of the subbasin before" : "a seed of its own");
}
// Argument 0 times the fresh draw, argument 1 the reuse; the difference between the two is the
// cost of drawing the deviates.
BENCHMARK(BM_WeatherGeneratorFile)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
