#pragma once
// A store for the weather tests: subbasins of a few HRUs each, gauges, sub-daily step slots,
// the clock on 1 March 1991 and every stream seeded.
#include <memory>
#include <string>

#include "state/initial_values.hpp"
#include "state/state.hpp"
#include "weather/weather.hpp"
#include "../support/small_store.hpp"

namespace zelm::testing {

struct WeatherShape {
  int subbasins = 1;
  int hrus_per_subbasin = 1;
  int gauges = 2;
  int step_slots = 49;
  int year_slots = 3;
};

inline std::unique_ptr<State> weather_store(const WeatherShape& w = {}) {
  ModelDimensions d = unit_dimensions();
  d.subbasin_count = w.subbasins;
  d.hru_count = w.subbasins * w.hrus_per_subbasin;
  d.max_gauges = w.gauges;
  d.steps_per_day = w.step_slots;
  d.year_slots = w.year_slots;
  auto s = allocated_store(d);
  s->files.capture_console();
  init_run_settings(*s);
  s->hru_total = d.hru_count;
  s->subbasin_total = w.subbasins;
  for (int j = 1; j <= d.hru_count; ++j) s->hru_subbasin(j) = (j - 1) / w.hrus_per_subbasin + 1;
  init_random_streams(*s);
  s->calendar_year = 1991;
  s->year_first_day = s->day_loop_index = s->day_of_year = 60;
  s->month = 3;
  return s;
}

// Moves the clock to the next day of a year without leap day.
inline void next_day(State& s) {
  static const int cum[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
  if (++s.day_of_year > 365) {
    s.day_of_year = 1;
    ++s.calendar_year;
  }
  s.day_loop_index = s.day_of_year;
  int m = 1;
  while (s.day_of_year > cum[m]) ++m;
  s.month = m;
}

}  // namespace zelm::testing
