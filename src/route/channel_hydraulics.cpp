#include "route/channel_hydraulics.hpp"

#include <cmath>

#include "state/state.hpp"

namespace zelm {

float compute_manning_flow(float area_m2, float radius_m, float manning_n, float slope) {
  // The exponent is the four-digit 0.6666 the routing has always used, not 2/3.
  return area_m2 * std::pow(radius_m, 0.6666f) * std::sqrt(slope) / manning_n;
}

void update_channel_hydraulics(State& s, int j) {
  for (int e = 1; e <= 13; ++e) s.rch_hydraulics(e, j) = 0.0f;
  const float d = s.rch_depth_m(j);
  const float w = s.rch_width_m(2, j);
  // Without a depth and a width the reach has no section: its hydraulics stay 0 rather than
  // taking infinite travel times.
  if (d <= 0.0f || w <= 0.0f) return;
  const float n = s.rch_manning_n(2, j);
  const float slope = s.rch_slope(2, j);
  const float length = s.rch_length_km(j);

  float z = s.rch_side_slope(j);
  if (z <= 1e-6f) z = 2.0f;
  float b = w - 2.0f * d * z;
  if (b <= 0.0f) {
    b = 0.5f * w;
    z = (w - b) / (2.0f * d);
  }
  const float side = std::sqrt(z * z + 1.0f);
  const float area = b * d + z * d * d;
  const float radius = area / (b + 2.0f * d * side);
  s.rch_hydraulics(1, j) = area;
  s.rch_hydraulics(6, j) = b;
  s.rch_hydraulics(7, j) = d;
  s.rch_hydraulics(5, j) = compute_manning_flow(area, radius, n, slope);
  s.rch_hydraulics(8, j) = compute_manning_flow(1.0f, radius, n, slope);
  s.rch_hydraulics(9, j) = s.rch_hydraulics(8, j) * 5.0f / 3.0f;
  s.rch_hydraulics(10, j) = length / s.rch_hydraulics(9, j) / 3.6f;

  const float d1 = 0.1f * d;
  const float area1 = b * d1 + z * d1 * d1;
  const float radius1 = area1 / (b + 2.0f * d1 * side);
  s.rch_hydraulics(11, j) = compute_manning_flow(1.0f, radius1, n, slope);
  s.rch_hydraulics(12, j) = s.rch_hydraulics(11, j) * 5.0f / 3.0f;
  s.rch_hydraulics(13, j) = length / s.rch_hydraulics(12, j) / 3.6f;
}

}  // namespace zelm
