// Routing steps whose bodies come with their own work; until then they do nothing.
#include "route/reach_stages.hpp"
#include "route/routing.hpp"
#include "state/state.hpp"

namespace zelm {



void route_through_reservoir(State& s) {
  const int res = s.cmd_cur_inum1, in = s.cmd_cur_inum2, out = s.cmd_cur_ic;
  const int parts = s.dim.hydrograph_var_count;
  // Water transferred to the reservoir joins its inflow.
  for (int p = 2; p <= parts; ++p) {
    s.hyd_day(p, in) += s.hyd_pending_transfer(p, res);
    s.hyd_pending_transfer(p, res) = 0.0f;
  }
  for (int p = 1; p <= parts; ++p) s.hyd_day(p, out) = s.hyd_day(p, in);
  if (s.bsn_rain_runoff_route_option >= 3)
    for (int k = 1; k <= s.dim.steps_per_day; ++k)
      for (int p = 1; p <= parts; ++p) s.hyd_step(p, out, k) = s.hyd_step(p, in, k);
}

}  // namespace zelm
