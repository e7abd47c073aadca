#pragma once
// Rate and saturation laws shared by the land loads and the in-stream kinetics.

namespace zelm {

// A first-order rate given at 20 deg C, taken to `temperature_c`: rate x theta^(T - 20),
// worked in single precision.
float correct_rate_for_temperature(float rate, float theta, float temperature_c);

// Oxygen saturation of fresh water at one atmosphere, mg/L, at a water temperature in deg C
// (never below 0). Worked in double precision: the terms of its exponent are large and
// nearly cancel.
double oxygen_saturation_mg_l(double temperature_c);

}  // namespace zelm
