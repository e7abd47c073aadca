/*
 * Two stateless formulas: a power law that leaves a rate unchanged at 20 deg C, and the
 * exponential of a polynomial in 1/T, with T in kelvin.
 */
#include "core/water_quality_rates.hpp"

#include <algorithm>
#include <cmath>

namespace zelm {

float correct_rate_for_temperature(float rate, float theta, float temperature_c) {
  return rate * std::pow(theta, temperature_c - 20.0f);
}

double oxygen_saturation_mg_l(double temperature_c) {
  const double tk = temperature_c + 273.15;
  const double ln_cs = -139.34410 + 1.575701e5 / tk - 6.642308e7 / (tk * tk) + 1.243800e10 / (tk * tk * tk) -
                       8.621949e11 / (tk * tk * tk * tk);
  return std::max(0.0, std::exp(ln_cs));
}

}  // namespace zelm
