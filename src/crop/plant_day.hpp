#pragma once
// Plants, management, soil chemistry, pesticides and bacteria of an HRU's day. Each works
// on current_hru.

namespace zelm {

struct State;

void apply_scheduled_conservation_practices(State& s);
// Fills the 13 rating values of current_hru's grassed waterway from its section.
void build_waterway_rating(State& s);
void apply_auto_irrigation(State& s);
void apply_continuous_fertilizer(State& s);
void apply_continuous_pesticide(State& s);
void graze_hru(State& s);
void simulate_plant_day(State& s);
void check_dormancy(State& s);
void mineralize_nutrients_static(State& s);
void simulate_soil_carbon_model1(State& s);
void simulate_soil_carbon_century(State& s);
void nitrify_and_volatilize(State& s);
void balance_mineral_phosphorus(State& s);
void balance_mineral_phosphorus_dynamic(State& s);
void simulate_septic_biozone(State& s);
void wash_off_pesticides(State& s);
void decay_pesticides(State& s);
void move_pesticides_in_soil(State& s);
void compute_sediment_pesticide(State& s);
void compute_sediment_organic_nitrogen(State& s);
void compute_sediment_organic_nitrogen_model1(State& s);
void compute_sediment_carbon_century(State& s);
void compute_sediment_phosphorus(State& s);
void add_nitrogen_deposition(State& s);
void move_nitrate(State& s);
void move_soluble_phosphorus(State& s);
void compute_hru_water_quality(State& s);
void simulate_bacteria(State& s);
void compute_urban_loads_daily(State& s);
void compute_urban_loads_subdaily(State& s);

}  // namespace zelm
