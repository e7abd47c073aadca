#pragma once
// Reading helpers shared by the subbasin file and the files of its HRUs.
#include <span>
#include <string>
#include <string_view>

#include "io/file_name.hpp"
#include "io/text_input.hpp"
#include "state/state.hpp"

namespace zelm::hru_input {

// A free-format value file described line by line: a skipped line is read and discarded,
// a value line gives its first value (a line of blanks passes the value to the next line).
enum class LineKind { skip, real, integer };

struct ValueLine {
  LineKind kind = LineKind::skip;
  Array1<float> State::*real = nullptr;  // the HRU array the value goes to; null: left to the caller
  Array1<int> State::*integer = nullptr;
};

constexpr ValueLine skip_line() { return {}; }
constexpr ValueLine real_line(Array1<float> State::*m = nullptr) { return {LineKind::real, m, nullptr}; }
constexpr ValueLine int_line(Array1<int> State::*m = nullptr) { return {LineKind::integer, nullptr, m}; }

// What a value file held, by line number of the table (1 for the table's first line).
struct LineValues {
  static constexpr int most = 40;
  float real[most + 1] = {};
  int integer[most + 1] = {};
  int at[most + 1] = {};  // line of the file the value was found on; 0 when not reached
  int last = 0;           // last table line read
};

// Reads table lines first..last (numbered from 1) into HRU j and into `values`. Lines up to
// `mandatory` must be there; after it the end of the file ends the reading quietly. Returns
// false when the file ended before `last`.
bool read_value_lines(State& s, TextInput& in, int j, std::span<const ValueLine> table, int first, int last,
                      int mandatory, LineValues& values);

}  // namespace zelm::hru_input
