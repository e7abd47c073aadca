#pragma once
// The two-point S-curve y = x / (x + exp(coef1 - coef2 x)) of leaf area, CO2 response,
// plant nutrient contents, snow cover and curve-number retention.

namespace zelm {

// Fits the curve through (x1, y1) and (x2, y2). The points need 0 < y < 1, x > 0 and
// x1 != x2; points that break this (or give coefficients that are not finite) return
// false and leave coef1 and coef2 at 0, so that no caller ever stores NaN or infinity.
bool fit_s_curve_coefficients(float y1, float y2, float x1, float x2, float& coef1, float& coef2);

// The curve's value at x, for checks and for the daily processes.
double s_curve_value(double x, double coef1, double coef2);

}  // namespace zelm
