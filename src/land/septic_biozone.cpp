// The biozone of a septic drain field: the soil layer that takes the household effluent. A
// biomass grows on the BOD it removes, respires, dies and sloughs off; its growth and the
// plaque it leaves clog the layer until field capacity meets saturation and the system fails.
// The layer's nitrogen, phosphorus, BOD and coliform are loaded, transformed and leached.
#include <algorithm>
#include <cmath>
#include <string>

#include "crop/carbon_pools.hpp"
#include "crop/plant_day.hpp"
#include "io/file_table.hpp"
#include "io/format.hpp"
#include "state/state.hpp"

namespace zelm {

namespace {

// Constants of the biozone laws, as 4-byte reals widened to the double-precision working.
constexpr double ammonium_leach_coef = 0.2f;
constexpr double p_leach_coef = 0.01f;
constexpr double kg_per_g = 0.001f;
constexpr double sorption_scale = 0.0016f;

// Values of the day's record in "septic.out".
struct SepticDay {
  float precip, perc_m3, ul, st, fc;
  float nh4_init, nh4_loaded, nh4_end;
  float no3_init, no3_loaded, no3_end;
  float nitrified, denitrified;
  float solp_init, solp_loaded, solp_end, solp_conc;
};

void write_septic_record(State& s, const SepticDay& d) {
  TextOutput* out = s.files.find_output(FileRole::septic_out);
  if (!out) return;
  std::string& b = out->buffer();
  put_I(b, s.current_hru, 5);
  put_I(b, s.calendar_year, 5);
  put_I(b, s.day_of_year, 5);
  for (float v : {d.precip, d.perc_m3, d.ul, d.st, d.fc, d.nh4_init, d.nh4_loaded, d.nh4_end, d.no3_init,
                  d.no3_loaded, d.no3_end, d.nitrified, d.denitrified, d.solp_init, d.solp_loaded, d.solp_end,
                  d.solp_conc})
    put_ES(b, v, 15, 4);
  b.push_back('\n');
  out->maybe_flush();
}

// A failed system waits out its failure days, counted from the day its effluent surfaced,
// and is then reset to a fresh biozone.
void run_failing_system(State& s, int j, int bz) {
  int& counter = s.hru_sep_fail_counter(j);
  if (counter > 0) ++counter;
  if (counter < s.hru_sep_fail_days(j)) return;
  const float thickness = s.hru_sep_bz_thk_mm(j);
  s.hru_sep_status(j) = 1;
  s.sol_ul(bz, j) = (s.sol_porosity(bz, j) - s.sol_wilt_frac(bz, j)) * thickness;
  s.sol_fc(bz, j) = (s.sol_fc_frac(bz, j) - s.sol_wilt_frac(bz, j)) * thickness;
  // The carbon models rebuild the stable pool from their own: only the static model loses it.
  s.hru_day_sep_reset_n +=
      (s.bsn_carbon_model == 0 ? s.sol_stable_orgn(bz, j) : 0.0f) + s.sol_no3(bz, j) + s.sol_nh4(bz, j);
  s.hru_day_sep_reset_p += s.sol_solp(bz, j) + s.sol_fop(bz, j) + s.sol_orgp(bz, j) + s.sol_actp(bz, j);
  for (auto* pool : {&s.sol_stable_orgn, &s.sol_no3, &s.sol_solp, &s.sol_nh4, &s.sol_fop, &s.sol_orgp, &s.sol_actp})
    (*pool)(bz, j) = 0.0f;
  s.hru_sep_bz_biomass(j) = 0.0f;
  s.hru_sep_bz_plaque(j) = 0.0f;
  s.hru_sep_bz_bod(j) = 0.0f;
  s.hru_sep_bz_fcoli(j) = 0.0f;
  counter = 0;
}

double per_volume(double amount, double volume) { return volume > 0.0 ? amount / volume : 0.0; }

double decayed_share(double rate) { return 1.0 - std::exp(-std::max(0.0, rate)); }

}  // namespace

void simulate_septic_biozone(State& s) {
  const int j = s.current_hru;
  const int bz = s.hru_sep_bz_layer(j);
  const int layers = s.hru_layer_count(j);
  const double area = s.hru_area_ha(j);
  if (bz < 1 || bz > layers || area <= 0.0) return;
  if (s.hru_sep_status(j) == 2) {
    run_failing_system(s, j, bz);
    return;
  }
  const int t = s.hru_sep_type(j);
  // The top layer takes the day's infiltration from above; a deepest biozone has no layer
  // below to pass ammonium and phosphorus to, and keeps them.
  const float from_above = bz > 1 ? s.sol_perc(bz - 1, j) : s.hru_day_infil;
  const bool has_below = bz < layers;

  const float tf = std::pow(s.bsn_bact_temp_adj, s.sol_tmp(bz, j) - 20.0f);
  const float st = s.sol_st(bz, j);
  const float hlr = s.hru_sep_hlr_mm(j);
  const double v_bz = static_cast<double>(s.hru_sep_bz_thk_mm(j)) * area * 10.0;
  const double v_w = static_cast<double>(st + from_above + hlr) * area * 10.0;
  const double v_e = static_cast<double>(hlr) * area * 10.0;
  const double v_p = static_cast<double>(s.hru_sep_biozone_perc(j)) * area * 10.0;

  float& nh4 = s.sol_nh4(bz, j);
  float& no3 = s.sol_no3(bz, j);
  float& solp = s.sol_solp(bz, j);
  SepticDay day{};
  day.nh4_init = nh4;
  day.no3_init = no3;
  day.solp_init = solp;

  // 1. The effluent's loads; a concentration in mg/L times l is kg/ha.
  const double l = v_e / area / 1000.0;
  nh4 += static_cast<float>(s.sep_nh4_conc(t) * l);
  no3 += static_cast<float>((s.sep_no3_conc(t) + s.sep_no2_conc(t)) * l);
  const float orgn_half = static_cast<float>(s.sep_orgn_conc(t) * l * 0.5);
  const float orgp_half = static_cast<float>(s.sep_orgp_conc(t) * l * 0.5);
  add_organic_nitrogen(s, j, bz, orgn_half, orgn_half);
  s.sol_orgp(bz, j) += orgp_half;
  s.sol_fop(bz, j) += orgp_half;
  s.hru_sep_bz_bod(j) += static_cast<float>(s.sep_bod_conc(t) * l);
  solp += static_cast<float>(s.sep_solp_conc(t) * l);
  s.hru_day_sep_n += static_cast<float>(
      (s.sep_nh4_conc(t) + s.sep_no3_conc(t) + s.sep_no2_conc(t) + s.sep_orgn_conc(t)) * l);
  s.hru_day_sep_p += static_cast<float>((s.sep_orgp_conc(t) + s.sep_solp_conc(t)) * l);
  day.nh4_loaded = nh4;
  day.no3_loaded = no3;
  day.solp_loaded = solp;
  double bod_conc = per_volume(s.hru_sep_bz_bod(j) * area, v_w) * 1000.0;  // mg/L

  // 2. Clogging: yesterday's growth raises field capacity, the plaque lowers saturation.
  {
    float& fc = s.sol_fc(bz, j);
    float& ul = s.sol_ul(bz, j);
    const float density = s.hru_sep_bio_density(j) * 10.0f;
    const float growth = s.hru_sep_bz_growth(j);
    const float fc_before = fc, ul_before = ul;
    fc = fc_before + s.hru_sep_clog_coef(j) * std::pow(std::max(0.0f, ul_before - fc_before), s.hru_sep_clog_exp(j)) *
                         growth / density;
    ul = s.sol_porosity(bz, j) * s.hru_sep_bz_thk_mm(j) - s.hru_sep_bz_plaque(j) / density;
    if (fc >= ul) {
      ul = fc;
      s.hru_sep_status(j) = 2;
      if (s.hru_sep_fail_year(j) == 0.0f)
        s.hru_sep_fail_year(j) = static_cast<float>(s.day_of_year) / 365.0f + static_cast<float>(s.year_index - 1);
    }
    day.ul = ul;
    day.fc = fc;
  }

  // 3. Losses of the biomass present at the start of the day.
  const float biomass = s.hru_sep_bz_biomass(j);
  const float respired = s.hru_sep_respiration(j) * tf * biomass;
  const float died = s.hru_sep_mortality(j) * tf * biomass;
  const float sloughed =
      s.hru_sep_slough_coef(j) * std::pow(s.hru_sep_biozone_perc(j), s.hru_sep_slough_exp(j)) * biomass;

  // 4. Dead biomass and the effluent's retained solids become plaque.
  s.hru_sep_bz_plaque(j) += static_cast<float>(
      std::max(0.0, died - sloughed + s.hru_sep_tss_plaque(j) * v_e * s.sep_tss_conc(t) / (1000.0 * area)));

  // 5. The effluent's coliform mixes with the layer's water.
  {
    const double held = 10.0 * st * area;
    const double r = held + v_e > 0.0 ? held / (held + v_e) : 1.0;
    s.hru_sep_bz_fcoli(j) = static_cast<float>(s.hru_sep_bz_fcoli(j) * r + s.sep_bact_conc(t) * (1.0 - r));
  }

  // 6. Biomass per m3 of pore space drives the rates of steps 7 to 10.
  const double x = per_volume(biomass * area, v_bz * s.sol_porosity(bz, j));

  // 7. BOD decay, at most 1 - e^-4 of the concentration in a day.
  const double k_bod = std::min(4.0, std::max(0.0, s.hru_sep_bod_decay(j) * x));
  bod_conc -= bod_conc * (1.0 - std::exp(-k_bod));
  s.hru_sep_bz_bod(j) = static_cast<float>(st * 10.0 * bod_conc / 1000.0);

  // 8. Coliform die-off.
  s.hru_sep_bz_fcoli(j) -= static_cast<float>(s.hru_sep_bz_fcoli(j) * decayed_share(s.hru_sep_fcoli_decay(j) * x));

  // 9. Nitrification, and ammonium carried down with the water leaving the biozone.
  const double nitrified = nh4 * decayed_share(s.hru_sep_nitrif(j) * x);
  const double nh4_left = nh4 - nitrified;
  const double nh4_down =
      has_below ? std::min(ammonium_leach_coef * per_volume(v_p, v_w) * nh4_left, 0.5 * nh4_left) : 0.0;
  nh4 = static_cast<float>(nh4_left - nh4_down);
  no3 += static_cast<float>(nitrified);
  if (has_below) s.sol_nh4(bz + 1, j) += static_cast<float>(nh4_down);
  day.nh4_end = nh4;

  // 10. Denitrification of the nitrate after nitrification.
  const double denitrified = no3 * decayed_share(s.hru_sep_denitrif(j) * x);
  no3 -= static_cast<float>(denitrified);
  day.no3_end = no3;

  // 11. Sorption of solution P up to the capacity of the soil below the drain field.
  {
    const double cp = per_volume(solp * area, v_w) * 1000.0;
    const double room = s.sol_depth_mm(layers, j) - s.hru_sep_bz_depth_mm(j);
    const double capacity = std::min(s.hru_sep_psorb_coef(j) * cp, static_cast<double>(s.hru_sep_psorb_max(j))) *
                            sorption_scale * room * area * 10.0 * (1.0 - s.sol_porosity(bz, j));
    if (capacity > solp * area) {
      const float kept = std::min(s.hru_sep_psorb_slope(j) * (solp + s.sol_actp(bz, j)) + s.hru_sep_psorb_int(j), solp);
      s.sol_actp(bz, j) = s.sol_actp(bz, j) + solp - kept;
      solp = kept;
    }
  }

  // 12. Solution P leached with the water leaving the biozone.
  const double cp = per_volume(solp * area, v_w) * 1000.0;
  const float p_leached = has_below ? static_cast<float>(p_leach_coef * cp * v_p / area * kg_per_g) : 0.0f;
  solp -= p_leached;
  if (has_below) s.sol_solp(bz + 1, j) += p_leached;
  day.solp_end = solp;
  day.solp_conc = static_cast<float>(cp);

  // 13. Net growth on the BOD removed, never below 1e-6 kg/ha.
  const double gross =
      tf * s.hru_sep_bio_yield(j) * (v_e * s.sep_bod_conc(t) - bod_conc * v_p) / (area * 1000.0);
  const float growth = std::max(static_cast<float>(gross - (respired + died + sloughed)), 1e-6f);
  s.hru_sep_bz_growth(j) = growth;
  s.hru_sep_bz_biomass(j) += growth;

  if (s.year_index <= s.run_skip_years) return;
  // 14. Watershed totals and the day's record.
  const float f = s.hru_wshd_frac(j);
  add_to_sum(s, s.wshd_p_leached, p_leached * f);
  add_to_sum(s, s.wshd_nitrification, static_cast<float>(nitrified) * f);
  add_to_sum(s, s.wshd_denitrification, static_cast<float>(denitrified) * f);
  s.wdntl += static_cast<float>(denitrified);
  day.precip = s.hru_day_precip_net;
  day.perc_m3 = static_cast<float>(v_p);
  day.st = st;
  day.nitrified = static_cast<float>(nitrified);
  day.denitrified = static_cast<float>(denitrified);
  write_septic_record(s, day);

  // 15. The effluent's loads over the watershed, kg/ha, and its depth, mm. The organic N and
  // P totals hold the halves given to the humus pools, the fresh totals the halves given to
  // the residue pools; nitrite counts as nitrate.
  add_to_sum(s, s.wshd_sep_no3, static_cast<float>((s.sep_no3_conc(t) + s.sep_no2_conc(t)) * l) * f);
  add_to_sum(s, s.wshd_sep_nh4, static_cast<float>(s.sep_nh4_conc(t) * l) * f);
  add_to_sum(s, s.wshd_sep_orgn, orgn_half * f);
  add_to_sum(s, s.wshd_sep_fresh_orgn, orgn_half * f);
  add_to_sum(s, s.wshd_sep_orgp, orgp_half * f);
  add_to_sum(s, s.wshd_sep_fresh_orgp, orgp_half * f);
  add_to_sum(s, s.wshd_sep_solp, static_cast<float>(s.sep_solp_conc(t) * l) * f);
  add_to_sum(s, s.wshd_sep_bod, static_cast<float>(s.sep_bod_conc(t) * l) * f);
  add_to_sum(s, s.wshd_sep_inflow, hlr * f);
}

}  // namespace zelm
