/*
 * Moves the current HRU's daily loads through stores that carry water, sediment, nutrients and
 * pesticides from one day to the next. Each lag adds the day's amount to its store, releases a
 * share and overwrites the day's value with what was released, so a second call on the same day
 * would release from the store again. One function first adds the sediment and organic nutrients
 * of lateral flow and groundwater to the daily loads. Surface and subsurface lags keep separate
 * stores but share the pesticide store, where elements 1 and 2 belong to the surface and element 3
 * to lateral flow.
 */
#include <algorithm>
#include <cmath>

#include "land/soil_column.hpp"
#include "state/state.hpp"

namespace zelm {

namespace {

// Elements of the surface lag store.
enum SurfaceLag : int {
  // The values are the first index into hru_surq_lag_store. Element 1 of the same array holds the
  // runoff water itself, written by lag_surface_runoff.
  lag_sed = 2,
  lag_orgn = 3,
  lag_orgp = 4,
  lag_no3 = 5,
  lag_solp = 6,
  lag_minp_act = 7,
  lag_minp_sta = 8,
  lag_bact_first = 9,
  lag_sand = 13,
  lag_silt = 14,
  lag_clay = 15,
  lag_smag = 16,
  lag_large = 17,
};

// Adds today's value to the store and releases share r of it into the value.
void lag(float& store, float& value, float r) {
  // With 6 in store, a value of 4 and r = 0.25, the store rises to 10, the value becomes 2.5 and
  // 7.5 stays. The clamp keeps a negative load from leaving the store in debt.
  store = std::max(0.0f, store + value);
  value = store * r;
  store -= value;
}

}  // namespace

void add_lateral_flow_sediment(State& s) {
  const int j = s.current_hru;
  const float q = s.hru_latq(j) + s.hru_gw_q(j);
  const float sed = q * s.hru_area_km2(j) * s.hru_latgw_sed_conc(j);
  // loads and added are matched by position, so both lists must keep the same order and length as
  // the loop bound.
  float* const loads[] = {&s.hru_sed_yield(j), &s.hru_sed_sand(j), &s.hru_sed_silt(j), &s.hru_sed_clay(j),
                          &s.hru_sed_smag(j),  &s.hru_sed_lag(j),  &s.hru_orgn(j),     &s.hru_orgp(j)};
  // Index 6 is read again after the loop for the organic N, so an entry inserted before it would
  // shift that read.
  const float added[] = {sed,
                         sed * s.hru_sed_sand_frac(j),
                         sed * s.hru_sed_silt_frac(j),
                         sed * s.hru_sed_clay_frac(j),
                         sed * s.hru_sed_smag_frac(j),
                         sed * s.hru_sed_lag_frac(j),
                         q * s.hru_latgw_orgn_mgl(j) / 10000.0f,
                         q * s.hru_latgw_orgp_mgl(j) / 10000.0f};
  for (int i = 0; i < 8; ++i) *loads[i] = std::max(0.0f, *loads[i] + added[i]);
  // Kept apart so that the surface practices leave it alone.
  s.hru_day_latgw_orgn = std::max(0.0f, added[6]);
}

void lag_surface_runoff_loads(State& s) {
  const int j = s.current_hru;
  const float r = s.hru_surlag_frac(j);
  // Returns a reference, so lag() updates the state array in place.
  auto store = [&](int e) -> float& { return s.hru_surq_lag_store(e, j); };

  if (s.bsn_rain_runoff_route_option < 3) {
    lag(store(lag_sed), s.hru_sed_yield(j), r);
  } else {
    // Step by step: what a day's last step holds back enters the next day's first step.
    const int n = s.dim.steps_per_day;
    // Last step's remainder of the previous day; it must be read before the loop overwrites
    // element n.
    float c = n >= 1 ? s.hru_surq_lag_store_step(2, n, j) : 0.0f;
    float day = 0.0f;
    for (int k = 1; k <= n; ++k) {
      // With r = 0.5, a carry of 4 and step loads of 2 and 0, the steps release 3 and 1.5, and 1.5
      // is carried on.
      lag(c, s.hru_step_sed_t(k, j), r);
      s.hru_surq_lag_store_step(2, k, j) = c;
      day += s.hru_step_sed_t(k, j);
    }
    // The daily yield becomes the sum of the lagged steps; the daily sediment element is not
    // touched on this path.
    s.hru_sed_yield(j) = day;
  }

  // The particle sizes are lagged by the day in both modes, apart from the step series of total
  // sediment.
  lag(store(lag_sand), s.hru_sed_sand(j), r);
  lag(store(lag_silt), s.hru_sed_silt(j), r);
  lag(store(lag_clay), s.hru_sed_clay(j), r);
  lag(store(lag_smag), s.hru_sed_smag(j), r);
  lag(store(lag_large), s.hru_sed_lag(j), r);
  lag(store(lag_orgn), s.hru_orgn(j), r);
  lag(store(lag_orgp), s.hru_orgp(j), r);
  lag(store(lag_no3), s.hru_no3_surq(j), r);
  lag(store(lag_solp), s.hru_solp_surq(j), r);
  lag(store(lag_minp_act), s.hru_sed_minp_act(j), r);
  lag(store(lag_minp_sta), s.hru_sed_minp_sta(j), r);

  // Bacteria pass unlagged.
  float* const bacteria[] = {&s.hru_day_bactlp_surq, &s.hru_day_bactp_surq, &s.hru_day_bactlp_sed,
                             &s.hru_day_bactp_sed};
  for (int b = 0; b < 4; ++b) *bacteria[b] = std::max(0.0f, *bacteria[b]);

  if (s.hru_pest_flag(j) == 1) {
    // The coefficients of the reach numbered like the subbasin. A basin may route fewer
    // reaches than it has subbasins; a subbasin without its reach takes the values a reach
    // file leaves when it gives none.
    constexpr float default_pst_react_coef = 0.007f;
    constexpr float default_pst_bed_react_coef = 0.05f;
    const int reach = s.hru_subbasin(j);
    const bool has_reach = reach >= s.rch_pst_react_coef.lower(1) && reach <= s.rch_pst_react_coef.upper(1);
    // Share that survives one day of first-order decay: the default 0.007 keeps about 0.993.
    const float water = std::exp(-(has_reach ? s.rch_pst_react_coef(reach) : default_pst_react_coef));
    const float bed = std::exp(-(has_reach ? s.rch_pst_bed_react_coef(reach) : default_pst_bed_react_coef));
    for (int p = 1; p <= s.pst_used_count && p <= s.dim.pesticide_use_count; ++p) {
      float& dissolved = s.hru_pst_lag_store(p, 1, j);
      float& sorbed = s.hru_pst_lag_store(p, 2, j);
      // Only the amount held over decays; today's load joins it undecayed.
      dissolved = water * dissolved + s.hru_pest_surq(p, j);
      if (dissolved < 1e-10f) dissolved = 0.0f;
      sorbed = bed * sorbed + s.hru_pest_sed(p, j);
      if (sorbed < 1e-10f) sorbed = 0.0f;
      s.hru_pest_surq(p, j) = dissolved * r;
      s.hru_pest_sed(p, j) = sorbed * r;
      dissolved -= s.hru_pest_surq(p, j);
      sorbed -= s.hru_pest_sed(p, j);
    }
  }
}

void lag_subsurface_flow(State& s) {
  const int j = s.current_hru;
  const float rl = s.hru_latq_lag_frac(j);
  const float rt = s.hru_tile_lag_frac(j);
  auto store = [&](int e) -> float& { return s.hru_subsurf_lag_store(e, j); };

  // Elements 1 and 2 are lateral water and its nitrate, 3 and 4 tile water and its nitrate. Each
  // nitrate uses the share of its water, so the two leave at the same pace.
  store(1) += s.hru_latq(j);
  store(2) += s.hru_no3_latq(j);
  store(3) += s.hru_day_tile;
  store(4) += s.hru_no3_tile(j);
  for (int e = 1; e <= 4; ++e) {
    if (store(e) < 1e-6f) store(e) = 0.0f;
  }

  // What is released below 1e-6 stays in the store.
  auto release = [](float held, float share) {
    // For example, 4e-6 held at a share of 0.2 would give 8e-7, so nothing leaves and the whole
    // 4e-6 waits for later days.
    const float out = held * share;
    return out < 1e-6f ? 0.0f : out;
  };
  s.hru_day_tile = release(store(3), rt);
  s.hru_latq(j) = release(store(1), rl);
  s.hru_no3_latq(j) = release(store(2), rl);
  s.hru_no3_tile(j) = release(store(4), rt);
  store(1) -= s.hru_latq(j);
  store(2) -= s.hru_no3_latq(j);
  store(3) -= s.hru_day_tile;
  store(4) -= s.hru_no3_tile(j);

  // The tile water's soluble P travels with it.
  float& tile_p = s.hru_tile_solp_lag_store(j);
  tile_p += s.hru_solp_tile(j);
  if (tile_p < 1e-6f) tile_p = 0.0f;
  s.hru_solp_tile(j) = release(tile_p, rt);
  tile_p -= s.hru_solp_tile(j);

  if (s.hru_pest_flag(j) == 1) {
    for (int p = 1; p <= s.pst_used_count && p <= s.dim.pesticide_use_count; ++p) {
      // p is the slot in the HRU arrays, record the row in the pesticide data; a slot without a
      // record is skipped.
      const int record = s.pst_used_list(p);
      if (record < 1) continue;
      float& held = s.hru_pst_lag_store(p, 3, j);
      if (held < 1e-6f) held = 0.0f;
      // As at the surface, decay acts on the held amount before today's load is added. The release
      // then uses the lateral flow share.
      held = held * s.pst_soil_decay_factor(record) + s.hru_day_pest_latq(p);
      s.hru_day_pest_latq(p) = held * rl;
      held -= s.hru_day_pest_latq(p);
    }
  }
}

}  // namespace zelm
