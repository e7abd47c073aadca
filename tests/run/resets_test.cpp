#include "run/resets.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../support/small_store.hpp"
#include "state/allocation.hpp"
#include "state/state.hpp"

namespace zelm {
namespace {

// More reaches than HRUs and subbasins, so that arrays sized by the reaches reach past
// the last HRU; two HRUs; sub-daily steps.
std::unique_ptr<State> small_store() {
  ModelDimensions d = testing::unit_dimensions();
  d.hru_count = 2;
  d.subbasin_count = 2;
  d.reach_count = 4;
  d.reservoir_count = 2;
  d.hydrograph_count = 5;
  d.subdaily_record_count = d.monthly_record_count = d.annual_record_count = 0;  // no record files
  d.daily_record_count = d.constant_record_count = 0;
  d.steps_per_day = 3;
  d.max_mgt_ops = 2;
  d.pesticide_use_count = 2;
  return testing::allocated_store(d);
}

// Every element of the array equals v.
template <class A>
bool all_equal(const A& a, typename A::value_type v) {
  for (const auto& x : a.all())
    if (x != v) return false;
  return a.size() > 0;
}

template <class A>
void fill(A& a, double v) {
  a.fill(static_cast<typename A::value_type>(v));
}

TEST(ResetAnnualState, ClearsTheYearsPlantValuesEveryYear) {
  auto s = small_store();
  s->run_skip_years = 5;
  s->year_index = 2;  // a warm-up year
  fill(s->acc_hru_yield_year, 3);
  fill(s->acc_hru_biomass_year, 4);
  fill(s->hru_lai_max_year, 5);
  fill(s->hru_auto_n_year_kgha, 6);
  fill(s->acc_hru_month, 7);
  fill(s->acc_hru_yield_avg, 8);
  reset_annual_state(*s);
  EXPECT_TRUE(all_equal(s->acc_hru_yield_year, 0.0f));
  EXPECT_TRUE(all_equal(s->acc_hru_biomass_year, 0.0f));
  EXPECT_TRUE(all_equal(s->hru_lai_max_year, 0.0f));
  EXPECT_TRUE(all_equal(s->hru_auto_n_year_kgha, 0.0f));
  // The periodic tables wait for the first counted year.
  EXPECT_TRUE(all_equal(s->acc_hru_month, 7.0f));
  EXPECT_TRUE(all_equal(s->acc_hru_yield_avg, 8.0f));
  EXPECT_EQ(s->acc_warmup_cleared, 0);
}

TEST(ResetAnnualState, ClearsThePeriodicTablesOncePerPassAtTheFirstCountedYear) {
  struct Case {
    const char* what;
    int skip, year, flag_before;
    bool cleared;
  };
  const std::vector<Case> cases = {
      {"no warm-up: year 1", 0, 1, 0, true},
      {"the year after two warm-up years", 2, 3, 0, true},
      {"the last warm-up year", 2, 2, 0, false},
      {"a later year of the same pass", 0, 2, 1, false},
      {"more warm-up years than the pass has", 9, 3, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto s = small_store();
    s->run_skip_years = c.skip;
    s->year_index = c.year;
    s->acc_warmup_cleared = c.flag_before;
    fill(s->acc_hru_month, 1);
    fill(s->acc_wtr_month, 2);
    fill(s->acc_sub_month, 3);
    fill(s->acc_rch_month, 4);
    fill(s->acc_res_month, 5);
    fill(s->acc_hru_yield_avg, 6);
    fill(s->acc_hru_biomass_avg, 7);
    fill(s->acc_hru_lai_max_avg, 8);
    fill(s->acc_hru_year, 9);  // the annual tables are the year close's
    reset_annual_state(*s);
    EXPECT_EQ(all_equal(s->acc_hru_month, 0.0f), c.cleared);
    EXPECT_EQ(all_equal(s->acc_wtr_month, 0.0f), c.cleared);
    EXPECT_EQ(all_equal(s->acc_sub_month, 0.0f), c.cleared);
    EXPECT_EQ(all_equal(s->acc_rch_month, 0.0f), c.cleared);
    EXPECT_EQ(all_equal(s->acc_res_month, 0.0f), c.cleared);
    EXPECT_EQ(all_equal(s->acc_hru_yield_avg, 0.0f), c.cleared);
    EXPECT_EQ(all_equal(s->acc_hru_biomass_avg, 0.0f), c.cleared);
    EXPECT_EQ(all_equal(s->acc_hru_lai_max_avg, 0.0f), c.cleared);
    EXPECT_TRUE(all_equal(s->acc_hru_year, 9.0f));
    EXPECT_EQ(s->acc_warmup_cleared, c.cleared ? 1 : c.flag_before);
  }
}

// Sets every element of the day's arrays to `v`, calls the reset, and tells which array
// does not hold `expect` in every element afterwards.
struct DayArrays {
  State& s;
  template <class F>
  void each(F&& f) {
    f("hru_wyld", s.hru_wyld);
    f("hru_surq_gen", s.hru_surq_gen);
    f("hru_latq", s.hru_latq);
    f("hru_perc", s.hru_perc);
    f("hru_sw_init", s.hru_sw_init);
    f("hru_daily_cn", s.hru_daily_cn);
    f("hru_sed_yield", s.hru_sed_yield);
    f("hru_sed_sand", s.hru_sed_sand);
    f("hru_sed_silt", s.hru_sed_silt);
    f("hru_sed_clay", s.hru_sed_clay);
    f("hru_sed_smag", s.hru_sed_smag);
    f("hru_sed_lag", s.hru_sed_lag);
    f("hru_orgn", s.hru_orgn);
    f("hru_orgp", s.hru_orgp);
    f("hru_sed_minp_act", s.hru_sed_minp_act);
    f("hru_sed_minp_sta", s.hru_sed_minp_sta);
    f("hru_no3_surq", s.hru_no3_surq);
    f("hru_solp_surq", s.hru_solp_surq);
    f("hru_no3_latq", s.hru_no3_latq);
    f("hru_no3_gw", s.hru_no3_gw);
    f("hru_solp_gw", s.hru_solp_gw);
    f("hru_no3_tile", s.hru_no3_tile);
    f("hru_no3_leached", s.hru_no3_leached);
    f("hru_n_uptake", s.hru_n_uptake);
    f("hru_p_uptake", s.hru_p_uptake);
    f("hru_cbod", s.hru_cbod);
    f("hru_chla", s.hru_chla);
    f("hru_disox", s.hru_disox);
    f("pot_area_ha", s.pot_area_ha);
    f("hru_wuse_shallow_mm", s.hru_wuse_shallow_mm);
    f("hru_precip", s.hru_precip);
    f("hru_tmp_mx", s.hru_tmp_mx);
    f("hru_tmp_mn", s.hru_tmp_mn);
    f("hru_tmp_av", s.hru_tmp_av);
    f("hru_solar", s.hru_solar);
    f("hru_rad_max", s.hru_rad_max);
    f("hru_rel_humidity", s.hru_rel_humidity);
    f("hru_wind_speed", s.hru_wind_speed);
    f("hru_daylength", s.hru_daylength);
    f("sedc", s.sedc);
    f("surfq_c", s.surfq_c);
    f("latc", s.latc);
    f("percc", s.percc);
    f("foc", s.foc);
    f("NPPC", s.NPPC);
    f("rsdc", s.rsdc);
    f("grainc", s.grainc);
    f("stoverc", s.stoverc);
    f("emitc", s.emitc);
    f("rspc", s.rspc);
    f("hru_irr_op_today", s.hru_irr_op_today);
    f("sol_latq", s.sol_latq);
    f("sol_perc", s.sol_perc);
    f("hru_pest_surq", s.hru_pest_surq);
    f("hru_pest_sed", s.hru_pest_sed);
    f("hru_pest_yield", s.hru_pest_yield);
    f("hru_band_precip", s.hru_band_precip);
    f("hru_band_tmp_av", s.hru_band_tmp_av);
    f("hru_band_tmp_mx", s.hru_band_tmp_mx);
    f("hru_band_tmp_mn", s.hru_band_tmp_mn);
    f("hru_step_precip", s.hru_step_precip);
    f("hru_step_rad_frac", s.hru_step_rad_frac);
    f("hru_day_step_imperv_surq", s.hru_day_step_imperv_surq);
    f("hru_day_step_urban_sed", s.hru_day_step_urban_sed);
    f("sub_precip", s.sub_precip);
    f("sub_snomelt", s.sub_snomelt);
    f("sub_pet", s.sub_pet);
    f("sub_et", s.sub_et);
    f("sub_sw", s.sub_sw);
    f("sub_sw_fc", s.sub_sw_fc);
    f("sub_perc", s.sub_perc);
    f("sub_surq", s.sub_surq);
    f("sub_latq", s.sub_latq);
    f("sub_gw_q", s.sub_gw_q);
    f("sub_wyld", s.sub_wyld);
    f("sub_sed", s.sub_sed);
    f("sub_orgn", s.sub_orgn);
    f("sub_orgp", s.sub_orgp);
    f("sub_sed_minp_act", s.sub_sed_minp_act);
    f("sub_sed_minp_sta", s.sub_sed_minp_sta);
    f("sub_no3_surq", s.sub_no3_surq);
    f("sub_no3_latq", s.sub_no3_latq);
    f("sub_no3_gw", s.sub_no3_gw);
    f("sub_no3_tile", s.sub_no3_tile);
    f("sub_solp_surq", s.sub_solp_surq);
    f("sub_cbod", s.sub_cbod);
    f("sub_chla", s.sub_chla);
    f("sub_disox", s.sub_disox);
    f("sub_sed_sand", s.sub_sed_sand);
    f("sub_sed_silt", s.sub_sed_silt);
    f("sub_sed_clay", s.sub_sed_clay);
    f("sub_sed_smag", s.sub_sed_smag);
    f("sub_sed_lag", s.sub_sed_lag);
    f("sub_bactp", s.sub_bactp);
    f("sub_bactlp", s.sub_bactlp);
    f("sub_pest_sol", s.sub_pest_sol);
    f("sub_pest_sorb", s.sub_pest_sorb);
    f("sub_solp_gw", s.sub_solp_gw);
    f("sub_water_temp", s.sub_water_temp);
    f("sub_step_precip", s.sub_step_precip);
    f("sub_step_water_temp", s.sub_step_water_temp);
    f("sub_step_surq", s.sub_step_surq);
    f("sub_step_sed", s.sub_step_sed);
    f("sub_bmp_step_surq", s.sub_bmp_step_surq);
    f("sub_bmp_step_sed_t", s.sub_bmp_step_sed_t);
    f("rch_day_output", s.rch_day_output);
    f("rch_step_output", s.rch_step_output);
    f("wshd_day_values", s.wshd_day_values);
    f("wshd_day_pest_values", s.wshd_day_pest_values);
  }
};

TEST(ResetDailyState, ClearsEveryValueOfTheDayOverTheWholeExtent) {
  auto s = small_store();
  // A sub-daily run whose steps fill every step slot, writing sub-daily reach records.
  s->dim.steps_per_day = 3;
  s->bsn_rain_runoff_route_option = 3;
  s->run_print_code = 3;
  DayArrays day{*s};
  day.each([](const char*, auto& a) { fill(a, 5); });
  fill(s->hru_aeration_stress_factor, 0.2);
  fill(s->hru_n_stress_factor, 0.3);
  fill(s->hru_p_stress_factor, 0.4);
  fill(s->hru_temp_stress_factor, 0.5);
  fill(s->hru_water_stress_factor, 0.6);  // the water stress is the plant uptake's own
  fill(s->sol_st, 7);                      // state that carries over from day to day
  s->pet_file_day_mm = 3.5f;
  s->month = 7;
  s->prev_month = 6;

  reset_daily_state(*s);

  std::vector<std::string> not_cleared;
  day.each([&](const char* name, auto& a) {
    if (!all_equal(a, 0)) not_cleared.emplace_back(name);
  });
  EXPECT_EQ(not_cleared, std::vector<std::string>{});
  // Past the last HRU, in the elements the reaches use; and an unused reach slot.
  EXPECT_EQ(s->hru_tmp_av(4), 0.0f);
  EXPECT_EQ(s->rch_day_output(62, s->rch_day_output.upper(2)), 0.0f);
  EXPECT_TRUE(all_equal(s->hru_aeration_stress_factor, 1.0f));
  EXPECT_TRUE(all_equal(s->hru_n_stress_factor, 1.0f));
  EXPECT_TRUE(all_equal(s->hru_p_stress_factor, 1.0f));
  EXPECT_TRUE(all_equal(s->hru_temp_stress_factor, 1.0f));
  EXPECT_TRUE(all_equal(s->hru_water_stress_factor, 0.6f));
  EXPECT_TRUE(all_equal(s->sol_st, 7.0f));
  EXPECT_EQ(s->pet_file_day_mm, 0.0f);
  EXPECT_EQ(s->prev_month, 7);
  EXPECT_EQ(s->month, 7);
}

// The tables of the sub-daily step, with the dimension that is the step (the HRU tables hold
// an HRU's steps side by side, the others their step last); `reach` tells the reach step
// records from the others.
struct StepTables {
  State& s;
  template <class F>
  void each(F&& f) {
    f("hru_step_precip", s.hru_step_precip, 1, false);
    f("hru_step_rad_frac", s.hru_step_rad_frac, 1, false);
    f("hru_day_step_imperv_surq", s.hru_day_step_imperv_surq, 1, false);
    f("hru_day_step_urban_sed", s.hru_day_step_urban_sed, 1, false);
    f("sub_step_precip", s.sub_step_precip, 2, false);
    f("sub_step_water_temp", s.sub_step_water_temp, 2, false);
    f("sub_step_surq", s.sub_step_surq, 2, false);
    f("sub_step_sed", s.sub_step_sed, 2, false);
    f("sub_bmp_step_surq", s.sub_bmp_step_surq, 2, false);
    f("sub_bmp_step_sed_t", s.sub_bmp_step_sed_t, 2, false);
    f("rch_step_output", s.rch_step_output, 3, true);
  }
};

// The step of element i of a table whose dimension `dim` is the step, first index fastest.
template <class A>
int step_of(const A& a, int dim, std::size_t i) {
  std::size_t below = 1;  // elements per index of the step dimension
  for (int d = 1; d < dim; ++d) below *= static_cast<std::size_t>(a.count(d));
  return static_cast<int>((i / below) % static_cast<std::size_t>(a.count(dim))) + 1;
}

TEST(ResetDailyState, ClearsTheSubDailyTablesOverTheStepsTheRunWrites) {
  // small_store() gives every step table 3 step slots.
  const struct {
    const char* what;
    int steps;           // the run's step count
    int option, print;   // rainfall/runoff/routing option, print code
    int cleared;         // steps expected at 0 in the HRU and subbasin tables
    int reach_cleared;   // and in the reach step records
  } cases[] = {
      {"no step length", 0, 0, 1, 0, 0},
      {"daily runoff with an hourly step", 2, 0, 3, 2, 0},
      {"sub-daily runoff, daily routing", 2, 2, 3, 2, 0},
      {"sub-daily routing without sub-daily records", 2, 3, 1, 2, 0},
      {"sub-daily routing and records", 2, 3, 3, 2, 2},
      {"steps filling every slot", 3, 3, 3, 3, 3},
      {"more steps than slots: no write past the tables", 7, 3, 3, 3, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto s = small_store();
    s->dim.steps_per_day = c.steps;
    s->bsn_rain_runoff_route_option = c.option;
    s->run_print_code = c.print;
    StepTables tables{*s};
    tables.each([](const char*, auto& a, int, bool) { fill(a, 5); });
    fill(s->hru_precip, 5);
    reset_daily_state(*s);
    tables.each([&](const char* name, auto& a, int dim, bool reach) {
      ASSERT_EQ(a.count(dim), 3) << name;
      const int cleared = reach ? c.reach_cleared : c.cleared;
      const auto v = a.all();
      for (std::size_t i = 0; i < v.size(); ++i) {
        const int k = step_of(a, dim, i);
        // A value left in a step the run writes would reach that day's sums and records.
        ASSERT_EQ(v[i], k <= cleared ? 0.0f : 5.0f) << name << " element " << i << " step " << k;
      }
    });
    EXPECT_TRUE(all_equal(s->hru_precip, 0.0f));
  }
}

}  // namespace
}  // namespace zelm
