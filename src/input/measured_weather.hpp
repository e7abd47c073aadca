#pragma once
// Checks of the measured weather set-up made while the subbasins are read.
#include "io/text_input.hpp"

namespace zelm {

// A subbasin's gauge of a measured series (source 1) must be one of the series' gauges,
// 1 to `count`; the error names the subbasin file and the line just read.
void check_weather_gauge(const TextInput& in, int source, int gauge, int count, const char* series);

struct State;
// Measured wind is read only for the Penman-Monteith potential ET.
bool measured_wind_is_read(const State& s);

// Between passes: every measured weather file back behind its header lines, and every
// first-read flag set, so that the next pass searches for its start date again.
void rewind_measured_weather_files(State& s);

}  // namespace zelm
