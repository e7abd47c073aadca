// Management steps whose bodies come with their own work; until then they do nothing.
#include "crop/management.hpp"
#include "crop/plant_day.hpp"
#include "crop/operations.hpp"
#include "crop/plant_growth.hpp"
#include "crop/applied_materials.hpp"

namespace zelm {


void simulate_soil_carbon_model1(State&) {}
void simulate_soil_carbon_century(State&) {}
void compute_sediment_carbon_century(State&) {}

// The multi-pool carbon model's share of the applied materials.
void add_fertilizer_to_litter_pools(State&, int, int, float, int) {}
void partition_manure_into_litter(State&, int, float, int) {}
void partition_residue_into_litter(State&, int, float, float) {}
void book_grazing_carbon(State&, int, float, float) {}

}  // namespace zelm
