#pragma once
// The daily life of the plant on the current HRU: growth, water and nutrient uptake,
// stresses and dormancy.

namespace zelm {

struct State;

void simulate_plant_day(State& s);
void grow_plant(State& s);
void compute_temperature_stress(State& s);
// The stress factor (1 none, 0 full) of a plant holding `actual` of a nutrient whose
// optimal content is `optimal`.
void compute_nutrient_stress(const float& actual, const float& optimal, float& factor);
void compute_plant_water_uptake(State& s);
void take_up_nitrogen(State& s);
void take_up_phosphorus(State& s);
void fix_nitrogen(State& s);
void check_dormancy(State& s);
// Automatic fertilisation of the current HRU's plant.
void apply_auto_fertilizer(State& s);

}  // namespace zelm
