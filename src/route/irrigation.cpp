// Irrigation from water bodies, and its application to an HRU.
#include "route/irrigation.hpp"

#include <algorithm>
#include <cmath>

#include "route/reach_stages.hpp"
#include "state/state.hpp"

namespace zelm {

namespace {

enum class Mode { none, scheduled, automatic };

// Automatic irrigation wins over a scheduled operation waiting for its source.
Mode due_irrigation(const State& s, int i) {
  const float trigger = s.hru_auto_irr_trigger(i);
  if (trigger > 0.0f &&
      ((s.hru_auto_irr_trigger_type(i) == 1 && s.hru_water_stress_factor(i) < trigger) ||
       (s.hru_auto_irr_trigger_type(i) == 2 && s.hru_fc_mm(i) - s.sol_sw(i) > trigger)))
    return Mode::automatic;
  if (s.hru_irr_op_today(i) == 1) return Mode::scheduled;
  return Mode::none;
}

// The HRU's current source settings follow the kind chosen (the automatic ones when none).
Mode choose_irrigation(State& s, int i) {
  const Mode mode = due_irrigation(s, i);
  if (mode == Mode::scheduled) {
    set_irrigation_source(s, i, s.hru_irr_op_source(i), s.hru_irr_op_source_no(i));
    s.hru_cur_irr_runoff_frac(i) = s.hru_irr_op_runoff_frac(i);
  } else {
    set_irrigation_source(s, i, s.hru_auto_irr_source(i), s.hru_auto_irr_source_no(i));
    s.hru_cur_irr_runoff_frac(i) = s.hru_auto_irr_runoff_frac(i);
  }
  return mode;
}

// The head of the list of HRUs drawing on source `number` of kind `source`; none for the
// aquifers, outside water and numbers no command can name.
int* list_head(State& s, int source, int number) {
  if (source == 1 && number >= 1 && number <= s.rch_irr_first_hru.upper(1)) return &s.rch_irr_first_hru(number);
  if (source == 2 && number >= 1 && number <= s.res_irr_first_hru.upper(1)) return &s.res_irr_first_hru(number);
  return nullptr;
}

void unlist(State& s, int i) {
  int* p = list_head(s, s.hru_irr_listed_source(i), s.hru_irr_listed_no(i));
  if (p == nullptr) return;
  while (*p != 0 && *p != i) p = &s.hru_irr_next_listed(*p);
  if (*p == i) *p = s.hru_irr_next_listed(i);
}

// Lists HRU i under its current source, before the first HRU numbered above it.
void list(State& s, int i) {
  s.hru_irr_listed_source(i) = s.irrsc(i);
  s.hru_irr_listed_no(i) = s.irrno(i);
  s.hru_irr_next_listed(i) = 0;
  int* p = list_head(s, s.irrsc(i), s.irrno(i));
  if (p == nullptr) return;
  while (*p != 0 && *p < i) p = &s.hru_irr_next_listed(*p);
  s.hru_irr_next_listed(i) = *p;
  *p = i;
}

void list_irrigation_sources(State& s) {
  s.rch_irr_first_hru.fill(0);
  s.res_irr_first_hru.fill(0);
  // Listed from the last HRU down, each goes to the head of its list.
  for (int i = s.hru_total; i >= 1; --i) {
    list(s, i);
    s.hru_irr_stale(i) = 1;
    s.hru_irr_stale_list(s.hru_total - i + 1) = i;
  }
  s.irr_stale_count = s.hru_total;
  s.irr_sources_listed = 1;
}

void refresh_stale_sources(State& s) {
  for (int k = 1; k <= s.irr_stale_count; ++k) {
    const int i = s.hru_irr_stale_list(k);
    choose_irrigation(s, i);
    s.hru_irr_stale(i) = 0;
  }
  s.irr_stale_count = 0;
}

// The depth one irrigation of its kind may put on the HRU at most, mm.
float kind_limit(const State& s, int i, Mode mode) {
  if (mode == Mode::scheduled) return s.hru_irr_op_amt(i) < 1e-6f ? s.hru_fc_mm(i) : s.hru_irr_op_amt(i);
  return s.hru_auto_irr_max(i);
}

// Water the source loses per m3 delivered; an efficiency never set up counts as 1.
float delivery_factor(const State& s, int i) {
  const float eff = s.hru_auto_irr_eff(i);
  return eff > 0.0f ? 1.0f / eff : 1.0f;
}

// Puts the depth on the HRU, or into its pothole when it has one; the volume delivered, m3.
float deliver(State& s, int i, float depth) {
  if (s.pot_drain_frac(i) <= 1e-6f)
    apply_irrigation_to_hru(s, i, depth);
  else
    s.pot_volume_mm(i) += depth;
  return depth * s.hru_area_ha(i) * 10.0f;
}

// Scales the reach's sediment leaving by the share of the water still leaving.
void scale_reach_sediment(State& s, float ratio, bool zero_dry_steps) {
  float* day[] = {&s.rch_day_sed_out_t, &s.rch_day_sand_out_t, &s.rch_day_silt_out_t, &s.rch_day_clay_out_t,
                  &s.rch_day_smagg_out_t, &s.rch_day_lagg_out_t, &s.rch_day_gravel_out_t};
  for (float* v : day) *v *= ratio;
  if (s.rch_day_sed_out_t < 1e-6f)
    for (float* v : day) *v = 0.0f;
  if (s.bsn_rain_runoff_route_option < 3) return;
  for (int k = 1; k <= s.dim.steps_per_day; ++k) {
    if (zero_dry_steps && s.rch_step_outflow_m3(k) <= 0.0f)
      s.rch_step_sed_out_t(k) = 0.0f;
    else
      s.rch_step_sed_out_t(k) *= ratio;
  }
}

// The steps lose what the day's outflow lost, each in its share of the day, so that they still
// sum to it; water taken from the reach's storage leaves them as they are.
void scale_step_outflows(State& s, float outflow, float outflow_before) {
  if (outflow == outflow_before) return;
  const float ratio = outflow_before > 0.0f ? outflow / outflow_before : 0.0f;
  for (int k = 1; k <= s.dim.steps_per_day; ++k) s.rch_step_outflow_m3(k) *= ratio;
}

}  // namespace

void set_irrigation_source(State& s, int hru, int source, int number) {
  s.irrsc(hru) = source;
  s.irrno(hru) = number;
  if (s.irr_sources_listed == 0) return;
  if (s.hru_irr_listed_source(hru) == source && s.hru_irr_listed_no(hru) == number) return;
  unlist(s, hru);
  list(s, hru);
}

void mark_irrigation_source_stale(State& s, int hru) {
  if (s.irr_sources_listed == 0 || s.hru_irr_stale(hru) == 1) return;
  s.hru_irr_stale(hru) = 1;
  s.hru_irr_stale_list(++s.irr_stale_count) = hru;
}

void apply_irrigation_to_hru(State& s, int hru, float depth_mm) {
  const float r = s.hru_cur_irr_runoff_frac(hru);
  const float infiltrating = depth_mm * (1.0f - r);
  s.hru_irr_mm(hru) += infiltrating;
  s.hru_irr_runoff(hru) += depth_mm * r;
  if (s.year_index > s.run_skip_years) {
    s.hru_irr_total_mm(hru) += infiltrating;
    s.hru_irr_count(hru) += 1;
    s.acc_hru_month(22, hru) += infiltrating;
  }
}

void irrigate_hrus_from_reservoir(State& s) {
  const int res = s.cmd_cur_inum1;
  float& stored = s.res_volume_m3(res);
  if (s.irr_sources_listed == 0) list_irrigation_sources(s);
  // The HRUs whose source, as it stood before today's decision, is this reservoir. The
  // decision may take an HRU off the list, so its successor is read first.
  for (int i = s.res_irr_first_hru(res), next = 0; i != 0; i = next) {
    next = s.hru_irr_next_listed(i);
    const Mode mode = choose_irrigation(s, i);
    if (mode == Mode::none) continue;
    const float c = s.hru_area_ha(i) * 10.0f;
    const float depth = std::min(stored / c, kind_limit(s, i, mode));
    if (depth <= 0.0f) continue;
    const float delivered = deliver(s, i, depth);
    stored = std::max(stored - delivered * delivery_factor(s, i), 0.0f);
    if (mode == Mode::scheduled) s.hru_irr_counter(i) += 1;
  }
}

void irrigate_hrus_from_reach(State& s) {
  const int j = s.cmd_cur_inum1;
  float& outflow = s.rch_day_outflow_m3;
  float& storage = s.rch_storage_m3(j);
  const float outflow_before = outflow;
  const bool steps = s.bsn_rain_runoff_route_option >= 3;
  if (s.irr_sources_listed == 0) list_irrigation_sources(s);
  refresh_stale_sources(s);
  for (int i = s.rch_irr_first_hru(j); i != 0; i = s.hru_irr_next_listed(i)) {
    const Mode mode = due_irrigation(s, i);
    // The depths already applied today stay: a second source adds to them.
    if (mode == Mode::none) continue;
    const float min_flow = s.hru_irr_min_flow_m3s(i) * 86400.0f;
    if (outflow <= min_flow) continue;
    const float c = s.hru_area_ha(i) * 10.0f;
    const float max_depth = s.hru_irr_max_mm(i) >= 0.0f ? s.hru_irr_max_mm(i) : -s.hru_irr_max_mm(i) * 10000.0f / c;
    const float divertible = (outflow + storage - min_flow) * s.hru_irr_flow_frac(i);
    const float depth = std::min({max_depth, divertible / c, kind_limit(s, i, mode)});
    if (depth <= 0.0f) continue;
    const float delivered = deliver(s, i, depth);
    const float taken = std::min(delivered * delivery_factor(s, i), divertible);
    if (taken <= storage) {
      storage -= taken;
    } else {
      outflow = std::max(outflow - (taken - storage), 0.0f);
      storage = 0.0f;
    }
    if (mode == Mode::scheduled) s.hru_irr_counter(i) += 1;
  }
  if (steps) scale_step_outflows(s, outflow, outflow_before);
  if (outflow != outflow_before && outflow_before > 0.01f) scale_reach_sediment(s, outflow / outflow_before, false);
}

void withdraw_reach_water(State& s) {
  const int j = s.cmd_cur_inum1;
  float& outflow = s.rch_day_outflow_m3;
  const float outflow_before = outflow;
  const float w = s.rch_withdrawal(s.month, j) * 10000.0f;
  outflow = std::max(outflow - w, 0.0f);
  if (s.bsn_rain_runoff_route_option >= 3) scale_step_outflows(s, outflow, outflow_before);
  if (outflow != outflow_before && outflow_before > 0.01f) scale_reach_sediment(s, outflow / outflow_before, true);
}

}  // namespace zelm
