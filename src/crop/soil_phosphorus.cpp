// Soil phosphorus of the current HRU: solution P carried by the day's water and the
// exchange between the solution, active and stable mineral pools.
#include <algorithm>
#include <cmath>

#include "crop/plant_day.hpp"
#include "state/state.hpp"

namespace zelm {

namespace {

bool after_warm_up(const State& s) { return s.year_index > s.run_skip_years; }

// pool × water / divisor, 0 where the divisor is not positive.
float carried(float pool, float water, float divisor) { return divisor > 0.0f ? pool * water / divisor : 0.0f; }

// Bounds a day's net flows to what the giving pool holds: x solution to active, y active to
// stable (negative: the other way). Neither pool can then be driven below zero.
void bound_mineral_flows(float solp, float actp, float stap, float& x, float& y) {
  y = std::max(-stap, std::min(y, actp));
  x = std::max(-(actp - y), std::min(x, solp));
}

void apply_mineral_flows(State& s, int k, int j, float x, float y) {
  s.sol_stap(k, j) = std::max(0.0f, s.sol_stap(k, j) + y);
  s.sol_actp(k, j) = std::max(0.0f, s.sol_actp(k, j) - y + x);
  s.sol_solp(k, j) = std::max(0.0f, s.sol_solp(k, j) - x);
}

void add_mineral_sums(State& s, int j, float x, float y) {
  if (!after_warm_up(s)) return;
  const float f = s.hru_wshd_frac(j);
  s.hru_day_active_stable_p += y;
  s.hru_day_labile_active_p += x;
  add_to_sum(s, s.wshd_active_stable_p, y * f);
  add_to_sum(s, s.wshd_active_solution_p, x * f);
}

}  // namespace

void move_soluble_phosphorus(State& s) {
  const int j = s.current_hru;
  const int layers = s.hru_layer_count(j);
  if (layers < 1) return;
  const int drain = s.hru_drain_layer(j);
  const int biozone = s.hru_sep_bz_layer(j);

  float& top = s.sol_solp(1, j);
  const float q = std::clamp(
      carried(top, s.hru_surq_gen(j), s.sol_bulk_density(1, j) * s.sol_depth_mm(1, j) * s.bsn_p_partition_coef),
      0.0f, std::max(0.0f, top));
  s.hru_solp_surq(j) += q;  // a failing septic system's overflow may have brought some already
  top -= q;
  const float a = std::clamp(carried(top, s.sol_perc(1, j), s.sol_dry_mass(1, j) / 1000.0f * s.bsn_p_perco_coef),
                             0.0f, std::max(0.0f, 0.5f * top));
  top -= a;
  if (layers > 1) s.sol_solp(2, j) += a;
  // Leached P is what reaches the deepest layer, which passes none on; a single layer's
  // leaching leaves the profile.
  float leached = layers <= 2 ? a : 0.0f;

  float tiled = 0.0f;
  for (int k = 2; k <= layers - 1; ++k) {
    if (k == biozone) continue;
    const float divisor = s.sol_dry_mass(k, j) / 1000.0f * s.sol_p_perc_coef(k, j);
    float& p = s.sol_solp(k, j);
    const float v = std::clamp(carried(p, s.sol_perc(k, j), divisor), 0.0f, std::max(0.0f, 0.2f * p));
    p -= v;
    s.sol_solp(k + 1, j) += v;
    if (k == layers - 1) leached = v;
    if (k == drain) {
      // Tile water carries its solution P to the stream, never more than the layer holds.
      const float t = std::clamp(carried(p, s.hru_day_tile, divisor), 0.0f, std::max(0.0f, p));
      p -= t;
      tiled += t;
    }
  }
  s.hru_solp_tile(j) += tiled;
  if (after_warm_up(s)) {
    const float f = s.hru_wshd_frac(j);
    add_to_sum(s, s.wshd_p_leached, leached * f);
    add_to_sum(s, s.wshd_solp_tile, tiled * f);
  }
}

void balance_mineral_phosphorus(State& s) {
  const int j = s.current_hru;
  const float pai = s.bsn_p_availability_index;
  const float r = pai / (1.0f - pai);
  for (int k = 1; k <= s.hru_layer_count(j); ++k) {
    const float solp = s.sol_solp(k, j), actp = s.sol_actp(k, j), stap = s.sol_stap(k, j);
    float x = solp - r * actp;
    x *= x > 0.0f ? 0.1f : 0.6f;
    float y = 0.0006f * (4.0f * actp - stap);
    if (y < 0.0f) y *= 0.1f;
    bound_mineral_flows(solp, actp, stap, x, y);
    apply_mineral_flows(s, k, j, x, y);
    add_mineral_sums(s, j, x, y);
  }
}

void balance_mineral_phosphorus_dynamic(State& s) {
  const int j = s.current_hru;
  // The run of sorption and desorption days starts afresh with every pass.
  const bool pass_start = s.year_index == 1 && s.day_of_year == std::max(1, s.year_first_day);
  for (int k = 1; k <= s.hru_layer_count(j); ++k) {
    for (float* pool : {&s.sol_solp(k, j), &s.sol_actp(k, j), &s.sol_stap(k, j)})
      if (*pool <= 1e-6f) *pool = 1e-6f;
    const float solp = s.sol_solp(k, j), actp = s.sol_actp(k, j), stap = s.sol_stap(k, j);
    const double mass = s.sol_dry_mass(k, j);
    const double cs = mass > 0.0 ? solp / mass * 1e6 : 0.0;
    const double ca = mass > 0.0 ? actp / mass * 1e6 : 0.0;
    const double cst = mass > 0.0 ? stap / mass * 1e6 : 0.0;

    const float clay = s.sol_clay_pct(k, j);
    float psp = 0.4f;
    if (clay > 0.0f)
      psp = static_cast<float>(-0.045 * std::log(static_cast<double>(clay)) + 0.001 * cs) -
            0.035f * s.sol_org_c_pct(k, j) + 0.43f;
    psp = std::clamp(psp, 0.1f, 0.7f);
    float& index = s.sol_p_avail_index(k, j);
    if (index > 0.0f) psp = (29.0f * index + psp) / 30.0f;
    index = psp;

    int& sorb = s.sol_p_sorb_days(k, j);
    int& desorb = s.sol_p_desorb_days(k, j);
    if (pass_start) sorb = desorb = 0;
    const float r = psp / (1.0f - psp);
    float x = solp - r * actp;
    if (x >= 0.0f) {
      const float a = 0.918f * std::exp(-4.603f * psp);
      const float b = -0.238f * std::log(a) - 1.126f;
      const float rate = sorb > 0 ? a * std::pow(static_cast<float>(sorb), b) : a;
      x *= std::clamp(rate, 0.1f, 0.5f);
      ++sorb;
      desorb = 0;
    } else {
      x *= std::clamp((0.79f - 1.08f * psp) * 0.7482636f, 0.1f, 1.0f);
      sorb = 0;
      ++desorb;
    }
    const float rate_k = std::clamp(0.0023f * s.sol_p_stable_rate_param(k, j) + 0.005f, 0.002f, 0.05f);
    float e = static_cast<float>(std::clamp(25.044 * std::pow(ca * (1.0 + r), -0.3833), 0.7, 10.0));
    float& ratio = s.sol_p_stable_ratio(k, j);
    if (ratio > 0.0f) e = (e + 99.0f * ratio) / 100.0f;
    ratio = e;
    const float fc = s.sol_fc(k, j);
    const float w = fc > 0.0f ? std::clamp(s.sol_st(k, j) / fc, 0.25f, 1.0f) : 1.0f;
    x *= w;
    float y = rate_k * ((1.0f + r) * actp * e - stap) * w;
    // A layer this rich in mineral P is left as it is, and nothing is reported as moved.
    if (cs + ca + cst < 10000.0) {
      bound_mineral_flows(solp, actp, stap, x, y);
      apply_mineral_flows(s, k, j, x, y);
    } else {
      x = y = 0.0f;
    }
    add_mineral_sums(s, j, x, y);
  }
}

}  // namespace zelm
