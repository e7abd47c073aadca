#pragma once
// A store for the tests of the HRU day chain: subbasins of a few HRUs each, one subbasin
// command per subbasin writing the slot numbered like it, a one-layer profile per HRU, the
// warm-up over and every lag releasing all it holds.
#include <memory>

#include "../support/small_store.hpp"
#include "state/state.hpp"

namespace zelm::testing {

struct LandShape {
  int subbasins = 1;
  int hrus_per_subbasin = 1;
  int steps = 0;            // sub-daily steps of the run; 0 daily
  int step_slots = 25;      // sizing of the step arrays
  int hydrographs = 12;
  int plants = 3;
  int groups = 1;
};

inline std::unique_ptr<State> land_store(const LandShape& w = {}) {
  ModelDimensions d = unit_dimensions();
  d.subbasin_count = w.subbasins;
  d.hru_count = w.subbasins * w.hrus_per_subbasin;
  d.reach_count = w.subbasins;
  d.steps_per_day = w.step_slots;
  d.hydrograph_count = w.hydrographs;
  d.plant_max_id = w.plants;
  d.hru_group_count = w.groups;
  auto s = allocated_store(d);
  s->files.capture_console();
  s->dim.steps_per_day = w.steps;
  s->run_step_minutes = w.steps > 0 ? 1440 / w.steps : 0;
  s->bsn_rain_runoff_route_option = w.steps > 0 ? 2 : 0;
  s->hru_total = d.hru_count;
  s->subbasin_total = w.subbasins;
  s->wshd_area_ha = 100.0f * static_cast<float>(d.hru_count);
  s->year_index = 1;
  s->pass_number = 1;
  s->calendar_year = 2001;
  s->day_of_year = 100;
  s->month = 4;
  s->day30_index = 1;  // as the day loop has advanced it
  s->bsn_mineral_p_model = 1;
  for (int k = 1; k <= w.subbasins; ++k) {
    s->sub_first_hru(k) = (k - 1) * w.hrus_per_subbasin + 1;
    s->sub_hru_count(k) = w.hrus_per_subbasin;
    s->sub_wshd_frac(k) = 1.0f / static_cast<float>(w.subbasins);
    s->sub_plant_frac(k) = 1.0f;
  }
  for (int j = 1; j <= d.hru_count; ++j) {
    s->hru_subbasin(j) = (j - 1) / w.hrus_per_subbasin + 1;
    s->hru_sub_frac(j) = 1.0f / static_cast<float>(w.hrus_per_subbasin);
    s->hru_area_ha(j) = 100.0f;
    s->hru_area_km2(j) = 1.0f;
    s->hru_wshd_frac(j) = 1.0f / static_cast<float>(d.hru_count);
    s->hru_surlag_frac(j) = 1.0f;
    s->hru_tc_hr(j) = 1.0f;
    s->hru_layer_count(j) = 1;
    s->sol_fc(1, j) = 100.0f;
    s->sol_ul(1, j) = 150.0f;
    s->sol_st(1, j) = 50.0f;
    s->sol_sw(j) = 50.0f;
    s->hru_fc_mm(j) = 100.0f;
    s->hru_ul_mm(j) = 150.0f;
    s->hru_daily_cn(j) = 75.0f;
    s->sol_tmp(2, j) = 10.0f;
  }
  for (int p = 1; p <= 9; ++p) s->wgn_stream_perm(p) = p;
  for (int j = 1; j <= d.hru_count; ++j)
    for (int k = 1; k <= 10; ++k) s->hru_rand_seeds(k, j) = 1000 * k + j;
  s->cmd_count = w.subbasins + 1;
  for (int k = 1; k <= w.subbasins; ++k) {
    s->icode(k) = 1;
    s->ic(k) = k;
    s->inum1(k) = k;
  }
  s->cmd_cur_inum1 = 1;
  s->cmd_cur_ic = 1;
  s->current_hru = 1;
  return s;
}

// Runs the subbasin command of subbasin k, writing slot `slot` (k when 0).
inline void select_subbasin(State& s, int k, int slot = 0) {
  s.cmd_cur_inum1 = k;
  s.cmd_cur_ic = slot > 0 ? slot : k;
}

// The nutrient loads of HRU 1's day, kg/ha: what an impoundment takes a share of.
inline float hru_nutrients(const State& s) {
  return s.hru_orgn(1) + s.hru_no3_surq(1) + s.hru_no3_latq(1) + s.hru_no3_gw(1) + s.hru_orgp(1) +
         s.hru_sed_minp_sta(1) + s.hru_sed_minp_act(1) + s.hru_solp_surq(1) + s.hru_solp_gw(1);
}

}  // namespace zelm::testing
