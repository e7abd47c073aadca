// Commands that work on hydrograph slots without a reach or reservoir of their own: the
// confluence (add), the diversion (transfer) and the re-aeration below a structure.
#include <algorithm>
#include <cmath>

#include "core/water_quality_rates.hpp"
#include "route/reach_record.hpp"
#include "route/routing.hpp"
#include "state/state.hpp"

namespace zelm {

namespace {

constexpr int parts = 33;
constexpr float mixing_floor_m3 = 0.1f;  // below this the mixed temperature and bacteria are 0

float weighted(float va, float wa, float vb, float wb) { return (va * wa + vb * wb) / (wa + wb); }

bool transfer_active(int first, int last, int month) {
  if (first < last) return first <= month && month <= last;
  return !(last < month && month < first);
}

// The oxygen of `water` m3 holding `disox` kg, re-aerated by `coef` at `temp` deg C; kg.
float aerated_oxygen(State& s, float temp, float water, float disox, float coef) {
  const double cs = oxygen_saturation_mg_l(temp);
  s.disox_saturation = static_cast<float>(cs);
  const double c_in = disox * 1000.0 / water;
  const double c_out = std::max(0.0, cs - (cs - c_in) / coef);
  return static_cast<float>(c_out * water / 1000.0);
}

}  // namespace

void add_two_hydrographs(State& s) {
  const int a = s.cmd_cur_inum1, b = s.cmd_cur_inum2, o = s.cmd_cur_ic;
  auto& day = s.hyd_day;
  // The output may be one of the inputs: take the inputs first.
  float in_a[parts + 1], in_b[parts + 1];
  for (int p = 1; p <= parts; ++p) {
    in_a[p] = day(p, a);
    in_b[p] = day(p, b);
  }
  for (int p = 1; p <= parts; ++p) day(p, o) = 0.0f;
  const float wa = in_a[hyd::water], wb = in_b[hyd::water];
  if (wa + wb > mixing_floor_m3) {
    day(hyd::temperature, o) = weighted(in_a[hyd::temperature], wa, in_b[hyd::temperature], wb);
    day(hyd::bactp, o) = weighted(in_a[hyd::bactp], wa, in_b[hyd::bactp], wb);
    day(hyd::bactlp, o) = weighted(in_a[hyd::bactlp], wa, in_b[hyd::bactlp], wb);
  }
  for (int p = 2; p <= parts; ++p)
    if (p != hyd::bactp && p != hyd::bactlp) day(p, o) = in_a[p] + in_b[p];
  if (day(hyd::water, o) < 0.0f) day(hyd::water, o) = 0.0f;

  if (s.bsn_rain_runoff_route_option >= 3) {
    auto& step = s.hyd_step;
    for (int k = 1; k <= s.dim.steps_per_day; ++k) {
      const float swa = step(hyd::water, a, k), swb = step(hyd::water, b, k);
      const float t = swa + swb > mixing_floor_m3
                          ? weighted(step(hyd::temperature, a, k), swa, step(hyd::temperature, b, k), swb)
                          : 0.0f;
      for (int p = 2; p <= parts; ++p) step(p, o, k) = step(p, a, k) + step(p, b, k);
      step(hyd::temperature, o, k) = t;
    }
  }
  // The flow components are handed on once: the inputs give them up.
  for (int p = hyd::surq; p <= parts; ++p) {
    day(p, a) = 0.0f;
    day(p, b) = 0.0f;
  }
}

void transfer_water(State& s) {
  const int j = s.cmd_cur_inum1, t = s.cmd_cur_aux_number, dest = s.cmd_cur_inum3;
  if (!transfer_active(s.trn_first_month(t), s.trn_last_month(t), s.month)) return;
  const bool from_reservoir = s.cmd_cur_ic == 2;
  // A reach's outflow is read from its day record: a transfer listed before the reach's own
  // route command sees the record the daily reset cleared and moves nothing.
  const double flow_out = from_reservoir ? 0.0 : s.rch_day_output(reach_record::flow_out, j);
  const double available = from_reservoir ? s.res_volume_m3(j) : flow_out * 86400.0;
  if (available <= 0.0) return;
  double amount = 0.0;
  switch (s.cmd_cur_aux_code) {
    case 1: amount = available * s.cmd_cur_rval; break;
    case 2: amount = std::max(0.0, available - s.cmd_cur_rval); break;
    case 3: amount = std::min(static_cast<double>(s.cmd_cur_rval), available); break;
    default: break;
  }
  if (amount <= 0.0) return;
  auto& pending = s.hyd_pending_transfer;
  // Several transfers to one destination before its command runs all arrive.
  if (from_reservoir) {
    // The water leaves without its sediment, which stays in the reservoir: its concentrations
    // rise by the volume lost. Water taken to the last drop takes the sediment along.
    const double before = s.res_volume_m3(j);
    s.res_volume_m3(j) -= static_cast<float>(amount);
    pending(hyd::water, dest) += static_cast<float>(amount);
    const double left = s.res_volume_m3(j);
    Array1<float>* conc[] = {&s.res_sed_conc, &s.res_sand_conc, &s.res_silt_conc, &s.res_clay_conc,
                             &s.res_smag_conc, &s.res_lag_conc,  &s.res_gra_conc};
    constexpr int part[] = {hyd::sediment, hyd::sand, hyd::silt, hyd::clay, hyd::small_agg, hyd::large_agg, hyd::gravel};
    for (int c = 0; c < 7; ++c) {
      float& x = (*conc[c])(j);
      if (left > 0.0) {
        x = static_cast<float>(x * before / left);
      } else {
        pending(part[c], dest) += static_cast<float>(x * before);
        x = 0.0f;
      }
    }
    return;
  }
  const int slot = s.trn_source_slot(t);
  float& w = s.hyd_day(hyd::water, slot);
  const float moved = static_cast<float>(std::min(amount, static_cast<double>(w)));
  const float water_kept = w > 0.0f ? (w - moved) / w : 1.0f;
  w -= moved;
  // In the record's own precision, so that taking all of the outflow leaves exactly none.
  const float out_m3 = s.rch_day_output(reach_record::flow_out, j) * 86400.0f;
  const float kept = flow_out > 1e-6 ? std::clamp(1.0f - moved / out_m3, 0.0f, 1.0f) : 0.0f;
  const float gone = 1.0f - kept;
  for (int e : reach_record::outflow_elements) {
    float& v = s.rch_day_output(e, j);
    s.acc_rch_month(reach_record::month_element_of(e), j) -= v * gone;
    v *= kept;
  }
  pending(hyd::water, dest) += moved;
  for (int p = 3; p <= parts; ++p) {
    float& v = s.hyd_day(p, slot);
    pending(p, dest) += gone * v;
    v *= kept;
  }
  // The slot's steps carry on what its day values keep.
  if (s.bsn_rain_runoff_route_option < 3) return;
  for (int k = 1; k <= s.dim.steps_per_day; ++k) {
    s.hyd_step(hyd::water, slot, k) *= water_kept;
    for (int p = 3; p <= parts; ++p) s.hyd_step(p, slot, k) *= kept;
  }
}

void join_pending_transfer(State& s, int dest, int slot) {
  const int n = s.bsn_rain_runoff_route_option >= 3 ? s.dim.steps_per_day : 0;
  for (int p = 2; p <= parts; ++p) {
    float& pending = s.hyd_pending_transfer(p, dest);
    s.hyd_day(p, slot) += pending;
    // Routed step by step, the transferred water arrives evenly over the day.
    for (int k = 1; k <= n; ++k) s.hyd_step(p, slot, k) += pending / static_cast<float>(n);
    pending = 0.0f;
  }
}

void aerate_hydrograph_at_structure(State& s) {
  const int i = s.cmd_cur_inum1, o = s.cmd_cur_ic;
  const float coef = s.cmd_cur_rval > 1.0f ? s.cmd_cur_rval : 1.0f;
  auto& day = s.hyd_day;
  for (int p = 1; p <= parts; ++p) day(p, o) = day(p, i);
  const float water = day(hyd::water, o);
  if (water <= 0.001f) {
    s.disox_saturation = 0.0f;
    day(hyd::disox, o) = 0.0f;
  } else {
    day(hyd::disox, o) = aerated_oxygen(s, day(hyd::temperature, o), water, day(hyd::disox, o), coef);
  }
  if (s.bsn_rain_runoff_route_option >= 3) {
    auto& step = s.hyd_step;
    for (int k = 1; k <= s.dim.steps_per_day; ++k) {
      for (int p = 1; p <= parts; ++p) step(p, o, k) = step(p, i, k);
      const float sw = step(hyd::water, o, k);
      if (sw > 0.0001f) {
        step(hyd::disox, o, k) = aerated_oxygen(s, step(hyd::temperature, o, k), sw, step(hyd::disox, o, k), coef);
      } else {
        s.disox_saturation = 0.0f;
      }
    }
  }
}

}  // namespace zelm
