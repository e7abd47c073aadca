#include <algorithm>
#include <cmath>

#include "land/soil_column.hpp"
#include "state/state.hpp"

namespace zelm {

namespace {

// The drain equations take pi as 22/7.
constexpr double pi = 3.142857;

// Kirkham's factor of drains of radius r at height d above an impervious layer at depth h,
// spaced l apart (mm), held within 1 to 12.
double kirkham_factor(double l, double r, double d, double h) {
  const double b = pi * r / (2.0 * h);
  const double c = pi * (2.0 * d - r) / (2.0 * h);
  double sum = 0.0;
  for (int i = 1; i <= 2; ++i) {
    const double a = i * pi * l / (2.0 * h);
    if (a > 700.0) continue;  // both ratios are 1 to double precision
    const double ch = std::cosh(a);
    sum += std::log((ch + std::cos(b)) / (ch - std::cos(b)) * (ch - std::cos(c)) / (ch + std::cos(c)));
  }
  const double ratio = std::tan(pi * (2.0 * d - r) / (4.0 * h)) / std::tan(pi * r / (4.0 * h));
  const double g = ratio < 1.0 ? 1.0 : 2.0 * std::log(ratio) + 2.0 * sum;
  return std::clamp(g, 1.0, 12.0);
}

}  // namespace

void compute_tile_drainage_hooghoudt(State& s) {
  const int j = s.current_hru;
  const float h = s.hru_impervious_depth_mm(j);
  const float depth_wt = std::min(h, h - s.hru_wt_height_mm(j));  // water table below the surface
  const float drain = s.hru_drain_depth_mm(j);
  const float spacing = s.hru_drain_spacing_mm(j);
  const float radius = s.hru_drain_radius_mm(j);
  const float d = h - drain;  // drains above the impervious layer
  s.hru_day_tile = 0.0f;
  // Drains at or below the impervious layer, or without a size or spacing, carry nothing.
  if (d <= 0.0f || radius <= 0.0f || spacing <= 0.0f) return;

  int n = 0;
  for (int l = 1; l <= s.dim.layer_slots; ++l) {
    if (s.sol_depth_mm(l, j) > 0.0f) n = l;
  }
  float sat_sum = 0.0f, sat_k = 0.0f, thick_sum = 0.0f, thick_k = 0.0f;
  float top = 0.0f;
  for (int l = 1; l <= n; ++l) {
    const float bottom = s.sol_depth_mm(l, j);
    const float thickness = bottom - top;
    top = bottom;
    const float k = s.sol_ksat(l, j) * s.hru_lat_ksat_mult(j);
    const float sat = depth_wt > bottom ? 0.0f : std::min(bottom - depth_wt, thickness);
    sat_sum += sat;
    sat_k += sat * k;
    thick_sum += thickness;
    thick_k += thickness * k;
  }
  const float ke = sat_sum > 0.001f && sat_k > 0.001f ? sat_k / sat_sum : thick_k / (0.001f + thick_sum);

  // Equivalent depth of the flow region below the drains.
  const double dl = double(d) / spacing;
  const double alpha = 3.55 - 1.6 * dl + 2.0 * dl * dl;
  const double de = dl < 0.3 ? d / (1.0 + dl * ((8.0 / pi) * std::log(double(d) / radius) - alpha))
                             : pi * spacing / (8.0 * (std::log(double(spacing) / radius) - 1.15));

  const double g = kirkham_factor(spacing, radius, d, h);

  float storage = 0.0f;
  if (s.bsn_depstor_method == 1) {
    update_depression_storage(s);
  } else {
    s.hru_depression_storage_mm(j) = s.hru_depstor_mm(j);
  }
  storage = s.hru_depression_storage_mm(j);

  float ponded = 0.0f;
  if (s.pot_area_ha(j) <= 0.0f) {
    ponded = s.hru_surq_gen(j) > 0.0f ? storage : s.hru_day_precip_net - s.hru_day_infil - s.hru_day_et;
  } else {
    ponded = s.pot_volume_mm(j) / (s.pot_area_ha(j) * 1000.0f);
  }

  const float cap = s.hru_drain_coef_mmday(j);
  double flow = 0.0;
  if (ponded > 0.2f * storage && depth_wt < 5.0f) {
    flow = std::min<double>(cap, 301.5929 * ke * (drain + ponded) / (g * spacing));
  } else {
    const double m = drain - depth_wt;  // water table above the drains
    if (m >= 0.0) flow = std::max(0.0, std::min<double>(cap, 96.0 * ke * m * (2.0 * de + m) / (double(spacing) * spacing)));
  }
  s.hru_day_tile = static_cast<float>(flow);
}

void update_depression_storage(State& s) {
  const int j = s.current_hru;
  const float hr = 0.1f * s.hru_random_roughness(j);
  // The fit falls below 0 on steep slopes, where no water can be held.
  s.hru_depression_storage_mm(j) =
      std::max(0.0f, 0.112f * hr + 0.031f * hr * hr - 0.012f * hr * (100.0f * s.hru_slope(j)));
}

void drain_water_table_by_drain_time(State& s, float d) {
  const int j = s.current_hru;
  s.hru_day_tile = 0.0f;
  const float above_fc = s.sol_sw(j) - s.hru_fc_mm(j);
  const float height = s.hru_wt_height_mm(j);
  if (above_fc <= 0.0f || height <= 0.0f) return;
  const float excess = (height - d) / height * above_fc;
  const float time = s.hru_drain_time_hr(j);
  const float flow = time > 0.0f ? excess * (1.0f - std::exp(-24.0f / time)) : excess;
  s.hru_day_tile = std::min(flow, s.bsn_drain_coef_mm);
}

}  // namespace zelm
