// Pesticides on the foliage and in the soil layers of an HRU: wash-off by rain, decay, the
// dissolved share carried by the water, and the sorbed share of the top layer carried off
// with the eroded soil.
#include <algorithm>
#include <cmath>

#include "crop/plant_day.hpp"
#include "state/state.hpp"

namespace zelm {

namespace {

// Below this amount, kg/ha, a pesticide neither washes off, decays nor moves.
constexpr float least_amount = 1e-4f;

// Calls `f(k, record)` for each pesticide in use of the current HRU, when it has any.
template <class F>
void for_each_pesticide(const State& s, F&& f) {
  if (s.hru_pest_flag(s.current_hru) == 0) return;
  const int used = std::min(s.pst_used_count, s.pst_used_list.upper(1));
  for (int k = 1; k <= used; ++k) {
    const int record = s.pst_used_list(k);
    if (record > 0) f(k, record);
  }
}

float take(float& amount, float wanted) {
  const float t = std::min(wanted, amount);
  amount -= t;
  return t;
}

}  // namespace

void wash_off_pesticides(State& s) {
  const int j = s.current_hru;
  for_each_pesticide(s, [&](int k, int record) {
    float& foliage = s.hru_pst_on_plant(k, j);
    if (foliage < least_amount) return;
    s.sol_pst_kgha(k, 1, j) += take(foliage, s.pst_washoff_frac(record) * foliage);
  });
}

void decay_pesticides(State& s) {
  const int j = s.current_hru;
  const float f = s.hru_wshd_frac(j);
  const int layers = s.hru_layer_count(j);
  for_each_pesticide(s, [&](int k, int record) {
    float lost = 0.0f;
    const float in_soil = s.pst_soil_decay_factor(record);
    for (int l = 1; l <= layers; ++l) {
      float& amount = s.sol_pst_kgha(k, l, j);
      if (amount < least_amount) continue;
      const float left = in_soil * amount;
      lost += amount - left;
      amount = left;
    }
    float& foliage = s.hru_pst_on_plant(k, j);
    if (foliage >= least_amount) {
      const float left = s.pst_foliage_decay_factor(record) * foliage;
      lost += foliage - left;
      foliage = left;
    }
    // Summed over the same years as the applications, which it is printed beside.
    if (s.year_index > s.run_skip_years) add_to_sum(s, s.wshd_pst_decay(k), lost * f);
  });
}

void move_pesticides_in_soil(State& s) {
  const int j = s.current_hru;
  if (s.hru_pest_flag(j) == 0) return;
  const int layers = s.hru_layer_count(j);
  const float surq = s.hru_surq_gen(j);
  const float perco = s.bsn_pst_perco_coef;
  for (int l = 1; l <= layers; ++l) {
    const float thickness = s.sol_depth_mm(l, j) - (l > 1 ? s.sol_depth_mm(l - 1, j) : 0.0f);
    const float perc = s.sol_perc(l, j);
    const float latq = s.sol_latq(l, j);
    const float mobile_water = perc + latq + (l == 1 ? surq : 0.0f);
    // Water that carries the dissolved pesticide at the concentration of the mobile share.
    const float carrier = l == 1 ? (surq + latq) * perco + perc : perc + latq;
    for_each_pesticide(s, [&](int k, int record) {
      const float zdb = s.sol_pst_kd(k, l, j) * s.sol_bulk_density(l, j) * thickness + s.sol_ul(l, j);
      if (l == 1) s.hru_pst_layer1_zdb(k, j) = zdb;
      float& amount = s.sol_pst_kgha(k, l, j);
      if (amount < least_amount || mobile_water == 0.0f) return;
      const float mobile = amount * (1.0f - std::exp(-mobile_water / (zdb + 1e-6f)));
      const float conc = std::min(mobile / (carrier + 1e-6f), s.pst_solubility_mgl(record) / 100.0f);
      const float runoff_conc = l == 1 ? perco * conc : conc;
      const float leached = take(amount, conc * perc);
      if (l < layers)
        s.sol_pst_kgha(k, l + 1, j) += leached;
      else
        s.hru_day_pest_perc(k) = leached;
      if (l == 1) s.hru_pest_surq(k, j) = take(amount, runoff_conc * surq);
      s.hru_day_pest_latq(k) += take(amount, runoff_conc * latq);
    });
  }
}

void compute_sediment_pesticide(State& s) {
  const int j = s.current_hru;
  for_each_pesticide(s, [&](int k, int) {
    float& top = s.sol_pst_kgha(k, 1, j);
    if (top < least_amount) return;
    const float fixed_ratio = s.hru_pst_enrich_ratio(k, j);
    const float ratio = fixed_ratio > 0.0f ? fixed_ratio : s.hru_day_enrich_ratio;
    // Sorbed concentration over the top layer's water-equivalent depth of today's movement.
    const float sorbed = 100.0f * s.sol_pst_kd(k, 1, j) * top / (s.hru_pst_layer1_zdb(k, j) + 1e-10f);
    const float load = 0.001f * s.hru_sed_yield(j) * sorbed * ratio / s.hru_area_ha(j);
    s.hru_pest_sed(k, j) = take(top, std::max(0.0f, load));
  });
}

}  // namespace zelm
