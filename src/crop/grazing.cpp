// One day of grazing on the current HRU: eating, trampling into the residue, and manure.
#include <algorithm>

#include "crop/applied_materials.hpp"
#include "crop/operations.hpp"
#include "crop/plant_day.hpp"
#include "state/state.hpp"

namespace zelm {

namespace {

// Takes up to `amount` from a plant store, never below 0; returns what was taken.
float take_from(float& store, float amount) {
  const float taken = std::clamp(amount, 0.0f, std::max(store, 0.0f));
  store -= taken;
  return taken;
}

void drop_manure(State& s, int j, float m) {
  const int f = s.hru_graze_manure_id(j);
  if (!(m > 0.0f) || !is_fertilizer_record(s, f)) return;
  const float min_n = s.frt_min_n_frac(f), nh4 = s.frt_nh4_frac(f), org_n = s.frt_org_n_frac(f);
  const float min_p = s.frt_min_p_frac(f), org_p = s.frt_org_p_frac(f);
  s.sol_no3(1, j) += (1.0f - nh4) * m * min_n;
  s.sol_nh4(1, j) += nh4 * m * min_n;
  s.sol_solp(1, j) += m * min_p;
  switch (s.bsn_carbon_model) {
    case 0:
      s.sol_fresh_orgn(1, j) += m * org_n;
      s.sol_fop(1, j) += m * org_p;
      break;
    case 1:
      s.sol_manure_n(1, j) += m * org_n;
      s.sol_manure_p(1, j) += m * org_p;
      s.sol_manure_c(1, j) += 10.0f * m * org_n;
      break;
    case 2:
      partition_manure_into_litter(s, j, m, f);
      s.sol_fop(1, j) += m * org_p;
      break;
    default:
      break;
  }
  add_manure_bacteria(s, j, f, m, canopy_catch_share(s.hru_lai(j)));

  s.hru_day_ngrz += (min_n + org_n) * m;
  s.hru_day_pgrz += (min_p + org_p) * m;
  add_fertilizer_to_watershed_sums(s, j, m, min_n, nh4, org_n, min_p, org_p);
}

}  // namespace

// The grazing operation grazes once itself, and when it runs from the day's first call of
// the scheduler the daily step grazes again that day: a grazing of d days grazes on d + 1.
void graze_hru(State& s) {
  const int j = s.current_hru;
  const float before = s.bio_ms(j);
  const float floor = s.hru_graze_min_bio_kgha(j);
  if (before > floor) {
    s.bio_ms(j) = std::max(before - s.hru_graze_eat_kgha(j), floor);
    const float eaten = before - s.bio_ms(j);
    const float eaten_n = take_from(s.hru_plant_n_kgha(j), eaten * s.hru_opt_n_frac(j));
    s.hru_day_graze_eaten_n += eaten_n;
    s.hru_day_graze_eaten_p += take_from(s.hru_plant_p_kgha(j), eaten * s.hru_opt_p_frac(j));
    // The N the animals eat leaves the land; their manure comes back as an application.
    if (s.year_index > s.run_skip_years) add_to_sum(s, s.wshd_graze_eaten_n, eaten_n * s.hru_wshd_frac(j));

    const float left = s.bio_ms(j);
    const float trample = s.hru_graze_trample_kgha(j);
    if (left - trample >= floor) {
      s.bio_ms(j) = left - trample;
      s.sol_rsd(1, j) += trample;
    } else {
      s.bio_ms(j) = floor;
      s.sol_rsd(1, j) += left - floor;
    }
    s.bio_ms(j) = std::max(s.bio_ms(j), 0.0f);
    s.sol_rsd(1, j) = std::max(s.sol_rsd(1, j), 0.0f);

    // The soil gets the nutrients the plant gave up with the trampled biomass.
    const float trampled = left - s.bio_ms(j);
    const float n = take_from(s.hru_plant_n_kgha(j), trampled * s.hru_opt_n_frac(j));
    const float p = take_from(s.hru_plant_p_kgha(j), trampled * s.hru_opt_p_frac(j));
    if (trampled > 0.0f) {
      s.sol_fresh_orgn(1, j) += n;
      if (s.bsn_carbon_model == 2) partition_residue_into_litter(s, j, trampled, n);
      s.sol_fop(1, j) += p;
    }
    if (s.bsn_carbon_model == 2) book_grazing_carbon(s, j, eaten, trampled);

    drop_manure(s, j, s.hru_graze_manure_kgha(j));

    if (before <= 1.0f) {
      s.hru_lai(j) = 0.05f;
      s.phuacc(j) = 0.0f;
    } else {
      s.hru_lai(j) *= s.bio_ms(j) / before;
      s.phuacc(j) *= s.bio_ms(j) / before;
    }

    if (s.year_index > s.run_skip_years) {
      const int k = s.hru_crop_slot(j);
      if (k >= s.acc_crop_yield.lower(1) && k <= s.acc_crop_yield.upper(1))
        s.acc_crop_yield(k, j) += before - s.bio_ms(j);
    }
  }
  // At or past the duration, so that a duration below the count ends too.
  if (s.hru_graze_days(j) >= s.hru_graze_duration(j)) {
    s.hru_graze_days(j) = 0;
    s.hru_graze_on(j) = 0;
  }
}

}  // namespace zelm
