// The saved initial state and its restoring between passes, on a small store: what a pass
// leaves behind is undone, what the start-up set is there again, the input series stand
// at their first record.
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "io/file_table.hpp"
#include "land/curve_number.hpp"
#include "route/channel_hydraulics.hpp"
#include "run/passes.hpp"
#include "state/state.hpp"
#include "weather/weather.hpp"
#include "../support/small_store.hpp"

namespace zelm {
namespace {

ModelDimensions pass_dimensions() {
  ModelDimensions d = testing::unit_dimensions();
  d.hru_count = 3;
  d.subbasin_count = 2;
  d.reach_count = 4;
  d.reservoir_count = 2;
  d.hydrograph_count = 6;
  d.daily_record_count = 2;
  d.subdaily_record_count = 1;
  d.dated_file_count = 1;
  d.layer_slots = 6;
  d.pesticide_use_count = 2;
  return d;
}

// A value per element that differs between neighbouring elements and between arrays.
template <class A>
void fill_pattern(A& a, int salt) {
  using T = typename A::value_type;
  auto v = a.all();
  for (std::size_t i = 0; i < v.size(); ++i) v[i] = T(static_cast<int>((i * 7 + static_cast<std::size_t>(salt)) % 89) + 1);
}

template <class A>
std::size_t count_off_pattern(const A& a, int salt) {
  using T = typename A::value_type;
  std::size_t off = 0;
  auto v = a.all();
  for (std::size_t i = 0; i < v.size(); ++i)
    off += v[i] != T(static_cast<int>((i * 7 + static_cast<std::size_t>(salt)) % 89) + 1);
  return off;
}

TEST(SaveInitialState, EveryKeptArrayComesBackFromEveryRestore) {
  auto s = testing::allocated_store(pass_dimensions());
  int salt = 0, kept = 0;
  s->for_each_kept_array([&](auto& a, auto&) {
    fill_pattern(a, ++salt);
    ++kept;
  });
  // The arrays the saved state must hold, and those a pass must not restart from its own end.
  EXPECT_GE(kept, 59 + 50);
  save_initial_state(*s);
  s->for_each_kept_array([&](auto& a, const auto& copy) {
    EXPECT_TRUE(copy.allocated()) << a.name();
    for (int d = 1; d <= std::remove_reference_t<decltype(a)>::rank; ++d) {
      EXPECT_EQ(copy.lower(d), a.lower(d)) << a.name();
      EXPECT_EQ(copy.upper(d), a.upper(d)) << a.name();
    }
  });
  // Two passes that change everything: each restore gives the same start.
  for (int pass = 1; pass <= 2; ++pass) {
    SCOPED_TRACE("restore " + std::to_string(pass));
    s->for_each_kept_array([&](auto& a, auto&) {
      using T = typename std::remove_reference_t<decltype(a)>::value_type;
      a.fill(T(-3 * pass));
    });
    restore_initial_state(*s);
    salt = 0;
    s->for_each_kept_array([&](auto& a, auto&) { EXPECT_EQ(count_off_pattern(a, ++salt), 0u) << a.name(); });
  }
}

TEST(SaveInitialState, ARestoreWithoutASavedStateIsAFaultOfTheProgram) {
  auto s = testing::allocated_store(pass_dimensions());
  EXPECT_THROW(restore_initial_state(*s), std::logic_error);
}

// The start-up values the tests below take as the first pass's start.
struct StartUp {
  std::unique_ptr<State> s = testing::allocated_store(pass_dimensions());
  std::vector<int> seeds;

