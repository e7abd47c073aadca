// Water routing through a reach of trapezoidal main channel with a flood plain above bankfull
// (bottom 5 bankfull widths, side slopes 4 to 1).
#include "route/reach_water.hpp"

#include <algorithm>
#include <cmath>

#include "route/channel_hydraulics.hpp"
#include "route/routing.hpp"
#include "state/state.hpp"

namespace zelm {

namespace {

constexpr float sqrt17 = 4.1231055f;
constexpr float depth_step_m = 0.01f;
// The depth searches stop here whatever the flow asked for (NaN, infinite or out of reach):
// 1000 m above bankfull.
constexpr int most_depth_steps = 100000;
constexpr float small_storage_m3 = 10.0f;

// The reach of the current command, its section and the day's inflow.
struct Reach {
  int j;
  float length_km, width, depth_bf, z, b, n, slope, cond, area_bf;
  float inflow_share;  // 1 - the inflow-loss fraction

  explicit Reach(const State& s)
      : j(s.cmd_cur_inum1),
        length_km(s.rch_length_km(j)),
        width(s.rch_width_m(2, j)),
        depth_bf(s.rch_depth_m(j)),
        z(s.rch_side_slope(j)),
        b(s.rch_hydraulics(6, j)),
        n(s.rch_manning_n(2, j)),
        slope(s.rch_slope(2, j)),
        cond(s.rch_eff_cond(2, j)),
        area_bf(s.rch_hydraulics(1, j)),
        inflow_share(1.0f - s.cmd_cur_rval) {}

