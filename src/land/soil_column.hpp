#pragma once
// The soil-column processes of an HRU's day: energy, water movement, erosion, aquifers,
// the runoff and lateral-flow lags and water use. Each works on current_hru.

namespace zelm {

struct State;

void compute_water_hru_et(State& s);
void compute_albedo(State& s);
void compute_soil_temperature(State& s);
void percolate_soil_water(State& s);
void compute_potential_evapotranspiration(State& s);
void compute_actual_evapotranspiration(State& s);
void update_water_table_depth(State& s);
void route_shallow_aquifer(State& s);
void route_deep_aquifer(State& s);
void compute_groundwater_p(State& s);
void route_shallow_aquifer_no3(State& s);
void compute_enrichment_ratio(State& s);
void reduce_runoff_by_transmission_loss(State& s);
void compute_rainfall_erosivity(State& s);
void compute_subdaily_erosion(State& s);
void compute_usle_c_factor(State& s);
void compute_musle_sediment(State& s);
void add_lateral_flow_sediment(State& s);
void lag_surface_runoff_loads(State& s);
void lag_subsurface_flow(State& s);
void apply_consumptive_water_use(State& s);

}  // namespace zelm
