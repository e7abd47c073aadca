#pragma once
// The five initialisers the allocation runs once, in this order, after every array exists.
// The arrays carry their start values in their declarations; these steps set what a
// declaration cannot.

namespace zelm {

struct State;

// Sets the operation and planting maxima back to 1 (the tables they sized keep their extents).
void init_arrays_hru_reach(State& s);
void init_arrays_hru_layers(State& s);
void init_arrays_hru_reservoir(State& s);
// Every scalar to its start value, the month-start table, and no sub-daily step until
// the master control file sets one.
void init_run_settings(State& s);
void init_arrays_subbasin_structures(State& s);

}  // namespace zelm
