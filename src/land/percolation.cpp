#include <algorithm>
#include <cmath>

#include "crop/carbon_pools.hpp"
#include "land/soil_column.hpp"
#include "land/surface_water.hpp"
#include "state/state.hpp"

namespace zelm {

namespace {

// Layer water never drops below this after percolation, mm.
constexpr float least_layer_water_mm = 1e-6f;

float layer_top(const State& s, int l, int j) { return l > 1 ? s.sol_depth_mm(l - 1, j) : 0.0f; }

// Effluent of the HRU's septic system carried into layer l with its water w (mm): mg/L times
// mm gives kg/ha at 1/100.
void add_effluent_loads(State& s, int l, int j, float w) {
  const int t = s.hru_sep_type(j);
  const float x = 0.01f * w;
  s.sol_no3(l, j) += (s.sep_no3_conc(t) + s.sep_no2_conc(t)) * x;
  s.sol_nh4(l, j) += s.sep_nh4_conc(t) * x;
  const float orgn_half = 0.5f * s.sep_orgn_conc(t) * x;
  add_organic_nitrogen(s, j, l, orgn_half, orgn_half);
  s.sol_fop(l, j) += 0.5f * s.sep_orgp_conc(t) * x;
  s.sol_orgp(l, j) += 0.5f * s.sep_orgp_conc(t) * x;
  s.sol_solp(l, j) += s.sep_solp_conc(t) * x;
  s.hru_day_sep_n += (s.sep_no3_conc(t) + s.sep_no2_conc(t) + s.sep_nh4_conc(t) + s.sep_orgn_conc(t)) * x;
  s.hru_day_sep_p += (s.sep_orgp_conc(t) + s.sep_solp_conc(t)) * x;
}

float profile_water(const State& s, int j) {
  float sw = 0.0f;
  for (int l = 1; l <= s.hru_layer_count(j); ++l) sw += s.sol_st(l, j);
  return sw;
}

// Height of the shallow water table above the impervious layer, mm.
float water_table_height(State& s, int j) {
  const float imp = s.hru_impervious_depth_mm(j);
  const float sw = s.sol_sw(j);
  if (s.bsn_wt_method == 0) {
    // From the profile's wetness: at the impervious layer at or below field capacity, rising to
    // the surface as the profile fills.
    const float fc = s.hru_fc_mm(j);
    if (sw <= fc) return 0.0f;
    const float top = std::max(1.1f * fc, 0.5f * s.hru_ul_mm(j));
    return imp * std::min(1.0f, (sw - fc) / (top - fc));
  }
  const int n = s.hru_layer_count(j);
  for (int l = 1; l <= n; ++l) {
    if (s.sol_depth_mm(l, j) > s.hru_wt_depth_mm(j)) {
      float& depth = s.hru_wt_depth_mm(j);
      depth = std::min(imp, depth + (s.hru_wt_prev_sw_mm(j) - sw) * s.sol_wtab_factor(l, j));
      s.hru_wt_prev_sw_mm(j) = sw;
      return imp - depth;
    }
  }
  return imp;
}

}  // namespace

void percolate_soil_water(State& s) {
  const int j = s.current_hru;
  const int n = s.hru_layer_count(j);

  float w = s.hru_day_infil + s.hru_irr_mm(j) + s.hru_irr_carry_mm(j) + s.hru_pot_seep_mm(j);
  s.hru_irr_carry_mm(j) = 0.0f;
  s.hru_pot_seep_mm(j) = 0.0f;
  if (s.bsn_crack_flow == 1) {
    fill_soil_cracks(s);
    w -= s.hru_day_crack_flow_mm;
  }

  const bool septic = s.hru_sep_status(j) != 0;
  for (int l = 1; l <= n; ++l) {
    float& st = s.sol_st(l, j);
    st += w;
    if (septic && l == s.hru_sep_bz_layer(j) && s.sol_tmp(l, j) > 0.0f) st += s.hru_sep_hlr_mm(j);

    s.hru_day_layer_perc_mm = 0.0f;
    s.hru_day_layer_latq_mm = 0.0f;
    s.hru_day_layer_excess_mm = st - s.sol_fc(l, j);
    if (s.hru_day_layer_excess_mm > 1e-5f) {
      compute_layer_percolation(s, l);
      st = std::max(least_layer_water_mm, st - s.hru_day_layer_perc_mm - s.hru_day_layer_latq_mm);
      redistribute_layer_excess(s, l);
    }
    w = s.hru_day_layer_perc_mm;
    if (l == n) s.hru_perc(j) += w;

    const float latq = s.hru_day_layer_latq_mm;
    s.hru_latq(j) += latq;
    s.sol_latq(l, j) = latq;
    s.sol_perc(l, j) += w;
    if (s.hru_latq(j) < 1e-6f) s.hru_latq(j) = 0.0f;
    if (s.sol_latq(l, j) < 1e-6f) s.sol_latq(l, j) = 0.0f;
  }
  s.sol_sw(j) = profile_water(s, j);

  // The water table, and the drains when it stands above them.
  const float imp = s.hru_impervious_depth_mm(j);
  s.hru_day_tile = 0.0f;
  // A frozen second layer (the only one of a one-layer profile) holds the table and the drains.
  if (n >= 1 && s.sol_tmp(std::min(2, n), j) <= 0.0f) {
    s.hru_wt_height_mm(j) = imp;
  } else {
    s.hru_wt_height_mm(j) = water_table_height(s, j);
    const float drain = s.hru_drain_depth_mm(j);
    if (drain > 0.0f && s.hru_wt_height_mm(j) > imp - drain) {
      if (s.bsn_tile_method == 1) {
        compute_tile_drainage_hooghoudt(s);
      } else {
        drain_water_table_by_drain_time(s, imp - drain);
      }
      s.hru_day_tile = std::max(0.0f, s.hru_day_tile);
    }
  }

  // The tile flow comes out of the layers' water above field capacity, top down; a layer below
  // field capacity gives nothing.
  const float tile = s.hru_day_tile;
  if (tile > 0.0f) {
    float rest = tile;
    for (int l = 1; l <= n && rest > 0.0f; ++l) {
      float& st = s.sol_st(l, j);
      const float above = st - s.sol_fc(l, j);
      if (above > rest) {
        st -= rest;
        rest = 0.0f;
      } else if (above > 0.0f) {
        st = s.sol_fc(l, j);
        rest -= above;
      }
    }
    s.hru_day_tile = std::max(0.0f, tile - rest);
  }
  s.sol_sw(j) = profile_water(s, j);
}

void compute_layer_percolation(State& s, int l) {
  const int j = s.current_hru;
  const int n = s.hru_layer_count(j);
  const float excess = s.hru_day_layer_excess_mm;
  float& p = s.hru_day_layer_perc_mm;
  float& lat = s.hru_day_layer_latq_mm;
  p = 0.0f;
  if (s.sol_tmp(l, j) <= 0.0f) return;  // a frozen layer passes nothing

  const float st = s.sol_st(l, j);
  const float fc = s.sol_fc(l, j);
  const float drainable = s.sol_ul(l, j) - fc;
  const float thickness = s.sol_depth_mm(l, j) - layer_top(s, l, j);
  const float ksat = s.sol_ksat(l, j);

  // Kinematic-storage lateral flow down the slope.
  const float ho = drainable > 0.0f && thickness > 0.0f ? 2.0f * excess / (drainable / thickness) : 0.0f;
  const float slope_len = s.hru_lat_slope_len_m(j);
  lat = slope_len > 0.0f ? ho * ksat * s.hru_slope(j) / slope_len * 0.024f : 0.0f;
  lat = std::clamp(lat, 0.0f, excess);

  const bool biozone = l == s.hru_sep_bz_layer(j);
  const int septic = s.hru_sep_status(j);
  float k = ksat;
  float tt = ksat > 0.0f ? drainable / ksat : 1e10f;
  if (biozone && septic == 1) {
    k = drainable > 0.0f ? std::min(ksat, std::max(1e-6f, (st - fc) * ksat / drainable)) : 1e-6f;
    tt = drainable / k;
  } else if (biozone && septic == 2) {
    tt = 1e10f;
  }
  tt = std::max(2.0f, tt);
  s.sol_perc_travel_hr(l, j) = tt;

  p = excess * (1.0f - std::exp(-24.0f / tt));
  if (biozone && septic == 1) {
    p = std::min(p, 24.0f * k);
    s.hru_sep_biozone_perc(j) = p;
  }

  if (l == n) {
    // Deep percolation slows as the impervious layer comes close below the profile.
    const float z = (s.hru_impervious_depth_mm(j) - s.sol_depth_mm(l, j)) / 1000.0f;
    p = z < 1e-4f ? 0.0f : p * z / (z + std::exp(8.833f - 2.598f * z));
  }

  if (p + lat > excess) {
    const float share = p / (p + lat);
    p = excess * share;
    lat = excess * (1.0f - share);
  }
}

void redistribute_layer_excess(State& s, int l) {
  const int j = s.current_hru;
  const int n = s.hru_layer_count(j);
  const int septic = s.hru_sep_status(j);
  const int b = s.hru_sep_bz_layer(j);

  // Outside its biozone an active system's profile handles saturation as one without.
  if (septic == 0 || (septic == 1 && l != b)) {
    float& st = s.sol_st(l, j);
    const float ul = s.sol_ul(l, j);
    if (st - ul <= 1e-4f) return;
    float surplus = st - ul;
    st = ul;
    if (l < n) {
      s.hru_day_layer_perc_mm += surplus;
      return;
    }
    // The full bottom layer pushes its surplus up through the layers above.
    for (int i = n - 1; i >= 1 && surplus > 0.0f; --i) {
      float& sti = s.sol_st(i, j);
      sti += surplus;
      surplus = std::max(0.0f, sti - s.sol_ul(i, j));
      sti = std::min(sti, s.sol_ul(i, j));
    }
    // What the whole profile cannot hold ponds in the pothole, or runs off where there is none.
    if (surplus > 0.0f) {
      if (s.pot_drain_frac(j) > 0.0f) {
        s.pot_volume_mm(j) += surplus;
      } else {
        release_runoff_today(s, surplus);
      }
    }
    return;
  }

  if (septic == 1) {
    // An active system's biozone lets only a little through, so what its effluent brings
    // above saturation backs up toward the surface and surfaces over a full top layer. The
    // day's runoff lag has run, so it is released today. The effluent's loads stay with the
    // biozone, which takes them in its own step.
    float surplus = 0.0f;
    for (int i = b; i >= 1; --i) {
      float& sti = s.sol_st(i, j);
      sti += surplus;
      surplus = 0.0f;
      if (sti - s.sol_ul(i, j) > 1e-4f) {
        surplus = sti - s.sol_ul(i, j);
        sti = s.sol_ul(i, j);
      }
      if (surplus <= 0.0f) break;
    }
    release_runoff_today(s, surplus);
    return;
  }
  if (septic != 2 || l != b || s.sol_st(b, j) <= 0.0f) return;
  // A failing system's effluent backs up from the biozone toward the surface.
  const int t = s.hru_sep_type(j);
  for (int i = b; i >= 2; --i) {
    add_effluent_loads(s, i, j, s.sol_st(i, j));
    float& sti = s.sol_st(i, j);
    if (sti <= s.sol_ul(i, j)) break;
    s.sol_st(i - 1, j) += sti - s.sol_ul(i, j);
    sti = s.sol_ul(i, j);
    if (i == 2) {
      float& st1 = s.sol_st(1, j);
      if (st1 > s.sol_ul(1, j)) {
        const float out = st1 - s.sol_ul(1, j);
        st1 = s.sol_ul(1, j);
        release_runoff_today(s, out);
        s.hru_no3_surq(j) += (s.sep_no3_conc(t) + s.sep_no2_conc(t)) * 0.01f * out;
        s.hru_solp_surq(j) += s.sep_solp_conc(t) * 0.01f * out;
        s.hru_day_sep_n += (s.sep_no3_conc(t) + s.sep_no2_conc(t)) * 0.01f * out;
        s.hru_day_sep_p += s.sep_solp_conc(t) * 0.01f * out;
        if (s.hru_sep_fail_counter(j) == 0) s.hru_sep_fail_counter(j) = 1;
      }
      add_effluent_loads(s, 1, j, st1);
    }
  }
}

void fill_soil_cracks(State& s) {
  const int j = s.current_hru;
  const int n = s.hru_layer_count(j);
  const float vol = s.hru_day_crack_vol_mm;
  float c = std::min(vol, s.hru_day_infil);
  s.hru_day_crack_flow_mm = c;
  if (c <= 1e-4f || n < 1) return;

  for (int l = n; l >= 1 && c >= 1e-6f; --l) {
    if (l == n) {
      // The bottom layer's cracks lead straight out of the profile.
      const float thickness = s.sol_depth_mm(n, j) - layer_top(s, n, j);
      const float share = thickness > 0.0f ? 0.5f * s.sol_crack_vol(n, j) / thickness * vol : 0.0f;
      const float out = std::min(c, share);
      c -= out;
      s.sol_perc(n, j) += out;
      s.hru_perc(j) += out;
    }
    float& st = s.sol_st(l, j);
    if (st < s.sol_fc(l, j)) {
      const float take = std::min(c, s.sol_fc(l, j) - st);
      st += take;
      c -= take;
      if (l > 1) s.sol_perc(l - 1, j) += take;
    }
  }
  // Whatever the dry layers did not take leaves the profile, however little.
  if (c > 0.0f) {
    s.hru_perc(j) += c;
    s.sol_perc(n, j) += c;
  }
}

}  // namespace zelm
