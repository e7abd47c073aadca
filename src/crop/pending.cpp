// Management steps whose bodies come with their own work; until then they do nothing.
#include "crop/management.hpp"
#include "crop/operations.hpp"

namespace zelm {

void mix_soil_layers(State&, int, float) {}
void apply_plant_operation(State&) {}
void apply_irrigation_operation(State&) {}
void apply_fertilizer_operation(State&) {}
void apply_pesticide_operation(State&) {}
void apply_harvest_and_kill_operation(State&) {}
void harvest_only_operation(State&) {}
void apply_harvest_only_operation(State&) {}
void apply_kill_operation(State&) {}
void graze_hru(State&) {}
void apply_burn_operation(State&) {}

}  // namespace zelm
