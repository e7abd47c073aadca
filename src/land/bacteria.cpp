// Persistent and less-persistent bacteria on the foliage, in the soil solution and sorbed to
// the surface soil: wash-off, net die-off, and the bacteria that leave the surface layer.
#include <algorithm>
#include <cmath>

#include "core/water_quality_rates.hpp"
#include "crop/plant_day.hpp"
#include "land/subbasin_command.hpp"
#include "state/state.hpp"

namespace zelm {

namespace {

void floor_tiny(float& pool) {
  if (pool < 1e-6f) pool = 0.0f;
}

// Moves the washed-off share of the foliage into the soil solution.
void wash_off(float& foliage, float& solution, float frac) {
  const float w = std::min(frac * foliage, foliage);
  foliage -= w;
  solution += w;
}

// Net die-off of one pool over the day, at the day's temperature factor theta^(T - 20); a
// negative net rate lets it grow. A pool left below the threshold is emptied.
void die_off(float& pool, float net_rate, float temp_factor, float threshold) {
  const float k = net_rate * temp_factor;
  float left = std::max(0.0f, pool * std::exp(-k) - threshold);
  if (left < threshold) left = 0.0f;
  pool = left;
}

// Takes up to the whole pool; never a negative amount.
float take(float& pool, float amount) {
  const float t = std::clamp(amount, 0.0f, pool);
  pool -= t;
  return t;
}

float safe_ratio(float num, float den) { return den > 0.0f ? num / den : 0.0f; }

}  // namespace

void simulate_bacteria(State& s) {
  const int j = s.current_hru;
  float& p_fol = s.hru_bactp_foliage(j);
  float& lp_fol = s.hru_bactlp_foliage(j);
  float& p_sol = s.hru_bactp_sol(j);
  float& lp_sol = s.hru_bactlp_sol(j);
  float& p_sorb = s.hru_bactp_sorb(j);
  float& lp_sorb = s.hru_bactlp_sorb(j);

  for (float* pool : {&lp_sorb, &lp_sol, &p_sol, &p_sorb, &p_fol}) floor_tiny(*pool);

  if (rain_washes_foliage(s.hru_day_precip_net)) {
    wash_off(p_fol, p_sol, s.bsn_bactp_washoff_frac);
    wash_off(lp_fol, lp_sol, s.bsn_bactlp_washoff_frac);
  }

  // One factor for the six pools: the same rate correction, its power taken once.
  const float factor = correct_rate_for_temperature(1.0f, s.bsn_bact_temp_adj, s.hru_tmp_av(j));
  const float p_min = s.bsn_bactp_min, lp_min = s.bsn_bactlp_min;
  die_off(p_fol, s.bsn_bactp_net_die_foliage, factor, p_min);
  die_off(lp_fol, s.bsn_bactlp_net_die_foliage, factor, lp_min);
  const float p_sol_before = p_sol, lp_sol_before = lp_sol;
  const float p_sorb_before = p_sorb, lp_sorb_before = lp_sorb;
  die_off(p_sol, s.bsn_bactp_net_die_sol, factor, p_min);
  die_off(lp_sol, s.bsn_bactlp_net_die_sol, factor, lp_min);
  die_off(p_sorb, s.bsn_bactp_net_die_sorbed, factor, p_min);
  die_off(lp_sorb, s.bsn_bactlp_net_die_sorbed, factor, lp_min);

  // Surface runoff takes the solution share of the water that runs off.
  const float surq = s.hru_surq_gen(j);
  const float runoff_den = s.sol_bulk_density(1, j) * s.sol_depth_mm(1, j) * s.bsn_bact_partition_coef;
  s.hru_day_bactp_surq = take(p_sol, safe_ratio(p_sol * surq, runoff_den));
  s.hru_day_bactlp_surq = take(lp_sol, safe_ratio(lp_sol * surq, runoff_den));

  // Eroded soil carries the sorbed bacteria, enriched like the other sorbed loads.
  const float er = s.hru_day_enrich_ratio;
  if (er > 0.0f) {
    const float layer_mass = s.sol_bulk_density(1, j) * s.sol_depth_mm(1, j) / 1000.0f;
    const float per_sorbed = safe_ratio(er, layer_mass) * 0.0001f * safe_ratio(s.hru_sed_yield(j), s.hru_area_ha(j));
    s.hru_day_bactp_sed = take(p_sorb, p_sorb * per_sorbed);
    s.hru_day_bactlp_sed = take(lp_sorb, lp_sorb * per_sorbed);
  }

  // Percolation out of the surface layer.
  const float perc_den = s.sol_dry_mass(1, j) / 1000.0f * s.bsn_bact_perco_coef;
  const float perc = s.sol_perc(1, j);
  s.hru_day_bactp_perc = take(p_sol, safe_ratio(p_sol * perc, perc_den));
  s.hru_day_bactlp_perc = take(lp_sol, safe_ratio(lp_sol * perc, perc_den));

  if (s.year_index > s.run_skip_years) {
    // Each count lands in one total: the die-off totals hold the net die-off alone, the
    // losses with runoff, sediment and percolation their own totals.
    const float f = s.hru_wshd_frac(j);
    const float p_sol_died = p_sol_before - (p_sol + s.hru_day_bactp_surq + s.hru_day_bactp_perc);
    const float lp_sol_died = lp_sol_before - (lp_sol + s.hru_day_bactlp_surq + s.hru_day_bactlp_perc);
    add_to_sum(s, s.wshd_bactp_diegro_sol, p_sol_died * f);
    add_to_sum(s, s.wshd_bactlp_diegro_sol, lp_sol_died * f);
    add_to_sum(s, s.wshd_bactp_diegro_sorbed, (p_sorb_before - (p_sorb + s.hru_day_bactp_sed)) * f);
    add_to_sum(s, s.wshd_bactlp_diegro_sorbed, (lp_sorb_before - (lp_sorb + s.hru_day_bactlp_sed)) * f);
    add_to_sum(s, s.wshd_bactp_surq, s.hru_day_bactp_surq * f);
    add_to_sum(s, s.wshd_bactlp_surq, s.hru_day_bactlp_surq * f);
    add_to_sum(s, s.wshd_bactp_sed, s.hru_day_bactp_sed * f);
    add_to_sum(s, s.wshd_bactlp_sed, s.hru_day_bactlp_sed * f);
    add_to_sum(s, s.wshd_bactp_incorp, s.hru_day_bactp_perc * f);
    add_to_sum(s, s.wshd_bactlp_incorp, s.hru_day_bactlp_perc * f);
  }
}

}  // namespace zelm
