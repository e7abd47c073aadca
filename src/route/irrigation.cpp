// Irrigation from water bodies, and its application to an HRU.
#include "route/irrigation.hpp"

#include "state/state.hpp"

namespace zelm {

void apply_irrigation_to_hru(State& s, int hru, float depth_mm) {
  const float r = s.hru_cur_irr_runoff_frac(hru);
  const float infiltrating = depth_mm * (1.0f - r);
  s.hru_irr_mm(hru) += infiltrating;
  s.hru_irr_runoff(hru) += depth_mm * r;
  if (s.year_index > s.run_skip_years) {
    s.hru_irr_total_mm(hru) += infiltrating;
    s.hru_irr_count(hru) += 1;
    s.acc_hru_month(22, hru) += infiltrating;
  }
}

void irrigate_hrus_from_reservoir(State&) {}

}  // namespace zelm
