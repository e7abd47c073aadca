// Stormwater ponds at a reach's outlet: a wet pond with a permanent pool and a pipe outlet,
// and a detention pond with weir and orifice stages. Both work on the sub-daily steps of the
// route command's output slot.
#include "route/reach_ponds.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "route/routing.hpp"
#include "route/sediment_capacities.hpp"
#include "state/state.hpp"

namespace zelm {

namespace {

// Each pond rewrites the water and sediment of the output slot in place, so the slot must already
// hold the reach's step outflow. In a step the inflow joins the store, the volume is turned into a
// depth, the depth gives the release, and rain, seepage and evaporation close the water balance
// before the sediment is divided between pond and outflow. Volume and sediment are kept in the
// state from one day to the next. The steps are recorded, then summed into the day record and,
// under sub-daily routing, into the day slot. An idle pond leaves the slot alone and records only
// its store.
constexpr float pi = std::numbers::pi_v<float>;

// The month counts only in the start year: with a start in May 2001, April 2001 is too early,
// while January 2002 is not.
bool pond_started(const State& s, int start_year, int start_month) {
  return s.calendar_year > start_year || (s.calendar_year == start_year && s.month >= start_month);
}

// Stage-discharge equation of a rating type at depth y, m3/s.
float rating_flow(int type, float a, float b, float c, float d, float e, float y) {
  switch (type) {
    case 1: return a * std::exp(b * y) + c;
    case 2: return a * y + c;
    // The logarithm has no value at depth 0 or below, so only the constant is left there.
    case 3: return y > 0.0f ? a * std::log(y) + c : c;
    case 4: return a * y * y * y + d * y * y + e * y + c;
    case 5: return a * std::pow(y, b) + c;
    default: return 0.0f;
  }
}

// Under the sub-daily routing the day's water and sediment are those of its steps, so that
// the run totals and the commands downstream see the pond.
void day_from_steps(State& s, int slot) {
  // With the other routing options the day slot keeps what the route command wrote. Only water and
  // sediment are renewed, as the ponds change no other item of the slot.
  if (s.bsn_rain_runoff_route_option < 3) return;
  float water = 0.0f, sed = 0.0f;
  for (int k = 1; k <= s.dim.steps_per_day; ++k) {
    water += s.hyd_step(hyd::water, slot, k);
    sed += s.hyd_step(hyd::sediment, slot, k);
  }
  s.hyd_day(hyd::water, slot) = water;
  s.hyd_day(hyd::sediment, slot) = sed;
}

// Losses a pond's water balance could not take in full, the store being emptied: what it took
// is shared by seepage and evaporation in proportion.
void limit_losses(float available, float& seepage, float& evap) {
  const float asked = seepage + evap;
  if (asked <= available || asked <= 0.0f) return;
  // With 6 m3 available and losses of 6 and 3 asked, the share is 2/3 and they become 4 and 2. A
  // negative amount available sets both to 0.
  const float share = std::max(0.0f, available) / asked;
  seepage *= share;
  evap *= share;
}

// The day's record from the steps' (the store items are set by the caller).
void day_record_from_steps(Array1<float>& day, const Array2<float>& step, int steps) {
  // The sums are added to what the day record holds, so the caller must zero it first. Volume and
  // held sediment are left out because they are states, and adding them over steps would mean
  // nothing.
  for (int item : {pond_record::inflow, pond_record::outflow, pond_record::precip, pond_record::evap,
                   pond_record::seepage, pond_record::sed_in, pond_record::sed_out, pond_record::sed_settled,
                   pond_record::sed_floor, pond_record::sed_with_water})
    for (int k = 1; k <= steps; ++k) day(item) += step(item, k);
}

// A pond that does not act today holds what it held, step by step.
void record_idle(Array1<float>& day, Array2<float>& step, int steps, float volume, float sed) {
  for (int k = 1; k <= steps; ++k) {
    step(pond_record::volume, k) = volume;
    step(pond_record::sed_held, k) = sed;
  }
  day(pond_record::volume) = volume;
  day(pond_record::sed_held) = sed;
}

}  // namespace

// Finds the depth at which a basin with a bottom of width by ratio times width, and sides running
// out side_slope per unit of rise, holds the volume. The lengths may be feet or metres if all
// agree; the result is accepted within 0.1 cubic unit. With width 10, ratio 2, no side slope and
// volume 100, the first step goes from 0.1 to 0.1 + 80 / 200 = 0.5, the exact depth.
float solve_pond_stage(float volume, float width, float side_slope, float ratio) {
  const float w = width, z = side_slope, r = ratio;
  const auto f = [&](float h) { return w * w * r * h + w * z * (r + 1.0f) * h * h + 4.0f / 3.0f * z * z * h * h * h - volume; };
  // Starting above 0 matters for a basin of width 0: its slope at depth 0 is 0, which would end
  // the loop at once.
  float h = 0.1f;
  // Newton's method converges in a few steps on this increasing cubic; the bound only stops a
  // degenerate shape (no width and no side slope) from looping.
  for (int i = 0; i < 100 && std::fabs(f(h)) > 0.1f; ++i) {
    const float slope = w * w * r + 2.0f * z * w * (r + 1.0f) * h + 4.0f * z * z * h * h;
    if (!(slope > 0.0f)) break;
    h = std::max(0.0f, h - f(h) / slope);
  }
  return h;
}

// The loss terms under the root are a fixed 1, the entrance loss and wall friction that grows with
// length. The diameter comes in metres and is used in feet, and 35.31 ft3 per m3 turns the result
// into m3/s. No diameter or no head gives 0, which also keeps the friction divisor off zero.
float compute_pipe_outlet_flow(float diameter, float length, float head, float manning_n, float entrance_loss) {
  const float d = diameter * 3.2808f;
  if (d <= 0.0f || head <= 0.0f) return 0.0f;
  const float losses = 1.0f + entrance_loss + 29.0f * manning_n * manning_n * length / std::pow(d / 4.0f, 1.33f);
  return pi * d * d / 4.0f * std::sqrt(64.4f * head / losses) / 35.31f;
}

float compute_pond_surface_area(float depth, float radius) { return pi * depth * radius / 2.0f; }

// A quarter of the surface of a spheroid with half-axes depth, depth and radius. As depth nears
// radius, e goes to 0 and asin(e) / e to 1, so the limit is set by hand; the result is then pi
// times radius squared, a quarter of a sphere.
float compute_pond_wetted_area(float depth, float radius) {
  if (radius <= 0.0f) return 0.0f;
  const float e = std::sqrt(std::max(0.0f, 1.0f - depth * depth / (radius * radius)));
  const float asin_over_e = e > 1e-6f ? std::asin(e) / e : 1.0f;
  return pi / 2.0f * (depth * depth + depth * radius * asin_over_e);
}

// Runs a fixed 40-entry cumulative rain series through the pond, starting empty, and returns the
// highest stage reached, in metres. The work is done in feet, with 300 seconds of pipe release per
// entry. Pool volume, side slope, ratio and pipe values of the pond must be set before the call. A
// curve number of 0 or less gives 0.
float size_pond_outlet(State& s) {
  const int j = s.cmd_cur_inum1, o = s.cmd_cur_ic;
  const float cn = s.sub_cn2(j);
  if (cn <= 0.0f) return 0.0f;
  const float retention = 1000.0f / cn - 10.0f;  // inches
  const float abstraction = 0.2f * retention;
  const float vp_ft3 = s.bmp_wp_pool_volume_m3(j) * 35.31338f;
  // The larger root of w * w + 140.3 * w + 5828.2 - 0.072 * vp_ft3 = 0. A pool of 3000 m3, the
  // smallest default, gives a width of about 11.8 ft.
  const float w = (std::sqrt(std::max(0.0f, 19684.092f - 4.0f * (5828.2f - 0.072f * vp_ft3))) - 140.3f) * 0.5f;
  const float z = s.bmp_wp_side_slope(j), r = s.bmp_wp_length_width_ratio(j);
  const float pipe_length_ft = s.bmp_wp_pipe_length_m(j) * 3.2808f;
  static constexpr float design_rain[40] = {
      0.0f,   0.006f, 0.012f, 0.019f, 0.026f, 0.034f, 0.043f, 0.053f, 0.064f, 0.077f, 0.092f, 0.11f,  0.134f, 0.166f,
      0.212f, 0.287f, 0.384f, 0.542f, 0.802f, 1.262f, 1.462f, 1.587f, 1.688f, 1.746f, 1.784f, 1.811f, 1.832f, 1.849f,
      1.863f, 1.875f, 1.885f, 1.894f, 1.902f, 1.91f,  1.917f, 1.924f, 1.93f,  1.93f,  1.93f,  1.93f};
  float storage = 0.0f, highest = 0.0f, runoff_before = 0.0f;
  for (int k = 0; k < 40; ++k) {
    const float p = design_rain[k];
    const float runoff = p >= abstraction ? (p - abstraction) * (p - abstraction) / (p - abstraction + retention) : 0.0f;
    // Rain and runoff are running totals, so only the rise since the previous entry enters the
    // pond.
    const float added = k == 0 ? 0.0f : (runoff - runoff_before) * s.hyd_drainage_area_km2(o) * 897000.0f;
    runoff_before = runoff;
    storage = std::max(0.0f, storage + added);
    const float stage = solve_pond_stage(storage, w, z, r);
    highest = std::max(highest, stage);
    const float release = compute_pipe_outlet_flow(s.bmp_wp_pipe_diameter_m(j), pipe_length_ft, stage,
                                                   s.bmp_wp_pipe_n(j), s.bmp_wp_pipe_loss_coef(j)) *
                          35.31f * 300.0f;
    storage -= std::min(release, storage);
  }
  return highest / 3.2808f;
}

void route_reach_pond_with_pipe_outlet(State& s) {
  const int j = s.cmd_cur_inum1, o = s.cmd_cur_ic;
  s.bmp_wp_day.fill(0.0f);
  s.bmp_wp_step.fill(0.0f);
  const auto idle = [&] {
    record_idle(s.bmp_wp_day, s.bmp_wp_step, s.dim.steps_per_day, s.bmp_wp_volume_m3(j),
                s.bmp_wp_sed_conc(j) * s.bmp_wp_volume_m3(j) / 1e6f);
  };
  if (!pond_started(s, s.bmp_wp_start_year(j), s.bmp_wp_start_month(j))) return idle();

  // Flag 0 means default geometry, set again on each active day. The outlet sizing comes last
  // because it reads the values assigned just before it.
  if (s.bmp_wp_geometry_flag(j) == 0) {
    const float drain = s.hyd_drainage_area_km2(o);
    const float imp = drain > 0.0f ? s.hyd_impervious_area_km2(o) / drain : 0.0f;
    // The polynomial of the impervious fraction is scaled by the drainage area, taken from km2 to
    // acres and from acre-feet to m3. Half impervious and 1 km2 give about 16300 m3; 0.1 km2 would
    // give 1630, so the minimum of 3000 applies.
    s.bmp_wp_pool_volume_m3(j) =
        std::max(3000.0f, (0.5463f * imp * imp + 0.328f * imp + 0.0296f) * 0.162f * drain * 247.11f * 1233.4f);
    s.bmp_wp_side_slope(j) = 4.0f;
    s.bmp_wp_pool_depth_m(j) = 2.0f;
    s.bmp_wp_length_width_ratio(j) = 2.0f;
    s.bmp_wp_pipe_diameter_m(j) = 0.1524f;
    s.bmp_wp_pipe_length_m(j) = 5.0f;
    s.bmp_wp_pipe_n(j) = 0.012f;
    s.bmp_wp_pipe_loss_coef(j) = 0.1f;
    s.bmp_wp_storage_depth_m(j) = size_pond_outlet(s);
  }

  const float vp = s.bmp_wp_pool_volume_m3(j), dp = s.bmp_wp_pool_depth_m(j);
  const float z = s.bmp_wp_side_slope(j), r = s.bmp_wp_length_width_ratio(j);
  // Without a pool depth or a length ratio the pond has no shape: it passes its inflow.
  if (dp <= 0.0f || r <= 0.0f) return idle();
  // The bottom width is the positive root of the volume cubic of solve_pond_stage, set to vp at
  // depth dp and read as a quadratic in w. For vp 3000, dp 2, z 4 and r 2, b is 72, root is 107040
  // and w is about 21.3 m.
  const float b = 3.0f * z * dp * (r + 1.0f);
  // A pool too small for its side slopes and depth has no bottom: width 0.
  const float root = b * b + 12.0f * r * (3.0f * vp / dp - 4.0f * z * z * dp * dp);
  const float w = std::max(0.0f, (std::sqrt(std::max(0.0f, root)) - b) / (6.0f * r));
  // Top area and v_max belong to the same shape filled to storage plus pool depth, so a pond at
  // v_max solves to a stage of full_depth.
  const float full_depth = s.bmp_wp_storage_depth_m(j) + dp;
  const float zd2 = 2.0f * z * full_depth;
  const float top_area = (r * w + zd2) * (w + zd2);
  const float v_max = full_depth / 3.0f *
                      (w * w * r + (zd2 + w) * (r * w + zd2) + 0.5f * ((w * r + zd2) * w + r * w * (w + zd2)));

  float v = s.bmp_wp_volume_m3(j);
  float mass = s.bmp_wp_sed_conc(j) * v / 1e6f;  // t
  const float ceq = s.bmp_wp_equilibrium_sed_conc(j);
  const float settling_d = s.bmp_wp_particle_size(j) * 0.1f;
  const float n_trap = s.bmp_wp_trap_exponent(j);
  const int steps = s.dim.steps_per_day;
  const float t = static_cast<float>(s.run_step_minutes);
  const float pet_step = steps > 0 ? s.sub_pet(j) / static_cast<float>(steps) : 0.0f;
  const float side = std::sqrt(z * z + 1.0f);

  namespace pr = pond_record;
  for (int k = 1; k <= steps; ++k) {
    const auto rec = [&](int item) -> float& { return s.bmp_wp_step(item, k); };
    const float inflow = s.hyd_step(hyd::water, o, k);
    const float sed_in = s.hyd_step(hyd::sediment, o, k);
    rec(pr::inflow) = inflow;
    rec(pr::sed_in) = sed_in;
    float overflow = 0.0f, overflow_sed = 0.0f;
    if (v + inflow <= v_max) {
      v += inflow;
      mass += sed_in;
    } else {
      // What does not fit passes over with its share of the inflow's sediment.
      overflow = v + inflow - v_max;
      // With 900 m3 held, 200 arriving and room for 1000, 100 m3 pass over and take half of the
      // arriving sediment. Without inflow there is no sediment to share, and the division is
      // avoided.
      overflow_sed = inflow > 0.0f ? overflow * sed_in / inflow : 0.0f;
      v = v_max;
      mass += sed_in - overflow_sed;
    }
    if (v <= 1e-6f) {
      rec(pr::outflow) = inflow;
      rec(pr::sed_out) = sed_in;
      rec(pr::volume) = v;
      rec(pr::sed_held) = mass;
      continue;
    }
    const float conc = std::max(mass / v * 1e6f, ceq);
    // Raising the concentration to the equilibrium value adds sediment that never flowed in;
    // recording it lets the sediment balance close.
    rec(pr::sed_floor) = std::max(0.0f, conc * v / 1e6f - mass);
    const float v_mixed = v;
    const float h = solve_pond_stage(v, w, z, r);
    const float head = std::max(h - dp, 0.0f);
    float q = 0.0f;
    if (head > 0.1f) {
      const float flow = s.bmp_wp_rating_flag(j) == 1
                             ? rating_flow(s.bmp_wp_rating_type(j), s.bmp_wp_rating_coef(j), s.bmp_wp_rating_exponent(j),
                                           s.bmp_wp_rating_const(j), s.bmp_wp_rating_coef_h2(j),
                                           s.bmp_wp_rating_coef_h1(j), h)
                             : compute_pipe_outlet_flow(s.bmp_wp_pipe_diameter_m(j), s.bmp_wp_pipe_length_m(j), head,
                                                        s.bmp_wp_pipe_n(j), s.bmp_wp_pipe_loss_coef(j));
      // The release stops at the permanent pool: 0.5 m3/s over 15 minutes is 450 m3, but a pond of
      // 3200 m3 over a pool of 3000 lets out 200. The clamp also turns a negative rating flow into
      // 0.
      q = std::clamp(flow * t * 60.0f, 0.0f, std::max(0.0f, v - vp));
    }
    const float wet_area = w * w * r + 2.0f * (r + 1.0f) * w * h * side + 5.64f * z * (z * z + 1.0f) * h * h;
    const float rain = s.sub_step_precip(j, k) / 1000.0f * top_area;
    float seepage = s.bmp_wp_bottom_conductivity(j) / 1000.0f / 60.0f * t * wet_area;
    float evap = s.bmp_wp_evap_coef(j) * pet_step / 1000.0f * top_area;
    v = std::max(0.0f, v + rain - seepage - evap - q);
    // The volume was floored at 0 with the losses asked in full, so they are cut to the water that
    // was there; otherwise the record would show more water lost than held.
    limit_losses(v_mixed + rain - q, seepage, evap);
    rec(pr::precip) = rain;
    rec(pr::seepage) = seepage;
    rec(pr::evap) = evap;

    const float temp = s.sub_step_water_temp(j, k);
    const auto viscosity = static_cast<float>(sediment::water_viscosity(temp) * 1e4);  // g/(cm s)
    const float vs = viscosity > 0.0f ? 61.04f * settling_d * settling_d / viscosity : 0.0f;
    float conc_out, conc_kept;
    if (q > 0.1f) {
      const float q0 = top_area > 0.0f ? q / (t * 60.0f) / top_area * 100.0f : 0.0f;
      // Trapping grows as the settling velocity outweighs the outflow per unit of surface, q0,
      // both in the same unit. With n_trap 1 and vs equal to q0, half of the concentration stays
      // in the water.
      conc_out = n_trap > 0.0f && q0 > 0.0f ? conc * std::pow(1.0f + vs / (n_trap * q0), -n_trap) : conc;
      mass = v * conc_out / 1e6f;
      // Kept before the floor is applied, so that what the floor adds to the outflow can be
      // recorded separately below.
      conc_kept = conc_out;
      conc_out = std::max(conc_out, ceq);
    } else {
      // In still water the part above equilibrium decays with time. As conc is at least ceq here,
      // the result cannot fall below ceq.
      conc_out = (conc - ceq) * std::exp(-0.007667f * t / 60.0f * settling_d) + ceq;
      mass = v * conc_out / 1e6f;
      conc_kept = conc_out;
    }
    s.hyd_step(hyd::water, o, k) = std::max(0.0f, q) + overflow;
    s.hyd_step(hyd::sediment, o, k) = std::max(0.0f, conc_out * q / 1e6f) + overflow_sed;
    // The pond's sediment is its concentration times its water: the water that leaves other
    // than by the outlet, or comes as rain, carries it at the step's concentration, and the
    // settling lowers that concentration in all the water that stays or leaves.
    rec(pr::outflow) = s.hyd_step(hyd::water, o, k);
    rec(pr::sed_out) = s.hyd_step(hyd::sediment, o, k);
    rec(pr::volume) = v;
    rec(pr::sed_held) = mass;
    // Take 1000 m3 mixed at 100 mg/l, 900 kept, 80 released and 60 mg/l after settling: 0.002 t
    // goes with the other 20 m3, 0.0392 t settles, 0.0048 t leaves and 0.054 t stays, together the
    // 0.1 t at the start.
    rec(pr::sed_with_water) = conc * (v_mixed - v - q) / 1e6f;
    rec(pr::sed_settled) = (conc - conc_kept) * (v + q) / 1e6f;
    rec(pr::sed_floor) += (conc_out - conc_kept) * q / 1e6f;
  }

  s.bmp_wp_volume_m3(j) = v;
  const float conc_end = v > 0.1f && mass > 1e-6f ? mass / v * 1e6f : 0.0f;
  s.bmp_wp_sed_conc(j) = std::max(conc_end, ceq);
  day_record_from_steps(s.bmp_wp_day, s.bmp_wp_step, steps);
  // The concentration kept overnight has the floor too; below its own floors the mass is cleared.
  const float held = s.bmp_wp_sed_conc(j) * v / 1e6f;
  s.bmp_wp_day(pr::sed_floor) += held - mass;
  s.bmp_wp_day(pr::volume) = v;
  s.bmp_wp_day(pr::sed_held) = held;
  day_from_steps(s, o);
}

// The pond's volume grows with the cube of its depth, so depth and volume convert directly and no
// iteration is needed. Outlet stages are worked from the lowest up, each taking its height off the
// remaining depth, until the water surface lies within one. Sediment is fully mixed and leaves
// with the released water; no settling is reckoned.
void route_reach_pond_with_weir_outlet(State& s) {
  const int j = s.cmd_cur_inum1, o = s.cmd_cur_ic;
  s.bmp_dp_day.fill(0.0f);
  s.bmp_dp_step.fill(0.0f);
  const auto idle = [&] {
    record_idle(s.bmp_dp_day, s.bmp_dp_step, s.dim.steps_per_day, s.bmp_dp_volume_m3(j), s.bmp_dp_sed_t(j));
  };
  if (!pond_started(s, s.bmp_dp_start_year(j), s.bmp_dp_start_month(j))) return idle();
  const float k_shape = s.bmp_dp_shape_coef(j);
  const float slope = s.rch_slope(2, j);
  if (slope <= 0.0f || k_shape <= 0.0f) return idle();  // no pond shape
  const int steps = s.dim.steps_per_day;
  const float t = static_cast<float>(s.run_step_minutes);
  const float pet_step = steps > 0 ? s.hru_day_pet / static_cast<float>(steps) : 0.0f;
  const int stages = std::min(s.bmp_dp_stage_count(j), s.bmp_dp_stage_type.upper(2));
  const float outlets = static_cast<float>(s.bmp_dp_outlet_count(j));
  float v = s.bmp_dp_volume_m3(j), mass = s.bmp_dp_sed_t(j);

  namespace pr = pond_record;
  for (int k = 1; k <= steps; ++k) {
    const auto rec = [&](int item) -> float& { return s.bmp_dp_step(item, k); };
    rec(pr::inflow) = s.hyd_step(hyd::water, o, k);
    rec(pr::sed_in) = s.hyd_step(hyd::sediment, o, k);
    const float v_in = v + s.hyd_step(hyd::water, o, k);
    const float m_in = mass + s.hyd_step(hyd::sediment, o, k);
    // With shape 1 and slope 0.01, 1000 m3 stand about 2.12 m deep. The formula for below, further
    // down, is its inverse, so a change to one needs the same change in the other.
    const float depth = v_in > 1e-6f ? k_shape * std::pow(3.0f * v_in * slope / pi, 0.33333f) : 0.0f;
    if (v_in <= 1e-6f || depth <= 0.0001f) {  // the inflow passes unchanged
      rec(pr::outflow) = rec(pr::inflow);
      rec(pr::sed_out) = rec(pr::sed_in);
      rec(pr::volume) = v;
      rec(pr::sed_held) = mass;
      continue;
    }

    float y = depth, floor = 0.0f, flow = 0.0f;
    for (int st = 1; st <= stages; ++st) {
      const bool orifice = s.bmp_dp_stage_type(j, st) == 2;
      const float offset = s.bmp_dp_stage_offset_m(j, st);
      const float dia = s.bmp_dp_stage_orifice_dia_m(j, st);
      if (orifice) s.bmp_dp_stage_height_m(j, st) = dia + offset;
      floor += offset + (st > 1 ? s.bmp_dp_stage_height_m(j, st - 1) : 0.0f);
      // The water volume under this stage's floor; the stage cannot draw the pond below it.
      const float below = pi * std::pow(floor / k_shape, 3.0f) / (3.0f * slope);
      const float height = s.bmp_dp_stage_height_m(j, st);
      const float coef = s.bmp_dp_stage_coef(j, st);
      if (y > height) {
        y -= height;
        const float area = orifice ? pi * dia * dia / 4.0f : height * s.bmp_dp_stage_width_m(j, st);
        const float h = orifice ? dia : height;
        // A stage under water flows as an orifice. By now y is the depth above its top, so the
        // head on its centre is h / 2 + y: height 1 m and y 0.5 m give a head of 1 m.
        float q = coef * 0.6f * area * std::sqrt((h / 2.0f + y) * 19.6f) * outlets * 60.0f * t;
        q = std::min(q, std::max(0.0f, v_in - below));
        if (st == stages) q += coef * 1.84f * s.bmp_dp_spillway_length_m(j) * std::pow(y, 1.5f) * 60.0f * t;
        flow += q;
      } else {
        // The water surface lies within this stage, so it flows as a weir under the depth above
        // its offset, and the stages above it stay dry.
        const float head = std::max(y - offset, 0.0f);
        const float width = orifice ? 0.667f * dia : s.bmp_dp_stage_width_m(j, st);
        const float q = coef * 1.84f * width * std::pow(head, 1.5f) * outlets * 60.0f * t;
        float release = v_in > below ? std::min(q, v_in - below) : 0.0f;
        if (s.bmp_dp_rating_flag(j) == 1)
          release = rating_flow(s.bmp_dp_rating_type(j), s.bmp_dp_rating_coef(j), s.bmp_dp_rating_exponent(j),
                                s.bmp_dp_rating_const(j), s.bmp_dp_rating_coef_h2(j), s.bmp_dp_rating_coef_h1(j), y) *
                    60.0f * t;
        flow += release;
        break;
      }
    }

    float outflow;
    // If the stages together ask for more than the pond holds, it empties: all the water leaves as
    // outflow, and the step has no rain, evaporation or seepage.
    if (flow <= v_in) {
      const float radius = depth / slope;
      const float wet_ha = compute_pond_wetted_area(depth, radius) / 10000.0f;
      const float surf_ha = compute_pond_surface_area(depth, radius) / 10000.0f;
      // One mm on one hectare is 10 m3, so 10 mm on half a hectare is 50 m3.
      const float rain = s.sub_step_precip(j, k) * 10.0f * surf_ha;
      float evap = s.bmp_dp_evap_coef(j) * 10.0f * pet_step * surf_ha;
      float seepage = s.rch_eff_cond(2, j) * 10.0f * wet_ha * t / 60.0f;
      v = std::max(0.0f, v_in + rain - flow - evap - seepage);
      limit_losses(v_in + rain - flow, seepage, evap);
      rec(pr::precip) = rain;
      rec(pr::evap) = evap;
      rec(pr::seepage) = seepage;
      outflow = flow;
    } else {
      v = 0.0f;
      outflow = v_in;
    }
    // From 1000 m3 holding 10 t, an outflow of 250 m3 takes 2.5 t. Seepage and evaporation take
    // none, so their sediment stays in the pond. The early exit for a near-empty pond keeps the
    // divisor above zero.
    const float sed_out = m_in / v_in * outflow;
    mass = std::max(0.0f, m_in - sed_out);
    s.hyd_step(hyd::water, o, k) = std::max(0.0f, outflow);
    s.hyd_step(hyd::sediment, o, k) = std::max(0.0f, sed_out);
    rec(pr::outflow) = s.hyd_step(hyd::water, o, k);
    rec(pr::sed_out) = s.hyd_step(hyd::sediment, o, k);
    rec(pr::volume) = v;
    rec(pr::sed_held) = mass;
  }
  s.bmp_dp_volume_m3(j) = v;
  s.bmp_dp_sed_t(j) = mass;
  day_record_from_steps(s.bmp_dp_day, s.bmp_dp_step, steps);
  s.bmp_dp_day(pr::volume) = v;
  s.bmp_dp_day(pr::sed_held) = mass;
  day_from_steps(s, o);
}

}  // namespace zelm
