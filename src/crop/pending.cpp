// Management steps whose bodies come with their own work; until then they do nothing.
#include "crop/management.hpp"
#include "crop/plant_day.hpp"
#include "crop/operations.hpp"
#include "crop/plant_growth.hpp"

namespace zelm {

void apply_irrigation_operation(State&) {}
void apply_fertilizer_operation(State&) {}
void apply_pesticide_operation(State&) {}
void graze_hru(State&) {}
void apply_auto_fertilizer(State&) {}

void apply_auto_irrigation(State&) {}
void apply_continuous_fertilizer(State&) {}
void apply_continuous_pesticide(State&) {}
void simulate_soil_carbon_model1(State&) {}
void simulate_soil_carbon_century(State&) {}
void compute_sediment_carbon_century(State&) {}

}  // namespace zelm
