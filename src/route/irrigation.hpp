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

// Every reach command refreshes each HRU's current source (irrsc, irrno,
// hru_cur_irr_runoff_frac) from the HRU's own settings and state. The refresh only changes
// something for an HRU whose state changed since it was last refreshed, so the reach commands
// refresh just the HRUs marked stale, and find the HRUs they serve in lists by source kept
// in step with irrsc and irrno. The lists are rebuilt, and every HRU marked stale, when a day's
// commands begin (`irr_sources_listed` set to 0), which covers whatever the readers and the
// work between the commands changed.

// Sets HRU `hru`'s current source, keeping the lists in step.
void set_irrigation_source(State& s, int hru, int source, int number);

// Marks HRU `hru` for a refresh before the next reach serves any HRU: to be called by every
// command that may change the HRU's soil water, stresses or irrigation settings.
void mark_irrigation_source_stale(State& s, int hru);

}  // namespace zelm
