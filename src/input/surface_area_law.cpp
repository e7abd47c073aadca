#include "input/surface_area_law.hpp"

#include <cmath>

namespace zelm {

namespace {

// The coefficient that puts the point on the law of the given exponent.
float coef_through(double area_ha, double volume_m3, double exponent) {
  if (area_ha <= 0.0 || volume_m3 <= 0.0) return 0.0f;
  return static_cast<float>(area_ha / std::pow(volume_m3, exponent));
}

}  // namespace

SurfaceAreaLaw fit_surface_area_law(double upper_area_ha, double upper_volume_m3, double lower_area_ha,
                                    double lower_volume_m3, CappedThrough capped) {
  SurfaceAreaLaw law;
  const bool rises = upper_area_ha - lower_area_ha > 0.0 && upper_volume_m3 - lower_volume_m3 > 0.0;
  if (!rises || lower_area_ha <= 0.0 || lower_volume_m3 <= 0.0) {
    law.exponent = static_cast<float>(area_law_exponent_cap);
    law.coef = coef_through(lower_area_ha, lower_volume_m3, area_law_exponent_cap);
    return law;
  }
  double span = std::log10(upper_volume_m3) - std::log10(lower_volume_m3);
  // Volumes too close to tell apart give a steep line, which the cap then holds.
  if (span <= 0.0001) span = 0.001;
  const double exponent = (std::log10(upper_area_ha) - std::log10(lower_area_ha)) / span;
  if (exponent > area_law_exponent_cap) {
    law.exponent = static_cast<float>(area_law_exponent_cap);
    law.coef = capped == CappedThrough::lower_point
                   ? coef_through(lower_area_ha, lower_volume_m3, area_law_exponent_cap)
                   : coef_through(upper_area_ha, upper_volume_m3, area_law_exponent_cap);
    return law;
  }
  law.exponent = static_cast<float>(exponent);
  law.coef = coef_through(upper_area_ha, upper_volume_m3, exponent);
  return law;
}

}  // namespace zelm
