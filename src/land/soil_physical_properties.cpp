/*
 * Derives an HRU's start-up soil water state from bulk density, clay and available water, working
 * from per-layer fractions through depths in mm to profile sums. The first layer loop must finish
 * before the later steps, because the depths, the profile density and the suction all read the
 * porosity it stores. The top layer alone supplies the rock factor, the sediment classes and the
 * suction. Each profile sum is zeroed before the second loop adds to it. Run it once per HRU,
 * since some inputs are overwritten in place.
 */
#include "land/soil_physical_properties.hpp"

#include <algorithm>
#include <cmath>

#include "land/curve_number.hpp"
#include "state/state.hpp"

namespace zelm {

LayerWaterLimits layer_water_limits(float bd, float clay_pct, float awc) {
  LayerWaterLimits w;
  w.wilting = 0.4f * clay_pct * bd / 100.0f;
  // Soil without clay would otherwise get a wilting point of zero.
  if (w.wilting <= 0.0f) w.wilting = 0.005f;
  w.field_capacity = w.wilting + awc;
  w.porosity = 1.0f - bd / 2.65f;
  // Field capacity must stay below porosity. With bd 1.6, clay 60 and awc 0.2 the first guess is
  // 0.384 and 0.584 against a porosity of 0.396, so they become 0.146 and 0.346, still awc apart.
  if (w.field_capacity >= w.porosity) {
    w.field_capacity = w.porosity - 0.05f;
    w.wilting = w.field_capacity - awc;
    // Here awc does not fit under the porosity, so fixed shares of the porosity replace it and the
    // two limits are no longer awc apart.
    if (w.wilting <= 0.0f) {
      w.field_capacity = 0.75f * w.porosity;
      w.wilting = 0.25f * w.porosity;
    }
  }
  return w;
}

SedimentClasses sediment_classes_of(float c, float si, float sa) {
  SedimentClasses k;
  k.sand = 2.49f * sa * (1.0f - c);
  k.silt = 0.13f * si;
  k.clay = 0.2f * c;
  // The three branches meet at their borders: 0.5 at a clay fraction of 0.25 and 0.57 at 0.5.
  if (c < 0.25f) {
    k.small_aggregates = 2.0f * c;
  } else if (c > 0.5f) {
    k.small_aggregates = 0.57f;
  } else {
    k.small_aggregates = 0.28f * (c - 0.25f) + 0.5f;
  }
  k.large_aggregates = 1.0f - k.sand - k.silt - k.clay - k.small_aggregates;
  if (k.large_aggregates < 0.0f) {
    // Subtracting the negative remainder gives the total of the other four classes, so dividing by
    // it makes them add up to 1. Classes totalling 2.0 are each halved.
    const float sum = 1.0f - k.large_aggregates;
    k.sand /= sum;
    k.silt /= sum;
    k.clay /= sum;
    k.small_aggregates /= sum;
    k.large_aggregates = 0.0f;
  }
  return k;
}

void initialize_soil_physical_properties(State& s) {
  const int j = s.day_loop_index;
  const int n = s.hru_layer_count(j);

  const float rock_factor = std::exp(-0.053f * s.sol_rock_pct(1, j));
  // The factor replaces the rock percentage in the same field; a second run would read it as a
  // percentage.
  s.sol_rock_pct(1, j) = rock_factor;
  s.hru_usle_mult(j) = rock_factor * s.hru_usle_k(j) * s.hru_usle_p(j) * s.hru_usle_ls(j) * 11.8f;

  for (int k = 1; k <= n; ++k) {
    const LayerWaterLimits w = layer_water_limits(s.sol_bulk_density(k, j), s.sol_clay_pct(k, j), s.sol_awc(k, j));
    s.sol_wilt_frac(k, j) = w.wilting;
    s.sol_fc_frac(k, j) = w.field_capacity;
    s.sol_porosity(k, j) = w.porosity;
    const float x = w.porosity - w.field_capacity;
    s.sol_wtab_factor(k, j) = 437.13f * x * x - 95.08f * x + 8.257f;
  }

  const SedimentClasses classes =
      sediment_classes_of(s.sol_clay_pct(1, j) / 100.0f, s.sol_silt_pct(1, j) / 100.0f, s.sol_sand_pct(1, j) / 100.0f);
  s.hru_sed_sand_frac(j) = classes.sand;
  s.hru_sed_silt_frac(j) = classes.silt;
  s.hru_sed_clay_frac(j) = classes.clay;
  s.hru_sed_smag_frac(j) = classes.small_aggregates;
  s.hru_sed_lag_frac(j) = classes.large_aggregates;

  s.hru_ul_mm(j) = 0.0f;
  s.hru_fc_mm(j) = 0.0f;
  s.hru_wilt_mm(j) = 0.0f;
  s.sol_sw(j) = 0.0f;
  float porosity_depth = 0.0f;
  float top = 0.0f;
  for (int k = 1; k <= n; ++k) {
    const float bottom = s.sol_depth_mm(k, j);
    const float t = bottom - top;
    top = bottom;
    const float porosity = s.sol_porosity(k, j);
    const float wp = s.sol_wilt_frac(k, j);
    // Upper limit and field capacity are held as water above the wilting point. With porosity
    // 0.45, field capacity 0.30, wilting point 0.10 and 200 mm of thickness they are 70 and 40 mm,
    // with 20 mm kept apart as wilting water.
    s.sol_ul(k, j) = (porosity - wp) * t;
    s.sol_fc(k, j) = (s.sol_fc_frac(k, j) - wp) * t;
    s.sol_wilt_mm(k, j) = wp * t;
    s.hru_ul_mm(j) += s.sol_ul(k, j);
    s.hru_fc_mm(j) += s.sol_fc(k, j);
    s.hru_wilt_mm(j) += s.sol_wilt_mm(k, j);

    s.sol_st(k, j) = s.hru_init_sw_frac(j) * s.sol_fc(k, j);
    s.sol_sw(j) += s.sol_st(k, j);

    // Hours to drain the water between field capacity and saturation, at least one: 30 mm at 10
    // mm/h takes 3 hours.
    s.sol_perc_travel_hr(k, j) = std::max((s.sol_ul(k, j) - s.sol_fc(k, j)) / s.sol_ksat(k, j), 1.0f);

    const float potential = s.hru_crack_frac(j) * 0.916f * std::exp(-0.0012f * bottom) * t;
    s.sol_crack_vol_max(k, j) = potential;
    // A layer without room for water (no thickness) has no crack volume either.
    s.sol_crack_vol(k, j) =
        s.sol_fc(k, j) > 0.0f ? potential * (s.sol_fc(k, j) - s.sol_st(k, j)) / s.sol_fc(k, j) : 0.0f;

    porosity_depth += porosity * t;
  }

  // A profile without depths has no water table and keeps its top layer's density.
  const float profile_mm = n >= 1 ? s.sol_depth_mm(n, j) : 0.0f;
  s.hru_wt_prev_sw_mm(j) = s.sol_sw(j);
  s.hru_wt_depth_mm(j) = s.hru_init_sw_frac(j) > 1.0f && profile_mm > 0.0f
                             ? (s.hru_ul_mm(j) - s.hru_init_sw_frac(j) * s.hru_fc_mm(j)) / profile_mm
                             : 0.0f;
  // Inverts the porosity formula on the depth-weighted mean porosity.
  s.hru_bulk_density(j) =
      profile_mm > 0.0f ? (1.0f - porosity_depth / profile_mm) * 2.65f : s.sol_bulk_density(1, j);

  if (s.hru_drain_depth_mm(j) <= 0.0f) {
    s.hru_drain_layer(j) = 0;
  } else {
    for (int k = 1; k <= n; ++k) {
      // A drain lying exactly on a layer's bottom belongs to the next layer down.
      if (s.sol_depth_mm(k, j) > s.hru_drain_depth_mm(j)) {
        s.hru_drain_layer(j) = k;
        break;
      }
    }
  }

  if (s.bsn_rain_runoff_route_option > 0) {
    const double p = s.sol_porosity(1, j);
    const double c = s.sol_clay_pct(1, j);
    const float sand_pct = 100.0f - s.sol_clay_pct(1, j) - s.sol_silt_pct(1, j);
    // Sand becomes the remainder of clay and silt only now, after the sediment classes have used
    // the given sand.
    s.sol_sand_pct(1, j) = sand_pct;
    const double a = sand_pct;
    const double exponent = 6.5309 - 7.32561 * p + 3.809479 * p * p + 0.001583 * c * c + 3.44e-4 * a * c -
                            0.049837 * p * a + 0.001608 * p * p * a * a + 0.001602 * p * p * c * c -
                            1.36e-5 * a * a * c - 0.003479 * c * c * p - 7.99e-4 * a * a * p;
    s.hru_ga_suction_mm(j) = static_cast<float>(10.0 * std::exp(exponent));
  }

  // The watershed shares come later in the start-up, so the initial sums weight by the areas.
  const float share = s.wshd_area_km2 > 0.0f ? s.hru_area_km2(j) / s.wshd_area_km2 : 0.0f;
  add_to_sum(s, s.wshd_water_balance_mm, s.sol_sw(j) * share);
  add_to_sum(s, s.wshd_init_snow_mm, s.hru_sno(j) * share);

  set_curve_number(s, s.hru_cn2(j), j);
}

}  // namespace zelm
