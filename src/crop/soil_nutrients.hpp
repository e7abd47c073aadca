#pragma once
// Helpers shared by the soil nitrogen, phosphorus and sediment-nutrient routines.

namespace zelm {

struct State;

// Share of the lateral-flow nitrate that a riparian buffer of the width (m) removes, 0 to 1.
float buffer_no3_removal(float width_m);

// Soil mass of layer k of HRU j, kg/ha, net of rock: the mass carbon model 1 turns its
// percentages into pools with.
float layer_soil_mass_kgha(const State& s, int k, int j);

}  // namespace zelm
