// Routing steps whose bodies come with their own work; until then they do nothing.
#include "route/reach_stages.hpp"
#include "route/routing.hpp"
#include "state/state.hpp"

namespace zelm {

void transform_water_quality_qual2e(State&) {}
void transform_water_quality_with_stream_temperature(State&) {}
void transform_water_quality_subdaily(State&) {}
void mix_water_quality_daily(State&) {}
void mix_water_quality_subdaily(State&) {}
void route_pesticide_in_reach(State&) {}
void route_pesticide_in_reach_subdaily(State&) {}
void decay_bacteria_in_reach(State&) {}

}  // namespace zelm
