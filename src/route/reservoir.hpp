#pragma once
// The reservoir command and its stages, in the order route_through_reservoir runs them.

namespace zelm {

struct State;

// Transfers into the reservoir join its inflow; the outflow slot and the day record start
// cleared, the day record holding the inflow.
void start_reservoir_day(State& s);

// Surface, precipitation, evaporation, seepage, the outflow rule with its monthly limits and
// the withdrawal, and the settling of sediment, in one step or in the day's sub-daily steps.
void balance_reservoir_water_daily(State& s);
void balance_reservoir_water_subdaily(State& s);

// Settling, algae and release of the nutrients; the pesticide of the water and the bed.
void route_reservoir_nutrients(State& s);
void route_reservoir_pesticide(State& s);

}  // namespace zelm
