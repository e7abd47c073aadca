// Routing steps whose bodies come with their own work; until then they do nothing.
#include "route/reach_stages.hpp"
#include "route/routing.hpp"
#include "state/state.hpp"

namespace zelm {

void route_reach_pond_with_weir_outlet(State&) {}
void route_reach_pond_with_pipe_outlet(State&) {}
void sum_hru_group_into_hydrograph(State&) {}
void apply_hydrograph_to_hru_group(State&, int) {}
void route_sediment_simplified_bagnold(State&) {}
void route_sediment_bagnold(State&) {}
void route_sediment_kodatie(State&) {}
void route_sediment_molinas_wu(State&) {}
void route_sediment_yang(State&) {}
void route_sediment_subdaily(State&) {}
void transform_water_quality_qual2e(State&) {}
void transform_water_quality_with_stream_temperature(State&) {}
void transform_water_quality_subdaily(State&) {}
void mix_water_quality_daily(State&) {}
void mix_water_quality_subdaily(State&) {}
void route_pesticide_in_reach(State&) {}
void route_pesticide_in_reach_subdaily(State&) {}
void decay_bacteria_in_reach(State&) {}

}  // namespace zelm
