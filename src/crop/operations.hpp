#pragma once
// The field operations the scheduler performs on the current HRU.

namespace zelm {

struct State;

void apply_plant_operation(State& s);
void apply_irrigation_operation(State& s);
void apply_fertilizer_operation(State& s);
void apply_pesticide_operation(State& s);
void apply_harvest_and_kill_operation(State& s);
// Harvest only: the form that removes yield and residue (parameter 2 is 0) and the form
// that removes the yield alone.
void harvest_only_operation(State& s);
void apply_harvest_only_operation(State& s);
void apply_kill_operation(State& s);
void graze_hru(State& s);
void apply_burn_operation(State& s);

}  // namespace zelm

namespace zelm {

// Fills root_layer_frac with the current HRU's root distribution over its layers for the
// day's root depth; all roots go to layer 1 when the depth is 0.
void compute_root_fractions_by_layer(State& s);

}  // namespace zelm
