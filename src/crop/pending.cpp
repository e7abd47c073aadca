// Management steps whose bodies come with their own work; until then they do nothing.
#include "crop/management.hpp"
#include "crop/plant_day.hpp"
#include "crop/operations.hpp"
#include "crop/plant_growth.hpp"

namespace zelm {

// Empty bodies let the callers link and run. When grow_plant reaches apply_auto_fertilizer, for
// example, it simply goes on with the nutrient uptake and stress factors it has just computed. A
// body added here takes effect at once wherever its function is already called.
void apply_irrigation_operation(State&) {}
void apply_fertilizer_operation(State&) {}
void apply_pesticide_operation(State&) {}
void graze_hru(State&) {}
void apply_auto_fertilizer(State&) {}

void apply_scheduled_conservation_practices(State&) {}
void apply_auto_irrigation(State&) {}
void apply_continuous_fertilizer(State&) {}
void apply_continuous_pesticide(State&) {}
void simulate_septic_biozone(State&) {}
void wash_off_pesticides(State&) {}
void decay_pesticides(State&) {}
void move_pesticides_in_soil(State&) {}
void compute_sediment_pesticide(State&) {}
void compute_hru_water_quality(State&) {}
void simulate_bacteria(State&) {}
void compute_urban_loads_daily(State&) {}
void compute_urban_loads_subdaily(State&) {}

}  // namespace zelm
