#pragma once
// The surface area of a reservoir, pond or wetland as a power law of its volume:
// area (ha) = coef x volume (m3) ^ exponent, fitted through the two spillway (or water
// level) points that its file gives.

namespace zelm {

struct SurfaceAreaLaw {
  float exponent = 0.0f;
  float coef = 0.0f;
};

// Which point the law keeps when the fitted exponent is too steep and is held at its cap.
enum class CappedThrough { lower_point, upper_point };

inline constexpr double area_law_exponent_cap = 0.9;

// The law through (upper_volume, upper_area) and (lower_volume, lower_area): area(volume) is
// the given area at both volumes. When the exponent of that line exceeds the cap, or the
// points do not rise (equal areas or volumes), the exponent is the cap and the law passes
// through one point: the lower one when the points do not rise, else the one `capped` names.
// A point with a volume or area of 0 or below gives a coefficient of 0.
SurfaceAreaLaw fit_surface_area_law(double upper_area_ha, double upper_volume_m3, double lower_area_ha,
                                    double lower_volume_m3, CappedThrough capped);

}  // namespace zelm
