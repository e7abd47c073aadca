// The HRU's pothole: a closed cone-shaped depression that takes a share of the HRU's surface
// runoff with its sediment and nutrients, spills above its capacity, settles sediment, loses
// nitrogen and phosphorus, drains through tiles, seeps into the soil and evaporates.
#include <algorithm>
#include <cmath>

#include "io/file_table.hpp"
#include "io/format.hpp"
#include "land/edge_of_field.hpp"
#include "land/impoundments.hpp"
#include "state/state.hpp"

namespace zelm {

float pothole_surface_area_ha(float volume_mm, float hru_ha, float slope) {
  const double v = static_cast<double>(volume_mm) * 10.0 * hru_ha;  // m3
  double a = 0.0;
  if (v > 0.0 && slope > 0.0f) a = 3.1416 * std::pow(3.0 * v / (3.1416 * slope), 0.6666) / 10000.0;
  if (a <= 1e-6) a = 0.001;
  return static_cast<float>(std::min(a, static_cast<double>(hru_ha)));
}

namespace {

// The pothole's sediment pools, total first, and the HRU's yields they exchange with.
struct SedimentPools {
  float* pool[6];
  float* yield[6];
};

SedimentPools sediment_pools(State& s, int j) {
  return {{&s.pot_sed_t(j), &s.pot_sand_t(j), &s.pot_silt_t(j), &s.pot_clay_t(j), &s.pot_smag_t(j), &s.pot_lag_t(j)},
          {&s.hru_sed_yield(j), &s.hru_sed_sand(j), &s.hru_sed_silt(j), &s.hru_sed_clay(j), &s.hru_sed_smag(j),
           &s.hru_sed_lag(j)}};
}

// The pothole's nutrient pools (kg) and the HRU's loads (kg/ha) they exchange with.
struct NutrientPools {
  float* pool[6];
  float* load[6];
};

NutrientPools nutrient_pools(State& s, int j) {
  return {{&s.pot_no3_kg(j), &s.pot_solp_kg(j), &s.pot_orgn_kg(j), &s.pot_orgp_kg(j), &s.pot_minp_sta_kg(j),
           &s.pot_minp_act_kg(j)},
          {&s.hru_no3_surq(j), &s.hru_solp_surq(j), &s.hru_orgn(j), &s.hru_orgp(j), &s.hru_sed_minp_sta(j),
           &s.hru_sed_minp_act(j)}};
}

float class_sum(const SedimentPools& p) {
  float sum = 0.0f;
  for (int c = 1; c <= 5; ++c) sum += *p.pool[c];
  return sum;
}

// Gives `share(pool)` of every pool back to the HRU: sediment in t, nutrients in kg/ha.
template <class Share>
void release_loads(State& s, const SedimentPools& sed, const NutrientPools& nut, float ha, Share share) {
  for (int c = 0; c <= 5; ++c) {
    const float out = share(*sed.pool[c]);
    *sed.pool[c] -= out;
    *sed.yield[c] += out;
    if (c == 0) s.pot_day_sed_out_t += out;
  }
  for (int n = 0; n < 6; ++n) {
    const float out = share(*nut.pool[n]);
    *nut.pool[n] -= out;
    *nut.load[n] += out / ha;
  }
}

void write_pothole_line(State& s, int j, const float (&values)[9]) {
  TextOutput* out = s.files.find_output(FileRole::output_pot);
  if (out == nullptr) return;
  static const Format record("(4I5,9F10.2)");
  out->write(record, {j, s.hru_subbasin(j), s.day_of_year, s.calendar_year, values[0], values[1], values[2],
                      values[3], values[4], values[5], values[6], values[7], values[8]});
}

}  // namespace

void route_hru_pothole(State& s) {
  const int j = s.current_hru;
  s.pot_day_precip_mm = 0.0f;
  s.pot_day_evap_mm = 0.0f;
  s.pot_day_seep_mm = 0.0f;
  s.pot_day_outflow_mm = 0.0f;
  s.pot_day_sed_in_t = 0.0f;
  s.pot_day_sed_out_t = 0.0f;
  const float ha = s.hru_area_ha(j);
  // A released pothole takes no water: the HRU keeps its runoff and loads.
  if (s.pot_released(j) == 1 || ha <= 0.0f) return;
  const float f = s.pot_drain_frac(j);
  const float slope = s.hru_slope(j);

  // The share of the runoff, sediment and nutrients that drains into the pothole.
  const float inflow = f * s.hru_day_surq_cnt;
  s.hru_day_surq_cnt -= inflow;
  s.hru_wyld(j) -= inflow;
  float& volume = s.pot_volume_mm(j);
  volume += inflow;
  s.pot_inflow_mm(j) += inflow;
  s.pot_area_ha(j) = pothole_surface_area_ha(volume, ha, slope);
  const float volume_in = volume;
  const float area_in = s.pot_area_ha(j);

  const SedimentPools sed = sediment_pools(s, j);
  for (int c = 0; c <= 5; ++c) {
    const float in = f * *sed.yield[c];
    *sed.pool[c] += in;
    *sed.yield[c] -= in;
    if (c == 0) s.pot_day_sed_in_t = in;
  }
  s.pot_sed_in_t(j) = s.pot_sed_t(j);
  s.pot_sand_in_t(j) = s.pot_sand_t(j);
  s.pot_silt_in_t(j) = s.pot_silt_t(j);
  s.pot_clay_in_t(j) = s.pot_clay_t(j);
  s.pot_smag_in_t(j) = s.pot_smag_t(j);
  s.pot_lag_in_t(j) = s.pot_lag_t(j);

  // Nitrate of lateral flow stays with the HRU: the lateral flow does not enter the pothole.
  const NutrientPools nut = nutrient_pools(s, j);
  for (int n = 0; n < 6; ++n) {
    const float in = *nut.load[n] * f;
    *nut.pool[n] += in * ha;
    *nut.load[n] -= in;
  }

  // Above its capacity the pothole spills, with the matching share of what it holds.
  float spill = 0.0f;
  if (volume > s.pot_vol_max_mm(j)) {
    spill = volume - s.pot_vol_max_mm(j);
    const float r = spill / volume;
    volume = s.pot_vol_max_mm(j);
    s.hru_wyld(j) += spill;
    release_loads(s, sed, nut, ha, [r](float x) { return r * x; });
  }

  float tile = 0.0f, seep = 0.0f, evap = 0.0f;
  if (volume > 1e-6f) {
    // Settling: clay and silt settle with depth, the coarser classes at once.
    const float area = s.pot_area_ha(j);
    const float d = volume / area / 10.0f;
    const float keep_clay = d > 10.0f ? 1.0f - 5.0f / d : 0.5f * d / 10.0f;
    const float keep_silt = d > 1000.0f ? 1.0f - 500.0f / d : 0.5f * d / 1000.0f;
    // The total pool follows its classes; the class sum before settling (after any spill)
    // is the base, and a pothole that holds no class sediment holds no sediment.
    const float classes_before = class_sum(sed);
    s.pot_clay_t(j) *= keep_clay;
    s.pot_silt_t(j) *= keep_silt;
    s.pot_sand_t(j) = 0.0f;
    s.pot_smag_t(j) = 0.0f;
    s.pot_lag_t(j) = 0.0f;
    s.pot_sed_t(j) = classes_before > 0.0f ? s.pot_sed_t(j) * class_sum(sed) / classes_before : 0.0f;
    const float n_before = s.pot_orgn_kg(j) + s.pot_no3_kg(j);
    const float p_before = s.pot_orgp_kg(j) + s.pot_minp_sta_kg(j) + s.pot_minp_act_kg(j) + s.pot_solp_kg(j);
    for (float* p : {&s.pot_orgn_kg(j), &s.pot_orgp_kg(j), &s.pot_minp_sta_kg(j), &s.pot_minp_act_kg(j)})
      *p *= 0.75f * keep_clay;
    s.pot_no3_kg(j) *= 1.0f - s.pot_no3_loss_frac(j);
    s.pot_solp_kg(j) *= 1.0f - s.pot_solp_loss_frac(j);
    s.hru_day_settled_n += (n_before - s.pot_orgn_kg(j) - s.pot_no3_kg(j)) / ha;
    s.hru_day_settled_p +=
        (p_before - s.pot_orgp_kg(j) - s.pot_minp_sta_kg(j) - s.pot_minp_act_kg(j) - s.pot_solp_kg(j)) / ha;

    tile = std::min(s.pot_tile_cap_mm(j), volume);
    volume -= tile;
    s.hru_wyld(j) += tile;
    s.pot_tile_mm(j) += tile;

    const float k = s.pot_ksat_mmhr(j) > 0.0f ? s.pot_ksat_mmhr(j) : s.sol_ksat(1, j);
    seep = std::min(k * area * 240.0f / (10.0f * ha), volume);
    volume -= seep;
    s.hru_pot_seep_mm(j) = seep;
    float sw = 0.0f;
    for (int l = 1; l <= s.hru_layer_count(j); ++l) sw += s.sol_st(l, j);
    s.sol_sw(j) = sw;

    const float lai_limit = s.bsn_pot_evap_lai;
    if (lai_limit > 0.0f && s.hru_lai(j) < lai_limit) {
      evap = std::min((1.0f - s.hru_lai(j) / lai_limit) * s.hru_day_pet, volume);
      volume -= evap;
    }

    // The tile water carries its share of what is left; no pool gives more than it holds.
    if (volume > 1e-6f && tile > 0.0f) {
      const float share = tile / volume;
      release_loads(s, sed, nut, ha, [share](float x) { return std::min(share * x, x); });
    }
  }

  if (s.year_index > s.run_skip_years) {
    const float w = s.hru_wshd_frac(j);
    add_to_sum(s, s.wshd_pot_tile, tile * w);
    add_to_sum(s, s.wshd_pot_overflow, spill * w);
    add_to_sum(s, s.wshd_pot_seep, seep * w);
    add_to_sum(s, s.wshd_pot_evap, evap * w);
    add_to_sum(s, s.wshd_pot_precip, s.hru_day_precip_net * w);
  }
  s.pot_area_ha(j) = pothole_surface_area_ha(volume, ha, slope);
  s.pot_day_evap_mm = evap;
  s.pot_day_seep_mm = seep;
  s.pot_day_outflow_mm = spill;

  if (s.run_print_wtr == 1)
    write_pothole_line(s, j, {volume_in, area_in, spill, seep, evap, s.sol_sw(j), tile, volume, s.pot_area_ha(j)});
}

}  // namespace zelm
