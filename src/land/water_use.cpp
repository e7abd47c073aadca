#include "land/soil_column.hpp"

#include <algorithm>
#include <cmath>

#include "state/state.hpp"

namespace zelm {

namespace {

constexpr float open_water_albedo = 0.08f;

// Takes `want` from `store`; returns what could not be supplied.
float withdraw(float& store, float want) {
  const float taken = std::min(want, std::max(0.0f, store));
  store = std::max(0.0f, store - want);
  return want - taken;
}

}  // namespace

void compute_water_hru_et(State& s) {
  const int j = s.current_hru;
  s.hru_day_albedo = open_water_albedo;
  const float tk = s.hru_tmp_av(j) + 273.15f;
  const float slope = 5304.0f / (tk * tk) * std::exp(21.255f - 5304.0f / tk);
  s.hru_day_pet = 1.28f * (1.0f - open_water_albedo) * s.hru_solar(j) / 2.44f * slope / (slope + 0.68f);
  s.hru_day_et = 0.7f * s.hru_day_pet;
}

void apply_consumptive_water_use(State& s) {
  const int j = s.current_hru;
  const int m = s.month;
  const float a10 = s.hru_area_ha(j) * 10.0f;  // m3 per mm over the HRU
  float unmet_m3 = withdraw(s.pnd_vol_m3(j), s.hru_withdrawal_pond(m, j) * 10000.0f);
  if (a10 > 0.0f) {
    const float shallow = s.hru_withdrawal_shallow(m, j) * 10000.0f / a10;
    if (shallow < 0.0f) {
      // Water brought in reaches the aquifer the same day; the aquifer was routed already.
      s.hru_wuse_shallow_mm(j) = -shallow;
      s.hru_sa_st(j) -= shallow;
    } else {
      s.hru_wuse_shallow_mm(j) = 0.0f;
      unmet_m3 += withdraw(s.hru_sa_st(j), shallow) * a10;
    }
    unmet_m3 += withdraw(s.hru_da_st(j), s.hru_withdrawal_deep(m, j) * 10000.0f / a10) * a10;
  }
  s.hru_wuse_unmet_m3(j) += unmet_m3;
}

}  // namespace zelm
