// Soil nitrogen of the current HRU: deposition, nitrate carried by the day's water, static
// mineralisation and denitrification, nitrification and volatilisation.
#include <algorithm>
#include <cmath>

#include "crop/plant_day.hpp"
#include "crop/soil_nutrients.hpp"
#include "state/state.hpp"

namespace zelm {

namespace {

bool after_warm_up(const State& s) { return s.year_index > s.run_skip_years; }

// The biozone layer of a working septic system has its own nitrogen processes.
bool active_biozone(const State& s, int k, int j) {
  // Such a layer is passed over by the static denitrification and by nitrification and
  // volatilisation, but its humus and residue still mineralise.
  return s.hru_sep_status(j) == 1 && k == s.hru_sep_bz_layer(j);
}

}  // namespace

// A width of 10 m removes about 13 percent. The clamp gives nothing below roughly 4 m and
// everything from about 50 m.
float buffer_no3_removal(float width_m) { return std::clamp((2.18f * width_m - 8.63f) / 100.0f, 0.0f, 1.0f); }

float layer_soil_mass_kgha(const State& s, int k, int j) {
  const float top = k > 1 ? s.sol_depth_mm(k - 1, j) : 0.0f;
  const float thickness = s.sol_depth_mm(k, j) - top;
  // Millimetres become cubic metres per hectare, then kilograms through the bulk density, less the
  // rock. 100 mm at a density of 1.5 with 10 percent rock gives 1,350,000 kg/ha.
  return thickness / 1000.0f * 10000.0f * s.sol_bulk_density(k, j) * 1000.0f * (1.0f - s.sol_rock_pct(k, j) / 100.0f);
}

void add_nitrogen_deposition(State& s) {
  const int j = s.current_hru;
  const int sub = s.hru_subbasin(j);
  const float p = s.hru_day_precip_net;
  float wet_no3 = 0.0f, dry_no3 = 0.0f, wet_nh4 = 0.0f, dry_nh4 = 0.0f;
  if (s.bsn_atmo_timestep == 1) {
    // A month outside the series brings nothing rather than reading past it.
    const int m = s.atmo_month_index;
    if (m >= 1 && m <= s.sub_rain_no3_mon.upper(1)) {
      // The 0.01 turns a concentration in mg/l times millimetres of rain into kg/ha: 1 mg/l in 20
      // mm brings 0.2.
      wet_no3 = s.sub_rain_no3_mon(m, sub) * 0.01f * p;
      dry_no3 = s.sub_dry_no3_mon(m, sub);
      wet_nh4 = s.sub_rain_nh4_mon(m, sub) * 0.01f * p;
      dry_nh4 = s.sub_dry_nh4_mon(m, sub);
    }
  } else {
    wet_no3 = s.sub_rain_no3(sub) * 0.01f * p;
    // The dry rate here is a yearly amount spread evenly over the days, while the monthly series
    // above is added undivided.
    dry_no3 = s.sub_dry_no3(sub) / 365.0f;
    wet_nh4 = s.sub_rain_nh4(sub) * 0.01f * p;
    dry_nh4 = s.sub_dry_nh4(sub) / 365.0f;
  }
  s.hru_day_nrain = wet_no3;
  s.sol_no3(1, j) += wet_no3 + dry_no3;
  s.sol_nh4(1, j) += wet_nh4 + dry_nh4;
  if (after_warm_up(s)) {
    const float w = s.hru_wshd_frac(j);
    add_to_sum(s, s.wshd_no3_rain, wet_no3 * w);
    add_to_sum(s, s.wshd_n_deposition, (wet_no3 + dry_no3 + wet_nh4 + dry_nh4) * w);
  }
}

// Works from the top layer down, because each layer first receives what percolated from the one
// above. Within a layer runoff, tile, lateral flow and percolation draw in that order, each capped
// at the nitrate left, so the pool cannot go negative.
void move_nitrate(State& s) {
  const int j = s.current_hru;
  const int layers = s.hru_layer_count(j);
  const int drain = s.hru_drain_layer(j);
  const float surq = s.hru_surq_gen(j);
  const float tile = s.hru_day_tile;
  const float mobile_share = 1.0f - s.hru_anion_excl_frac(j);
  float down = 0.0f;  // nitrate percolating out of the layer above
  float surface = 0.0f, tiled = 0.0f, lateral = 0.0f;
  for (int k = 1; k <= layers; ++k) {
    float& no3 = s.sol_no3(k, j);
    no3 += down;
    if (no3 < 1e-6f) no3 = 0.0f;
    // The tiny addend keeps v / w defined on a day when no water moves.
    float w = s.sol_perc(k, j) + s.sol_latq(k, j) + 1e-10f;
    if (k == 1) w += surq;
    if (k == drain) w += tile;
    // Nitrate mobilised by the moving water. With 50 in the layer, w = 20, a mobile share of 0.5
    // and a capacity of 100, the exponent is -0.4, so v is about 16.5 and c about 0.82 per mm.
    const float v = no3 * (1.0f - std::exp(-w / (mobile_share * s.sol_ul(k, j))));
    float c = v / w;
    if (!(c > 0.0f)) c = 0.0f;
    // The reduced concentration serves only runoff and the top layer's lateral flow; tile flow and
    // percolation use c itself.
    const float c_surface = s.bsn_no3_perco_coef * c;
    if (k == 1) {
      surface = std::min(surq * c_surface, no3);
      no3 -= surface;
    }
    if (k == drain) {
      tiled = std::min(tile * c, no3);
      no3 -= tiled;
    }
    const float l = std::min(s.sol_latq(k, j) * (k == 1 ? c_surface : c), no3);
    no3 -= l;
    lateral += l;
    down = std::min(s.sol_perc(k, j) * c, no3);
    no3 -= down;
  }
  // After the loop, down holds what left the lowest layer, which is the leaching out of the
  // profile.
  const float leached = layers >= 1 ? down : 0.0f;
  // Added to what the day already holds: a failing septic system's overflow has put its
  // nitrate into the runoff before.
  s.hru_no3_surq(j) += surface;
  s.hru_no3_tile(j) += tiled;
  s.hru_no3_latq(j) += lateral;
  // The buffer acts on the day's whole lateral load, including any already present. The watershed
  // sums keep the load before removal and the removed part separately.
  const float removed = s.hru_no3_latq(j) * buffer_no3_removal(s.hru_buffer_width_m(j));
  s.hru_no3_latq(j) -= removed;
  s.hru_no3_leached(j) = leached;
  if (after_warm_up(s)) {
    const float f = s.hru_wshd_frac(j);
    add_to_sum(s, s.wshd_soil_no3_surq, surface * f);
    add_to_sum(s, s.wshd_soil_no3_tile, tiled * f);
    add_to_sum(s, s.wshd_soil_no3_latq, lateral * f);
    add_to_sum(s, s.wshd_soil_no3_leached, leached * f);
    add_to_sum(s, s.wshd_no3_buffer_removed, removed * f);
  }
}

void mineralize_nutrients_static(State& s) {
  const int j = s.current_hru;
  const int layers = s.hru_layer_count(j);
  const int plant = s.hru_plant_id(j);
  const bool counted = after_warm_up(s);
  const float frac = s.hru_wshd_frac(j);
  for (int k = 1; k <= layers; ++k) {
    // The thin top layer takes its climate from the layer below, where there is one.
    const int c = k == 1 && layers >= 2 ? 2 : k;
    const float t = s.sol_tmp(c, j);
    if (t <= 0.0f) continue;
    // Corrects the stored water itself; a negative value would make the square root below
    // undefined.
    if (s.sol_st(c, j) < 0.0f) s.sol_st(c, j) = 1e-7f;
    const float fc = s.sol_fc(c, j);
    const float wet = fc > 0.0f ? s.sol_st(c, j) / fc : 0.0f;
    // From here sw is a moisture factor, not a depth: 0.55 at a quarter of field capacity, 1 at
    // field capacity and more above it. The denitrification threshold is compared with this
    // factor.
    const float sw = std::max(0.05f, 0.1f + 0.9f * std::sqrt(wet));
    const float tf = std::max(0.1f, 0.9f * t / (t + std::exp(9.93f - 0.312f * t)) + 0.1f);
    const float f = std::clamp(sw * tf, 0.0f, 1e6f);

    float& active = s.sol_active_orgn(k, j);
    float& stable = s.sol_stable_orgn(k, j);
    // Drives the active pool towards its set fraction of humus nitrogen; positive x moves nitrogen
    // to the stable pool. With a fraction of 0.02, 100 active and 4000 stable, x is 1e-5 * (4900 -
    // 4000) = 0.009. The next line keeps either pool from giving more than it has.
    float x = 1e-5f * ((1.0f / s.bsn_humus_active_frac - 1.0f) * active - stable);
    x = x > 0.0f ? std::min(x, active) : std::max(x, -stable);
    stable = std::max(1e-6f, stable + x);
    active = std::max(1e-6f, active - x);

    const float hn = std::min(s.bsn_humus_min_rate * std::sqrt(f) * active, active);
    const float humus = stable + active;
    // Phosphorus is released in step with hn, so humus must be summed before hn leaves the active
    // pool.
    const float hp = humus > 1e-6f ? std::min(1.4f * hn * s.sol_orgp(k, j) / humus, s.sol_orgp(k, j)) : 0.0f;
    active = std::max(1e-6f, active - hn);
    s.sol_no3(k, j) += hn;
    s.sol_orgp(k, j) -= hp;
    s.sol_solp(k, j) += hp;

    float rn = 0.0f, rp = 0.0f;
    if (k <= 2) {
      const float carbon = 0.58f * s.sol_rsd(k, j);
      const float n_sum = s.sol_fresh_orgn(k, j) + s.sol_no3(k, j);
      const float p_sum = s.sol_fop(k, j) + s.sol_solp(k, j);
      // The factor is 1 at a C:N of 25 and halves with every further 25, so 50 gives 0.5. Richer
      // residue gives more than 1, which the minimum below cuts off. Phosphorus works alike in
      // steps of 200.
      const float fn = n_sum > 1e-4f ? std::exp(-0.693f * (std::min(carbon / n_sum, 500.0f) - 25.0f) / 25.0f) : 1.0f;
      const float fp = p_sum > 1e-4f ? std::exp(-0.693f * (std::min(carbon / p_sum, 5000.0f) - 200.0f) / 200.0f) : 1.0f;
      // Applies when the plant number is outside the table, as on bare ground.
      float d = 0.05f;
      if (plant >= 1 && plant <= s.plt_residue_decay_coef.upper(1))
        d = s.plt_residue_decay_coef(plant) * std::min({fn, fp, 1.0f}) * std::sqrt(f);
      d = std::min(1.0f, std::max(s.bsn_residue_decay_min, d));
      s.sol_rsd(k, j) = std::max(0.0f, std::max(1e-6f, s.sol_rsd(k, j)) * (1.0f - d));
      rn = d * s.sol_fresh_orgn(k, j);
      s.sol_fresh_orgn(k, j) = std::max(1e-6f, s.sol_fresh_orgn(k, j)) - rn;
      const float fop = std::max(1e-6f, s.sol_fop(k, j));
      rp = d * fop;
      s.sol_fop(k, j) = fop - rp;
      // Four fifths of the release becomes mineral and the rest joins the humus. It reaches the
      // active pool after hn was taken, so it can mineralise from the next day on.
      s.sol_no3(k, j) += 0.8f * rn;
      active += 0.2f * rn;
      s.sol_solp(k, j) += 0.8f * rp;
      s.sol_orgp(k, j) += 0.2f * rp;
    }

    float dn = 0.0f;
    if (!active_biozone(s, k, j) && sw >= s.bsn_denit_sw_threshold) {
      // Comes last, so nitrate mineralised today can already be lost; warmth and organic carbon
      // raise the share.
      dn = s.sol_no3(k, j) * (1.0f - std::exp(-s.bsn_denit_rate_coef * tf * s.sol_org_c_pct(k, j)));
      s.sol_no3(k, j) -= dn;
    }

    if (counted) {
      s.hru_day_humus_orgn_min += hn;
      s.hru_day_active_stable_orgn += x;
      s.hru_day_humus_orgp_min += hp;
      s.hru_day_fresh_orgn_min += rn;
      s.hru_day_fresh_orgp_min += rp;
      s.wdntl += dn;
      add_to_sum(s, s.wshd_humus_orgn_min, hn * frac);
      add_to_sum(s, s.wshd_active_stable_orgn, x * frac);
      add_to_sum(s, s.wshd_humus_orgp_min, hp * frac);
      add_to_sum(s, s.wshd_fresh_orgn_min, rn * frac);
      add_to_sum(s, s.wshd_fresh_orgp_min, rp * frac);
      add_to_sum(s, s.wshd_denitrification, dn * frac);
    }
  }
}

void nitrify_and_volatilize(State& s) {
  const int j = s.current_hru;
  const int layers = s.hru_layer_count(j);
  const bool counted = after_warm_up(s);
  const float frac = s.hru_wshd_frac(j);
  for (int k = 1; k <= layers; ++k) {
    float& nh4 = s.sol_nh4(k, j);
    // Zero at 5 degrees and 0.41 at 15, so colder layers are skipped by the test below.
    const float t = 0.41f * (s.sol_tmp(k, j) - 5.0f) / 10.0f;
    if (!(nh4 > 0.0f) || t < 0.001f) continue;
    if (active_biozone(s, k, j)) continue;
    const float st = s.sol_st(k, j);
    const float fc = s.sol_fc(k, j);
    // Dryness slows nitrification only below a quarter of field capacity.
    const float w = st < 0.25f * fc ? st / (0.25f * fc) : 1.0f;
    const float top = k > 1 ? s.sol_depth_mm(k - 1, j) : 0.0f;
    const float z = (top + s.sol_depth_mm(k, j)) / 2.0f;
    // Volatilisation fades with the depth of the layer's middle: dz is about 0.95 at 5 mm and
    // practically 0 at 500 mm.
    const float dz = 1.0f - z / (z + std::exp(4.706f - 0.0305f * z));
    const float kn = t * w;
    const float kv = t * dz * 0.15f;
    const float lost = nh4 * (1.0f - std::exp(-(kn + kv)));
    const float fn = 1.0f - std::exp(-kn);
    const float fv = 1.0f - std::exp(-kv);
    // The day's loss splits by the two rates, however small: only ammonium that leaves the
    // pool is nitrified or volatilised.
    float v = 0.0f, n = 0.0f;
    if (fn + fv > 0.0f) {
      // With 10 of ammonium, kn = 0.41 and kv = 0.058, lost is about 3.74, of which 0.54
      // volatilises and 3.20 becomes nitrate. The guard covers both rates being zero.
      v = lost * fv / (fn + fv);
      n = std::max(0.0f, lost - v);
    }
    nh4 = std::max(1e-6f, nh4 - n);
    s.sol_no3(k, j) += n;
    nh4 = std::max(1e-6f, nh4 - v);
    if (counted) {
      add_to_sum(s, s.wshd_volatilization, v * frac);
      add_to_sum(s, s.wshd_nitrification, n * frac);
    }
  }
}

}  // namespace zelm
