#pragma once
// The readers of the measured series and the weather generators behind the daily climate
// driver. Each generator works on the HRU it is given and the month and day of the clock.
#include <algorithm>
#include <cmath>

namespace zelm {

struct State;

// Measured series: every HRU gets the day's value of its subbasin's gauge; missing values
// are generated once per subbasin.
void read_daily_precipitation(State& s);
void read_daily_temperature(State& s);
void read_daily_solar_radiation(State& s);
void read_daily_humidity(State& s);
void read_daily_wind_speed(State& s);
// The day's potential ET from the PET file into pet_file_day_mm.
void read_daily_pet(State& s);

// Saturation vapour pressure over water at T deg C, kPa.
float saturation_vapor_pressure(float t);

// Wet or dry by the first-order Markov chain, and the wet day's amount.
void generate_precipitation(State& s, int hru);
// Spreads the HRU's measured daily amount over the sub-daily steps as one storm.
void distribute_daily_rainfall(State& s, int hru);
// The lag-1 residuals of maximum and minimum temperature and radiation.
void generate_weather_residuals(State& s, int hru);
void generate_temperature(State& s, int hru);
// Day length, clear-sky radiation, the wet/dry state and each step's share of the radiation.
void compute_daylength_and_max_radiation(State& s, int hru);
void generate_solar_radiation(State& s, int hru);
void generate_relative_humidity(State& s, int hru);
void generate_wind_speed(State& s, int hru);

// exp of its argument held within -20 to 20.
inline float bounded_exp(float x) { return std::exp(std::clamp(x, -20.0f, 20.0f)); }

}  // namespace zelm
