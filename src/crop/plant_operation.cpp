// Planting: a new growing season on the current HRU.
#include <algorithm>

#include "crop/operations.hpp"
#include "land/curve_number.hpp"
#include "state/state.hpp"

namespace zelm {

void apply_plant_operation(State& s) {
  const int j = s.current_hru;
  const int p = s.hru_plant_id(j);
  s.hru_growing(j) = 1;
  s.phuacc(j) = 0.0f;
  s.hru_dormant(j) = 0;
  s.hru_plant_p_kgha(j) = 0.0f;
  s.hru_plant_n_kgha(j) = 0.0f;
  s.hru_et_sum_mm(j) = 0.0f;
  s.hru_pet_sum_mm(j) = 0.0f;
  s.hru_lai_frac_prev(j) = 0.0f;
  s.hru_lai_at_decline(j) = 0.0f;
  s.hru_harvest_index(j) = 0.0f;
  s.rwtf(j) = 0.0f;
  s.strsw(j) = s.strstmp(j) = s.strsn(j) = s.strsp(j) = s.strsa(j) = 0.0f;
  if (++s.hru_crop_slot(j) > s.hru_crop_slot_count(j)) s.hru_crop_slot(j) = 1;
  // A planting without a leaf area keeps what the HRU had, 0 after a kill.
  if (s.op_lai_init > 0.0f) {
    s.bio_ms(j) = s.op_biomass_init_kgha;
    s.hru_lai(j) = s.op_lai_init;
  }
  const int n = s.hru_layer_count(j);
  const float profile = n >= 1 ? s.sol_depth_mm(n, j) : 0.0f;
  s.hru_max_root_depth_mm(j) = std::min(profile, 1000.0f * s.plt_max_root_depth_m(p));
  if (s.op_curve_number > 0.0f) set_curve_number(s, s.op_curve_number, j);
}

}  // namespace zelm
