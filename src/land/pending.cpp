// Land-phase steps whose bodies come with their own work; until then they do nothing.
#include "land/edge_of_field.hpp"
#include "land/soil_column.hpp"

namespace zelm {

void compute_water_hru_et(State&) {}
void compute_albedo(State&) {}
void compute_soil_temperature(State&) {}
void percolate_soil_water(State&) {}
void compute_potential_evapotranspiration(State&) {}
void compute_actual_evapotranspiration(State&) {}
void update_water_table_depth(State&) {}
void route_shallow_aquifer(State&) {}
void route_deep_aquifer(State&) {}
void compute_groundwater_p(State&) {}
void route_shallow_aquifer_no3(State&) {}
void compute_enrichment_ratio(State&) {}
void reduce_runoff_by_transmission_loss(State&) {}
void compute_rainfall_erosivity(State&) {}
void compute_subdaily_erosion(State&) {}
void compute_usle_c_factor(State&) {}
void compute_musle_sediment(State&) {}
void add_lateral_flow_sediment(State&) {}
void lag_surface_runoff_loads(State&) {}
void lag_subsurface_flow(State&) {}
void apply_consumptive_water_use(State&) {}

void pump_retention_irrigation(State&) {}
void simulate_subbasin_urban_bmps(State&) {}
void apply_filter_strip(State&) {}
void apply_riparian_buffer_no3_removal(State&) {}
void trap_in_filter_strip(State&) {}
void route_grassed_waterway(State&) {}
void apply_user_bmp_removal(State&) {}
void route_hru_wetland(State&) {}
void route_hru_pond_daily(State&) {}
void route_hru_pond_substep(State&) {}
void route_hru_pothole(State&) {}
void cap_hru_loads_at_concentration(State&) {}

}  // namespace zelm
