#pragma once
// A small store around one reservoir command, for the reservoir's tests.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "route/routing.hpp"
#include "routing_fixture.hpp"
#include "state/state.hpp"

namespace zelm::testing {

// Reservoir 1 in subbasin 1, fed from slot 1 into slot 4, of a constant 10 ha surface (an area
// law of exponent 0), spillways at 10^6 and 1.5 x 10^6 m3, holding 9 x 10^5 m3 of clear water,
// in operation since 2000; the day is in June 2001.
inline std::unique_ptr<State> reservoir_store(int steps = 0) {
  auto s = testing::routing_store(steps);
  s->bsn_rain_runoff_route_option = steps > 0 ? 3 : 0;
  s->calendar_year = 2001;
  s->year_index = 2;
  s->run_skip_years = 1;
  s->month = 6;
  s->day_of_year = 160;
  s->reservoir_total = 1;
  s->hru_total = 3;
  s->wshd_area_ha = 300.0f;
  s->sub_wshd_frac(1) = 0.5f;
  for (int h = 1; h <= 3; ++h) {
    s->hru_subbasin(h) = h == 3 ? 2 : 1;
    s->hru_area_ha(h) = h == 1 ? 100.0f : 50.0f;
  }
  // Numbered by subbasin, as the subbasin reader numbers them.
  s->sub_first_hru(1) = 1;
  s->sub_hru_count(1) = 2;
  s->sub_first_hru(2) = 3;
  s->sub_hru_count(2) = 1;
  testing::set_current(*s, {3, 4, 1, 1});
  const int r = 1;
  s->res_subbasin(r) = 1;
  s->res_start_year(r) = 2000;
  s->res_start_month(r) = 1;
  s->res_area_coef(r) = 10.0f;
  s->res_area_exponent(r) = 0.0f;
  s->res_evap_coef(r) = 0.6f;
  s->res_principal_volume_m3(r) = 1.0e6f;
  s->res_emergency_volume_m3(r) = 1.5e6f;
  s->res_principal_release_m3(r) = 50000.0f;
  s->res_target_days(r) = 10;
  s->res_volume_m3(r) = 9.0e5f;
  s->res_settling_velocity(r) = 0.5f;
  s->res_sed_decay_factor(r) = 1.0f;
  s->res_chla_coef(r) = s->res_secchi_coef(r) = 1.0f;
  s->res_pst_bed_depth_m(r) = 0.03f;
  return s;
}

// A day's inflow into slot 1, spread evenly over the steps when the store has them.
inline void set_inflow(State& s, int part, float day_value) {
  s.hyd_day(part, 1) = day_value;
  const int n = s.bsn_rain_runoff_route_option >= 3 ? s.dim.steps_per_day : 0;
  for (int k = 1; k <= n; ++k) s.hyd_step(part, 1, k) = day_value / n;
}

inline std::string outflow_file(const std::vector<double>& rates) {
  std::string t;
  for (double r : rates) {
    char line[16];
    std::snprintf(line, sizeof line, "%8.2f\n", r);
    t += line;
  }
  return t;
}

}  // namespace zelm::testing
