#pragma once
// The stages of the route command, in the order route_reach runs them.

namespace zelm {

struct State;

// Transfers into the reach join its inflow; the output slot, the step arrays and the
// reach-day values start cleared.
void start_reach_day(State& s);
void clear_reach_steps(State& s);
// Losses into the banks and the deep aquifer, revap and the return flow from the banks.
void exchange_bank_storage(State& s);

void route_sediment_simplified_bagnold(State& s);
void route_sediment_bagnold(State& s);
void route_sediment_kodatie(State& s);
void route_sediment_molinas_wu(State& s);
void route_sediment_yang(State& s);
void route_sediment_subdaily(State& s);
void transform_water_quality_qual2e(State& s);
void transform_water_quality_with_stream_temperature(State& s);
void transform_water_quality_subdaily(State& s);
void mix_water_quality_daily(State& s);
void mix_water_quality_subdaily(State& s);
void route_pesticide_in_reach(State& s);
void route_pesticide_in_reach_subdaily(State& s);
void decay_bacteria_in_reach(State& s);
void irrigate_hrus_from_reach(State& s);
void withdraw_reach_water(State& s);

// The output slot, the reach's day record (and step record) and its monthly sums.
void write_reach_outflow(State& s);
// The water temperature of reach j: from the area-weighted mean air temperature of the HRUs
// of its own subbasin.
float reach_water_temperature(const State& s, int j);

}  // namespace zelm
