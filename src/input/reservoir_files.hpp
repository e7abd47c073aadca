#pragma once
// The reservoir file and the reservoir water-quality file of a reservoir command. They work
// on the reservoir inum1 of the command row being read (cmd_index), read the stream opened for
// them (FileRole::reservoir_file, FileRole::reservoir_quality_file) and close it.

namespace zelm {

struct State;

// Header lines of a reservoir's daily outflow file (outflow method 3).
inline constexpr int daily_outflow_header_lines = 1;

// Operation dates, spillways, initial storage and sediment, release tables, outflow method,
// withdrawals and evaporation, converted to m3, m3/day and t/m3, with the surface-area law
// and the sediment constants. Opens the daily outflow file of outflow method 3
// (FileRole::reservoir_daily_outflow, by reservoir number) past its header line, and reads
// the monthly outflow file of method 1. Either method without its file is an input error.
void read_reservoir_file(State& s);
// Nutrient settling, algae and pesticide parameters and the initial nutrient and pesticide
// contents. Needs the reservoir's volume and area law.
void read_reservoir_quality_file(State& s);
// Replaces the quality parameters left at 1e-6 or below by their defaults.
void default_reservoir_quality_parameters(State& s);

}  // namespace zelm