  float side() const { return std::sqrt(z * z + 1.0f); }
  float perimeter_bf() const { return 2.0f * depth_bf * side() + b; }
  float top_width(float h) const { return h > depth_bf ? 5.0f * width + 8.0f * (h - depth_bf) : 2.0f * h * z + b; }
};

// The flow section that carries q m3/s, found in steps of 1 cm (each depth a whole number of
// steps, not a sum that drifts).
struct Section {
  float area = 0.0f, depth = 0.0f, perimeter = 0.0f, top_width = 0.0f;
};

Section section_for_flow(const Reach& r, float q) {
  Section x;
  const float p_bf = r.perimeter_bf();
  const float q_bf = p_bf > 0.0f ? compute_manning_flow(r.area_bf, r.area_bf / p_bf, r.n, r.slope) : 0.0f;
  if (q <= q_bf) {
    float flow = 0.0f;
    x.perimeter = r.b;
    for (int i = 1; i <= most_depth_steps && q > 0.0f && flow < q && x.depth < r.depth_bf; ++i) {
      x.depth = static_cast<float>(i) * depth_step_m;
      x.area = (r.z * x.depth + r.b) * x.depth;
      x.perimeter = 2.0f * x.depth * r.side() + r.b;
      flow = compute_manning_flow(x.area, x.area / x.perimeter, r.n, r.slope);
    }
  } else {
    float hf = 0.0f, flow = 0.0f;
    x.area = r.area_bf;
    x.perimeter = p_bf;
    for (int i = 1; i <= most_depth_steps && flow < q; ++i) {
      hf = static_cast<float>(i) * depth_step_m;
      x.area = r.area_bf + (5.0f * r.width + 4.0f * hf) * hf;
      x.perimeter = p_bf + 4.0f * r.width + 2.0f * hf * sqrt17;
      flow = compute_manning_flow(x.area, x.area / x.perimeter, r.n, r.slope);
    }
    x.depth = r.depth_bf + hf;
  }
  x.top_width = r.top_width(x.depth);
  return x;
}

// The section of the sub-daily routines: from the volume in the reach.
struct StepSection {
  float area, depth, perimeter, radius, rate;
};

StepSection section_for_volume(const Reach& r, float volume) {
  StepSection x{};
  x.area = r.length_km > 0.0f ? volume / (r.length_km * 1000.0f) : 0.0f;
  if (x.area > r.area_bf) {
    x.depth = std::sqrt((x.area - r.area_bf) * 0.25f + 25.0f * r.width * r.width / 64.0f) - 5.0f * r.width / 8.0f;
    x.depth = std::max(x.depth, 0.0f) + r.depth_bf;
    x.perimeter = r.perimeter_bf() + 4.0f * r.width + 2.0f * (x.depth - r.depth_bf) * sqrt17;
  } else {
    x.depth = std::max(0.0f, std::sqrt(x.area / r.z + r.b * r.b / (4.0f * r.z * r.z)) - r.b / (2.0f * r.z));
    x.perimeter = 2.0f * x.depth * r.side() + r.b;
  }
  x.radius = x.perimeter > 0.01f ? x.area / x.perimeter : 0.0f;
  x.rate = compute_manning_flow(x.area, x.radius, r.n, r.slope);
  return x;
}

// Takes a loss of `total` m3 from the storage in proportion to its share of the water and the
// rest from the outflow, neither below 0; returns what was taken.
float take_loss(float total, float& storage, float& outflow) {
  float from_storage = outflow + storage > 0.0f ? total * storage / (outflow + storage) : 0.0f;
  if (from_storage < storage) {
    storage -= from_storage;
  } else {
    from_storage = storage;
    storage = 0.0f;
  }
  const float from_outflow = std::min(total - from_storage, outflow);
  outflow -= from_outflow;
  return from_storage + std::max(from_outflow, 0.0f);
}

// Evaporation of a step of `hours` from the water surface.
float evaporation(const State& s, const Reach& r, const Section& x, float hours) {
  const float a = s.bsn_rch_evap_coef * s.hru_day_pet / 1000.0f * hours / 24.0f;
  const float top = x.depth <= r.depth_bf || a <= x.depth - r.depth_bf ? x.top_width
                                                                          : r.b + 2.0f * r.depth_bf * r.z;
  return a * r.length_km * 1000.0f * top;
}

void clear_reach_memory(State& s, int j) {
  s.rch_storage_m3(j) = 0.0f;
  s.rch_day_velocity(j) = 0.0f;
  s.rch_msk_prev_inflow_m3(j) = 0.0f;
  s.rch_msk_prev_outflow_m3(j) = 0.0f;
}

// Normalised Muskingum weights: w1 / (w1 + w2) and w2 / (w1 + w2).
void normalise_weights(State& s) {
  const float sum = s.bsn_msk_k_bankfull_weight + s.bsn_msk_k_lowflow_weight;
  if (sum <= 0.0f) return;
  s.bsn_msk_k_bankfull_weight /= sum;
  s.bsn_msk_k_lowflow_weight /= sum;
}

double storage_constant_h(const State& s, int j) {
  return s.bsn_msk_k_bankfull_weight * s.rch_hydraulics(10, j) + s.bsn_msk_k_lowflow_weight * s.rch_hydraulics(13, j);
}

// C1 x this step's inflow + C2 x the previous step's inflow + C3 x its outflow.
float muskingum_outflow(const State& s, const MuskingumCoefficients& c, int j, float inflow) {
  return static_cast<float>(c.c1 * inflow + c.c2 * s.rch_msk_prev_inflow_m3(j) + c.c3 * s.rch_msk_prev_outflow_m3(j));
}

bool first_day_of_run(const State& s) { return s.year_index == 1 && s.day_loop_index == s.year_first_day; }

// Length of a sub-daily step, hours.
float step_hours(const State& s) { return 24.0f / static_cast<float>(s.dim.steps_per_day); }

// The sub-daily step's travel time (h), loss and evaporation, taken from the outflow.
struct StepLosses {
  float travel_h = 0.0f, loss = 0.0f, evap = 0.0f;
};

// The bed loses at its hourly rate for the part of the step the water is in the reach, so
// that the steps of a day lose for 24 hours whatever their length. The evaporation depth is
// already the step's share of the day's.
StepLosses step_losses(State& s, const Reach& r, const StepSection& x, float& outflow, float rate_floor) {
  StepLosses l;
  const int n = s.dim.steps_per_day;
  const float hours = step_hours(s);
  if (x.rate > rate_floor) {
    l.travel_h = r.length_km * x.area / (x.rate * 3.6f);
    s.rch_day_travel_time_h += std::min(l.travel_h, hours);
  }
  const float within = std::min(l.travel_h, hours);
  l.loss = std::min(r.cond * r.length_km * x.perimeter * within, outflow);
  l.loss = std::max(l.loss, 0.0f);
  outflow -= l.loss;
  if (outflow > 0.0f) {
    const float top = r.top_width(x.depth);
    const float within_hour = std::min(l.travel_h, 1.0f);
    l.evap = s.bsn_rch_evap_coef * s.hru_day_pet / static_cast<float>(n) * r.length_km * top * within_hour;
    l.evap = std::clamp(l.evap, 0.0f, outflow);
    outflow -= l.evap;
  }
  return l;
}

void record_step(State& s, int k, const StepSection& x, float start, float end, float out, const StepLosses& l) {
  s.rch_step_start_storage_m3(k) = start;
  s.rch_step_end_storage_m3(k) = end;
  s.rch_step_outflow_m3(k) = out;
  s.rch_step_tloss_m3(k) = l.loss;
  s.rch_step_evap_m3(k) = l.evap;
  s.rch_step_flow_area(k) = x.area;
  s.rch_step_depth(k) = x.depth;
  s.rch_step_hyd_radius(k) = x.radius;
  s.rch_step_flow_rate(k) = x.rate;
  s.rch_step_travel_time_h(k) = l.travel_h;
  s.rch_day_tloss_m3 += l.loss;
  s.rch_day_evap_m3 += l.evap;
  s.rch_day_outflow_m3 += out;
  s.rch_day_flow_area += x.area;
  s.rch_day_flow_depth += x.depth;
  s.rch_day_flow_rate += x.rate;
}

void average_steps(State& s) {
  const float n = static_cast<float>(s.dim.steps_per_day);
  s.rch_day_flow_area /= n;
  s.rch_day_flow_depth /= n;
  s.rch_day_flow_rate /= n;
}

}  // namespace

MuskingumCoefficients muskingum_coefficients(double k, double x, double dt) {
  MuskingumCoefficients c{};
  c.d = 2.0 * k * (1.0 - x) + dt;
  c.c1 = (dt - 2.0 * k * x) / c.d;
  c.c2 = (dt + 2.0 * k * x) / c.d;
  c.c3 = (2.0 * k * (1.0 - x) - dt) / c.d;
  return c;
}

int muskingum_daily_steps(double two_k_one_minus_x) {
  if (two_k_one_minus_x >= 24.0) return 1;
  if (two_k_one_minus_x >= 12.0) return 2;
  if (two_k_one_minus_x >= 6.0) return 4;
  return 24;
}

void route_water_variable_storage_daily(State& s) {
  const Reach r(s);
  const int j = r.j;
  const float v_in = r.inflow_share * s.hyd_day(hyd::water, s.cmd_cur_inum2);
  float storage = s.rch_storage_m3(j);
  const float q = (storage + v_in) / 86400.0f;
  const Section x = section_for_flow(r, q);
  s.rch_day_flow_area = x.area;
  s.rch_day_flow_depth = x.depth;
  float outflow = 0.0f;
  if (q <= 0.0f || x.area <= 0.0f) {
    // An empty reach, or one without a section: whatever is there stays.
    if (q <= 0.0f) clear_reach_memory(s, j);
    s.rch_day_flow_rate = 0.0f;
    s.rch_day_velocity(j) = 0.0f;
    if (q <= 0.0f) storage = 0.0f;
    else storage += v_in;
  } else {
    const float v = q / x.area;
    s.rch_day_velocity(j) = v;
    s.rch_day_flow_rate = q;
    const float travel = r.length_km * 1000.0f / (v * 3600.0f);
    s.rch_day_travel_time_h = travel;
    const float c = std::min(48.0f / (2.0f * travel + 24.0f), 1.0f);
    outflow = c * (v_in + storage);
    storage = std::max(storage + v_in - outflow, 0.0f);
    if (outflow > 0.0f) s.rch_day_tloss_m3 = take_loss(r.cond * 24.0f * r.length_km * x.perimeter, storage, outflow);
    if (outflow > 0.0f) s.rch_day_evap_m3 = take_loss(evaporation(s, r, x, 24.0f), storage, outflow);
  }
  outflow = std::max(outflow, 0.0f);
  storage = std::max(storage, 0.0f);
  if (storage < small_storage_m3) {
    outflow += storage;
    storage = 0.0f;
  }
  s.rch_day_outflow_m3 = outflow;
  s.rch_storage_m3(j) = storage;
}

void route_water_variable_storage_subdaily(State& s) {
  const Reach r(s);
  const int j = r.j, n = s.dim.steps_per_day;
  float start = s.rch_storage_m3(j);
  for (int k = 1; k <= n; ++k) {
    const float v_k = r.inflow_share * s.hyd_step(hyd::water, s.cmd_cur_inum2, k);
    const float volume = std::max(start + v_k, 1e-14f);
    const StepSection x = section_for_volume(r, volume);
    float out = 0.0f, end = start + v_k;
    StepLosses l;
    if (x.rate > 0.0f) {
      // The daily coefficient 48 / (2T + 24) with the step's length in place of the day's.
      const float travel = r.length_km * x.area / (x.rate * 3.6f);
      const float dt = step_hours(s);
      const float c = std::min(2.0f * dt / (2.0f * travel + dt), 1.0f);
      out = c * volume;
      if (out < 1e-12f) out = 0.0f;
      const float taken = out;
      l = step_losses(s, r, x, out, 0.0f);
      end = start + v_k - taken;
      if (end < 0.0f) {
        out = std::max(out + end, 0.0f);
        end = 0.0f;
      }
    }
    record_step(s, k, x, start, end, out, l);
    start = end;
  }
  s.rch_storage_m3(j) = start;
  average_steps(s);
}

void route_water_muskingum_daily(State& s) {
  normalise_weights(s);
  const Reach r(s);
  const int j = r.j;
  const double k = storage_constant_h(s, j);
  const double x_w = s.bsn_msk_x;
  const int steps = muskingum_daily_steps(2.0 * k * (1.0 - x_w));
  const float dt = 24.0f / static_cast<float>(steps);
  const MuskingumCoefficients c = muskingum_coefficients(k, x_w, dt);
  const float v_in = r.inflow_share * s.hyd_day(hyd::water, s.cmd_cur_inum2) / static_cast<float>(steps);
  float storage = s.rch_storage_m3(j), day_out = 0.0f;
  for (int step = 1; step <= steps; ++step) {
    const float q = (storage + v_in) / (86400.0f / static_cast<float>(steps));
    const Section x = section_for_flow(r, q);
    s.rch_day_flow_area = x.area;
    s.rch_day_flow_depth = x.depth;
    s.rch_day_flow_rate = q;
    if (q <= 0.0f || x.area <= 0.0f) {
      if (q <= 0.0f) clear_reach_memory(s, j);
      storage = q <= 0.0f ? 0.0f : storage + v_in;
      s.rch_day_flow_rate = 0.0f;
      continue;
    }
    const float v = q / x.area;
    s.rch_day_velocity(j) = v;
    s.rch_day_travel_time_h = r.length_km * 1000.0f / (v * 3600.0f);
    if (first_day_of_run(s)) s.rch_msk_prev_inflow_m3(j) = s.rch_msk_prev_outflow_m3(j) = storage;
    float out = muskingum_outflow(s, c, j, v_in);
    out = std::clamp(out, 0.0f, v_in + storage);
    storage = std::max(storage + v_in - out, 0.0f);
    if (out > 0.0f) s.rch_day_tloss_m3 += take_loss(r.cond * dt * r.length_km * x.perimeter, storage, out);
    if (out > 0.0f) s.rch_day_evap_m3 += take_loss(evaporation(s, r, x, dt), storage, out);
    day_out += out;
    s.rch_msk_prev_inflow_m3(j) = v_in;
    s.rch_msk_prev_outflow_m3(j) = out;
  }
  day_out = std::max(day_out, 0.0f);
  storage = std::max(storage, 0.0f);
  if (storage < small_storage_m3) {
    day_out += storage;
    storage = 0.0f;
  }
  s.rch_day_outflow_m3 = day_out;
  s.rch_storage_m3(j) = storage;
}

void route_water_muskingum_subdaily(State& s) {
  // The same weights as the daily routine, normalised, so that K does not depend on the step.
  normalise_weights(s);
  const Reach r(s);
  const int j = r.j, n = s.dim.steps_per_day;
  const double dt = s.run_step_minutes / 60.0;
  const MuskingumCoefficients c = muskingum_coefficients(storage_constant_h(s, j), s.bsn_msk_x, dt);
  float start = s.rch_storage_m3(j);
  for (int k = 1; k <= n; ++k) {
    const float v_k = r.inflow_share * s.hyd_step(hyd::water, s.cmd_cur_inum2, k);
    // On the run's first step the memories stand for the water in the reach, as in the
    // daily routine.
    if (k == 1 && first_day_of_run(s)) s.rch_msk_prev_inflow_m3(j) = s.rch_msk_prev_outflow_m3(j) = start;
    float out = muskingum_outflow(s, c, j, v_k);
    if (out < 1e-12f) out = 0.0f;
    s.rch_msk_prev_inflow_m3(j) = v_k;
    s.rch_msk_prev_outflow_m3(j) = out;
    const float volume = std::max(start + v_k, 1e-14f);
    const StepSection x = section_for_volume(r, volume);
    const float released = out;
    StepLosses l = step_losses(s, r, x, out, 0.0001f);
    float end = start + v_k - released;
    if (end < 0.0f) {
      // More released than the reach holds: the outflow gives way first, then the
      // evaporation and the losses, so that no water is made.
      out += end;
      end = 0.0f;
      if (out < 0.0f) {
        l.evap += out;
        out = 0.0f;
        if (l.evap < 0.0f) {
          l.loss += l.evap;
          l.evap = 0.0f;
        }
      }
    }
    if (k == n && end < small_storage_m3) {
      out += end;
      end = 0.0f;
    }
    record_step(s, k, x, start, end, out, l);
    start = end;
  }
  s.rch_storage_m3(j) = start;
  average_steps(s);
}

}  // namespace zelm
