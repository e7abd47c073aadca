// Bacteria of the reach water: the inflow's mix into the water held and die off at a first-order
// rate, corrected for the water temperature, over the time the water spends in the reach.
#include <algorithm>
#include <cmath>

#include "core/water_quality_rates.hpp"
#include "route/reach_stages.hpp"
#include "route/routing.hpp"
#include "state/state.hpp"

namespace zelm {

void decay_bacteria_in_reach(State& s) {
  const int j = s.cmd_cur_inum1, in = s.cmd_cur_inum2;
  const float share = 1.0f - s.cmd_cur_rval;
  const float air_based = reach_water_temperature(s, j);
  const float t = air_based > 0.0f ? air_based : 0.1f;
  const float theta = s.bsn_bact_temp_adj;
  const float kp = correct_rate_for_temperature(s.bsn_rch_bactp_die, theta, t);
  const float klp = correct_rate_for_temperature(s.bsn_rch_bactlp_die, theta, t);

  if (s.bsn_rain_runoff_route_option >= 3) {
    // Each step dies off for its own length; the daily values below stay the day's own.
    const float step_days = static_cast<float>(s.run_step_minutes) / 1440.0f;
    float cp = s.rch_bactp(j), clp = s.rch_bactlp(j);
    for (int i = 1; i <= s.dim.steps_per_day; ++i) {
      const float w = share * s.hyd_step(hyd::water, in, i);
      const float stored = s.rch_step_start_storage_m3(i);
      float p = s.hyd_step(hyd::bactp, in, i) * w + cp * stored;
      float l = s.hyd_step(hyd::bactlp, in, i) * w + clp * stored;
      p = std::max(0.0f, p * std::exp(-kp * step_days));
      l = std::max(0.0f, l * std::exp(-klp * step_days));
      if (w + stored >= 1.0f) {
        s.rch_step_bactp(i) = p / (w + stored);
        s.rch_step_bactlp(i) = l / (w + stored);
      }
      cp = s.rch_step_bactp(i);
      clp = s.rch_step_bactlp(i);
    }
  }

  const float w = share * s.hyd_day(hyd::water, in);
  const float stored = s.rch_day_start_storage_m3;
  const float f = std::min(s.rch_day_travel_time_h / 24.0f, 1.0f);
  float p = s.hyd_day(hyd::bactp, in) * w + s.rch_bactp(j) * stored;
  float l = s.hyd_day(hyd::bactlp, in) * w + s.rch_bactlp(j) * stored;
  p = std::max(0.0f, p * std::exp(-kp * f));
  l = std::max(0.0f, l * std::exp(-klp * f));
  if (p < 1e-6f) p = 0.0f;
  if (l < 1e-6f) l = 0.0f;
  if (w + stored < 1.0f) {
    s.rch_bactp(j) = s.rch_bactlp(j) = 0.0f;
  } else {
    s.rch_bactp(j) = p / (w + stored);
    s.rch_bactlp(j) = l / (w + stored);
  }
}

}  // namespace zelm
