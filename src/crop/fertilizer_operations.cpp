// The scheduled fertiliser and pesticide operations on the current HRU.
#include <algorithm>

#include "crop/applied_materials.hpp"
#include "crop/operations.hpp"
#include "state/state.hpp"

namespace zelm {

namespace {

// The layer a pesticide placed `depth` mm deep goes into: the one whose upper boundary lies
// above the depth and whose bottom lies at or below it. A depth on a boundary goes into the
// layer above it; one at or below the bottom of the profile into the deepest layer, so that
// every application lands somewhere.
int layer_holding(const State& s, int j, float depth) {
  const int n = std::max(1, s.hru_layer_count(j));
  for (int l = 1; l <= n; ++l)
    if (depth <= s.sol_depth_mm(l, j)) return l;
  return n;
}

}  // namespace

void apply_fertilizer_operation(State& s) {
  const int j = s.current_hru;
  const int f = s.op_fert_id;
  const float a = s.op_fert_kgha;
  s.fert_app_no3 = s.fert_app_nh4 = s.fert_app_orgn = s.fert_app_solp = s.fert_app_orgp = 0.0f;
  if (!is_fertilizer_record(s, f)) return;
  const float min_n = s.frt_min_n_frac(f), nh4 = s.frt_nh4_frac(f), org_n = s.frt_org_n_frac(f);
  const float min_p = s.frt_min_p_frac(f), org_p = s.frt_org_p_frac(f);

  // The whole application goes into the second layer; the 10 mm top layer gets none.
  const int l = std::min(2, std::max(1, s.hru_layer_count(j)));
  s.sol_no3(l, j) += a * (1.0f - nh4) * min_n;
  switch (s.bsn_carbon_model) {
    case 0:
      s.sol_fresh_orgn(l, j) += 0.5f * a * org_n;
      s.sol_active_orgn(l, j) += 0.5f * a * org_n;
      s.sol_fop(l, j) += 0.5f * a * org_p;
      s.sol_orgp(l, j) += 0.5f * a * org_p;
      break;
    case 1:
      s.sol_manure_n(l, j) += a * org_n;
      s.sol_manure_c(l, j) += 10.0f * a * org_n;
      s.sol_manure_p(l, j) += a * org_p;
      break;
    case 2:
      s.sol_orgp(l, j) += 0.5f * a * org_p;
      s.sol_fop(l, j) += 0.5f * a * org_p;
      add_fertilizer_to_litter_pools(s, j, l, a, f);
      break;
    default:
      break;
  }
  s.sol_nh4(l, j) += a * nh4 * min_n;
  s.sol_solp(l, j) += a * min_p;

  add_manure_bacteria(s, j, f, a, canopy_catch_share(s.hru_lai(j)));

  s.fert_app_no3 = a * min_n * (1.0f - nh4);
  s.fert_app_nh4 = a * min_n * nh4;
  s.fert_app_orgn = a * org_n;
  s.fert_app_solp = a * min_p;
  s.fert_app_orgp = a * org_p;

  // The operation's own N and P: the continuous applications have their own day values.
  s.hru_day_n_app += a * (min_n + org_n);
  s.hru_day_p_app += a * (min_p + org_p);

  add_fertilizer_to_watershed_sums(s, j, a, min_n, nh4, org_n, min_p, org_p);
}

void apply_pesticide_operation(State& s) {
  const int j = s.current_hru;
  const int p = s.op_pest_id;
  const int k = pesticide_in_use(s, p);
  if (k == 0) return;  // a line without a pesticide applies nothing
  const float e = s.op_pest_kgha * s.pst_app_efficiency(p);
  if (s.op_pest_depth_mm <= 1e-6f) {
    const float c = canopy_catch_share(s.hru_lai(j));
    s.hru_pst_on_plant(k, j) += c * e;
    s.sol_pst_kgha(k, 1, j) += (1.0f - c) * e;
  } else {
    s.sol_pst_kgha(k, layer_holding(s, j, s.op_pest_depth_mm), j) += e;
  }
  if (s.year_index > s.run_skip_years) add_to_sum(s, s.wshd_pst_applied(k), e * s.hru_wshd_frac(j));
}

}  // namespace zelm
