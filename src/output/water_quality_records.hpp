#pragma once
// The records of "output.wql": per reach and day the water temperature, the inflow and outflow
// concentrations of the reacting constituents, the oxygen saturation, the inflow volume and the
// travel time.
#include <array>

namespace zelm {

struct State;

using WaterQualityRecord = std::array<float, 22>;

// One record of reach j for today, when "output.wql" is open.
void write_water_quality_record(State& s, int j, const WaterQualityRecord& values);

}  // namespace zelm
