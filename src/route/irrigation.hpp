#pragma once
// Irrigation drawn from the reaches and reservoirs of the routing commands, and the one
// step every irrigation uses to put water on an HRU.

namespace zelm {

struct State;

// Puts `depth_mm` on HRU `hru`: the share `hru_cur_irr_runoff_frac` (set by the caller) runs
// off, the rest infiltrates when the HRU's land phase next runs. Depths applied to one HRU on
// one day add up, so that water drawn twice is also applied twice.
void apply_irrigation_to_hru(State& s, int hru, float depth_mm);

// Serves the HRUs whose irrigation source is the current command's reservoir.
void irrigate_hrus_from_reservoir(State& s);

}  // namespace zelm
