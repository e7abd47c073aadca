// Shared pieces of the fertiliser, manure and pesticide applications.
#include "crop/applied_materials.hpp"

#include <algorithm>
#include <cmath>

#include "state/state.hpp"

namespace zelm {

// At a leaf area of 1.5 the erfc argument is close to 0, so the share is about (1.995 - 1) / 2.1 =
// 0.47; for a large lai erfc goes to 0 and the share to 0.95.
float canopy_catch_share(float lai) {
  // 1.99532 is 1 + erf(2): the share is 0 at a leaf area of 0 up to rounding, which the
  // floor removes.
  const float c = (1.99532f - std::erfc(1.333f * lai - 2.0f)) / 2.1f;
  return std::max(c, 0.0f);
}

bool is_fertilizer_record(const State& s, int f) {
  return f >= s.frt_min_n_frac.lower(1) && f <= s.frt_min_n_frac.upper(1);
}

bool is_pesticide_record(const State& s, int p) {
  return p >= s.pst_used_index.lower(1) && p <= s.pst_used_index.upper(1);
}

int pesticide_in_use(const State& s, int p) {
  // The record check has to come first, because p is the index of the read that follows.
  if (!is_pesticide_record(s, p)) return 0;
  const int k = s.pst_used_index(p);
  // A position outside the plant stock array also counts as not in use, so a non-zero result can
  // index that array.
  return k >= s.hru_pst_on_plant.lower(1) && k <= s.hru_pst_on_plant.upper(1) ? k : 0;
}

void add_manure_bacteria(State& s, int j, int f, float mass, float catch_share) {
  const float carrying = s.bsn_bact_manure_frac * mass / 1000.0f;
  const float bactp = 100.0f * s.frt_bactp(f) * carrying;
  const float bactlp = 100.0f * s.frt_bactlp(f) * carrying;
  const float soluble = s.frt_bact_soluble_frac(f);
  s.hru_bactp_foliage(j) += catch_share * bactp;
  s.hru_bactlp_foliage(j) += catch_share * bactlp;
  // With a catch share of 0.3 and a soluble fraction of 0.9, 100 units split into 30 on the
  // foliage, 63 in solution and 7 sorbed.
  const float soil_p = (1.0f - catch_share) * bactp;
  const float soil_lp = (1.0f - catch_share) * bactlp;
  s.hru_bactp_sol(j) += soluble * soil_p;
  s.hru_bactp_sorb(j) += (1.0f - soluble) * soil_p;
  s.hru_bactlp_sol(j) += soluble * soil_lp;
  s.hru_bactlp_sorb(j) += (1.0f - soluble) * soil_lp;
}

void add_fertilizer_to_watershed_sums(State& s, int j, float mass, float min_n, float nh4, float org_n, float min_p,
                                      float org_p) {
  // With two skipped years the sums begin in year 3.
  if (s.year_index <= s.run_skip_years) return;
  // Weighting by the HRU's share of the watershed turns kg/ha on the HRU into kg/ha over the whole
  // basin.
  const float w = mass * s.hru_wshd_frac(j);
  add_to_sum(s, s.wshd_fert_n, w * (min_n + org_n));
  add_to_sum(s, s.wshd_fert_orgn, w * org_n);
  add_to_sum(s, s.wshd_fert_no3, w * min_n * (1.0f - nh4));
  add_to_sum(s, s.wshd_fert_nh4, w * min_n * nh4);
  add_to_sum(s, s.wshd_fert_p, w * (min_p + org_p));
  add_to_sum(s, s.wshd_fert_orgp, w * org_p);
  add_to_sum(s, s.wshd_fert_minp, w * min_p);
}

}  // namespace zelm
