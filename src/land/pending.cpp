// Land-phase steps whose bodies come with their own work; until then they do nothing.
#include "land/edge_of_field.hpp"

namespace zelm {

void pump_retention_irrigation(State&) {}
void simulate_subbasin_urban_bmps(State&) {}
void apply_filter_strip(State&) {}
void apply_riparian_buffer_no3_removal(State&) {}
void trap_in_filter_strip(State&) {}
void route_grassed_waterway(State&) {}
void apply_user_bmp_removal(State&) {}
void cap_hru_loads_at_concentration(State&) {}

}  // namespace zelm
