/*
 * Computes the day's albedo and, from it, the temperature of each soil layer. The albedo must come
 * first, because the surface temperature depends on the radiation it leaves. Layer temperatures
 * are updated in place, so each day starts from the previous day's values.
 */
#include <algorithm>
#include <cmath>

#include "land/soil_column.hpp"
#include "state/state.hpp"

namespace zelm {

namespace {

// Share of the soil shaded by biomass and residue.
float cover_index(float cover_kgha) { return std::exp(-5e-5f * (cover_kgha + 0.1f)); }

// Weight of the previous day's temperature in a layer's new temperature.
constexpr float temperature_lag = 0.8f;

// A septic biozone below this temperature is kept close to it by the effluent, deg C.
constexpr float biozone_tmp = 10.0f;

}  // namespace

void compute_albedo(State& s) {
  const int j = s.current_hru;
  const float c = cover_index(s.hru_soil_cover_kgha(j));
  if (s.hru_sno(j) > 0.5f) {
    s.hru_day_albedo = 0.8f;
  } else if (s.hru_lai(j) > 0.0f) {
    // The index falls from about 1 on bare ground as cover grows, so it weights the soil's own
    // albedo: at 10000 kg/ha it is 0.61, leaving 0.39 for the plants' 0.23.
    s.hru_day_albedo = (1.0f - c) * 0.23f + c * s.hru_soil_albedo(j);
  } else {
    s.hru_day_albedo = s.hru_soil_albedo(j);
  }
}

void compute_soil_temperature(State& s) {
  const int j = s.current_hru;
  const int n = s.hru_layer_count(j);
  if (n < 1) return;
  const float bd = s.hru_bulk_density(j);
  const float zmax = s.sol_depth_mm(n, j);
  if (zmax <= 0.0f) return;  // a profile without depths has no damping depth

  const float dp = 1000.0f + 2500.0f * bd / (bd + 686.0f * std::exp(-5.63f * bd));
  const float wc = s.sol_sw(j) / ((0.356f - 0.144f * bd) * zmax);
  const float wet = (1.0f - wc) / (1.0f + wc);
  // Damping depth runs from 500 mm in dry soil (wc 0) up to dp at wc 1.
  const float dd = dp * std::exp(std::log(500.0f / dp) * wet * wet);

  const float cover = s.hru_soil_cover_kgha(j);
  float bcv = cover / (cover + std::exp(7.563f - 1.297e-4f * cover));
  const float snow = s.hru_sno(j);
  if (snow != 0.0f) {
    const float snow_weight = snow <= 120.0f ? snow / (snow + std::exp(6.055f - 0.3002f * snow)) : 1.0f;
    bcv = std::max(bcv, snow_weight);
  }

  const float st0 = ((1.0f - s.hru_day_albedo) * s.hru_solar(j) - 14.0f) / 20.0f;
  const float tbare = s.hru_tmp_av(j) + 0.5f * (s.hru_tmp_mx(j) - s.hru_tmp_mn(j)) * st0;
  // Reads layer 2 before the loop below overwrites it, so this is yesterday's temperature.
  const float tcov = bcv * s.sol_tmp(2, j) + (1.0f - bcv) * tbare;
  const float ts = 0.5f * (tbare + tcov);
  const float annual = s.wgn_tmp_annual_mean(s.hru_subbasin(j));

  const bool biozone = s.hru_sep_status(j) != 0 && s.calendar_year >= s.hru_sep_start_year(j);
  float above = 0.0f;
  for (int l = 1; l <= n; ++l) {
    const float zm = 0.5f * (above + s.sol_depth_mm(l, j));
    above = s.sol_depth_mm(l, j);
    const float zd = zm / dd;
    // Near 0 at the surface and near 1 at depth, moving the target from the surface temperature to
    // the annual mean.
    const float df = zd / (zd + std::exp(-0.8669f - 2.0775f * zd));
    float& t = s.sol_tmp(l, j);
    t = temperature_lag * t + (1.0f - temperature_lag) * (df * (annual - ts) + ts);
    // Keeps a tenth of the shortfall: 4 deg C becomes 9.4.
    if (biozone && l >= s.hru_sep_bz_layer(j) && t < biozone_tmp) t = biozone_tmp - (biozone_tmp - t) * 0.1f;
  }
}

}  // namespace zelm