  StartUp() {
    State& t = *s;
    t.hru_total = 3;
    t.subbasin_total = 2;
    t.reach_total = 2;
    t.reservoir_total = 2;
    t.calendar_year = 2001;
    t.run_precip_source = 1;
    t.run_tmp_source = 1;
    t.run_humidity_source = 2;
    t.run_solar_source = 1;
    t.run_wind_source = 2;
    t.run_random_cycles = 3;
    t.wshd_water_balance_mm = 310.0f;
    t.wshd_pnd_volume_init_m3 = 4500.0f;
    t.wshd_res_init_vol_m3 = 9.0e5f;
    t.wshd_res_init_sed_t = 12.0f;
    for (int k = 1; k <= 2; ++k) {
      for (int m = 1; m <= 12; ++m) {
        t.wgn_tmp_mx_mean(m, k) = 10.0f + static_cast<float>(m);
        t.wgn_tmp_mn_sd(m, k) = 2.0f;
        for (int r = 1; r <= 3; ++r) {
          t.wgn_precip_dist(m, r, k) = 5.0f * static_cast<float>(r);
          t.wgn_wet_probs(r, m, k) = 0.1f * static_cast<float>(r);
        }
      }
    }
    init_random_streams(t);
    seeds.assign(t.hru_rand_seeds.all().begin(), t.hru_rand_seeds.all().end());
    // Soils, curve numbers and their plant-ET retention as the start-up derives them.
    for (int j = 1; j <= 3; ++j) {
      t.hru_fc_mm(j) = 120.0f;
      t.hru_ul_mm(j) = 260.0f;
      set_curve_number(t, 70.0f + 5.0f * static_cast<float>(j), j);
      t.hru_auto_n_target(j) = 80.0f + static_cast<float>(j);
      for (int l = 1; l <= 2; ++l) {
        t.sol_org_n_pct(l, j) = 0.15f;
        t.sol_nh4(l, j) = 3.0f;
        t.sol_no3(l, j) = 20.0f;
      }
      t.hru_plant_id(j) = 4;
      t.hru_next_op(j) = 1;
      t.hru_sub_frac(j) = 0.25f * static_cast<float>(j);
      t.sol_clay_pct(1, j) = 30.0f;
      t.sol_HSN(1, j) = 900.0f;
      t.hru_usle_p(j) = 0.8f;
    }
    // HRU 1 has a growing initial cover, HRU 2 none.
    t.hru_crop_slot(1) = 1;
    t.hru_crop_slot(2) = 0;
    // A pothole with its initial sediment in the clay class; a pond and a reservoir with theirs
    // in silt.
    t.pot_sed_t(1) = 0.8f;
    t.pot_clay_t(1) = 0.8f;
    t.pnd_sed_conc(2) = 0.05f;
    t.pnd_silt_conc(2) = 0.05f;
    t.res_sed_conc(2) = 2.0e-4f;
    t.res_silt_conc(2) = 2.0e-4f;
    // What the shallow aquifer and a reservoir hold besides their water.
    t.hru_sa_no3_kgha(3) = 2.0f;
    t.res_pst_conc_water(1) = 0.4f;
    t.res_pst_water_mg(1) = 3.6e5f;
    // Channels of reaches 1 and 2 and of slot 3, which no route command reads.
    for (int i = 1; i <= 3; ++i) {
      t.rch_depth_init_m(i) = t.rch_depth_m(i) = 1.0f + 0.5f * static_cast<float>(i);
      t.rch_slope_init(i) = t.rch_slope(2, i) = 0.002f * static_cast<float>(i);
      t.rch_width_init_m(i) = t.rch_width_m(2, i) = 10.0f * static_cast<float>(i);
      t.rch_side_slope(i) = 2.0f;
      t.rch_manning_n(2, i) = 0.04f;
      t.rch_length_km(i) = 3.0f;
      update_channel_hydraulics(t, i);
    }
    t.rch_slope(1, 1) = 0.01f;  // a tributary channel
    // HRU 1's erosion and flow factors before its practices; the plant database's record 1.
    t.hru_usle_ls(1) = 1.2f;
    t.hru_usle_mult(1) = 0.3f;
    t.hru_tc_hr(1) = 2.0f;
    t.hru_drain_depth_mm(1) = 900.0f;
    t.plt_max_lai(1) = 5.0f;
    // HRU 3's septic biozone in layer 2, fresh, and its irrigation from the shallow aquifer.
    t.hru_sep_status(3) = 1;
    t.hru_sep_bz_layer(3) = 2;
    t.sol_fc(2, 3) = 40.0f;
    t.sol_ul(2, 3) = 90.0f;
    t.irrsc(3) = 3;
    t.sol_org_c_pct(1, 2) = 1.5f;
    save_initial_state(t);
  }
};

// What a pass does to the store, as far as the restore must see it: the forecast switch,
// a year loop's clock, management, land-use updates, the soil, the stores of the reaches.
void simulate_a_pass(State& t) {
  t.calendar_year = 2004;
  t.year_index = 3;
  t.run_precip_source = t.run_tmp_source = t.run_humidity_source = t.run_solar_source = t.run_wind_source = 2;
  t.forecast_on = 1;
  t.run_random_cycles += 1;
  init_random_streams(t);
  for (int m = 1; m <= 12; ++m) {
    t.wgn_tmp_mx_mean(m, 1) = -40.0f;
    t.wgn_wet_probs(1, m, 2) = 0.9f;
    t.wgn_precip_dist(m, 3, 1) = 7.0f;
  }
  t.gage_precip_first_read.fill(0);
  t.run_solar_first_read = 0;
  t.rec_daily_first_read.fill(0);
  t.hru_wet_state.fill(2);
  t.hru_wgn_residual(2, 1) = 1.5f;
  set_curve_number(t, 88.0f, 2);  // a tillage raised HRU 2's curve number
  t.hru_usle_p(1) = 0.5f;  // a contour practice replaced HRU 1's support practice factor
  t.hru_cn_retention_et_mm(1) = 3.0f;
  t.hru_auto_n_target(1) = 0.0f;
  t.hru_plant_id(3) = 9;
  t.hru_next_op(3) = 5;
  t.hru_crop_slot.fill(2);
  t.sol_org_n_pct(1, 1) = 0.0f;
  t.sol_nh4(1, 2) = 0.0f;
  t.sol_no3(2, 3) = 1.0f;
  t.sol_clay_pct(1, 1) = 25.0f;
  t.sol_HSN(1, 3) = 400.0f;
  t.hru_sub_frac(2) = 0.9f;
  t.lup_next_update = 3;
  t.atmo_index_pending = 0;
  t.atmo_month_index = 36;
  t.pot_sed_t(1) = 2.0f;
  t.pot_clay_t(1) = 0.5f;
  t.pot_silt_t(1) = 1.5f;
  t.pnd_sed_conc(2) = 0.5f;
  t.pnd_clay_conc(2) = 0.1f;
  t.res_sed_conc(2) = 9.0e-4f;
  t.res_silt_conc(2) = 1.0e-4f;
  t.res_sand_conc(2) = 3.0e-4f;
  t.res_clay_conc(2) = 5.0e-4f;
  t.pot_solp_kg(1) = 0.3f;
  t.hru_sa_no3_kgha(3) = 0.0f;
  t.res_pst_water_mg(1) = 10.0f;
  t.rch_bactp(2) = 1.0e6f;
  t.rch_bactlp(2) = 3.0e5f;
  t.rch_wtmp(1) = 12.5f;
  t.rch_storage_m3(1) = 5.0e4f;
  t.rch_bank_storage_m3(2) = 30.0f;
  t.rch_no3_conc(1) = 2.5f;
  t.rch_sed_stored_t(1) = 4.0f;
  t.hyd_day(1, 2) = 100.0f;
  for (int i = 1; i <= 3; ++i) {
    t.rch_depth_m(i) = 9.0f;
    t.rch_slope(2, i) = 0.05f;
    t.rch_width_m(2, i) = 99.0f;
  }
  t.rch_slope(1, 1) = 0.03f;
  t.wshd_water_balance_mm = 1.5f;  // the balance closure's residuals
  t.wshd_res_init_sed_t = -0.2f;
  t.wshd_denitrification = 12.0f;
  t.wshd_sep_no3 = 0.7f;
  t.wshd_final_soil_no3_kgha = 40.0f;
  t.acc_hru_year(1, 1) = 5.0f;
  t.acc_rch_avg(3, 2) = 6.0f;
  t.month_days_counted(4) = 30;
  t.month_counter = 36;
  t.acc_warmup_cleared = 1;
  t.acc_hru_month(1, 1) = 8.0f;
  t.acc_sub_month(2, 1) = 9.0f;
  // Practices: a terrace, strip cropping, a tile drain, a filter strip, a grassed waterway, a
  // generic removal practice and a plant update.
  t.hru_usle_ls(1) = 0.4f;
  t.hru_usle_mult(1) = 0.1f;
  t.hru_tc_hr(1) = 2.7f;
  t.hru_drain_depth_mm(1) = 1200.0f;
  t.hru_filter_on(1) = 1.0f;
  t.hru_waterway_on(1) = 1.0f;
  t.hru_waterway_count(1) = 1;
  t.hru_waterway_rating(5, 1) = 2.5f;
  t.hru_practice_on(2) = 1.0f;
  t.plt_max_lai(1) = 3.0f;
  // The septic biozone clogged, failed and waiting out its failure days.
  t.hru_sep_status(3) = 2;
  t.hru_sep_fail_counter(3) = 12;
  t.hru_sep_bz_biomass(3) = 40.0f;
  t.hru_sep_bz_plaque(3) = 70.0f;
  t.hru_sep_bz_growth(3) = 0.2f;
  t.hru_sep_biozone_perc(3) = 6.0f;
  t.sol_fc(2, 3) = 88.0f;
  t.sol_ul(2, 3) = 88.0f;
  // Stores carried from one day into the next.
  t.hru_no3_rchg(2) = 0.4f;
  t.hru_pot_seep_mm(1) = 0.7f;
  t.hru_irr_carry_mm(2) = 12.0f;
  t.sub_bmp_dry_hours(1, 0) = 3.0f;
  t.day30_index = 17;
  t.hru_ring_pet_mm(17, 1) = 4.0f;
  t.hru_ring_balance_mm(17, 1) = -4.0f;
  t.hru_wtab_cli(1) = 2.1f;
  t.strsn(1) = 25.0f;
  t.strsw(2) = 9.0f;
  t.irrsc(3) = 1;
  t.sol_org_c_pct(1, 2) = 1.1f;
}

TEST(RestoreInitialState, ClockWeatherCodesGeneratorTablesAndRandomStreamsAsBeforeTheFirstPass) {
  StartUp u;
  State& t = *u.s;
  simulate_a_pass(t);
  restore_initial_state(t);
  EXPECT_EQ(t.calendar_year, 2001);
  EXPECT_EQ(t.run_precip_source, 1);
  EXPECT_EQ(t.run_tmp_source, 1);
  EXPECT_EQ(t.run_humidity_source, 2);
  EXPECT_EQ(t.run_solar_source, 1);
  EXPECT_EQ(t.run_wind_source, 2);
  EXPECT_EQ(t.run_random_cycles, 3);
  EXPECT_EQ(t.forecast_on, 0);
  for (int m = 1; m <= 12; ++m) {
    EXPECT_EQ(t.wgn_tmp_mx_mean(m, 1), 10.0f + static_cast<float>(m));
    EXPECT_EQ(t.wgn_wet_probs(1, m, 2), 0.1f);
    EXPECT_EQ(t.wgn_precip_dist(m, 3, 1), 15.0f);
  }
  EXPECT_EQ(std::vector<int>(t.hru_rand_seeds.all().begin(), t.hru_rand_seeds.all().end()), u.seeds);
  // The readers seek the start date again, the generator starts from a dry day.
  EXPECT_EQ(t.gage_precip_first_read(1), 1);
  EXPECT_EQ(t.run_solar_first_read, 1);
  EXPECT_EQ(t.rec_daily_first_read(2), 1);
  EXPECT_EQ(t.hru_wet_state(3), 1);
  EXPECT_EQ(t.hru_wgn_residual(2, 1), 0.0f);
  // The start terms of the balance closures.
  EXPECT_EQ(t.wshd_water_balance_mm, 310.0f);
  EXPECT_EQ(t.wshd_res_init_sed_t, 12.0f);
}

// Each item a pass changes, and the value it starts the next pass with.
TEST(RestoreInitialState, EveryPassStartsFromTheStartUpValues) {
  StartUp u;
  State& t = *u.s;
  const float cn1_hru2 = t.hru_cn1(2), smax_hru2 = t.hru_cn_smax_mm(2);
  const float et_retention_hru1 = t.hru_cn_retention_et_mm(1), et_retention_hru2 = t.hru_cn_retention_et_mm(2);
  ASSERT_GT(et_retention_hru1, 3.0f);
  simulate_a_pass(t);
  restore_initial_state(t);
  const struct {
    const char* what;
    float got, start;
  } cases[] = {
      // Start values a start-up reader or derivation set after the initialisation.
      {"plant-ET retention", t.hru_cn_retention_et_mm(1), et_retention_hru1},
      {"plant-ET retention after a changed curve number", t.hru_cn_retention_et_mm(2), et_retention_hru2},
      {"automatic fertilisation target", t.hru_auto_n_target(1), 81.0f},
      {"organic N percentage", t.sol_org_n_pct(1, 1), 0.15f},
      {"initial ammonium", t.sol_nh4(1, 2), 3.0f},
      {"crop slot of a growing cover", static_cast<float>(t.hru_crop_slot(1)), 1.0f},
      {"crop slot without a growing cover", static_cast<float>(t.hru_crop_slot(2)), 0.0f},
      // The management schedule starts again with the growth state.
      {"curve number a tillage changed", t.hru_cn2(2), 80.0f},
      {"dry curve number derived from it", t.hru_cn1(2), cn1_hru2},
      {"largest retention derived from it", t.hru_cn_smax_mm(2), smax_hru2},
      {"plant of the land cover", static_cast<float>(t.hru_plant_id(3)), 4.0f},
      {"next operation", static_cast<float>(t.hru_next_op(3)), 1.0f},
      {"support practice factor a contour practice replaced", t.hru_usle_p(1), 0.8f},
      // Land use, deposition series, soil texture and carbon pools.
      {"HRU fraction a land-use update changed", t.hru_sub_frac(2), 0.5f},
      {"next land-use update", static_cast<float>(t.lup_next_update), 1.0f},
      {"deposition month looked up again", static_cast<float>(t.atmo_index_pending), 1.0f},
      {"deposition month index", static_cast<float>(t.atmo_month_index), 0.0f},
      {"clay after tillage mixing", t.sol_clay_pct(1, 1), 30.0f},
      {"slow humus N of the carbon model", t.sol_HSN(1, 3), 900.0f},
      {"soil nitrate", t.sol_no3(2, 3), 20.0f},
      // A pothole's sediment in the clay class as the start-up put it; a pond's and a
      // reservoir's in silt, whatever classes the pass left.
      {"pothole sediment", t.pot_sed_t(1), 0.8f},
      {"pothole clay", t.pot_clay_t(1), 0.8f},
      {"pothole silt", t.pot_silt_t(1), 0.0f},
      {"pond sediment", t.pnd_sed_conc(2), 0.05f},
      {"pond silt", t.pnd_silt_conc(2), 0.05f},
      {"pond clay", t.pnd_clay_conc(2), 0.0f},
      {"reservoir sediment", t.res_sed_conc(2), 2.0e-4f},
      {"reservoir silt", t.res_silt_conc(2), 2.0e-4f},
      {"reservoir sand", t.res_sand_conc(2), 0.0f},
      {"reservoir clay", t.res_clay_conc(2), 0.0f},
      // What a store holds comes back with its water.
      {"pothole soluble P", t.pot_solp_kg(1), 0.0f},
      {"shallow aquifer nitrate", t.hru_sa_no3_kgha(3), 2.0f},
      {"reservoir pesticide concentration", t.res_pst_conc_water(1), 0.4f},
      {"reservoir pesticide mass", t.res_pst_water_mg(1), 3.6e5f},
      // What the practices changed comes back as the start-up left it.
      {"slope-length factor a terrace changed", t.hru_usle_ls(1), 1.2f},
      {"erosion product a terrace changed", t.hru_usle_mult(1), 0.3f},
      {"time of concentration strip cropping lengthened", t.hru_tc_hr(1), 2.0f},
      {"tile drain depth", t.hru_drain_depth_mm(1), 900.0f},
      {"filter strip", t.hru_filter_on(1), 0.0f},
      {"grassed waterway", t.hru_waterway_on(1), 0.0f},
      {"waterways applied", static_cast<float>(t.hru_waterway_count(1)), 0.0f},
      {"waterway rating", t.hru_waterway_rating(5, 1), 0.0f},
      {"generic removal practice", t.hru_practice_on(2), 0.0f},
      {"plant record a plant update changed", t.plt_max_lai(1), 5.0f},
      // A septic system starts as it started, its biozone with it.
      {"septic status", static_cast<float>(t.hru_sep_status(3)), 1.0f},
      {"days since the failure", static_cast<float>(t.hru_sep_fail_counter(3)), 0.0f},
      {"biozone biomass", t.hru_sep_bz_biomass(3), 0.0f},
      {"biozone plaque", t.hru_sep_bz_plaque(3), 0.0f},
      {"biozone growth of the last day", t.hru_sep_bz_growth(3), 0.0f},
      {"biozone percolation of the last day", t.hru_sep_biozone_perc(3), 0.0f},
      {"biozone field capacity", t.sol_fc(2, 3), 40.0f},
      {"biozone saturation", t.sol_ul(2, 3), 90.0f},
      // Values a day hands to the next, and sums since planting.
      {"nitrate recharge after the delay", t.hru_no3_rchg(2), 0.0f},
      {"pothole seepage for the next day", t.hru_pot_seep_mm(1), 0.0f},
      {"irrigation waiting for the next percolation", t.hru_irr_carry_mm(2), 0.0f},
      {"dry hours before the day", t.sub_bmp_dry_hours(1, 0), 100.0f},
      {"30-day ring position", static_cast<float>(t.day30_index), 0.0f},
      {"30-day potential ET", t.hru_ring_pet_mm(17, 1), 0.0f},
      {"30-day water balance", t.hru_ring_balance_mm(17, 1), 0.0f},
      {"climatic water-table depth", t.hru_wtab_cli(1), 0.8f},
      {"nitrogen stress days", t.strsn(1), 0.0f},
      {"water stress days", t.strsw(2), 0.0f},
      {"irrigation source", static_cast<float>(t.irrsc(3)), 3.0f},
      {"organic carbon the carbon model changed", t.sol_org_c_pct(1, 2), 1.5f},
      // Stores of the reaches start empty.
      {"reach water", t.rch_storage_m3(1), 0.0f},
      {"bank storage", t.rch_bank_storage_m3(2), 0.0f},
      {"reach nitrate", t.rch_no3_conc(1), 0.0f},
      // The reach bacteria and the simulated water temperature carry into the next pass.
      {"reach persistent bacteria", t.rch_bactp(2), 1.0e6f},
      {"reach less persistent bacteria", t.rch_bactlp(2), 3.0e5f},
      {"reach water temperature", t.rch_wtmp(1), 12.5f},
      {"sediment of the reach water", t.rch_sed_stored_t(1), 0.0f},
      {"day hydrograph", t.hyd_day(1, 2), 0.0f},
      // Totals of the pass.
      {"denitrification total", t.wshd_denitrification, 0.0f},
      {"septic nitrate total", t.wshd_sep_no3, 0.0f},
      {"final soil nitrate", t.wshd_final_soil_no3_kgha, 0.0f},
      {"annual HRU table", t.acc_hru_year(1, 1), 0.0f},
      {"average-annual reach table", t.acc_rch_avg(3, 2), 0.0f},
      {"days counted in April", static_cast<float>(t.month_days_counted(4)), 0.0f},
      {"months begun", static_cast<float>(t.month_counter), 0.0f},
      {"warm-up clearing flag", static_cast<float>(t.acc_warmup_cleared), 0.0f},
      // The monthly tables are the year loop's to clear.
      {"monthly HRU table", t.acc_hru_month(1, 1), 8.0f},
      {"monthly subbasin table", t.acc_sub_month(2, 1), 9.0f},
  };
  for (const auto& c : cases) EXPECT_FLOAT_EQ(c.got, c.start) << c.what;
}

TEST(RestoreInitialState, ChannelsOfTheReachesBackToTheirStartAndHydraulicsDerivedAgain) {
  StartUp u;
  State& t = *u.s;
  const std::vector<float> hydraulics(t.rch_hydraulics.all().begin(), t.rch_hydraulics.all().end());
  simulate_a_pass(t);
  for (int i = 1; i <= 2; ++i) update_channel_hydraulics(t, i);
  restore_initial_state(t);
  for (int i = 1; i <= 2; ++i) {
    SCOPED_TRACE("reach " + std::to_string(i));
    EXPECT_EQ(t.rch_depth_m(i), t.rch_depth_init_m(i));
    EXPECT_EQ(t.rch_slope(2, i), t.rch_slope_init(i));
    EXPECT_EQ(t.rch_width_m(2, i), t.rch_width_init_m(i));
    for (int k = 1; k <= 13; ++k) EXPECT_EQ(t.rch_hydraulics(k, i), hydraulics[static_cast<std::size_t>(13 * (i - 1) + k - 1)]);
  }
  // Slot 3 lies above the route commands read: its depth comes back, its main channel stays.
  EXPECT_EQ(t.rch_depth_m(3), t.rch_depth_init_m(3));
  EXPECT_EQ(t.rch_slope(2, 3), 0.05f);
  EXPECT_EQ(t.rch_width_m(2, 3), 99.0f);
  // Tributary channels are not touched.
  EXPECT_EQ(t.rch_slope(1, 1), 0.03f);
}

// Files read day by day, each a header, then numbered data records.
std::string series(int header_lines, const std::string& tag) {
  std::string text;
  for (int k = 1; k <= header_lines; ++k) text += "header " + std::to_string(k) + "\n";
  for (int k = 1; k <= 5; ++k) text += tag + " record " + std::to_string(k) + "\n";
  return text;
}

TEST(RewindInputFiles, EveryDailySeriesStandsAtItsFirstRecordAgain) {
  StartUp u;
  State& t = *u.s;
  struct File {
    FileRole role;
    int number;
    int header_lines;
    const char* tag;
  };
  // Two daily record commands naming different files, a sub-daily and a dated one, the
  // measured weather, a reservoir with daily outflows.
  const std::vector<File> files = {
      {FileRole::record_daily, 1, 6, "daily 1"},  {FileRole::record_daily, 2, 6, "daily 2"},
      {FileRole::record_subdaily, 1, 6, "sub-daily"}, {FileRole::record_dated, 1, 9, "dated"},
      {FileRole::precip_gauge_file, 1, 4, "precipitation"}, {FileRole::tmp_gauge_file, 1, 4, "temperature"},
      {FileRole::solar_file, 0, 1, "solar"},      {FileRole::reservoir_daily_outflow, 2, 1, "outflow"},
  };
  const int codes[][2] = {{1, 0}, {10, 2}, {6, 1}, {10, 1}, {13, 1}, {0, 0}};
  for (int row = 1; row <= 6; ++row) {
    t.icode(row) = codes[row - 1][0];
    t.inum1(row) = codes[row - 1][1];
  }
  t.run_precip_file_count = 1;
  t.run_tmp_file_count = 1;
  t.res_outflow_method(1) = 1;
  t.res_outflow_method(2) = 3;
  for (const File& f : files) {
    TextInput& in = t.files.open_text_input(f.role, f.number, f.tag, series(f.header_lines, f.tag));
    in.skip_lines(f.header_lines + 3);  // the opening, then a pass of three days
  }
  restore_initial_state(t);
  for (const File& f : files) {
    std::string_view line;
    ASSERT_TRUE(t.files.input(f.role, f.number).next_line(line)) << f.tag;
    EXPECT_EQ(line, std::string(f.tag) + " record 1");
  }
  EXPECT_EQ(t.rec_dated_first_read(1), 1);
  EXPECT_EQ(t.rec_subdaily_first_read(1), 1);
}

}  // namespace
}  // namespace zelm
