// Writing speed of the real fields that fill the result files.
#include <benchmark/benchmark.h>

#include <array>
#include <string>

#include "io/format.hpp"

namespace {

// Values of the sizes the result columns carry: fractions, tens, thousands, negatives.
std::array<float, 10> sample_values() {
  return {0.0f, 0.1234f, 1.5f, -2.375f, 12.25f, 345.678f, 1234.5f, 0.0005f, 98765.4f, -0.04f};
}

void record_of_ten(benchmark::State& state, const char* layout) {
  // The layout is turned into a Format once, outside the loop, so the timing covers the writing
  // alone.
  const zelm::Format format(layout);
  const auto values = sample_values();
  std::string out;
  // Ten fields of ten characters make 100, so the reserved buffer need not grow while the clock
  // runs.
  out.reserve(256);
  for (auto _ : state) {
    out.clear();
    format.append(out, {std::span<const float>(values)});
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(values.size()));
}

void BM_Record_10F10_3(benchmark::State& state) { record_of_ten(state, "(10F10.3)"); }
void BM_Record_10E10_3(benchmark::State& state) { record_of_ten(state, "(10E10.3)"); }

// A result line as the writers build it: a label, numbers, then the values.
void BM_Record_HruLine(benchmark::State& state) {
  const zelm::Format format("(a4,i5,1x,a5,a4,e10.3,10f10.3)");
  const auto values = sample_values();
  std::string out;
  out.reserve(256);
  for (auto _ : state) {
    out.clear();
    // Five leading items and the ten values of the span make the 15 fields counted below; the line
    // takes 4 + 5 + 1 + 5 + 4 + 10 + 100 = 129 characters, within the reserved 256.
    format.append(out, {"AGRL", 12, "00001", "0001", 1234.5f, std::span<const float>(values)});
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 15);
}

// The writer is a template argument, so each instantiation calls a function fixed at compile time.
template <void (*put)(std::string&, double, int, int)>
void single_fields(benchmark::State& state) {
  const auto values = sample_values();
  std::string out;
  out.reserve(256);
  for (auto _ : state) {
    out.clear();
    // Width 10 with 3 decimals, as in the ten-value record layouts, so the two timings can be
    // compared to see what going through a Format adds.
    for (float v : values) put(out, v, 10, 3);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(values.size()));
}

void BM_put_F10_3(benchmark::State& state) { single_fields<zelm::put_F>(state); }
void BM_put_E10_3(benchmark::State& state) { single_fields<zelm::put_E>(state); }

}  // namespace

BENCHMARK(BM_Record_10F10_3);
BENCHMARK(BM_Record_10E10_3);
BENCHMARK(BM_Record_HruLine);
BENCHMARK(BM_put_F10_3);
BENCHMARK(BM_put_E10_3);
