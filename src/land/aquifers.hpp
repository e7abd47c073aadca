#pragma once
// The shallow and deep aquifers of the current HRU and the nutrients of its baseflow.

namespace zelm {

struct State;

// Delayed recharge, the deep share, groundwater height, revap and baseflow.
void route_shallow_aquifer(State& s);
// Return flow of the deep aquifer.
void route_deep_aquifer(State& s);
// Nitrate recharge, and the nitrate carried by baseflow, revap and deep recharge.
void route_shallow_aquifer_no3(State& s);
// Soluble phosphorus of the day's baseflow.
void compute_groundwater_p(State& s);

}  // namespace zelm
