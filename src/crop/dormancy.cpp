// Dormancy of the growing plant of the current HRU on short days, and its waking.
#include <algorithm>
#include <string_view>

#include "crop/carbon_pools.hpp"
#include "crop/management.hpp"
#include "crop/plant_growth.hpp"
#include "state/state.hpp"

namespace zelm {

namespace {

// The harvest count and biomass sums cover the same years as the harvests': after the
// warm-up years.
void add_to_sums(State& s, int j, float biomass, int harvests) {
  if (s.year_index <= s.run_skip_years) return;
  const int k = s.hru_crop_slot(j);
  // A crop slot outside the arrays skips only the sums per crop; the yearly biomass of the HRU
  // below still counts it, in tonnes.
  if (k >= s.acc_crop_biomass.lower(1) && k <= s.acc_crop_biomass.upper(1)) {
    s.acc_crop_biomass(k, j) += biomass;
    s.acc_crop_harvests(k, j) += harvests;
  }
  s.acc_hru_biomass_year(j) += biomass / 1000.0f;
}

// The multi-pool carbon model takes the shed biomass into its litter pools.
void add_to_litter(State& s, int j, float r, float rn) {
  if (s.bsn_carbon_model != 2) return;
  // Booked here because the partition below moves the residue without touching rsdc.
  s.rsdc(j) += 0.42f * r;
  partition_residue_into_litter(s, j, r, rn);
}

void log_dormancy(State& s, int j, int p, std::string_view label) {
  write_management_record(s, j, s.plt_code(p).view(), label, s.bio_ms(j), {});
}

}  // namespace

void check_dormancy(State& s) {
  const int j = s.current_hru;
  const int p = s.hru_plant_id(j);
  const int cls = s.plt_class(p);
  // Plants of classes 1 and 4 neither enter dormancy nor wake from it.
  if (cls == 1 || cls == 4) return;
  // With a shortest day of 9 h and a threshold of 0.5 h, days under 9.5 h are short. One test
  // serves both falling asleep and waking.
  const bool short_day = s.hru_daylength(j) - s.hru_dormancy_threshold_hr(j) < s.sub_daylength_min(s.hru_subbasin(j));

  if (s.hru_dormant(j) == 0 && short_day) {
    bool entered = false;
    if (cls == 2 || cls == 5) {
      // At stage 0.75 or later the plant stays awake, and nothing is logged.
      if (s.phuacc(j) < 0.75f) {
        s.hru_dormant(j) = 1;
        s.hru_water_stress_factor(j) = 1.0f;
        entered = true;
      }
    } else if (cls == 7) {
      s.hru_dormant(j) = 1;
      const float before = s.bio_ms(j);
      // The leaf mass comes from the biomass before the fall, kept in `before`, because both the
      // sums and the reduction below need that value.
      const float r = before * s.plt_tree_leaf_frac(p);
      // The leaves take no more N and P than the tree holds.
      const float rn = std::clamp(r * s.hru_opt_n_frac(j), 0.0f, std::max(0.0f, s.hru_plant_n_kgha(j)));
      const float rp = std::clamp(r * s.hru_opt_p_frac(j), 0.0f, std::max(0.0f, s.hru_plant_p_kgha(j)));
      add_to_litter(s, j, r, rn);
      s.sol_rsd(1, j) = std::max(0.0f, s.sol_rsd(1, j) + r);
      s.sol_fop(1, j) += rp;
      s.sol_fresh_orgn(1, j) += rn;
      // The tree's whole biomass counts, with one harvest; classes 3 and 6 below book only what
      // they shed, with none.
      add_to_sums(s, j, before, 1);
      s.bio_ms(j) = (1.0f - s.plt_tree_leaf_frac(p)) * before;
      s.hru_plant_n_kgha(j) -= rn;
      s.hru_plant_p_kgha(j) -= rp;
      s.hru_water_stress_factor(j) = 1.0f;
      s.phuacc(j) = 0.0f;
      s.hru_lai_frac_prev(j) = 0.0f;
      s.hru_lai(j) = s.plt_min_lai(p);
      entered = true;
    } else if (cls == 3 || cls == 6) {
      s.hru_dormant(j) = 1;
      const float d = s.plt_dormancy_residue_frac(p);
      // The three amounts are taken before the stores shrink. One share d applies to all, so the
      // plant's N and P contents per kg stay the same: at 0.1, 5000 kg with 100 kg N sheds 500 and
      // 10.
      const float r = s.bio_ms(j) * d;
      const float rn = d * s.hru_plant_n_kgha(j);
      const float rp = d * s.hru_plant_p_kgha(j);
      add_to_litter(s, j, r, rn);
      s.sol_rsd(1, j) = std::max(0.0f, s.sol_rsd(1, j) + r);
      s.sol_fresh_orgn(1, j) += rn;
      s.sol_fop(1, j) += rp;
      s.bio_ms(j) *= 1.0f - d;
      s.hru_plant_n_kgha(j) *= 1.0f - d;
      s.hru_plant_p_kgha(j) *= 1.0f - d;
      s.hru_water_stress_factor(j) = 1.0f;
      add_to_sums(s, j, r, 0);
      entered = true;
    }
    if (entered) log_dormancy(s, j, p, "START-DORM");
    return;
  }

  if (s.hru_dormant(j) == 1 && !short_day) {
    s.hru_dormant(j) = 0;
    // Classes 2 and 5 start their heat units anew on waking. Class 7 did so on entering, and
    // classes 3 and 6 keep theirs.
    if (cls == 2 || cls == 5) s.phuacc(j) = 0.0f;
    log_dormancy(s, j, p, "END-DORM");
  }
}

}  // namespace zelm
