// Land-phase steps whose bodies come with their own work; until then they do nothing.
#include "land/edge_of_field.hpp"

namespace zelm {

void route_hru_wetland(State&) {}
void route_hru_pond_daily(State&) {}
void route_hru_pond_substep(State&) {}
void route_hru_pothole(State&) {}

}  // namespace zelm
