#pragma once
// The open-water HRU's evaporation, and the consumptive water use of an HRU.

namespace zelm {

struct State;

// Albedo, potential evaporation and evaporation of an HRU whose land cover is open water.
void compute_water_hru_et(State& s);
// The month's daily withdrawals out of the HRU's pond and its shallow and deep aquifers.
void apply_consumptive_water_use(State& s);

}  // namespace zelm
