// Chlorophyll-a, carbonaceous oxygen demand and dissolved oxygen of the water an HRU yields
// today, which the routing takes over.
#include <algorithm>
#include <cmath>

#include "core/water_quality_rates.hpp"
#include "crop/plant_day.hpp"
#include "state/state.hpp"

namespace zelm {

void compute_hru_water_quality(State& s) {
  const int j = s.current_hru;
  // Water leaving the land is taken as warmer than the air, and never frozen.
  float water_temp = 5.0f + 0.75f * s.hru_tmp_av(j);
  if (water_temp <= 0.1f) water_temp = 0.1f;

  const float yield = s.hru_wyld(j);
  if (yield <= 0.0001f) {
    s.hru_chla(j) = 0.0f;
    s.hru_cbod(j) = 0.0f;
    s.hru_disox(j) = 0.0f;
    return;
  }
  s.hru_chla(j) = s.wq_hru_chla_coef * (s.hru_orgn(j) + s.hru_no3_surq(j)) * 100.0f / yield;

  // Organic carbon carried off with the sediment, kg.
  float carbon = 0.0f;
  if (s.bsn_carbon_model == 2)
    carbon = s.sedc(j) * s.hru_area_ha(j);
  else
    carbon = s.sol_org_c_pct(1, j) / 100.0f * s.hru_day_enrich_ratio * s.hru_sed_yield(j) * 1000.0f;
  s.hru_cbod(j) = 2.7f * carbon / (yield * s.hru_area_km2(j));

  s.disox_saturation = static_cast<float>(oxygen_saturation_mg_l(water_temp));
  const float disox = std::exp(-0.1f * s.hru_cbod(j)) * s.disox_saturation;
  s.hru_disox(j) = std::clamp(disox, 0.0f, s.disox_saturation);
}

}  // namespace zelm
