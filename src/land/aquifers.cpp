/*
 * Moves the day's water, nitrate and soluble phosphorus of the current HRU through a shallow and a
 * deep store, with all results kept in State. route_shallow_aquifer has to run first: it leaves
 * the deep recharge that route_deep_aquifer takes in, and the storage, baseflow and revap over
 * which the nitrate is shared out. The phosphorus load needs only the baseflow.
 */
#include "land/soil_column.hpp"

#include <algorithm>

#include "state/state.hpp"

namespace zelm {

void route_shallow_aquifer(State& s) {
  const int j = s.current_hru;
  const float g = s.hru_gw_delay_fact(j);
  const float a = s.hru_gw_alpha_fact(j);

  // The weights sum to 1, so recharge lags behind percolation: with g = 0.9, 10 mm after a dry
  // spell gives 1 mm today.
  float r = (1.0f - g) * (s.hru_perc(j) + s.hru_gw_runon(j) + s.hru_day_tloss) +
            g * (s.hru_gw_rchg(j) + s.hru_wuse_shallow_mm(j));
  if (r < 1e-6f) r = 0.0f;
  s.hru_gw_rchg(j) = r;
  s.hru_gw_runon(j) = 0.0f;

  const float deep = r * s.hru_deepfr(j);
  s.hru_da_st(j) += deep;
  s.hru_day_da_rchg = deep;

  s.hru_gw_height(j) = std::max(
      1e-6f, s.hru_gw_height(j) * a + (1.0f - a) * r / (800.0f * s.hru_gw_spyld(j) * s.hru_gw_alpha(j) + 1e-6f));

  float& st = s.hru_sa_st(j);
  st += r - deep;
  const float qmin = s.hru_gwqmin_mm(j);
  // Worked out before revap lowers the store; the test below then decides how much of it can
  // leave.
  const float q = st > qmin ? s.hru_gw_q(j) * a + (r - deep) * (1.0f - a) : 0.0f;

  s.hru_day_revap = 0.0f;
  const float revap_min = s.hru_revapmin_mm(j);
  if (st >= revap_min) {
    const float before = st;
    s.hru_day_revap = s.hru_gw_revap(j) * s.hru_day_pet;
    st -= s.hru_day_revap;
    if (st < revap_min) {
      s.hru_day_revap = before - revap_min;
      st = revap_min;
    }
  }

  if (st >= qmin) {
    const float before = st;
    s.hru_gw_q(j) = q;
    st -= q;
    // Baseflow stops at the threshold: with 103 mm stored, qmin 100 and q 5, only 3 mm leaves.
    if (st < qmin) {
      s.hru_gw_q(j) = before - qmin;
      st = qmin;
    }
  } else {
    s.hru_gw_q(j) = 0.0f;
  }
}

void route_deep_aquifer(State& s) {
  const int j = s.current_hru;
  const float f = s.hru_da_alpha_fact(j);
  // The return flow cannot take more than the store holds.
  float& st = s.hru_da_st(j);
  const float flow = s.hru_gw_q_deep(j) * f + (1.0f - f) * s.hru_day_da_rchg;
  s.hru_gw_q_deep(j) = std::clamp(flow, 0.0f, std::max(0.0f, st));
  st -= s.hru_gw_q_deep(j);
}

void route_shallow_aquifer_no3(State& s) {
  const int j = s.current_hru;
  const float g = s.hru_gw_delay_fact(j);
  const float prev = s.hru_no3_rchg(j) < 1e-6f ? 0.0f : s.hru_no3_rchg(j);
  const float n = (1.0f - g) * s.hru_no3_leached(j) + g * prev;
  s.hru_no3_rchg(j) = n;

  float& no3 = s.hru_sa_no3_kgha(j);
  no3 += n;
  if (no3 < 1e-6f) no3 = 0.0f;
  if (s.hru_sa_st(j) < 1e-6f) s.hru_sa_st(j) = 0.0f;
  if (s.hru_gw_q(j) < 1e-6f) s.hru_gw_q(j) = 0.0f;
  if (s.hru_day_revap < 1e-6f) s.hru_day_revap = 0.0f;
  if (s.hru_day_da_rchg < 1e-6f) s.hru_day_da_rchg = 0.0f;

  const float q = s.hru_gw_q(j);
  const float revap = s.hru_day_revap;
  const float deep = s.hru_day_da_rchg;
  // Adding the outflows back gives the water before it was split, so every path carries the same
  // concentration: 2 kg/ha in 100 mm gives 0.02 per mm, and 6 mm of baseflow takes 0.12.
  const float water = s.hru_sa_st(j) + q + revap + deep;
  float c = water > 1.0f ? no3 / water : 0.0f;
  if (c < 1e-6f) c = 0.0f;

  s.hru_no3_gw(j) = q * c;
  // Only nitrate that is there leaves with the water; the rest decays in storage.
  const float left = std::max(0.0f, no3 - q * c - revap * c - deep * c);
  s.hru_day_no3_revap = revap * c;
  s.hru_day_no3_deep = deep * c;
  no3 = left * s.hru_sa_no3_decay(j);
  s.hru_day_no3_decay = left - no3;
}

void compute_groundwater_p(State& s) {
  const int j = s.current_hru;
  // mg/L times mm over 100 is kg/ha: 0.5 mg/L in 2 mm is 0.01.
  s.hru_solp_gw(j) = s.hru_gw_solp_mgl(j) * s.hru_gw_q(j) / 100.0f;
}

}  // namespace zelm
