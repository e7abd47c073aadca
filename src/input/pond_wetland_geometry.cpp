// Start-up sizes of every HRU's pond and wetland: defaults for the missing spillway or
// water-level values, caps on the initial water, conversion to m3 and t/m3, the area laws, and
// the scaling to the HRU's share of its subbasin.
#include <cmath>

#include "input/derived_parameters.hpp"
#include "input/surface_area_law.hpp"
#include "state/state.hpp"

namespace zelm {

namespace {

constexpr float m3_per_1e4 = 1e4f;
constexpr float tonnes_per_m3_per_mgl = 1e-6f;

void size_pond(State& s, int j) {
  if (s.pnd_drain_frac(j) == 0.0f) {
    s.pnd_vol_m3(j) = 0.0f;
    return;
  }
  float& principal_vol = s.pnd_principal_vol_m3(j);
  float& emergency_vol = s.pnd_emergency_vol_m3(j);
  float& principal_area = s.pnd_principal_area_ha(j);
  float& emergency_area = s.pnd_emergency_area_ha(j);
  float& vol = s.pnd_vol_m3(j);
  if (emergency_vol + principal_vol <= 0.0f) {
    s.pnd_drain_frac(j) = 0.0f;
  } else {
    if (emergency_vol <= 0.0f) emergency_vol = 1.11f * principal_vol;
    if (principal_vol <= 0.0f) principal_vol = 0.9f * emergency_vol;
    if (principal_area <= 0.0f) principal_area = 0.08f * principal_vol;
    if (emergency_area <= 0.0f) emergency_area = 1.5f * principal_area;
    const float cap = principal_vol + 0.1f * (emergency_vol - principal_vol);
    if (vol > cap) vol = cap;

    s.pnd_sed_conc(j) *= tonnes_per_m3_per_mgl;
    s.pnd_silt_conc(j) = s.pnd_sed_conc(j);
    s.pnd_sand_conc(j) = s.pnd_clay_conc(j) = s.pnd_smag_conc(j) = s.pnd_lag_conc(j) = 0.0f;
    s.pnd_sed_eq_conc(j) *= tonnes_per_m3_per_mgl;
    principal_vol *= m3_per_1e4;
    emergency_vol *= m3_per_1e4;
    vol *= m3_per_1e4;
    s.wshd_pnd_balance_frac += s.hru_wshd_frac(j) * s.pnd_drain_frac(j);

    // A steeper law than the cap passes through the principal spillway.
    const SurfaceAreaLaw law =
        fit_surface_area_law(emergency_area, emergency_vol, principal_area, principal_vol, CappedThrough::lower_point);
    s.pnd_area_exp(j) = law.exponent;
    s.pnd_area_coef(j) = law.coef;
  }
  const float share = s.hru_sub_frac(j);
  principal_area *= share;
  emergency_area *= share;
  principal_vol *= share;
  emergency_vol *= share;
  vol *= share;
  // The initial sums hold the water the ponds start with, that is after the HRU scaling.
  if (s.pnd_drain_frac(j) != 0.0f) {
    s.wshd_pnd_volume_init_m3 += vol;
    s.wshd_pnd_sed_init_t += vol * s.pnd_sed_conc(j);
  }
}

void size_wetland(State& s, int j) {
  if (s.wet_drain_frac(j) == 0.0f) {
    s.wet_vol_m3(j) = 0.0f;
    return;
  }
  float& normal_vol = s.wet_normal_vol_m3(j);
  float& max_vol = s.wet_max_vol_m3(j);
  float& normal_area = s.wet_normal_area_ha(j);
  float& max_area = s.wet_max_area_ha(j);
  float& vol = s.wet_vol_m3(j);
  if (max_vol + normal_vol <= 0.0f) {
    s.wet_drain_frac(j) = 0.0f;
  } else {
    if (max_vol <= 0.0f) max_vol = 1.11f * normal_vol;
    if (normal_vol <= 0.0f) normal_vol = 0.9f * max_vol;
    if (normal_area <= 0.0f) normal_area = 0.08f * normal_vol;
    if (max_area <= 0.0f) max_area = 1.5f * normal_area;
    if (vol <= 0.0f) vol = normal_vol;
    if (vol > max_vol) vol = max_vol;

    s.wet_sed_conc(j) *= tonnes_per_m3_per_mgl;
    s.wet_silt_conc(j) = s.wet_sed_conc(j);
    s.wet_sand_conc(j) = s.wet_clay_conc(j) = s.wet_smag_conc(j) = s.wet_lag_conc(j) = 0.0f;
    s.wet_sed_eq_conc(j) *= tonnes_per_m3_per_mgl;
    normal_vol *= m3_per_1e4;
    max_vol *= m3_per_1e4;
    vol *= m3_per_1e4;

    // A steeper law than the cap passes through the maximum water level.
    const SurfaceAreaLaw law = fit_surface_area_law(max_area, max_vol, normal_area, normal_vol, CappedThrough::upper_point);
    s.wet_area_exp(j) = law.exponent;
    s.wet_area_coef(j) = law.coef;
  }
  const float share = s.hru_sub_frac(j);
  normal_area *= share;
  max_area *= share;
  normal_vol *= share;
  max_vol *= share;
  vol *= share;
}

}  // namespace

void initialize_pond_wetland_geometry(State& s) {
  for (int j = 1; j <= s.hru_total; ++j) {
    const double d50_um = std::exp(0.41 * s.sol_clay_pct(1, j) / 100.0 + 2.71 * s.sol_silt_pct(1, j) / 100.0 +
                                   5.7 * s.sol_sand_pct(1, j) / 100.0);
    s.hru_sed_settle_frac(j) = static_cast<float>(std::exp(-s.bsn_pnd_sed_decay_coef * d50_um));
    size_pond(s, j);
    size_wetland(s, j);
  }
  s.wshd_res_balance_area_ha = s.wshd_res_balance_frac * s.wshd_area_ha;
  s.wshd_pnd_balance_area_ha = s.wshd_pnd_balance_frac * s.wshd_area_ha;
}

}  // namespace zelm
