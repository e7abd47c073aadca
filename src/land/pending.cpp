// Land-phase steps whose bodies come with their own work; until then they do nothing.
#include "land/edge_of_field.hpp"

namespace zelm {

void pump_retention_irrigation(State&) {}
void simulate_subbasin_urban_bmps(State&) {}

}  // namespace zelm
