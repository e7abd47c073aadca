/*
 * Computes an HRU's potential evapotranspiration, splits that demand among canopy water, plants,
 * snow and soil, and tracks a climate-driven water table depth.
 * compute_potential_evapotranspiration must run first, since the other two routines read
 * hru_day_pet. Under method 1 (Penman-Monteith) it also sets the plant maximum, while for the
 * other methods compute_actual_evapotranspiration derives that from leaf area. The actual step
 * removes water from the stores in State as it goes. The water table update also needs the day's
 * final runoff and keeps its history in 30-day rings.
 */
#include <algorithm>
#include <cmath>

#include "land/soil_column.hpp"
#include "state/state.hpp"
#include "weather/climate.hpp"

namespace zelm {

namespace {

constexpr float stefan_boltzmann = 4.9e-9f;  // MJ/m2/K4/day

// Soil layers whose top lies shallower than this give up water to soil evaporation, mm.
constexpr float evaporation_depth_mm = 500.0f;

// Penman-Monteith for the actual canopy, with resistances built from its height and leaf area. The
// caller must pass a non-negative pet, the upper bound of the final clamp, and must have raised
// the wind speed above zero, because rv divides by it. The plant index is used unchecked, so there
// must be a plant.
float penman_monteith_plant_et_max(State& s, int j, int sub, float t, float delta, float gamma, float lambda,
                                   float rl, float pet) {
  const float h = s.hru_canopy_height(j);
  const float zz = h <= 1.0f ? 170.0f : 100.0f * h + 100.0f;  // measurement height, cm
  // Scales the wind to the height zz by a power law whose reference is 1000 cm, so the stored
  // speed is taken as measured at 10 m.
  const float uzz = s.hru_wind_speed(j) * std::pow(zz / 1000.0f, 0.2f);
  const float hc = h < 0.01f ? 1.0f : 100.0f * h;
  const float zom = hc <= 200.0f ? 0.123f * hc : 0.058f * std::pow(hc, 1.19f);
  const float zov = 0.1f * zom;
  const float d = 0.667f * hc;
  const float rv = std::log((zz - d) / zom) * std::log((zz - d) / zov) / (0.1681f * uzz);

  const int plant = s.hru_plant_id(j);
  const float vpd = s.hru_day_vpd;
  float fv = 1.0f;
  if (vpd > 1.0f) fv = std::max(0.1f, 1.0f - s.plt_stomatal_vpd_decline(plant) * (vpd - 1.0f));
  // Rising CO2 closes stomata: the factor is 1 at 330 ppm and 0.6 at 660 ppm, which raises the
  // canopy resistance rc. The 0.01 added to LAI below keeps rc finite for a leafless plant.
  const float co2 = 1.4f - 0.4f * s.sub_co2_ppm(sub) / 330.0f;
  const float rc = 1.0f / (fv * s.plt_max_stomatal_conductance(plant)) / ((s.hru_lai(j) + 0.01f) * 0.5f * co2);

  const float rs = s.hru_solar(j);
  float ep = (delta * ((1.0f - s.hru_day_albedo) * rs + rl) + gamma * (1710.0f - 6.85f * t) * vpd / rv) /
             (lambda * (delta + gamma * (1.0f + rc / rv)));
  return std::clamp(ep, 0.0f, pet);
}

}  // namespace

void compute_potential_evapotranspiration(State& s) {
  const int j = s.current_hru;
  const int sub = s.hru_subbasin(j);
  const float t = s.hru_tmp_av(j);
  const float z = s.sub_elev_m(sub);

  const float lambda = 2.501f - 0.002361f * t;
  // The inner bracket is air pressure in kPa from elevation: 101.3 at sea level, about 90.3 at
  // 1000 m.
  const float gamma = 0.001013f * (101.3f - (0.01152f - 5.44e-7f * z) * z) / (0.622f * lambda);
  const float es = saturation_vapor_pressure(t);
  const float ea = s.hru_rel_humidity(j) * es;
  s.hru_day_vpd = es - ea;
  const float delta = 4098.0f * es / ((t + 237.3f) * (t + 237.3f));
  const float tk = t + 273.15f;

  float rl = 0.0f;
  float net_short = 0.0f;
  if (s.bsn_pet_method == 0 || s.bsn_pet_method == 1) {
    const float rs = s.hru_solar(j);
    const float rmax = s.hru_rad_max(j);
    // Reflects 23% of sunlight normally and 80% once the snow holds more than 0.5 mm of water.
    net_short = s.hru_sno(j) <= 0.5f ? 0.77f * rs : 0.2f * rs;
    // Clear skies give a factor of 1 and full overcast 0.1. Where the sun hardly rises, the ratio
    // is undefined and net long-wave loss is set to zero.
    const float cloud = rmax < 1e-4f ? 0.0f : 0.9f * rs / rmax + 0.1f;
    rl = -(0.34f - 0.139f * std::sqrt(ea)) * cloud * stefan_boltzmann * tk * tk * tk * tk;
  }

  float pet = 0.0f;
  switch (s.bsn_pet_method) {
    case 0:
      pet = std::max(0.0f, 1.28f * delta / (delta + gamma) * (rl + net_short) / lambda);
      break;
    case 1: {
      // A reference, so the floor is written back to State; the plant calculation reads the same
      // wind speed and would otherwise divide by zero.
      float& wind = s.hru_wind_speed(j);
      if (wind < 0.01f) wind = 0.01f;
      const float ra = 114.0f / (0.7016003f * wind);
      const float rc = 49.0f / (1.4f - 0.4f * s.sub_co2_ppm(sub) / 330.0f);
      pet = (delta * (rl + net_short) + gamma * (1710.0f - 6.85f * t) * s.hru_day_vpd / ra) /
            (lambda * (delta + gamma * (1.0f + rc / ra)));
      pet = std::max(0.0f, pet);
      s.hru_day_plant_et_max =
          s.hru_growing(j) == 0 ? 0.0f
                                : penman_monteith_plant_et_max(s, j, sub, t, delta, gamma, lambda, rl, pet);
      break;
    }
    case 2: {
      const float tmx = s.hru_tmp_mx(j);
      const float tmn = s.hru_tmp_mn(j);
      // The square root needs a positive daily range; without one, pet stays zero.
      if (tmx > tmn) {
        pet = s.hru_rad_max(j) * 37.59f / 30.0f / lambda * s.sub_hargreaves_coef(sub) * (t + 17.8f) *
              std::sqrt(tmx - tmn);
        pet = std::max(0.0f, pet);
      }
      break;
    }
    default:
      pet = s.pet_file_day_mm;
      break;
  }
  s.hru_day_pet = pet;
}

void compute_actual_evapotranspiration(State& s) {
  const int j = s.current_hru;
  const int sub = s.hru_subbasin(j);
  const float pet = s.hru_day_pet;

  // The canopy's water evaporates first.
  float r = pet - s.hru_canopy_storage_mm(j);
  if (r < 0.0f) {
    s.hru_canopy_storage_mm(j) = -r;
    s.hru_day_canopy_evap_mm = pet;
    s.hru_day_plant_et_max = 0.0f;
    r = 0.0f;
  } else {
    s.hru_day_canopy_evap_mm = s.hru_canopy_storage_mm(j);
    s.hru_canopy_storage_mm(j) = 0.0f;
  }
  // Canopy water met the whole demand. Snow, soil water and their output fields are left as they
  // were.
  if (r <= 1e-6f) return;

  if (s.bsn_pet_method != 1) {
    const float lai = s.hru_lai(j);
    // Plant demand grows linearly to LAI 3 and then takes all of r: with r = 6 mm and LAI 1.5 it
    // is 3 mm.
    s.hru_day_plant_et_max = std::max(0.0f, lai <= 3.0f ? r * lai / 3.0f : r);
  }
  // A reference into State, so the rescaling of ep below changes the stored plant maximum.
  float& ep = s.hru_day_plant_et_max;

  // Soil evaporation demand, shaded by the cover, or halved under snow.
  const float cover = s.hru_sno(j) >= 0.5f ? 0.5f : std::exp(-5e-5f * (s.hru_soil_cover_kgha(j) + 0.1f));
  float es = cover * r;
  // Shares r in proportion when both demands exceed it, then the check against pet favours the
  // plant. With pet = r = 6, ep = 4 and es = 5, es first drops to 3.33 and then to 2.
  es = std::max(0.0f, std::min(es, r * es / (ep + es + 1e-10f)));
  if (ep + es > pet) {
    es = pet - ep;
    if (ep + es > r) {
      const float es2 = r * es / (es + ep);
      ep = r * ep / (ep + es2);
      es = es2;
    }
  }

  // Snow sublimates before the soil gives water.
  float left = es;
  float subl = 0.0f;
  // With elevation bands, only bands above freezing lose snow, all by the same share: es = 2 mm
  // against a weighted 8 mm takes a quarter from each. Both loops stop at the first band with no
  // area, so bands must be filled without gaps.
  if (s.sub_band_elev_m(1, sub) > 0.0f && s.sub_band_frac(1, sub) > 0.0f) {
    float snow = 0.0f;
    for (int b = 1; b <= 10 && s.sub_band_frac(b, sub) > 0.0f; ++b) {
      if (s.hru_band_tmp_av(b, j) > 0.0f) snow += s.hru_band_sno(b, j) * s.sub_band_frac(b, sub);
    }
    const float share = snow >= es && snow > 0.01f ? es / snow : 1.0f;
    for (int b = 1; b <= 10 && s.sub_band_frac(b, sub) > 0.0f; ++b) {
      if (s.hru_band_tmp_av(b, j) <= 0.0f) continue;
      const float lost = share * s.hru_band_sno(b, j);
      s.hru_band_sno(b, j) -= lost;
      subl += lost * s.sub_band_frac(b, sub);
    }
    s.hru_sno(j) -= subl;
    left = es - subl;
  } else if (s.hru_tmp_av(j) > 0.0f) {
    if (s.hru_sno(j) >= es) {
      subl = es;
      s.hru_sno(j) -= es;
      left = 0.0f;
    } else {
      subl = s.hru_sno(j);
      left = es - s.hru_sno(j);
      s.hru_sno(j) = 0.0f;
    }
  }
  s.hru_day_snow_subl_mm = subl;

  // Soil evaporation from the layers near the surface, deeper layers compensating by esco.
  const float demand = left;
  float eprev = 0.0f;
  const int n = s.hru_layer_count(j);
  for (int l = 1; l <= n; ++l) {
    // A layer's top is the bottom of the one above; the first layer is judged by its own bottom
    // instead.
    const float judged_depth = l == 1 ? s.sol_depth_mm(1, j) : s.sol_depth_mm(l - 1, j);
    if (judged_depth >= evaporation_depth_mm) break;
    const float depth = s.sol_depth_mm(l, j);
    // eva is the demand met from the surface down to this depth: half of it at 10 mm, 95% at 100
    // mm. Subtracting eprev * esco leaves the layer's own part, so an esco below 1 shifts more
    // demand to deeper layers. For a demand of 4 mm and esco 0.95, a layer from 10 to 100 mm is
    // asked for 3.8 - 1.9 = 1.9 mm.
    const float eva = demand * depth / (depth + std::exp(2.374f - 0.00713f * depth));
    float e = eva - eprev * s.hru_esco(j);
    eprev = eva;
    float& st = s.sol_st(l, j);
    const float fc = s.sol_fc(l, j);
    // Below field capacity the soil holds water back: at half of it, the layer yields exp(-1.25),
    // about 29% of its share.
    if (st < fc) e *= bounded_exp(2.5f * (st - fc) / fc);
    // A layer gives up at most 80% of its water and never more than the demand still open, so the
    // else branch below is for a layer holding none.
    e = std::min(std::max(0.0f, std::min(e, 0.8f * st)), left);
    if (st > e) {
      st = std::max(1e-6f, st - e);
      left -= e;
    } else {
      left -= st;
      st = 0.0f;
    }
    // Evaporation draws nitrate up from the second layer into the first; the cap keeps the source
    // from going negative.
    if (l == 2) {
      const float no3 = std::min(0.1f * e * s.sol_no3(2, j) / (st + 1e-6f), s.sol_no3(2, j));
      s.sol_no3(2, j) -= no3;
      s.sol_no3(1, j) += no3;
      add_to_sum(s, s.wshd_no3_evap_up, s.hru_wshd_frac(j) * no3);
    }
  }

  float sw = 0.0f;
  for (int l = 1; l <= n; ++l) sw += s.sol_st(l, j);
  s.sol_sw(j) = sw;
  // es - left includes the sublimated snow, so adding hru_day_snow_subl_mm to this would count the
  // snow twice.
  s.hru_day_soil_et = std::max(0.0f, es - left);
}

void update_water_table_depth(State& s) {
  const int j = s.current_hru;
  const int k = s.day30_index;
  // Overwrites the slot from 30 days ago. day30_index must run from 1 to 30, the range summed
  // below.
  s.hru_ring_balance_mm(k, j) = s.hru_day_precip_net - s.hru_day_surq_cnt - s.hru_day_pet;
  s.hru_ring_pet_mm(k, j) = s.hru_day_pet;

  float balance = 0.0f;
  float pet = 0.0f;
  for (int i = 1; i <= 30; ++i) {
    balance += s.hru_ring_balance_mm(i, j);
    pet += s.hru_ring_pet_mm(i, j);
  }
  const float ratio = pet > 1e-4f ? balance / pet : 0.0f;
  // A wet month pulls the depth toward 0, a dry one toward 2.5, by at most a tenth of the gap per
  // day. From depth 1 with a ratio of -0.5, the step is 0.1 * 1.5 and the depth becomes 1.15.
  const float target = ratio > 0.0f ? 0.0f : 2.5f;

  float& depth = s.hru_wtab_cli(j);
  if (depth < 1e-6f) depth = 0.0f;
  depth -= std::min(0.1f, std::abs(ratio)) * (depth - target);
}

}  // namespace zelm
