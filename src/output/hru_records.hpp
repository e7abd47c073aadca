#pragma once
// The HRU result records of "output.hru", "output2.hru" and "outputb.hru".
#include <array>
#include <cstdint>
#include <string>

namespace zelm {

struct State;

inline constexpr int hru_columns = 78;
using HruColumns = std::array<float, hru_columns + 1>;  // indexed 1..78

// Today's record of the current HRU (text, and binary in pass 1 of the plain variant).
void write_hru_daily_output(State& s);
// HRU 1's soil layers and carbon day under the multi-pool carbon model, in the two carbon
// trace files; written after HRU 1's daily record.
void write_soil_carbon_lines(State& s);
// One record per selected HRU for the run's average year; `years` fills the period field.
void write_hru_average_annual(State& s, float years);

// Whether HRU `j` is among those printed.
bool hru_selected(const State& s, int j);

// A sequential binary record: its byte count, the payload, the count again; all
// little-endian.
void put_binary_record_length(std::string& out, std::uint32_t length);
void put_binary_int(std::string& out, std::int32_t v);
void put_binary_real(std::string& out, float v);

}  // namespace zelm
