// Management steps whose bodies come with their own work; until then they do nothing.
#include "crop/management.hpp"
#include "crop/operations.hpp"
#include "crop/plant_growth.hpp"

namespace zelm {

void apply_irrigation_operation(State&) {}
void apply_fertilizer_operation(State&) {}
void apply_pesticide_operation(State&) {}
void graze_hru(State&) {}
void apply_auto_fertilizer(State&) {}

}  // namespace zelm
