// The routed pesticide of a reach: in its water (dissolved and sorbed) and in the active bed
// sediment under it, exchanged by settling, resuspension, diffusion and burial, and lost by
// reaction in water and bed and by volatilisation.
#include <algorithm>
#include <cmath>

#include "route/reach_stages.hpp"
#include "route/routing.hpp"
#include "state/state.hpp"

namespace zelm {

namespace {

// The process amounts of one balance, mg.
struct PesticideFluxes {
  float reacted = 0, volatilized = 0, settled = 0, resuspended = 0, diffused = 0, buried = 0, bed_reacted = 0;
};

struct PesticideDay {
  float dissolved_in = 0, sorbed_in = 0, water_in_m3 = 0;  // the inflow after the loss
  float storage_m3 = 0;                                    // water held before the inflow
  float bank_return_m3 = 0;  // return flow from bank storage, joining the outflow without pesticide
  float depth_m = 0, outflow_m3 = 0, outflow_rate = 0, sed_out_t = 0;
  float low_flow_rate = 0;  // outflow rate at or below which all water pesticide settles, m3/s
  float days = 1;           // how long the processes act, days
  bool exact_reaction = true;  // first-order decay over the whole time rather than its linear rate
};

struct PesticideResult {
  float dissolved_frac = 0, sorbed_frac = 0;
  bool flowing = false;
  bool empty = false;  // nothing in water or bed: the balance did not run
};

float bed_volume_m3(const State& s, int j) {
  return s.rch_width_m(2, j) * s.rch_length_km(j) * 1000.0f * s.rch_pst_bed_depth_m(j);
}

// One balance of reach j; the reach's water and bed concentrations are brought forward and the
// amounts added to `f`.
PesticideResult balance_pesticide(State& s, int j, const PesticideDay& day, PesticideFluxes& f) {
  PesticideResult res;
  const float d = std::max(day.depth_m, 0.1f);
  const float v_bed = bed_volume_m3(s, j);
  const float water_m3 = day.storage_m3 + day.water_in_m3 + day.bank_return_m3;
  float mw = day.dissolved_in + day.sorbed_in + s.rch_pst_conc_water(j) * day.storage_m3;
  float mb = s.rch_pst_conc_bed(j) * v_bed;
  if (mw + mb < 1e-6f) {
    s.rch_pst_conc_water(j) = s.rch_pst_conc_bed(j) = 0.0f;
    res.empty = true;
    return res;
  }
  const float t = day.days;
  res.flowing = day.outflow_rate > day.low_flow_rate;
  if (!res.flowing) {
    // Still water lets all its pesticide settle.
    mb += mw;
    mw = 0.0f;
  } else {
    const float in = day.dissolved_in + day.sorbed_in;
    float fd = 1.0f;
    if (in > 1e-6f) {
      if (s.rch_pst_kd(j) > 0.0f) {
        const float c_sed = day.sed_out_t / day.outflow_m3 * 1e6f;  // g/m3
        fd = 1.0f / (s.rch_pst_kd(j) * c_sed + 1.0f);
      } else {
        fd = day.dissolved_in / in;
      }
    }
    const float fp = 1.0f - fd;
    res.dissolved_frac = fd;
    res.sorbed_frac = fp;

    const float k = s.rch_pst_react_coef(j);
    const float x = day.exact_reaction ? mw - mw * std::exp(-k * t) : std::min(k * mw * t, mw);
    f.reacted += x;
    mw -= x;
    const float vol = std::min(s.rch_pst_volat_coef(j) * fd * mw / d * t, fd * mw);
    f.volatilized += vol;
    mw -= vol;
    const float settle = std::min(s.rch_pst_settling_velocity(j) * fp * mw / d * t, fp * mw);
    f.settled += settle;
    mw -= settle;
    mb += settle;
    const float resusp = std::min(s.rch_pst_resusp_velocity(j) * mb / d * t, mb);
    f.resuspended += resusp;
    mb -= resusp;
    mw += resusp;
    // Diffusion towards the side of lower dissolved pesticide; never more than that side holds.
    float diff = s.rch_pst_mixing_velocity(j) * (mb / (0.5f + s.rch_pst_kd(j)) - fd * mw) / d * t;
    if (diff <= 0.0f) {
      diff = -std::min(-diff, mw);
      mw += diff;
      mb -= diff;
    } else {
      diff = std::min(diff, mb);
      mb -= diff;
      mw += diff;
    }
    f.diffused += diff;
    const float bury =
        s.rch_pst_bed_depth_m(j) > 0.0f ? std::min(s.rch_pst_burial_velocity(j) * mb / s.rch_pst_bed_depth_m(j) * t, mb)
                                        : 0.0f;
    f.buried += bury;
    mb -= bury;
    // Dissolved pesticide beyond the water's solubility settles out.
    const float soluble = water_m3 * s.pst_routed_solubility_mgm3;
    if (fd * mw > soluble) {
      const float excess = fd * mw - soluble;
      mw -= excess;
      mb += excess;
    }
  }
  const float bed = std::min(s.rch_pst_bed_react_coef(j) * mb * t, mb);
  f.bed_reacted += bed;
  mb -= bed;
  if (water_m3 <= 1e-6f) {
    s.rch_pst_conc_water(j) = 0.0f;
    mb += mw;
  } else {
    s.rch_pst_conc_water(j) = mw / water_m3;
  }
  // A reach of no bed keeps its bed pesticide in its water.
  if (v_bed > 0.0f) {
    s.rch_pst_conc_bed(j) = mb / v_bed;
  } else {
    s.rch_pst_conc_bed(j) = 0.0f;
    if (water_m3 > 1e-6f) s.rch_pst_conc_water(j) += mb / water_m3;
  }
  return res;
}

void store_fluxes(State& s, const PesticideFluxes& f) {
  s.rch_day_pst_reacted = f.reacted;
  s.rch_day_pst_volatilized = f.volatilized;
  s.rch_day_pst_settled = f.settled;
  s.rch_day_pst_resuspended = f.resuspended;
  s.rch_day_pst_diffused = f.diffused;
  s.rch_day_pst_buried = f.buried;
  s.rch_day_pst_bed_reacted = f.bed_reacted;
}

}  // namespace

void route_pesticide_in_reach(State& s) {
  const int j = s.cmd_cur_inum1, in = s.cmd_cur_inum2;
  const float share = 1.0f - s.cmd_cur_rval;
  PesticideDay day;
  day.dissolved_in = share * s.hyd_day(hyd::solpst, in);
  day.sorbed_in = share * s.hyd_day(hyd::sorpst, in);
  day.water_in_m3 = share * s.hyd_day(hyd::water, in);
  day.storage_m3 = s.rch_day_start_storage_m3;
  day.bank_return_m3 = s.rch_day_bank_return_m3;
  day.depth_m = s.rch_day_flow_depth;
  day.outflow_m3 = s.rch_day_outflow_m3;
  day.outflow_rate = s.rch_day_outflow_m3 / 86400.0f;
  day.sed_out_t = s.rch_day_sed_out_t;
  day.low_flow_rate = 0.002f;
  PesticideFluxes f;
  const PesticideResult r = balance_pesticide(s, j, day, f);
  store_fluxes(s, f);
  if (r.empty || !r.flowing) return;
  s.rch_day_solpst_conc = r.dissolved_frac * s.rch_pst_conc_water(j);
  s.rch_day_sorpst_conc = r.sorbed_frac * s.rch_pst_conc_water(j);
}

void route_pesticide_in_reach_subdaily(State& s) {
  const int j = s.cmd_cur_inum1, in = s.cmd_cur_inum2;
  const float share = 1.0f - s.cmd_cur_rval;
  const float step_s = static_cast<float>(s.run_step_minutes) * 60.0f;
  PesticideFluxes f;
  for (int i = 1; i <= s.dim.steps_per_day; ++i) {
    PesticideDay step;
    step.dissolved_in = share * s.hyd_step(hyd::solpst, in, i);
    step.sorbed_in = share * s.hyd_step(hyd::sorpst, in, i);
    step.water_in_m3 = share * s.hyd_step(hyd::water, in, i);
    step.storage_m3 = s.rch_step_start_storage_m3(i);
    step.bank_return_m3 = s.rch_day_bank_return_m3 / static_cast<float>(s.dim.steps_per_day);
    step.depth_m = s.rch_step_depth(i);
    step.outflow_m3 = s.rch_step_outflow_m3(i);
    step.outflow_rate = step_s > 0.0f ? s.rch_step_outflow_m3(i) / step_s : 0.0f;
    step.sed_out_t = s.rch_step_sed_out_t(i);
    step.low_flow_rate = 0.01f;
    step.days = step_s / 86400.0f;
    step.exact_reaction = false;
    // A step with no pesticide in water or bed leaves the later steps to route theirs.
    const PesticideResult r = balance_pesticide(s, j, step, f);
    if (r.empty) continue;
    if (r.flowing && step.outflow_m3 > 0.001f) {
      s.rch_step_solpst_conc(i) = r.dissolved_frac * s.rch_pst_conc_water(j);
      s.rch_step_sorpst_conc(i) = r.sorbed_frac * s.rch_pst_conc_water(j);
    }
  }
  // The day's amounts are the sums of its steps.
  store_fluxes(s, f);
}

}  // namespace zelm
