// Management steps whose bodies come with their own work; until then they do nothing.
#include "crop/management.hpp"
#include "crop/plant_day.hpp"
#include "crop/operations.hpp"
#include "crop/plant_growth.hpp"
#include "crop/applied_materials.hpp"

namespace zelm {

void apply_scheduled_conservation_practices(State&) {}
void mineralize_nutrients_static(State&) {}
void simulate_soil_carbon_model1(State&) {}
void simulate_soil_carbon_century(State&) {}
void nitrify_and_volatilize(State&) {}
void balance_mineral_phosphorus(State&) {}
void balance_mineral_phosphorus_dynamic(State&) {}
void simulate_septic_biozone(State&) {}
void wash_off_pesticides(State&) {}
void decay_pesticides(State&) {}
void move_pesticides_in_soil(State&) {}
void compute_sediment_pesticide(State&) {}
void compute_sediment_organic_nitrogen(State&) {}
void compute_sediment_organic_nitrogen_model1(State&) {}
void compute_sediment_carbon_century(State&) {}
void compute_sediment_phosphorus(State&) {}
void add_nitrogen_deposition(State&) {}
void move_nitrate(State&) {}
void move_soluble_phosphorus(State&) {}
void compute_hru_water_quality(State&) {}
void simulate_bacteria(State&) {}
void compute_urban_loads_daily(State&) {}
void compute_urban_loads_subdaily(State&) {}

// The multi-pool carbon model's share of the applied materials.
void add_fertilizer_to_litter_pools(State&, int, int, float, int) {}
void partition_manure_into_litter(State&, int, float, int) {}
void partition_residue_into_litter(State&, int, float, float) {}
void book_grazing_carbon(State&, int, float, float) {}

}  // namespace zelm
