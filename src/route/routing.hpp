#pragma once
// The daily routing command list and the commands that work on the hydrograph store.

namespace zelm {

struct State;

// Hydrograph parts (1-based) that more than one command names.
namespace hyd {
inline constexpr int temperature = 1, water = 2, sediment = 3, orgn = 4, orgp = 5, no3 = 6, minp = 7;
inline constexpr int solpst = 11, sorpst = 12, chla = 13, nh4 = 14, no2 = 15, cbod = 16, disox = 17;
inline constexpr int bactp = 18, bactlp = 19, cmetal1 = 20, cmetal2 = 21, cmetal3 = 22;
inline constexpr int sand = 23, silt = 24, clay = 25, small_agg = 26, large_agg = 27, gravel = 28;
inline constexpr int surq = 29, latq = 30, tile = 31, gw = 32, spare = 33;
}  // namespace hyd

// Runs the routing command list once for the day.
void execute_routing_commands(State& s);
// Makes row `row` of the command list the current command (its code, slots and numbers).
void take_command_row(State& s, int row);

// Adds the day's water, sediment, nutrients and pesticides of the current output slot into
// its run totals.
void accumulate_hydrograph_summary(State& s);
// One "hourq.out" line per sub-daily step of the current output slot.
void print_subdaily_flow(State& s);

// Codes 5, 4 and 12.
void add_two_hydrographs(State& s);
void transfer_water(State& s);
void aerate_hydrograph_at_structure(State& s);
// Adds what transfers left for reach or reservoir `dest` (parts 2 to 33) to the day values of
// its inflow slot and, under sub-daily routing, evenly to the slot's steps; the row is cleared.
void join_pending_transfer(State& s, int dest, int slot);


// Codes 9 and 14.
void save_hydrograph_loads(State& s);
void save_hydrograph_concentrations(State& s);

// Codes 11, 8, 7, 10, 6 and 13.
void load_constant_point_source(State& s);
void load_annual_point_source(State& s);
void load_monthly_point_source(State& s);
void read_daily_point_source(State& s);
void read_subdaily_point_source(State& s);
void read_dated_daily_inflow(State& s);

// Code 2.
void route_reach(State& s);

// Commands whose work comes with other parts of the system (empty or pass-through until then).
void execute_subbasin_command(State& s);
void route_reach_pond_with_weir_outlet(State& s);
void route_reach_pond_with_pipe_outlet(State& s);
void route_through_reservoir(State& s);
void sum_hru_group_into_hydrograph(State& s);
void apply_hydrograph_to_hru_group(State& s, int group);

}  // namespace zelm
