/*
 * Turns two points of the S-curve into its coefficients by a closed-form solution, and evaluates
 * the curve.
 */
#include "input/s_curve.hpp"

#include <cmath>

namespace zelm {

bool fit_s_curve_coefficients(float y1, float y2, float x1, float x2, float& coef1, float& coef2) {
  coef1 = 0.0f;
  coef2 = 0.0f;
  // Negated tests so that NaN points are refused as well.
  if (!(y1 > 0.0f && y1 < 1.0f && y2 > 0.0f && y2 < 1.0f)) return false;
  if (!(x1 > 0.0f && x2 > 0.0f) || x1 == x2) return false;
  // Rearranged, the curve is a line in x: log(x / y - x) = coef1 - coef2 x. Two points give its
  // slope, then its intercept.
  const double c1 = std::log(double(x1) / y1 - x1);
  const double c2 = std::log(double(x2) / y2 - x2);
  const double b = (c1 - c2) / (double(x2) - x1);
  const double a = c1 + b * x1;
  // Narrowed before the check, as a finite double can overflow a float.
  const auto fa = static_cast<float>(a);
  const auto fb = static_cast<float>(b);
  if (!std::isfinite(fa) || !std::isfinite(fb)) return false;
  coef1 = fa;
  coef2 = fb;
  return true;
}

double s_curve_value(double x, double coef1, double coef2) {
  return x / (x + std::exp(coef1 - coef2 * x));
}

}  // namespace zelm
