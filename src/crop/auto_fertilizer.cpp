// Automatic nitrogen fertilisation of a stressed plant on the current HRU.
#include <algorithm>

#include "crop/applied_materials.hpp"
#include "crop/management.hpp"
#include "crop/plant_growth.hpp"
#include "state/state.hpp"

namespace zelm {

void apply_auto_fertilizer(State& s) {
  const int j = s.current_hru;
  if (!(s.hru_n_stress_factor(j) < s.hru_auto_n_stress_threshold(j))) return;
  const int f = s.hru_auto_fert_id(j);
  if (!is_fertilizer_record(s, f)) return;
  const float max_app = s.hru_auto_n_max_app_kgha(j);
  const bool target_rule = s.hru_auto_fert_method(j) == 0;

  float n = 0.0f;
  if (target_rule) {
    float mineral = 0.0f;
    for (int l = 1; l <= s.hru_layer_count(j); ++l) mineral += s.sol_no3(l, j) + s.sol_nh4(l, j);
    n = std::clamp(s.hru_auto_n_target(j) - mineral - s.hru_plant_n_kgha(j), 0.0f, max_app);
  } else {
    n = std::clamp((1.0f - s.phuacc(j)) * max_app, 0.0f, max_app);
  }

  // A fertiliser without mineral N cannot deliver the amount: nothing is applied and the
  // year's sum does not grow for it.
  const float min_n = s.frt_min_n_frac(f);
  if (min_n <= 0.0001f) return;

  // The year's limit: the application that reaches it is cut to what still fits, taken as
  // the room left so that a year at its limit gets exactly nothing.
  const float limit = s.hru_auto_n_max_year_kgha(j);
  float& year_sum = s.hru_auto_n_year_kgha(j);
  const float room = limit - year_sum;
  if (n >= room) {
    n = room;
    year_sum = limit;
    if (target_rule) n = std::max(n, 0.0f);
  } else {
    year_sum += n;
  }
  if (n <= 1e-6f) return;

  const float m = n / min_n;
  const float nh4 = s.frt_nh4_frac(f), org_n = s.frt_org_n_frac(f), org_p = s.frt_org_p_frac(f);
  // A phosphorus-stressed plant gets mineral P at a seventh of the mineral N.
  const float min_p = s.hru_p_stress_factor(j) > 0.75f ? s.frt_min_p_frac(f) : min_n / 7.0f;

  // Into the surface soil, split by the soluble fraction; nothing lands on the foliage.
  const float soluble = s.frt_bact_soluble_frac(f);
  s.hru_bactp_sorb(j) += (1.0f - soluble) * s.frt_bactp(f) * m;
  s.hru_bactp_sol(j) += soluble * s.frt_bactp(f) * m;
  s.hru_bactlp_sorb(j) += (1.0f - soluble) * s.frt_bactlp(f) * m;
  s.hru_bactlp_sol(j) += soluble * s.frt_bactlp(f) * m;

  const float surface = s.hru_auto_fert_surface_frac(j);
  for (int l = 1; l <= 2; ++l) {
    const float x = (l == 1 ? surface : 1.0f - surface) * m;
    s.sol_no3(l, j) += x * min_n * (1.0f - nh4);
    s.sol_nh4(l, j) += x * min_n * nh4;
    switch (s.bsn_carbon_model) {
      case 0:
        s.sol_fresh_orgn(l, j) += 0.5f * x * org_n;
        s.sol_active_orgn(l, j) += 0.5f * x * org_n;
        s.sol_fop(l, j) += 0.5f * x * org_p;
        s.sol_orgp(l, j) += 0.5f * x * org_p;
        break;
      case 1:
        s.sol_manure_c(l, j) += 10.0f * x * org_n;
        s.sol_manure_n(l, j) += x * org_n;
        s.sol_manure_p(l, j) += x * org_p;
        break;
      case 2:
        s.sol_fop(l, j) += 0.5f * x * org_p;
        s.sol_orgp(l, j) += 0.5f * x * org_p;
        add_fertilizer_to_litter_pools(s, j, l, x, f);
        break;
      default:
        break;
    }
    s.sol_solp(l, j) += x * min_p;
  }

  s.hru_day_nauto += (min_n + org_n) * m;
  s.hru_day_pauto += (min_p + org_p) * m;

  add_fertilizer_to_watershed_sums(s, j, m, min_n, nh4, org_n, min_p, org_p);

  ManagementExtras e;
  e.at(mgt_amount, m)
      .at(mgt_strsn, m * min_n * (1.0f - nh4))
      .at(mgt_strsp, m * min_n * nh4)
      .at(mgt_strstmp, m * org_n)
      .at(mgt_strsw, m * min_p)
      .at(mgt_strsa, m * org_p);
  write_management_record(s, j, "         ", "AUTOFERT", s.bio_ms(j), e);
}

}  // namespace zelm
