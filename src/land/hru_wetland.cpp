// The HRU's wetland: it catches surface runoff and lateral flow from a share of the HRU, gains
// rain on its surface, loses water to seepage (into the HRU's shallow aquifer, as the pond's
// does) and evaporation, spills a tenth of its excess over the normal level each day and all
// of it above the maximum level, and settles sediment and nutrients. Its own surface (A/H of
// the HRU) yields no sediment to it and gets its rain directly.
#include <algorithm>
#include <cmath>

#include "land/edge_of_field.hpp"
#include "land/impoundments.hpp"
#include "state/state.hpp"

namespace zelm {

namespace {

constexpr int pool_count = 8;

float& wetland_pool(State& s, int j, int k) {
  switch (k) {
    case 0: return s.wet_no3_latq_kg(j);
    case 1: return s.wet_orgn_kg(j);
    case 2: return s.wet_no3_surq_kg(j);
    case 3: return s.wet_no3_gw_kg(j);
    case 4: return s.wet_orgp_kg(j);
    case 5: return s.wet_minp_sta_kg(j);
    case 6: return s.wet_minp_surq_kg(j);
    default: return s.wet_minp_gw_kg(j);
  }
}

float& returned_load(State& s, int j, int k) {
  switch (k) {
    case 0: return s.hru_no3_latq(j);
    case 1: return s.hru_orgn(j);
    case 2: return s.hru_no3_surq(j);
    case 3: return s.hru_no3_gw(j);
    case 4: return s.hru_orgp(j);
    case 5: return s.hru_sed_minp_sta(j);
    case 6: return s.hru_solp_surq(j);
    default: return s.hru_solp_gw(j);
  }
}

void return_pools(State& s, int j, float r) {
  const float ha = s.hru_area_ha(j);
  for (int k = 0; k < pool_count; ++k) {
    float& pool = wetland_pool(s, j, k);
    returned_load(s, j, k) += r * pool / ha;
    pool *= 1.0f - r;
  }
  s.wet_chla_kg(j) *= 1.0f - r;
}

}  // namespace

void route_hru_wetland(State& s) {
  const int j = s.current_hru;
  const float f = s.wet_drain_frac(j);
  const float ha = s.hru_area_ha(j);
  if (f > 0.0f && ha > 0.0f) {
    const float v0 = s.wet_vol_m3(j);
    const float c0 = s.wet_sed_conc(j);
    float* cls[5] = {&s.wet_sand_conc(j), &s.wet_silt_conc(j), &s.wet_clay_conc(j), &s.wet_smag_conc(j),
                     &s.wet_lag_conc(j)};
    float* class_yield[5] = {&s.hru_sed_sand(j), &s.hru_sed_silt(j), &s.hru_sed_clay(j), &s.hru_sed_smag(j),
                             &s.hru_sed_lag(j)};
    const float area = v0 > 0.0f ? s.wet_area_coef(j) * std::pow(v0, s.wet_area_exp(j)) : 0.0f;
    const float surq = s.hru_day_surq_cnt;
    const float latq = s.hru_latq(j);
    // The wetland receives all the runoff and lateral flow the HRU gives up, that of its own
    // surface included, as the pond does; its own surface only yields it no sediment.
    s.wet_day_inflow_m3 = (surq + latq) * 10.0f * ha * f;
    s.hru_day_latq_to_wet = latq * f;
    if (s.year_index > s.run_skip_years) add_to_sum(s, s.wshd_latq_to_water_bodies, latq * f * s.hru_wshd_frac(j));
    s.hru_wyld(j) -= surq * f + latq * f;
    s.hru_day_surq_cnt = surq * (1.0f - f);
    s.hru_latq(j) = latq * (1.0f - f);

    const float g = std::max(0.0f, f - area / ha);
    s.wet_day_sed_in_t = g * s.hru_sed_yield(j);
    float class_in[5];
    for (int c = 0; c < 5; ++c) class_in[c] = g * *class_yield[c];
    s.hru_sed_yield(j) *= 1.0f - f;
    for (float* x : class_yield) *x *= 1.0f - f;

    s.wet_day_seep_m3 = s.wet_ksat_mmhr(j) * area * 240.0f;
    s.wet_day_precip_m3 = s.hru_precip(j) * area * 10.0f;
    s.wet_day_evap_m3 = s.wet_evap_coef(j) * 10.0f * s.hru_day_pet * area;

    // The share of the nine loads the wetland takes (kg).
    const float w = f * ha;
    const float taken_no3_gw = s.hru_no3_gw(j) * w;
    const float taken_minp_surq = (s.hru_solp_surq(j) + s.hru_sed_minp_act(j)) * w;
    const float taken_no3_latq = s.hru_no3_latq(j) * w;
    const float taken_no3_surq = s.hru_no3_surq(j) * w;
    const float taken_orgn = s.hru_orgn(j) * w;
    const float taken_minp_gw = s.hru_solp_gw(j) * w;
    const float taken_orgp = s.hru_orgp(j) * w;
    const float taken_minp_sta = s.hru_sed_minp_sta(j) * w;
    for (float* x : {&s.hru_orgp(j), &s.hru_orgn(j), &s.hru_no3_surq(j), &s.hru_no3_gw(j), &s.hru_sed_minp_act(j),
                     &s.hru_sed_minp_sta(j), &s.hru_solp_surq(j), &s.hru_solp_gw(j), &s.hru_no3_latq(j)})
      *x *= 1.0f - f;
    s.wet_no3_gw_kg(j) += taken_no3_gw;
    s.wet_minp_surq_kg(j) += taken_minp_surq;
    s.wet_no3_latq_kg(j) += taken_no3_latq;
    s.wet_no3_surq_kg(j) += taken_no3_surq;
    s.wet_orgn_kg(j) += taken_orgn;
    s.wet_minp_gw_kg(j) += taken_minp_gw;
    s.wet_orgp_kg(j) += taken_orgp;
    s.wet_minp_sta_kg(j) += taken_minp_sta;

    float v = v0 - s.wet_day_seep_m3 - s.wet_day_evap_m3 + s.wet_day_precip_m3 + s.wet_day_inflow_m3;
    if (v >= 0.001f) {
      float conc = (c0 * v0 + s.wet_day_sed_in_t) / v;
      for (int c = 0; c < 5; ++c) *cls[c] = (*cls[c] * v0 + class_in[c]) / v;
      float out = 0.0f;
      if (v > s.wet_normal_vol_m3(j)) {
        if (v > s.wet_max_vol_m3(j)) {
          out = v - s.wet_max_vol_m3(j);
          v = s.wet_max_vol_m3(j);
        } else {
          out = (v - s.wet_normal_vol_m3(j)) / 10.0f;
          v -= out;
        }
      }
      s.wet_day_outflow_m3 = out;
      s.hru_day_surq_cnt += out / (10.0f * ha);
      s.hru_wyld(j) += out / (10.0f * ha);

      float* order[5] = {&s.wet_lag_conc(j), &s.wet_sand_conc(j), &s.wet_smag_conc(j), &s.wet_silt_conc(j),
                         &s.wet_clay_conc(j)};
      settle_toward_equilibrium(s, j, conc, s.wet_sed_eq_conc(j), order);
      s.wet_sed_conc(j) = conc;
      s.wet_day_sed_out_t = conc * out;
      s.wet_day_sed_settled_t = c0 * v0 + s.wet_day_sed_in_t - s.wet_day_sed_out_t - conc * v;
      s.hru_sed_yield(j) += s.wet_day_sed_out_t;
      for (int c = 0; c < 5; ++c) *class_yield[c] += *cls[c] * out;

      const int m = s.month;
      const int row = s.pnd_settle_first_month(j) <= m && m <= s.pnd_settle_last_month(j) ? 1 : 2;
      const float fp = v > 0.0f ? std::min(s.wet_p_settle_mday(row, j) * area * 10000.0f / v, 1.0f) : 1.0f;
      const float fn = v > 0.0f ? std::min(s.wet_n_settle_mday(row, j) * area * 10000.0f / v, 1.0f) : 1.0f;
      for (float* x : {&s.wet_minp_surq_kg(j), &s.wet_minp_sta_kg(j), &s.wet_orgp_kg(j), &s.wet_minp_gw_kg(j)}) {
        s.hru_day_settled_p += *x * fp / ha;
        *x *= 1.0f - fp;
      }
      for (float* x : {&s.wet_orgn_kg(j), &s.wet_no3_surq_kg(j), &s.wet_no3_latq_kg(j), &s.wet_no3_gw_kg(j)}) {
        s.hru_day_settled_n += *x * fn / ha;
        *x *= 1.0f - fn;
      }

      if (v < 1e-6f) v = 0.0f;
      for (int k = 0; k < pool_count; ++k)
        if (wetland_pool(s, j, k) < 1e-6f) wetland_pool(s, j, k) = 0.0f;

      const float held = v + out;
      const float p_conc =
          held > 0.0f
              ? (s.wet_minp_surq_kg(j) + s.wet_orgp_kg(j) + s.wet_minp_sta_kg(j) + s.wet_minp_gw_kg(j)) * 1e6f / held
              : 0.0f;
      set_algae(p_conc, held, s.wet_chla_coef(j), s.wet_secchi_coef(j), s.wet_chla_kg(j), s.wet_secchi_m(j));
      if (held > 0.0f) return_pools(s, j, out / held);
      s.wet_vol_m3(j) = v;
    } else {
      // The wetland dries: the shortfall comes out of the seepage before the evaporation, and
      // what it held, with today's sediment and loads, goes on with the HRU's yield.
      float seep = s.wet_day_seep_m3 + v;
      if (seep < 0.0f) {
        s.wet_day_evap_m3 += seep;
        seep = 0.0f;
      }
      s.wet_day_seep_m3 = seep;
      s.wet_day_sed_out_t = c0 * v0 + s.wet_day_sed_in_t;
      s.hru_sed_yield(j) += s.wet_day_sed_out_t;
      for (int c = 0; c < 5; ++c) {
        *class_yield[c] += *cls[c] * v0 + class_in[c];
        *cls[c] = 0.0f;
      }
      s.wet_sed_conc(j) = 0.0f;
      return_pools(s, j, 1.0f);
      s.wet_chla_kg(j) = 0.0f;
      s.wet_secchi_m(j) = 0.0f;
      s.wet_vol_m3(j) = 0.0f;
    }
    s.wet_day_seep_mm = s.wet_day_seep_m3 / (10.0f * ha);
    s.hru_sa_st(j) += s.wet_day_seep_mm;
  }
  if (s.hru_wyld(j) < 0.0f) s.hru_wyld(j) = 0.0f;
  if (s.hru_sed_yield(j) < 0.0f)
    for (float* x : {&s.hru_sed_yield(j), &s.hru_sed_sand(j), &s.hru_sed_silt(j), &s.hru_sed_clay(j),
                     &s.hru_sed_smag(j), &s.hru_sed_lag(j)})
      *x = 0.0f;
}

}  // namespace zelm
