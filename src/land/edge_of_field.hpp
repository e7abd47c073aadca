#pragma once
// Impoundments, edge-of-field practices and the urban stormwater basins of a subbasin.
// Each works on current_hru, except the two basin routines, which work on the subbasin of
// the running command.

namespace zelm {

struct State;

void pump_retention_irrigation(State& s);
void simulate_subbasin_urban_bmps(State& s);
void apply_filter_strip(State& s);
void apply_riparian_buffer_no3_removal(State& s);
void trap_in_filter_strip(State& s);
void route_grassed_waterway(State& s);
void apply_user_bmp_removal(State& s);
void route_hru_wetland(State& s);
void route_hru_pond_daily(State& s);
void route_hru_pond_substep(State& s);
void route_hru_pothole(State& s);
void cap_hru_loads_at_concentration(State& s);

}  // namespace zelm
