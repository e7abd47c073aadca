// Fertiliser and pesticide applied again and again on the current HRU, at a fixed interval
// over a fixed number of days.
#include <algorithm>

#include "crop/applied_materials.hpp"
#include "crop/management.hpp"
#include "crop/plant_day.hpp"
#include "state/state.hpp"

namespace zelm {

namespace {

constexpr std::string_view no_name = "         ";

void fertilize_layer1(State& s, int j, int f, float m) {
  const float min_n = s.frt_min_n_frac(f), nh4 = s.frt_nh4_frac(f), org_n = s.frt_org_n_frac(f);
  const float min_p = s.frt_min_p_frac(f), org_p = s.frt_org_p_frac(f);
  switch (s.bsn_carbon_model) {
    case 0:
    case 1:
      s.sol_fresh_orgn(1, j) += m * org_n;
      s.sol_fop(1, j) += m * org_p;
      break;
    case 2:
      s.sol_fop(1, j) += m * org_p;
      partition_manure_into_litter(s, j, m, f);
      break;
    default:
      // No soil pools for this model; the bacteria still come.
      add_manure_bacteria(s, j, f, m, canopy_catch_share(s.hru_lai(j)));
      return;
  }
  s.sol_no3(1, j) += (1.0f - nh4) * m * min_n;
  s.sol_nh4(1, j) += nh4 * m * min_n;
  s.sol_solp(1, j) += m * min_p;
  add_manure_bacteria(s, j, f, m, canopy_catch_share(s.hru_lai(j)));
}

}  // namespace

void apply_continuous_fertilizer(State& s) {
  const int j = s.current_hru;
  if (s.hru_cont_fert_since(j) != s.hru_cont_fert_interval(j)) {
    ++s.hru_cont_fert_since(j);
  } else {
    const int f = static_cast<int>(s.hru_cont_fert_id(j));
    const float given = s.hru_cont_fert_kgha(j);
    // An amount of 0 or less counts as an application that adds nothing.
    const float m = is_fertilizer_record(s, f) ? std::max(given, 0.0f) : 0.0f;
    if (m > 0.0f) {
      fertilize_layer1(s, j, f, m);
      const float min_n = s.frt_min_n_frac(f), nh4 = s.frt_nh4_frac(f), org_n = s.frt_org_n_frac(f);
      const float min_p = s.frt_min_p_frac(f), org_p = s.frt_org_p_frac(f);
      s.hru_day_ncfrt += (min_n + org_n) * m;
      s.hru_day_pcfrt += (min_p + org_p) * m;
      add_fertilizer_to_watershed_sums(s, j, m, min_n, nh4, org_n, min_p, org_p);
    }
    s.hru_cont_fert_since(j) = 1;
    ManagementExtras e;
    e.at(mgt_amount, given);
    write_management_record(s, j, no_name, "CONT FERT", s.bio_ms(j), e);
  }
  // At or past the duration: the set-up leaves the count at 1, and a count that has passed
  // the duration must end the action too.
  if (s.hru_cont_fert_days(j) >= s.hru_cont_fert_duration(j)) {
    s.hru_cont_fert_days(j) = 0;
    s.hru_cont_fert_since(j) = 0;
    s.hru_cont_fert_on(j) = 0;
  }
}

void apply_continuous_pesticide(State& s) {
  const int j = s.current_hru;
  if (s.hru_cont_pest_since(j) != s.hru_cont_pest_interval(j)) {
    ++s.hru_cont_pest_since(j);
  } else {
    const int p = static_cast<int>(s.hru_cont_pest_id(j));
    s.hru_cont_pest_since(j) = 1;
    const int k = pesticide_in_use(s, p);
    if (k > 0) {
      const float a = s.hru_cont_pest_kgha(j) * s.pst_app_efficiency(p);
      const float g = canopy_catch_share(s.hru_lai(j));
      s.hru_pst_on_plant(k, j) += g * a;
      s.sol_pst_kgha(k, 1, j) += (1.0f - g) * a;
      if (s.year_index > s.run_skip_years) add_to_sum(s, s.wshd_pst_applied(k), a * s.hru_wshd_frac(j));
    }
    ManagementExtras e;
    e.at(mgt_amount, s.hru_cont_pest_kgha(j));
    e.hru_width = 7;
    write_management_record(s, j, no_name, "CONT PEST", s.bio_ms(j), e);
  }
  if (s.hru_cont_pest_days(j) >= s.hru_cont_pest_duration(j)) {
    s.hru_cont_pest_days(j) = 0;
    s.hru_cont_pest_since(j) = 0;
    s.hru_cont_pest_on(j) = 0;
  }
}

}  // namespace zelm
