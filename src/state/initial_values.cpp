#include "state/initial_values.hpp"

#include "state/clock.hpp"
#include "state/state.hpp"

namespace zelm {

void init_arrays_hru_reach(State& s) {
  // Nothing reads the operation maximum again; the planting maximum bounds the year-end
  // update of the automatic-fertilisation target, which runs once per HRU.
  s.dim.max_mgt_ops = 1;
  s.dim.max_rotation_plantings = 1;
  s.landscape_routing_seen = 0;
}

// The HRU, layer, reservoir and structure values of the next steps all come with their
// array declarations (pot_released 1, sub_bmp_dry_hours 100, ...); the steps stay as the
// points where the start-up order places them.
void init_arrays_hru_layers(State&) {}

void init_arrays_hru_reservoir(State&) {}

void init_run_settings(State& s) {
  // This also sets bsn_rain_runoff_route_option back to 0: from here on the run uses
  // what the readers take from the files, not what the pre-pass saw there.
  init_declared_scalars(s);
  // The pre-pass sized the sub-daily tables; without a step in the master control file
  // the run has no sub-daily steps at all.
  s.dim.steps_per_day = 0;
  fill_month_cum_days(s);
}

void init_arrays_subbasin_structures(State&) {}

}  // namespace zelm
