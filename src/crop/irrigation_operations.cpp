// Irrigation of the current HRU from the aquifers of a subbasin or from outside the
// watershed: the scheduled operation and the automatic irrigation of a dry HRU.
#include <algorithm>

#include "crop/management.hpp"
#include "crop/operations.hpp"
#include "crop/plant_day.hpp"
#include "route/irrigation.hpp"
#include "state/state.hpp"
#include "state/subbasin_hrus.hpp"

namespace zelm {

namespace {

constexpr int shallow_aquifer = 3, deep_aquifer = 4, outside = 5;

// The aquifer store an irrigation source draws on, and the day's withdrawal from it.
Array<float, 1>* aquifer_store(State& s, int source) {
  if (source == shallow_aquifer) return &s.hru_sa_st;
  if (source == deep_aquifer) return &s.hru_da_st;
  return nullptr;
}
Array<float, 1>& aquifer_withdrawal(State& s, int source) {
  return source == shallow_aquifer ? s.hru_sa_irr : s.hru_da_irr;
}

// Water held by the aquifers of the HRUs of subbasin `sub`, m3.
float aquifer_volume(State& s, const Array<float, 1>& store, int sub) {
  float v = 0.0f;
  const HruSpan hrus = subbasin_hrus(s, sub);
  for (int i = hrus.first; i < hrus.end; ++i) v += store(i) * s.hru_area_ha(i) * 10.0f;
  return v;
}

// Takes `depth` mm from HRU i's aquifer store, never more than it holds; books what was
// taken as the day's withdrawal.
void withdraw(State& s, int source, int i, float depth) {
  float& store = (*aquifer_store(s, source))(i);
  store -= depth;
  if (store < 0.0f) {
    depth += store;
    store = 0.0f;
  }
  aquifer_withdrawal(s, source)(i) += depth;
}

// The infiltrating depth an irrigation of `depth` mm adds to HRU h today.
float irrigate(State& s, int h, float depth) {
  const float before = s.hru_irr_mm(h);
  apply_irrigation_to_hru(s, h, depth);
  return s.hru_irr_mm(h) - before;
}

}  // namespace

void apply_irrigation_operation(State& s) {
  const int h = s.current_hru;
  const int source = s.hru_irr_op_source(h);
  const int sub = s.hru_irr_op_source_no(h);
  const float q = s.hru_irr_op_source_factor(h);
  const float a = s.hru_area_ha(h);
  set_irrigation_source(s, h, source, sub);

  Array<float, 1>* store = aquifer_store(s, source);
  float v = 0.0f;  // what the source may give, m3: its water times the factor
  float limit = 0.0f;
  if (store) {
    if (source == shallow_aquifer) {
      const HruSpan hrus = subbasin_hrus(s, sub);
      for (int i = hrus.first; i < hrus.end; ++i)
        if (s.hru_sa_st(i) < 1e-6f) s.hru_sa_st(i) = 0.0f;
    }
    v = aquifer_volume(s, *store, sub) * q;
    limit = std::min(v / (a * 10.0f), s.hru_fc_mm(h));
  } else if (source == outside) {
    limit = s.hru_fc_mm(h);
  }
  if (!(limit > 0.0f)) return;

  float d = s.hru_irr_op_amt(h) < 1e-6f ? s.hru_fc_mm(h) : s.hru_irr_op_amt(h);
  d = std::min(d, limit);
  float taken_m3 = 0.0f;  // drawn from the source, before the factor
  if (s.pot_drain_frac(h) <= 1e-6f) {
    s.hru_cur_irr_runoff_frac(h) =
        s.hru_auto_irr_trigger(h) > 0.0f ? s.hru_auto_irr_runoff_frac(h) : s.hru_irr_op_runoff_frac(h);
    apply_irrigation_to_hru(s, h, d);
    taken_m3 = d * a * 10.0f;
  } else {
    // The HRU drains into its pothole, which takes the whole depth; the soil gets it from
    // there, not a second time as irrigation.
    s.pot_volume_mm(h) += d;
    taken_m3 = d * a * 10.0f * q;
  }

  if (store) {
    const HruSpan hrus = subbasin_hrus(s, sub);
    for (int i = hrus.first; i < hrus.end; ++i) {
      const float w = s.hru_area_ha(i) * 10.0f;
      if (!(w > 0.0f)) continue;
      const float t = v > 0.01f ? (*store)(i) * w / v * taken_m3 : 0.0f;
      withdraw(s, source, i, t / w);
    }
  }
  ++s.hru_irr_counter(h);
}

void apply_auto_irrigation(State& s) {
  const int h = s.current_hru;
  const int source = s.hru_auto_irr_source(h);
  const int sub = s.hru_auto_irr_source_no(h);
  set_irrigation_source(s, h, source, sub);

  const float trigger = s.hru_auto_irr_trigger(h);
  bool due = false;
  switch (s.hru_auto_irr_trigger_type(h)) {
    case 1: due = trigger > s.hru_water_stress_factor(h); break;
    case 2: due = s.hru_fc_mm(h) - s.sol_sw(h) > trigger; break;
    default: break;
  }
  if (!due) return;

  const float a = s.hru_area_ha(h);
  Array<float, 1>* store = aquifer_store(s, source);
  float available = 0.0f;  // m3
  float d = 0.0f;
  if (store) {
    available = aquifer_volume(s, *store, sub);
    d = std::min(s.hru_fc_mm(h), available / (a * 10.0f));
  } else if (source == outside) {
    d = s.hru_fc_mm(h);
  }
  if (!(d > 0.0f)) return;
  d = std::min(d, s.hru_auto_irr_max(h));
  s.hru_cur_irr_runoff_frac(h) = s.hru_auto_irr_runoff_frac(h);
  const float infiltrating = irrigate(s, h, d);

  // Only the infiltrating water is drawn, each supplying HRU losing more by its own
  // efficiency; one that never set up automatic irrigation (0) delivers all it gives.
  if (store && available > 0.0001f) {
    const float v = a * 10.0f * infiltrating;
    const HruSpan hrus = subbasin_hrus(s, sub);
    for (int i = hrus.first; i < hrus.end; ++i) {
      const float w = s.hru_area_ha(i) * 10.0f;
      if (!(w > 0.0f)) continue;
      const float share = (*store)(i) * w / available * v;
      const float eff = s.hru_auto_irr_eff(i) > 0.0f ? s.hru_auto_irr_eff(i) : 1.0f;
      withdraw(s, source, i, share / w / eff);
    }
  }

  ManagementExtras e;
  e.at(mgt_irr_amt, infiltrating).wide_sources = true;
  write_management_record(s, h, "         ", " AUTOIRR", s.bio_ms(h), e);
}

}  // namespace zelm
