#pragma once
// The soil column of the current HRU over its day: evapotranspiration, soil temperature and
// albedo, percolation and lateral flow, tile drains.
//
// Every routine works on s.current_hru and the day's values of the HRU.

namespace zelm {

struct State;

// Potential ET of the day by the basin's method, the vapour pressure deficit and, under
// Penman-Monteith, the largest plant transpiration.
void compute_potential_evapotranspiration(State& s);
// Canopy evaporation, the transpiration/soil split, snow sublimation and the evaporation
// drawn from each soil layer, with the nitrate it carries up.
void compute_actual_evapotranspiration(State& s);
// Climatic water-table depth moved toward the target set by the last 30 days' balance.
void update_water_table_depth(State& s);

// Albedo of the day from snow, plant cover and the soil.
void compute_albedo(State& s);
// Every soil layer's temperature moved toward its value between the surface and the
// mean annual air temperature.
void compute_soil_temperature(State& s);

}  // namespace zelm
