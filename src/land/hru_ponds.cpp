// The HRU's pond: it catches the runoff of a share of the HRU, gains rain on its surface,
// loses water to seepage (into the HRU's shallow aquifer) and evaporation, releases water
// over its spillways toward a seasonal target, and settles sediment, nitrogen and
// phosphorus. The pond's own surface (A/H of the HRU) yields no sediment and gets its rain
// directly, so the HRU loses f of its runoff and sediment while the pond counts that share
// less its own surface.
#include <algorithm>
#include <cmath>

#include "land/edge_of_field.hpp"
#include "land/impoundments.hpp"
#include "state/state.hpp"

namespace zelm {

namespace {

float pond_area_ha(const State& s, int j, float v) {
  return v > 0.0f ? s.pnd_area_coef(j) * std::pow(v, s.pnd_area_exp(j)) : 0.0f;
}

constexpr int pool_count = 8;

// Pool k of HRU j and the HRU load it returns to.
float& pond_pool(State& s, int j, int k) {
  switch (k) {
    case 0: return s.pnd_orgn_kg(j);
    case 1: return s.pnd_no3_surq_kg(j);
    case 2: return s.pnd_no3_latq_kg(j);
    case 3: return s.pnd_no3_gw_kg(j);
    case 4: return s.pnd_orgp_kg(j);
    case 5: return s.pnd_minp_sta_kg(j);
    case 6: return s.pnd_minp_surq_kg(j);
    default: return s.pnd_minp_gw_kg(j);
  }
}

float& returned_load(State& s, int j, int k) {
  switch (k) {
    case 0: return s.hru_orgn(j);
    case 1: return s.hru_no3_surq(j);
    case 2: return s.hru_no3_latq(j);
    case 3: return s.hru_no3_gw(j);
    case 4: return s.hru_orgp(j);
    case 5: return s.hru_sed_minp_sta(j);
    case 6: return s.hru_solp_surq(j);
    default: return s.hru_solp_gw(j);
  }
}

// The HRU's nine loads that enter the pond, in kg/ha.
struct Loads {
  float* load[9];
};

Loads pond_loads(State& s, int j) {
  return {{&s.hru_solp_surq(j), &s.hru_sed_minp_act(j), &s.hru_sed_minp_sta(j), &s.hru_orgp(j), &s.hru_orgn(j),
           &s.hru_solp_gw(j), &s.hru_no3_surq(j), &s.hru_no3_latq(j), &s.hru_no3_gw(j)}};
}

// Takes the share f of the HRU's nine loads into the pools (after flooring them).
void take_loads(State& s, int j, float f) {
  for (int k = 0; k < pool_count; ++k)
    if (pond_pool(s, j, k) < 1e-6f) pond_pool(s, j, k) = 0.0f;
  const float w = f * s.hru_area_ha(j);
  s.pnd_minp_surq_kg(j) += (s.hru_solp_surq(j) + s.hru_sed_minp_act(j)) * w;
  s.pnd_minp_sta_kg(j) += s.hru_sed_minp_sta(j) * w;
  s.pnd_orgp_kg(j) += s.hru_orgp(j) * w;
  s.pnd_orgn_kg(j) += s.hru_orgn(j) * w;
  s.pnd_minp_gw_kg(j) += s.hru_solp_gw(j) * w;
  s.pnd_no3_surq_kg(j) += s.hru_no3_surq(j) * w;
  s.pnd_no3_latq_kg(j) += s.hru_no3_latq(j) * w;
  s.pnd_no3_gw_kg(j) += s.hru_no3_gw(j) * w;
  for (float* x : pond_loads(s, j).load) *x *= 1.0f - f;
}

// Each pool gives the share r of itself back to its HRU load; chlorophyll-a leaves alike.
void return_pools(State& s, int j, float r) {
  const float ha = s.hru_area_ha(j);
  for (int k = 0; k < pool_count; ++k) {
    float& pool = pond_pool(s, j, k);
    returned_load(s, j, k) += r * pool / ha;
    pool *= 1.0f - r;
  }
  s.pnd_chla_kg(j) *= 1.0f - r;
}

void floor_yields(State& s, int j) {
  if (s.hru_wyld(j) < 0.0f) s.hru_wyld(j) = 0.0f;
  if (s.hru_sed_yield(j) < 0.0f)
    for (float* x : {&s.hru_sed_yield(j), &s.hru_sed_sand(j), &s.hru_sed_silt(j), &s.hru_sed_clay(j),
                     &s.hru_sed_smag(j), &s.hru_sed_lag(j)})
      *x = 0.0f;
}

// Nitrogen and phosphorus settling over the surface A from the volume V, then chlorophyll-a
// and the secchi depth from the phosphorus left in V + O.
void settle_nutrients_and_algae(State& s, int j, float area, float v, float out) {
  const int m = s.month;
  const int row = s.pnd_settle_first_month(j) <= m && m <= s.pnd_settle_last_month(j) ? 1 : 2;
  float fn = 1.0f, fp = 1.0f;
  if (v > 0.0f) {
    fn = std::min(s.pnd_n_settle_mday(row, j) * area * 10000.0f / v, 1.0f);
    fp = std::min(s.pnd_p_settle_mday(row, j) * area * 10000.0f / v, 1.0f);
  }
  const float ha = s.hru_area_ha(j);
  for (float* x : {&s.pnd_orgn_kg(j), &s.pnd_no3_surq_kg(j), &s.pnd_no3_latq_kg(j), &s.pnd_no3_gw_kg(j)}) {
    if (ha > 0.0f) s.hru_day_settled_n += *x * fn / ha;
    *x *= 1.0f - fn;
  }
  for (float* x : {&s.pnd_minp_surq_kg(j), &s.pnd_minp_sta_kg(j), &s.pnd_orgp_kg(j), &s.pnd_minp_gw_kg(j)}) {
    if (ha > 0.0f) s.hru_day_settled_p += *x * fp / ha;
    *x *= 1.0f - fp;
  }

  const float held = v + out;
  const float p_conc =
      held > 0.1f
          ? (s.pnd_minp_surq_kg(j) + s.pnd_orgp_kg(j) + s.pnd_minp_sta_kg(j) + s.pnd_minp_gw_kg(j)) * 1e6f / held
          : 0.0f;
  set_algae(p_conc, held, s.pnd_chla_coef(j), s.pnd_secchi_coef(j), s.pnd_chla_kg(j), s.pnd_secchi_m(j));
}

// Outflow over the spillways for the volume `v`.
float spillway_outflow(const State& s, int j, float v) {
  const float vp = s.pnd_principal_vol_m3(j);
  const float ve = s.pnd_emergency_vol_m3(j);
  if (ve <= 0.0f) return v > vp ? v - vp : 0.0f;
  if (v > ve) return v - ve;
  const float target = pond_target_storage_m3(s, j);
  const int days = std::max(1, s.pnd_target_days(j));
  return v > target ? (v - target) / static_cast<float>(days) : 0.0f;
}

// A pond that falls dry: the shortfall comes out of the seepage before the evaporation, and
// what it held (today's sediment and loads included) goes on with the HRU's yield.
void dry_out(State& s, int j, float v, float sed_in, const float (&class_in)[5], bool classes) {
  float seep = s.pnd_day_seep_m3 + v;
  if (seep < 0.0f) {
    s.pnd_day_evap_m3 += seep;
    seep = 0.0f;
  }
  s.pnd_day_seep_m3 = seep;
  const float v0 = s.pnd_vol_m3(j);
  s.pnd_day_sed_out_t = s.pnd_sed_conc(j) * v0 + sed_in;
  s.pnd_sed_conc(j) = 0.0f;
  if (classes) {
    float* out[5] = {&s.pnd_day_sand_out_t, &s.pnd_day_silt_out_t, &s.pnd_day_clay_out_t, &s.pnd_day_smag_out_t,
                     &s.pnd_day_lag_out_t};
    float* conc[5] = {&s.pnd_sand_conc(j), &s.pnd_silt_conc(j), &s.pnd_clay_conc(j), &s.pnd_smag_conc(j),
                      &s.pnd_lag_conc(j)};
    for (int c = 0; c < 5; ++c) {
      *out[c] = *conc[c] * v0 + class_in[c];
      *conc[c] = 0.0f;
    }
  }
  return_pools(s, j, 1.0f);
  s.pnd_chla_kg(j) = 0.0f;
  s.pnd_secchi_m(j) = 0.0f;
  s.pnd_vol_m3(j) = 0.0f;
}

}  // namespace

void settle_toward_equilibrium(State& s, int j, float& conc, float eq, float* const* classes) {
  if (s.hru_sed_settle_frac(j) < 1e-6f) s.hru_sed_settle_frac(j) = 0.0f;
  if (conc <= eq) return;
  const float settled = (conc - eq) * s.hru_sed_settle_frac(j) + eq;
  float drop = std::max(0.0f, conc - settled);
  conc = settled;
  if (classes == nullptr) return;
  for (int c = 0; c < 5; ++c) {
    float& x = *classes[c];
    if (x >= drop) {
      x -= drop;
      return;
    }
    drop -= x;
    x = 0.0f;
  }
}

void set_algae(float p_conc, float volume, float chla_coef, float secchi_coef, float& chla_kg, float& secchi_m) {
  chla_kg = 0.0f;
  secchi_m = 0.0f;
  if (p_conc <= 1e-4f) return;
  const float chla = chla_coef * 0.551f * std::pow(p_conc, 0.76f);
  chla_kg = volume * chla * 1e-6f;
  if (chla > 1e-4f) secchi_m = secchi_coef * 6.35f * std::pow(chla, -0.473f);
}

float pond_target_storage_m3(const State& s, int j) {
  const int first = s.pnd_target_first_month(j);
  const int last = s.pnd_target_last_month(j);
  const int m = s.month;
  const bool in_season = first <= last ? first <= m && m <= last : m >= first || m <= last;
  const float vp = s.pnd_principal_vol_m3(j);
  const float ve = s.pnd_emergency_vol_m3(j);
  if (!in_season) return ve;
  const float fc = s.hru_fc_mm(j);
  const float wet = fc > 0.0f ? std::min(s.sol_sw(j) / fc, 1.0f) : 1.0f;
  return vp + (1.0f - wet) * 0.5f * (ve - vp);
}

void balance_hru_pond(State& s, int j) {
  const float v0 = s.pnd_vol_m3(j);
  const float c0 = s.pnd_sed_conc(j);
  float area = pond_area_ha(s, j, v0);
  s.pnd_day_seep_m3 = s.pnd_ksat_mmhr(j) * area * 240.0f;
  s.pnd_day_evap_m3 = 10.0f * s.pnd_evap_coef(j) * s.hru_day_pet * area;
  s.pnd_day_precip_m3 = s.hru_precip(j) * area * 10.0f;
  float v = v0 - s.pnd_day_seep_m3 - s.pnd_day_evap_m3 + s.pnd_day_precip_m3 + s.pnd_day_inflow_m3;
  float class_in[5] = {s.pnd_day_sand_in_t, s.pnd_day_silt_in_t, s.pnd_day_clay_in_t, s.pnd_day_smag_in_t,
                       s.pnd_day_lag_in_t};
  if (v < 0.001f) {
    dry_out(s, j, v, s.pnd_day_sed_in_t, class_in, true);
    return;
  }

  float out = spillway_outflow(s, j, v);
  if (s.pnd_day_sed_in_t < 1e-6f) {
    s.pnd_day_sed_in_t = 0.0f;
    for (float& x : class_in) x = 0.0f;
  }
  if (area == 0.0f) area = 0.001f;
  // Incoming sediment stays suspended by the share the overflow rate carries past settling;
  // the rest settles at once, from every class alike, so the classes keep adding up to the
  // suspended total.
  const float rate = out / area / 10000.0f;
  const float suspended = rate > 1e-6f ? 1.0f - std::min(s.pnd_settle_velocity_mday(j) / rate, 1.0f) : 0.0f;
  float conc = (c0 * v0 + suspended * s.pnd_day_sed_in_t) / v;
  float* cls[5] = {&s.pnd_sand_conc(j), &s.pnd_silt_conc(j), &s.pnd_clay_conc(j), &s.pnd_smag_conc(j),
                   &s.pnd_lag_conc(j)};
  for (int c = 0; c < 5; ++c) *cls[c] = (*cls[c] * v0 + suspended * class_in[c]) / v;

  v -= out;
  if (v < 0.0f) {
    out += v;
    v = 0.0f;
  }
  float* order[5] = {&s.pnd_lag_conc(j), &s.pnd_sand_conc(j), &s.pnd_smag_conc(j), &s.pnd_silt_conc(j),
                     &s.pnd_clay_conc(j)};
  settle_toward_equilibrium(s, j, conc, s.pnd_sed_eq_conc(j), order);
  s.pnd_sed_conc(j) = conc;
  s.pnd_day_outflow_m3 = out;
  s.pnd_day_sed_out_t = conc * out;
  s.pnd_day_sand_out_t = s.pnd_sand_conc(j) * out;
  s.pnd_day_silt_out_t = s.pnd_silt_conc(j) * out;
  s.pnd_day_clay_out_t = s.pnd_clay_conc(j) * out;
  s.pnd_day_smag_out_t = s.pnd_smag_conc(j) * out;
  s.pnd_day_lag_out_t = s.pnd_lag_conc(j) * out;
  s.pnd_day_sed_settled_t = c0 * v0 + s.pnd_day_sed_in_t - s.pnd_day_sed_out_t - conc * v;
  s.pnd_vol_m3(j) = v;
  settle_nutrients_and_algae(s, j, area, v, out);
}

void balance_hru_pond_substep(State& s, int j, int step) {
  const int n = std::max(1, s.dim.steps_per_day);
  const float v0 = s.pnd_vol_m3(j);
  const float c0 = s.pnd_sed_conc(j);
  const float area = pond_area_ha(s, j, v0);
  s.pnd_day_seep_m3 = s.pnd_ksat_mmhr(j) * area * 240.0f / static_cast<float>(n);
  s.pnd_day_evap_m3 = 6.0f * s.hru_day_pet * area / static_cast<float>(n);
  s.pnd_day_precip_m3 = s.hru_step_precip(step, j) * area * 10.0f;
  s.pnd_day_outflow_m3 = 0.0f;
  s.pnd_day_sed_out_t = 0.0f;
  float v = v0 - s.pnd_day_seep_m3 - s.pnd_day_evap_m3 + s.pnd_day_precip_m3 + s.pnd_day_inflow_m3;
  if (v < 0.001f) {
    const float none[5] = {};
    dry_out(s, j, v, s.pnd_day_sed_in_t, none, false);
    s.pnd_day_sed_settled_t = 0.0f;
    return;
  }
  float out = spillway_outflow(s, j, v);
  float conc = (c0 * v0 + s.pnd_day_sed_in_t) / v;
  v -= out;
  if (v < 0.0f) {
    out += v;
    v = 0.0f;
  }
  settle_toward_equilibrium(s, j, conc, s.pnd_sed_eq_conc(j), nullptr);
  s.pnd_sed_conc(j) = conc;
  s.pnd_day_outflow_m3 = out;
  s.pnd_day_sed_out_t = conc * out;
  s.pnd_day_sed_settled_t = c0 * v0 + s.pnd_day_sed_in_t - s.pnd_day_sed_out_t - conc * v;
  s.pnd_vol_m3(j) = v;
  settle_nutrients_and_algae(s, j, area, v, out);
}

void route_hru_pond_daily(State& s) {
  const int j = s.current_hru;
  const float f = s.pnd_drain_frac(j);
  const float ha = s.hru_area_ha(j);
  if (f > 0.01f && ha > 0.0f) {
    const float area = pond_area_ha(s, j, s.pnd_vol_m3(j));
    const float surq = s.hru_day_surq_cnt;
    const float latq = s.hru_latq(j);
    s.pnd_day_inflow_m3 = (surq + latq) * 10.0f * ha * f;
    s.hru_day_latq_to_pnd = latq * f;
    if (s.year_index > s.run_skip_years) add_to_sum(s, s.wshd_latq_to_water_bodies, latq * f * s.hru_wshd_frac(j));
    s.hru_wyld(j) -= (surq + latq) * f;
    s.hru_day_surq_cnt = surq * (1.0f - f);
    s.hru_latq(j) = latq * (1.0f - f);

    // A pond wider than its share of the HRU takes no sediment (never a negative amount).
    const float g = std::max(0.0f, f - area / ha);
    s.pnd_day_sed_in_t = g * s.hru_sed_yield(j);
    s.pnd_day_sand_in_t = g * s.hru_sed_sand(j);
    s.pnd_day_silt_in_t = g * s.hru_sed_silt(j);
    s.pnd_day_clay_in_t = g * s.hru_sed_clay(j);
    s.pnd_day_smag_in_t = g * s.hru_sed_smag(j);
    s.pnd_day_lag_in_t = g * s.hru_sed_lag(j);
    for (float* x : {&s.hru_sed_yield(j), &s.hru_sed_sand(j), &s.hru_sed_silt(j), &s.hru_sed_clay(j),
                     &s.hru_sed_smag(j), &s.hru_sed_lag(j)})
      *x *= 1.0f - f;
    take_loads(s, j, f);

    balance_hru_pond(s, j);

    const float out = s.pnd_day_outflow_m3;
    s.hru_day_surq_cnt += out / (10.0f * ha);
    s.hru_wyld(j) += out / (10.0f * ha);
    s.hru_sed_yield(j) += s.pnd_day_sed_out_t;
    s.hru_sed_sand(j) += s.pnd_day_sand_out_t;
    s.hru_sed_silt(j) += s.pnd_day_silt_out_t;
    s.hru_sed_clay(j) += s.pnd_day_clay_out_t;
    s.hru_sed_smag(j) += s.pnd_day_smag_out_t;
    s.hru_sed_lag(j) += s.pnd_day_lag_out_t;
    if (out > 1e-5f) return_pools(s, j, out / (s.pnd_vol_m3(j) + out));
    s.pnd_day_seep_mm = s.pnd_day_seep_m3 / (10.0f * ha);
    s.hru_sa_st(j) += s.pnd_day_seep_mm;
  }
  floor_yields(s, j);
}

void route_hru_pond_substep(State& s) {
  const int j = s.current_hru;
  const float f = s.pnd_drain_frac(j);
  const float ha = s.hru_area_ha(j);
  const int n = std::min(s.dim.steps_per_day, s.hru_day_step_surq.upper(1));
  if (f <= 0.01f || ha <= 0.0f || n < 1) return;

  // The day's nutrient loads are shared once; the steps route the water and sediment.
  take_loads(s, j, f);
  float inflow = 0.0f, precip = 0.0f, evap = 0.0f, seep = 0.0f, outflow = 0.0f;
  float sed_in = 0.0f, sed_out = 0.0f, settled = 0.0f;
  float runoff_change = 0.0f, sed_change = 0.0f, own_surface = 0.0f;
  for (int k = 1; k <= n; ++k) {
    const float area = pond_area_ha(s, j, s.pnd_vol_m3(j));
    float& q = s.hru_day_step_surq(k);
    float& sed = s.hru_step_sed_t(k, j);
    const float q0 = q, sed0 = sed;
    s.pnd_day_inflow_m3 = std::max(0.0f, q * 10.0f * (ha * f - area));
    // The runoff of the pond's own surface does not enter it: the rain on that surface does.
    own_surface += q * 10.0f * std::min(area, ha * f);
    s.pnd_day_sed_in_t = std::max(0.0f, f - area / ha) * sed;
    q *= 1.0f - f;
    sed *= 1.0f - f;

    balance_hru_pond_substep(s, j, k);

    const float out = s.pnd_day_outflow_m3;
    q += out / (10.0f * ha);
    sed += s.pnd_day_sed_out_t;
    if (out > 1e-10f) return_pools(s, j, out / (s.pnd_vol_m3(j) + out));
    const float seep_mm = s.pnd_day_seep_m3 / (10.0f * ha);
    s.hru_sa_st(j) += seep_mm;
    q = std::max(0.0f, q);
    sed = std::max(0.0f, sed);
    runoff_change += q - q0;
    sed_change += sed - sed0;
    inflow += s.pnd_day_inflow_m3;
    precip += s.pnd_day_precip_m3;
    evap += s.pnd_day_evap_m3;
    seep += s.pnd_day_seep_m3;
    outflow += out;
    sed_in += s.pnd_day_sed_in_t;
    sed_out += s.pnd_day_sed_out_t;
    settled += s.pnd_day_sed_settled_t;
  }
  // The day's values are the sums of its steps, and the day's yields follow the steps.
  s.pnd_day_inflow_m3 = inflow;
  s.pnd_day_own_surface_m3 = own_surface;
  s.pnd_day_precip_m3 = precip;
  s.pnd_day_evap_m3 = evap;
  s.pnd_day_seep_m3 = seep;
  s.pnd_day_outflow_m3 = outflow;
  s.pnd_day_sed_in_t = sed_in;
  s.pnd_day_sed_out_t = sed_out;
  s.pnd_day_sed_settled_t = settled;
  s.pnd_day_seep_mm = seep / (10.0f * ha);
  s.hru_day_surq_cnt = std::max(0.0f, s.hru_day_surq_cnt + runoff_change);
  s.hru_wyld(j) = std::max(0.0f, s.hru_wyld(j) + runoff_change);
  // The classes keep their shares of the day's sediment. The shares come from the classes'
  // own sum: a ratio over a near-zero total would blow a class up to infinity.
  const float sed_new = std::max(0.0f, s.hru_sed_yield(j) + sed_change);
  float* cls[5] = {&s.hru_sed_sand(j), &s.hru_sed_silt(j), &s.hru_sed_clay(j), &s.hru_sed_smag(j),
                   &s.hru_sed_lag(j)};
  double class_sum = 0.0;
  for (float* x : cls) class_sum += std::max(0.0f, *x);
  if (class_sum > 0.0)
    for (float* x : cls) *x = static_cast<float>(sed_new * (std::max(0.0f, *x) / class_sum));
  s.hru_sed_yield(j) = sed_new;
}

}  // namespace zelm
