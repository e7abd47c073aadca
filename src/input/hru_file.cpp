// The HRU general file (share of the subbasin, topography, evaporation settings, pothole,
// load caps) and the optional HRU override file (drains and depression storage).
#include <cmath>

#include "input/hru_file_lines.hpp"
#include "input/subbasin_readers.hpp"
#include "io/free_format.hpp"
#include "state/state.hpp"

namespace zelm {

namespace {

using namespace hru_input;

constexpr int mandatory_lines = 8;
constexpr int last_line = 39;
constexpr int sed_conc_line = 7;
constexpr int esco_line = 10;
constexpr int epco_line = 11;
constexpr int pothole_sed_line = 22;

const ValueLine general_lines[last_line] = {
    skip_line(),                                // 1 title
    real_line(&State::hru_sub_frac),            // 2 share of the subbasin area
    real_line(&State::hru_slope_len_m),         // 3
    real_line(&State::hru_slope),               // 4
    real_line(&State::hru_ovrlnd_n),            // 5
    real_line(&State::hru_latq_lag_frac),       // 6 lateral flow travel time, days
    real_line(),                                // 7 sediment of lateral and groundwater flow, mg/L
    real_line(&State::hru_lat_slope_len_m),     // 8
    real_line(&State::hru_canopy_max_mm),       // 9
    real_line(),                                // 10 soil evaporation compensation
    real_line(),                                // 11 plant uptake compensation
    real_line(&State::hru_rsd_init_kgha),       // 12
    real_line(&State::hru_n_enrich_ratio),      // 13
    real_line(&State::hru_p_enrich_ratio),      // 14
    real_line(&State::pot_drain_frac),          // 15
    real_line(),                                // 16 not used
    real_line(),                                // 17 not used
    skip_line(),                                // 18
    real_line(&State::pot_tile_cap_mm),         // 19
    real_line(&State::pot_vol_max_mm),          // 20
    real_line(&State::pot_init_volume_mm),      // 21 initial pothole water, mm
    real_line(),                                // 22 initial pothole sediment, mg/L
    real_line(&State::pot_no3_loss_frac),       // 23
    real_line(&State::hru_impervious_depth_mm), // 24
    skip_line(),                                // 25
    skip_line(),                                // 26
    skip_line(),                                // 27
    real_line(),                                // 28 not used
    real_line(&State::hru_buffer_width_m),      // 29
    real_line(&State::hru_cm1_env_exp),         // 30
    real_line(&State::hru_cm1_partition_mult),  // 31
    real_line(&State::hru_cm1_decay_rate),      // 32
    real_line(&State::hru_sed_conc_max),        // 33
    real_line(&State::hru_orgn_conc_max),       // 34
    real_line(&State::hru_sedp_conc_max),       // 35
    real_line(&State::hru_no3_conc_max),        // 36
    real_line(&State::hru_solp_conc_max),       // 37
    real_line(&State::pot_solp_loss_frac),      // 38
    real_line(&State::pot_ksat_mmhr),           // 39
};

// Each block of the override file: a title and six values.
Array1<float> State::*const override_values[] = {
    &State::hru_drain_radius_mm,       &State::hru_drain_spacing_mm, &State::hru_drain_coef_mmday,
    &State::hru_drain_upflux_max_mmhr, &State::hru_lat_ksat_mult,    &State::hru_depstor_mm,
};

}  // namespace

void read_hru_file(State& s) {
  TextInput& in = s.files.input(FileRole::hru_general_file);
  const int j = s.current_hru;
  LineValues v;
  read_value_lines(s, in, j, general_lines, 1, last_line, mandatory_lines, v);

  s.hru_latgw_sed_conc(j) = v.real[sed_conc_line] * 0.001f;
  if (v.real[esco_line] > 0.0001f) s.hru_esco(j) = v.real[esco_line];
  if (v.real[epco_line] > 0.0001f) s.hru_epco(j) = v.real[epco_line];

  // Defaults, in line order.
  if (s.hru_sub_frac(j) <= 0.0f) s.hru_sub_frac(j) = 1e-7f;
  if (s.hru_slope_len_m(j) <= 0.0f) s.hru_slope_len_m(j) = 50.0f;
  if (s.hru_slope(j) <= 0.0001f) s.hru_slope(j) = 0.0001f;
  if (s.hru_slope(j) >= 1.0f) s.hru_slope(j) = 1.0f;
  if (s.hru_lat_slope_len_m(j) <= 0.0f) s.hru_lat_slope_len_m(j) = s.hru_slope_len_m(j);
  if (s.hru_esco(j) <= 0.0f) s.hru_esco(j) = 0.95f;
  if (s.hru_epco(j) <= 0.0f || s.hru_epco(j) > 1.0f) s.hru_epco(j) = 1.0f;
  if (s.hru_impervious_depth_mm(j) <= 0.0f) s.hru_impervious_depth_mm(j) = s.bsn_impervious_depth_mm;
  if (s.hru_buffer_width_m(j) <= 0.0f) s.hru_buffer_width_m(j) = 35.0f;
  if (s.hru_cm1_env_exp(j) <= 0.0f) s.hru_cm1_env_exp(j) = 1.0f;
  if (s.hru_cm1_partition_mult(j) <= 0.0f) s.hru_cm1_partition_mult(j) = 1.0f;
  if (s.hru_cm1_decay_rate(j) <= 0.0f) s.hru_cm1_decay_rate(j) = 0.055f;

  // USLE topographic factor.
  const double slope = s.hru_slope(j);
  const double m = 0.6 * (1.0 - std::exp(-35.835 * slope));
  const double sine = std::sin(std::atan(slope));
  s.hru_usle_ls(j) = static_cast<float>(std::pow(s.hru_slope_len_m(j) / 22.128, m) *
                                        (65.41 * sine * sine + 4.56 * sine + 0.065));

  s.hru_area_km2(j) = s.sub_area_km2(s.current_subbasin) * s.hru_sub_frac(j);
  s.hru_area_ha(j) = s.hru_area_km2(j) * 100.0f;

  // The pothole starts with its water, in mm over the HRU as the pothole routine holds it,
  // and the sediment in it (mg/L times m3 gives g).
  const float ha = s.hru_area_ha(j);
  s.pot_volume_mm(j) = s.pot_init_volume_mm(j);
  s.pot_sed_t(j) = v.real[pothole_sed_line] * s.pot_init_volume_mm(j) * 10.0f * ha / 1e6f;
  s.pot_clay_t(j) = s.pot_sed_t(j);
  s.pot_sand_t(j) = s.pot_silt_t(j) = s.pot_smag_t(j) = s.pot_lag_t(j) = 0.0f;
  s.pot_vol_max_m3(j) = s.pot_vol_max_mm(j) * 10.0f * ha;
  s.pot_tile_cap_m3(j) = s.pot_tile_cap_mm(j) * 10.0f * ha;

  s.files.close(FileRole::hru_general_file);
}

void read_hru_override_file(State& s) {
  TextInput& in = s.files.input(FileRole::hru_override_file);
  const int j = s.current_hru;
  // Each complete block replaces the six values; the file may end anywhere.
  std::string_view title;
  while (in.next_line(title)) {
    float block[6] = {};
    bool complete = true;
    for (float& value : block)
      if (!read_free(in, value, Need::optional)) {
        complete = false;
        break;
      }
    if (!complete) break;
    for (int k = 0; k < 6; ++k) (s.*override_values[k])(j) = block[k];
  }
  s.files.close(FileRole::hru_override_file);
}

}  // namespace zelm
