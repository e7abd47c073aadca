// Speed of the soil column of an HRU's day over 1,000 HRUs (100 subbasins of 10): albedo,
// soil temperature, percolation with drains, evapotranspiration, the aquifers and the lags,
// called in the order the HRU day runs them. Reports HRU-days per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "land/soil_column.hpp"
#include "state/allocation.hpp"
#include "state/initial_values.hpp"
#include "state/state.hpp"

namespace {

constexpr int subbasins = 100;
constexpr int hrus_per_subbasin = 10;
constexpr int layers = 4;

std::unique_ptr<zelm::State> basin() {
  auto s = std::make_unique<zelm::State>();
  zelm::ModelDimensions& d = s->dim;
  d = zelm::smallest_dimensions();
  d.subbasin_count = subbasins;
  d.hru_count = subbasins * hrus_per_subbasin;
  d.layer_slots = layers + 1;
  zelm::allocate_model_arrays(*s);
  zelm::init_run_settings(*s);
  s->hru_total = d.hru_count;
  s->bsn_pet_method = 1;
  s->bsn_tile_method = 1;
  s->bsn_crack_flow = 1;
  s->sub_co2_ppm.fill(330.0f);
  s->sub_elev_m.fill(300.0f);
  s->wgn_tmp_annual_mean.fill(10.0f);
  const float depth[layers] = {10.0f, 300.0f, 900.0f, 1600.0f};
  for (int j = 1; j <= d.hru_count; ++j) {
    s->hru_subbasin(j) = (j - 1) / hrus_per_subbasin + 1;
    s->hru_layer_count(j) = layers;
    float top = 0.0f;
    for (int l = 1; l <= layers; ++l) {
      // depth holds the bottoms of the layers, so the thickness is the difference to the layer
      // above: 10, 290, 600 and 700 mm. The water contents scale with it; layer 2 gets 0.15 * 290
      // = 43.5 mm in sol_fc.
      const float thick = depth[l - 1] - top;
      top = depth[l - 1];
      s->sol_depth_mm(l, j) = depth[l - 1];
      s->sol_fc(l, j) = 0.15f * thick;
      s->sol_ul(l, j) = 0.4f * thick;
      s->sol_st(l, j) = 0.12f * thick;
      s->sol_ksat(l, j) = 8.0f;
      s->sol_tmp(l, j) = 8.0f;
      s->sol_crack_vol(l, j) = 0.01f * thick;
      // Profile totals of the layer values: 0.15 * 1600 = 240 mm here and 0.4 * 1600 = 640 mm in
      // the next line.
      s->hru_fc_mm(j) += s->sol_fc(l, j);
      s->hru_ul_mm(j) += s->sol_ul(l, j);
    }
    s->hru_slope(j) = 0.03f;
    s->hru_lat_slope_len_m(j) = 60.0f;
    s->hru_impervious_depth_mm(j) = 2500.0f;
    // Every third HRU has a drain, 333 of the 1,000, so the timing mixes drained and undrained
    // columns. At 1000 mm the drain lies inside the 1600 mm profile.
    s->hru_drain_depth_mm(j) = j % 3 == 0 ? 1000.0f : 0.0f;
    s->hru_drain_spacing_mm(j) = 15000.0f;
    s->hru_drain_radius_mm(j) = 40.0f;
    s->hru_drain_coef_mmday(j) = 20.0f;
    s->hru_lat_ksat_mult(j) = 1.0f;
    s->hru_bulk_density(j) = 1.4f;
    s->hru_soil_albedo(j) = 0.15f;
    s->hru_esco(j) = 0.95f;
    s->hru_wshd_frac(j) = 1.0f / d.hru_count;
    s->hru_gw_delay_fact(j) = std::exp(-1.0f / 31.0f);
    s->hru_gw_alpha(j) = 0.048f;
    // Has to use the same constant as hru_gw_alpha above; exp(-0.048) is about 0.953.
    s->hru_gw_alpha_fact(j) = std::exp(-0.048f);
    s->hru_da_alpha_fact(j) = std::exp(-0.01f);
    s->hru_gw_spyld(j) = 0.003f;
    s->hru_deepfr(j) = 0.05f;
    s->hru_gw_revap(j) = 0.02f;
    s->hru_sa_no3_decay(j) = 0.998f;
    s->hru_latq_lag_frac(j) = 0.5f;
    s->hru_tile_lag_frac(j) = 0.7f;
    s->hru_surlag_frac(j) = 0.6f;
  }
  return s;
}

void BM_SoilColumn(benchmark::State& state) {
  auto s = basin();
  // The stores are not set up again between iterations: each iteration is the next day and carries
  // on from the soil and aquifers the last one left.
  int day = 0;
  for (auto _ : state) {
    ++day;
    // Runs through 1 to 30 in a ring: day 1 gives 2, day 29 gives 30 and day 30 gives 1.
    s->day30_index = day % 30 + 1;
    const float rain = day % 4 == 0 ? 18.0f : 0.0f;
    for (int j = 1; j <= s->hru_total; ++j) {
      // The process functions take only the state and find their HRU here, so this comes before
      // them.
      s->current_hru = j;
      // 0.0172 is close to 2 pi / 365, so the mean temperature swings about once a year between 4
      // and 20 deg C.
      s->hru_tmp_av(j) = 12.0f + 8.0f * std::sin(0.0172f * day);
      s->hru_tmp_mx(j) = s->hru_tmp_av(j) + 5.0f;
      s->hru_tmp_mn(j) = s->hru_tmp_av(j) - 5.0f;
      s->hru_solar(j) = 16.0f;
      s->hru_rad_max(j) = 25.0f;
      s->hru_rel_humidity(j) = 0.65f;
      s->hru_wind_speed(j) = 2.5f;
      s->hru_perc(j) = s->hru_latq(j) = 0.0f;
      // These day values are single fields shared by all HRUs, so they are set again for each HRU
      // before its chain of calls.
      s->hru_day_precip_net = s->hru_day_infil = rain;
      s->hru_day_crack_vol_mm = 2.0f;
      zelm::compute_albedo(*s);
      zelm::compute_soil_temperature(*s);
      zelm::percolate_soil_water(*s);
      zelm::compute_potential_evapotranspiration(*s);
      zelm::compute_actual_evapotranspiration(*s);
      zelm::update_water_table_depth(*s);
      zelm::route_shallow_aquifer(*s);
      zelm::route_deep_aquifer(*s);
      zelm::lag_surface_runoff_loads(*s);
      zelm::lag_subsurface_flow(*s);
      zelm::route_shallow_aquifer_no3(*s);
    }
    benchmark::DoNotOptimize(s->sol_sw(1));
  }
  state.SetItemsProcessed(state.iterations() * s->hru_total);
  // A run that drifted into non-finite values measured nothing worth quoting.
  for (int j = 1; j <= s->hru_total; ++j) {
    // Checked after the loop, so it adds nothing to the measured time; one bad HRU is enough to
    // mark the run as failed.
    if (!std::isfinite(s->sol_sw(j)) || !std::isfinite(s->hru_sa_st(j)) || !std::isfinite(s->sol_tmp(1, j))) {
      state.SkipWithError("non-finite soil, aquifer or temperature value");
      return;
    }
  }
}

}  // namespace

BENCHMARK(BM_SoilColumn)->Unit(benchmark::kMillisecond);
