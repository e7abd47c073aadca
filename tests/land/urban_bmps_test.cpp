// The urban stormwater basins of a subbasin: the dry-hour count and pumping plan, and the
// sedimentation pond, sand filter and retention-irrigation basin step by step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "land/edge_of_field.hpp"
#include "land/urban_bmps.hpp"
#include "input/subbasin_readers.hpp"
#include "io/file_table.hpp"
#include "io/text_output.hpp"
#include "land_fixture.hpp"

namespace zelm {
namespace {

using testing::land_store;
using testing::LandShape;

constexpr int steps = 24;

// Subbasin 1 of 100 ha under hourly steps, its first HRU the current one.
std::unique_ptr<State> basin_store() {
  auto s = land_store(LandShape{.steps = steps});
  s->bsn_rain_runoff_route_option = 3;
  s->run_step_minutes = 60;
  s->wshd_area_ha = 100.0f;
  s->sub_wshd_frac(1) = 1.0f;
  s->current_hru = 1;
  s->cmd_cur_inum1 = 1;
  s->calendar_year = 2001;
  s->month = 6;
  s->bsn_imp_abstraction_max_mm = 2.0f;
  return s;
}

TEST(UrbanBasinPumping, DryHoursCountFromOneHundredAndAStepOf0017MmPerMinuteIsDry) {
  auto s = basin_store();
  s->hru_step_precip(5, 1) = 0.017f * 60.0f;  // exactly the threshold: dry
  pump_retention_irrigation(*s);
  EXPECT_FLOAT_EQ(s->sub_bmp_dry_hours(1, steps), 100.0f + steps);
  s->hru_step_precip(5, 1) = 1.1f;
  s->bsn_imp_abstraction_mm = 2.0f;
  pump_retention_irrigation(*s);
  EXPECT_FLOAT_EQ(s->sub_bmp_dry_hours(1, 5), 0.0f);
  EXPECT_FLOAT_EQ(s->sub_bmp_dry_hours(1, steps), static_cast<float>(steps - 5));
  EXPECT_FLOAT_EQ(s->bsn_imp_abstraction_mm, 0.9f);
}

TEST(UrbanBasinPumping, TwelveDryHoursPumpNothingAndNoFractionPumpsNothing) {
  auto s = basin_store();
  s->bmp_ri_count(1) = 1;
  s->bmp_ri_drain_frac(1, 1) = 0.5f;
  s->bmp_ri_storage_m3(1, 1) = 1000.0f;
  s->bmp_ri_pump_m3(1, 1) = 10.0f;
  s->hru_step_precip(1, 1) = 5.0f;  // rain in the first hour
  pump_retention_irrigation(*s);
  EXPECT_FLOAT_EQ(s->sub_bmp_dry_hours(1, 13), 12.0f);
  EXPECT_EQ(s->bmp_ri_basin_step_pumped_m3(1, 13), 0.0f);
  EXPECT_FLOAT_EQ(s->bmp_ri_basin_step_pumped_m3(1, 14), 10.0f);
  float total = 0.0f;
  for (int k = 1; k <= steps; ++k) total += s->bmp_ri_step_pumped_m3(k);
  EXPECT_FLOAT_EQ(total, 10.0f * (steps - 13));
  EXPECT_FLOAT_EQ(s->bmp_ri_storage_m3(1, 1), 1000.0f);  // taken out when routed

  s->bmp_ri_drain_frac(1, 1) = 0.0f;
  pump_retention_irrigation(*s);
  for (int k = 1; k <= steps; ++k) EXPECT_EQ(s->bmp_ri_step_pumped_m3(k), 0.0f);
}

TEST(UrbanBasinPumping, ADayTheBasinsAreNotRoutedStillTakesThePlannedWater) {
  auto s = basin_store();
  s->bmp_ri_count(1) = 1;
  s->bmp_ri_drain_frac(1, 1) = 0.5f;
  s->bmp_ri_storage_m3(1, 1) = 1000.0f;
  s->bmp_ri_pump_m3(1, 1) = 10.0f;
  pump_retention_irrigation(*s);  // 124 dry hours at the end: no routing today
  EXPECT_FLOAT_EQ(s->bmp_ri_storage_m3(1, 1), 1000.0f - 10.0f * steps);
}

TEST(UrbanBasins, AfterNinetySixDryHoursNothingIsRoutedOrRecorded) {
  auto s = basin_store();
  TextOutput& out = s->files.open_memory_output(FileRole::bmp_sedfil_out, 0, "bmp-sedfil.out");
  s->bmp_sf_count(1) = 1;
  s->bmp_sf_drain_frac(1, 1) = 1.0f;
  s->bmp_sf_type(1, 1) = 3;
  s->bmp_sf_pond_area_m2(1, 1) = 100.0f;
  for (int k = 1; k <= steps; ++k) s->sub_bmp_step_surq(1, k) = 1.0f;
  s->sub_bmp_dry_hours(1, steps) = 96.0f;
  simulate_subbasin_urban_bmps(*s);
  EXPECT_TRUE(out.text().empty());
  EXPECT_FLOAT_EQ(s->sub_bmp_step_surq(1, 1), 1.0f);
  // One hour less and the basin runs, writing a record per step.
  s->sub_bmp_dry_hours(1, steps) = 95.0f;
  simulate_subbasin_urban_bmps(*s);
  EXPECT_EQ(std::count(out.text().begin(), out.text().end(), '\n'), steps);
}

// A sedimentation pond of 200 m2 and 300 m3 with a 100 mm drain pipe; no seepage or ET.
void set_pond(State& s) {
  s.bmp_sf_pond_area_m2(1, 1) = 200.0f;
  s.bmp_sf_pond_capacity_m3(1, 1) = 300.0f;
  s.bmp_sf_pond_pipe_mm(1, 1) = 100.0f;
  s.bmp_sf_weir_length_m(1, 1) = 10.0f;
}

double to_m3(double mm) { return mm * 10.0 * (100.0 - 200.0 / 10000.0); }

TEST(SedimentationPond, WaterBalancesEveryStepAndADryStepRoutesNothing) {
  auto s = basin_store();
  set_pond(*s);
  s->bmp_sf_pond_storage_m3(1, 1) = 50.0f;
  for (int k = 1; k <= steps; ++k) {
    s->bmp_step_water_mm(1, k) = k <= 6 ? 0.2f : 0.0f;  // 200 m3 an hour for six hours
    s->bmp_step_sed_t(1, k) = k <= 6 ? 0.05f : 0.0f;
  }
  double v = 50.0;
  route_sedfil_basin_simple(*s, 1);
  for (int k = 1; k <= steps; ++k) {
    const double in = to_m3(s->bmp_step_water_mm(1, k));
    const double out = to_m3(s->bmp_step_water_mm(2, k)) + to_m3(s->bmp_step_water_mm(3, k));
    v += in - out;
    EXPECT_GE(out, 0.0) << k;
  }
  EXPECT_NEAR(v, s->bmp_sf_pond_storage_m3(1, 1), 1e-2);
  EXPECT_LE(s->bmp_sf_pond_storage_m3(1, 1), 300.0f + 1e-3f);

  auto d = basin_store();
  set_pond(*d);
  route_sedfil_basin_simple(*d, 1);
  for (int k = 1; k <= steps; ++k) {
    EXPECT_EQ(d->bmp_step_water_mm(2, k), 0.0f);
    EXPECT_EQ(d->bmp_step_water_mm(3, k), 0.0f);
  }
}

TEST(SedimentationPond, ThePipeIsSilentAtHalfItsDiameterAndTheWeirOnlyAboveCapacity) {
  // 10 m3 on 200 m2 is 50 mm of water: half the 100 mm pipe, no head over it.
  auto s = basin_store();
  set_pond(*s);
  s->bmp_sf_pond_storage_m3(1, 1) = 10.0f;
  route_sedfil_basin_simple(*s, 1);
  EXPECT_FLOAT_EQ(s->bmp_sf_pond_storage_m3(1, 1), 10.0f);
  EXPECT_EQ(orifice_discharge(100.0, 0.0), 0.0);

  // Above its capacity depth (1.5 m) the weir spills at a small head by the sharp-crested weir
  // formula in SI units, Q = 1.84 L h^1.5 (Francis), where that is less than the water above
  // capacity.
  auto w = basin_store();
  set_pond(*w);
  w->bmp_sf_pond_storage_m3(1, 1) = 310.0f;  // 5 cm above capacity
  w->bmp_sf_weir_length_m(1, 1) = 0.1f;
  route_sedfil_basin_simple(*w, 1);
  const double spilled = to_m3(w->bmp_step_water_mm(3, 1));
  ASSERT_LT(1.84 * 0.1 * std::pow(0.05, 1.5) * 3600.0, 10.0);
  EXPECT_NEAR(spilled, 1.84 * 0.1 * std::pow(0.05, 1.5) * 3600.0, 1e-2);
  EXPECT_LE(spilled, 10.0 + 1e-3);
}

TEST(SandFilter, WaterBalancesEveryStepUnsaturatedAndSaturated) {
  for (float pore : {0.0f, 0.99f}) {
    auto s = basin_store();
    s->bmp_sf_filter_area_m2(1, 1) = 100.0f;
    s->bmp_sf_filter_frac(1, 1) = 1.0f;
    s->bmp_sf_max_ponding_mm(1, 1) = 500.0f;
    s->bmp_sf_filter_depth_mm(1, 1) = 400.0f;
    s->bmp_sf_filter_ksat_mmhr(1, 1) = 20.0f;
    s->bmp_sf_porosity(1, 1) = 0.4f;
    s->bmp_sf_filter_pipe_mm(1, 1) = 100.0f;
    s->bmp_sf_particle_dia_mm(1, 1) = 0.02f;
    s->bmp_sf_grain_dia_mm(1, 1) = 0.762f;
    s->bmp_sf_particle_density(1, 1) = 1.5f;
    s->bmp_sf_attach_eff(1, 1) = 0.5f;
    const double vp = 0.4 * 100.0 * 0.4;  // 16 m3 of pores
    s->bmp_sf_filter_pore_water_m3(1, 1) = static_cast<float>(pore * vp);
    for (int k = 1; k <= steps; ++k) s->bmp_step_water_mm(1, k) = k <= 3 ? 0.05f : 0.0f;
    const auto m3 = [](double mm) { return mm * 10.0 * (100.0 - 100.0 / 10000.0); };
    const double before = s->bmp_sf_filter_pore_water_m3(1, 1) + s->bmp_sf_filter_ponded_m3(1, 1);
    route_sedfil_basin_full(*s, 1);
    double in = 0.0, out = 0.0;
    for (int k = 1; k <= steps; ++k) {
      in += m3(s->bmp_step_water_mm(1, k));
      out += m3(s->bmp_step_water_mm(2, k)) + m3(s->bmp_step_water_mm(3, k));
    }
    const double after = s->bmp_sf_filter_pore_water_m3(1, 1) + s->bmp_sf_filter_ponded_m3(1, 1);
    EXPECT_NEAR(before + in, after + out, 1e-3 * (before + in)) << pore;
    EXPECT_GT(out, 0.0) << pore;
  }
}

TEST(RetentionIrrigationBasin, AtCapacityEverythingOverflowsAndClearWaterDoesNotSettle) {
  auto s = basin_store();
  s->bmp_ri_area_m2(1, 1) = 100.0f;
  s->bmp_ri_capacity_m3(1, 1) = 150.0f;
  s->bmp_ri_depth_m(1, 1) = 1.5f;
  s->bmp_ri_storage_m3(1, 1) = 150.0f;
  s->bmp_ri_sed_t(1, 1) = 150.0f * 12.0f * 1e-6f;  // 12 mg/L
  for (int k = 1; k <= steps; ++k) {
    s->bmp_step_water_mm(1, k) = 0.1f;  // about 100 m3 an hour
    s->bmp_step_sed_t(1, k) = 0.01f;
  }
  s->bmp_ri_basin_step_pumped_m3(1, 3) = 5.0f;
  route_retention_irrigation_basin(*s, 1);
  const auto m3 = [](double mm) { return mm * 10.0 * (100.0 - 100.0 / 10000.0); };
  // The first step's inflow overflows whole, with the inflow's concentration.
  EXPECT_NEAR(m3(s->bmp_step_water_mm(2, 1)), m3(0.1), 1e-3);
  EXPECT_NEAR(s->bmp_step_sed_t(2, 1), 0.01f, 1e-6f);
  // Pumped water of step 3 carries the basin's concentration; steps without pumping carry none.
  EXPECT_NEAR(m3(s->bmp_step_water_mm(3, 3)), 5.0, 1e-3);
  EXPECT_GT(s->bmp_step_sed_t(3, 3), 0.0f);
  EXPECT_EQ(s->bmp_step_sed_t(3, 4), 0.0f);
  // Balance: start + inflow = end + overflow + pumped (no seepage or evaporation set).
  double in = 0.0, out = 0.0;
  for (int k = 1; k <= steps; ++k) {
    in += m3(s->bmp_step_water_mm(1, k));
    out += m3(s->bmp_step_water_mm(2, k)) + m3(s->bmp_step_water_mm(3, k));
  }
  EXPECT_NEAR(150.0 + in, s->bmp_ri_storage_m3(1, 1) + out, 1e-2);
}

}  // namespace
}  // namespace zelm

namespace zelm {
namespace {

TEST(UrbanBasins, ASubbasinWithEveryKindOfBasinRecordsEachStepAndLosesNoWater) {
  auto s = basin_store();
  s->sub_bmp_urban_area_ha(1) = 20.0f;
  s->sub_bmp_imperv_area_ha(1) = 8.0f;
  s->current_subbasin = 1;
  s->bmp_sf_count(1) = 3;
  for (int j = 1; j <= 3; ++j) {
    s->bmp_sf_type(1, j) = j;  // full, partial, pond only; all sized
    s->bmp_sf_drain_frac(1, j) = 0.2f;
  }
  s->bmp_ri_count(1) = 1;
  s->bmp_ri_drain_frac(1, 1) = 0.2f;
  TextOutput& sf = s->files.open_memory_output(FileRole::bmp_sedfil_out, 0, "bmp-sedfil.out");
  TextOutput& ri = s->files.open_memory_output(FileRole::bmp_ri_out, 0, "bmp-ri.out");
  setup_urban_bmps(*s);
  const std::size_t sf_blocks = sf.text().size(), ri_blocks = ri.text().size();

  s->hru_step_precip(2, 1) = 6.0f;  // a storm in the second hour
  pump_retention_irrigation(*s);
  float runoff_before = 0.0f;
  for (int k = 1; k <= steps; ++k) {
    s->sub_bmp_step_surq(1, k) = k >= 2 && k <= 4 ? 2.0f : 0.0f;  // mm over the 100 ha
    s->sub_bmp_step_sed_t(1, k) = k >= 2 && k <= 4 ? 0.5f : 0.0f;
    runoff_before += s->sub_bmp_step_surq(1, k);
  }
  double stored_before = 0.0;
  for (int j = 1; j <= 3; ++j)
    stored_before += s->bmp_sf_pond_storage_m3(1, j) + s->bmp_sf_filter_ponded_m3(1, j) + s->bmp_sf_filter_pore_water_m3(1, j);
  stored_before += s->bmp_ri_storage_m3(1, 1);
  simulate_subbasin_urban_bmps(*s);
  const std::string sf_records = sf.text().substr(sf_blocks), ri_records = ri.text().substr(ri_blocks);
  EXPECT_EQ(std::count(sf_records.begin(), sf_records.end(), '\n'), 3 * steps);
  EXPECT_EQ(std::count(ri_records.begin(), ri_records.end(), '\n'), steps);
  EXPECT_EQ(sf_records.find('\n'), 174u);  // 5 x 6 + 12 x 12 characters
  EXPECT_EQ(ri_records.find('\n'), 102u);
  float runoff_after = 0.0f;
  for (int k = 1; k <= steps; ++k) {
    runoff_after += s->sub_bmp_step_surq(1, k);
    EXPECT_TRUE(std::isfinite(s->sub_bmp_step_sed_t(1, k)));
    EXPECT_GE(s->sub_bmp_step_sed_t(1, k), -1e-6f);
  }
  double stored_after = 0.0;
  for (int j = 1; j <= 3; ++j)
    stored_after += s->bmp_sf_pond_storage_m3(1, j) + s->bmp_sf_filter_ponded_m3(1, j) + s->bmp_sf_filter_pore_water_m3(1, j);
  stored_after += s->bmp_ri_storage_m3(1, 1);
  // The basins hold back what the runoff lost, less what seeps from the retention basin (the
  // rain on them only adds).
  const double seepage = s->bmp_ri_seep_mmhr(1, 1) / 1000.0 * s->bmp_ri_area_m2(1, 1) * steps;
  EXPECT_LT(runoff_after, runoff_before);
  EXPECT_GT(stored_after, stored_before);
  EXPECT_LE((runoff_before - runoff_after) * 1000.0, stored_after - stored_before + seepage + 1.0);
}

TEST(SedimentationPond, APipeThatEmptiesThePondTakesItsSedimentAlong) {
  // 1 m3 at 500 mg/L on 1 m2: 1000 mm of head over a 100 mm pipe drains about 73 m3 an hour,
  // so the first step empties the pond. Nothing stays behind to settle.
  auto s = basin_store();
  s->bmp_sf_pond_area_m2(1, 1) = 1.0f;
  s->bmp_sf_pond_capacity_m3(1, 1) = 2.0f;
  s->bmp_sf_pond_pipe_mm(1, 1) = 100.0f;
  s->bmp_sf_weir_length_m(1, 1) = 1.0f;
  s->bmp_sf_equilibrium_sed_conc(1, 1) = 10.0f;
  s->bmp_sf_pond_storage_m3(1, 1) = 1.0f;
  s->bmp_sf_pond_sed_conc_mgl(1, 1) = 500.0f;
  const double sed0 = 1.0 * 500.0 * 1e-6;
  route_sedfil_basin_simple(*s, 1);
  const auto m3 = [](double mm) { return mm * 10.0 * (100.0 - 1.0 / 10000.0); };
  EXPECT_NEAR(m3(s->bmp_step_water_mm(2, 1)), 1.0, 1e-4);
  EXPECT_EQ(s->bmp_sf_pond_storage_m3(1, 1), 0.0f);
  double out = 0.0;
  for (int k = 1; k <= steps; ++k) out += s->bmp_step_sed_t(2, k) + s->bmp_step_sed_t(3, k);
  const double held = s->bmp_sf_pond_storage_m3(1, 1) * s->bmp_sf_pond_sed_conc_mgl(1, 1) * 1e-6;
  EXPECT_NEAR(sed0, out + held, 1e-9);
  EXPECT_NEAR(s->bmp_step_sed_t(2, 1), sed0, 1e-9);
}

TEST(RetentionIrrigationBasin, TheLossesNeverEatIntoWaterThePlanHasGivenTheHrus) {
  // 100 m3 stored, 30 m3 of seepage a step, 100 m3 planned in step 2 and, in one case, 40 m3
  // of runoff in step 2. The plan's water has already irrigated the HRUs, so the basin keeps
  // it back: no seepage in step 1, and step 2 seeps from the runoff alone.
  struct Case {
    double inflow, end, last_seep;
  };
  for (const Case c : {Case{0.0, 0.0, 0.0}, {40.0, 10.0, 30.0}}) {
    SCOPED_TRACE(c.inflow);
    auto s = land_store(LandShape{.steps = 2});
    s->wshd_area_ha = 100.0f;
    s->sub_wshd_frac(1) = 1.0f;
    s->cmd_cur_inum1 = 1;
    s->bmp_ri_area_m2(1, 1) = 100.0f;
    s->bmp_ri_capacity_m3(1, 1) = 1000.0f;
    s->bmp_ri_depth_m(1, 1) = 2.0f;
    s->bmp_ri_seep_mmhr(1, 1) = 25.0f;  // 25 mm/h x 100 m2 x 12 h = 30 m3
    s->bmp_ri_storage_m3(1, 1) = 100.0f;
    s->bmp_ri_basin_step_pumped_m3(1, 2) = 100.0f;
    const double m3_per_mm = 10.0 * (100.0 - 100.0 / 10000.0);
    s->bmp_step_water_mm(1, 2) = static_cast<float>(c.inflow / m3_per_mm);
    route_retention_irrigation_basin(*s, 1);
    double pumped = 0.0, over = 0.0;
    for (int k = 1; k <= 2; ++k) {
      pumped += s->bmp_step_water_mm(3, k) * m3_per_mm;
      over += s->bmp_step_water_mm(2, k) * m3_per_mm;
    }
    EXPECT_NEAR(pumped, 100.0, 1e-3);
    EXPECT_NEAR(s->bmp_ri_storage_m3(1, 1), c.end, 1e-3);
    EXPECT_NEAR(s->bmp_ri_last_seep_m3(1, 1), c.last_seep, 1e-3);
    // Stored + in = stored + overflow + pumped + seepage (all of it in step 2).
    EXPECT_NEAR(100.0 + c.inflow, s->bmp_ri_storage_m3(1, 1) + over + pumped + s->bmp_ri_last_seep_m3(1, 1), 1e-3);
  }
}

TEST(UrbanBasinPumping, OnlyABasinThatIsRoutedTodayPumps) {
  // Rain in the first hour: the basins are routed today and pump from hour 14 on. What the
  // HRUs get is what the basins give up.
  struct Case {
    const char* name;
    float start_year, frac1, frac2;
    double planned;
  };
  for (const Case c : {Case{"in operation", 2001.0f, 0.5f, 0.0f, 100.0}, {"not yet built", 2002.0f, 0.5f, 0.0f, 0.0},
                       {"no share of the runoff", 2001.0f, 0.0f, 0.5f, 0.0}}) {
    SCOPED_TRACE(c.name);
    auto s = basin_store();
    s->bmp_ri_count(1) = 2;
    s->bmp_ri_drain_frac(1, 1) = c.frac1;
    s->bmp_ri_drain_frac(1, 2) = c.frac2;
    for (int j = 1; j <= 2; ++j) {
      s->bmp_ri_start_year(1, j) = c.start_year;
      s->bmp_ri_start_month(1, j) = 1.0f;
      s->bmp_ri_area_m2(1, j) = 100.0f;
      s->bmp_ri_capacity_m3(1, j) = 1000.0f;
      s->bmp_ri_depth_m(1, j) = 2.0f;
      s->bmp_ri_pump_m3(1, j) = 10.0f;
    }
    s->bmp_ri_storage_m3(1, 1) = 100.0f;  // the second basin is empty
    s->hru_step_precip(1, 1) = 5.0f;
    pump_retention_irrigation(*s);
    double planned = 0.0;
    for (int k = 1; k <= steps; ++k) planned += s->bmp_ri_step_pumped_m3(k);
    EXPECT_NEAR(planned, c.planned, 1e-3);
    simulate_subbasin_urban_bmps(*s);  // no runoff, no rain on the basins
    const double given_up = 100.0 - s->bmp_ri_storage_m3(1, 1) - s->bmp_ri_storage_m3(1, 2);
    EXPECT_NEAR(given_up, planned, 1e-3);
  }
}

TEST(UrbanBasins, EveryBasinTakesItsShareOfTheRunoffAsItCame) {
  // Two basins of half the runoff each keep all they get (no pipe, no seepage, no pumping):
  // the subbasin's treated runoff and sediment are gone, and the basins hold the water.
  for (const bool second_is_retention : {false, true}) {
    SCOPED_TRACE(second_is_retention);
    auto s = basin_store();
    s->sub_bmp_dry_hours(1, steps) = 0.0f;
    s->bmp_sf_count(1) = second_is_retention ? 1 : 2;
    for (int j = 1; j <= s->bmp_sf_count(1); ++j) {
      s->bmp_sf_type(1, j) = 3;
      s->bmp_sf_drain_frac(1, j) = 0.5f;
      s->bmp_sf_pond_area_m2(1, j) = 100.0f;
      s->bmp_sf_pond_capacity_m3(1, j) = 1e6f;
      s->bmp_sf_equilibrium_sed_conc(1, j) = 1e6f;  // no settling
    }
    if (second_is_retention) {
      s->bmp_ri_count(1) = 1;
      s->bmp_ri_drain_frac(1, 1) = 0.5f;
      s->bmp_ri_area_m2(1, 1) = 100.0f;
      s->bmp_ri_capacity_m3(1, 1) = 1e6f;
      s->bmp_ri_depth_m(1, 1) = 2.0f;
    }
    for (int k = 1; k <= 3; ++k) {
      s->sub_bmp_step_surq(1, k) = 1.0f;
      s->sub_bmp_step_sed_t(1, k) = 0.1f;
    }
    simulate_subbasin_urban_bmps(*s);
    for (int k = 1; k <= steps; ++k) {
      EXPECT_NEAR(s->sub_bmp_step_surq(1, k), 0.0f, 1e-6f) << k;
      EXPECT_NEAR(s->sub_bmp_step_sed_t(1, k), 0.0f, 1e-6f) << k;
    }
    // Each basin holds half of 3 mm over the subbasin less its own 100 m2, and half the 0.3 t.
    const double water = 0.5 * 3.0 * 10.0 * (100.0 - 100.0 / 10000.0);
    EXPECT_NEAR(s->bmp_sf_pond_storage_m3(1, 1), water, 1e-2);
    EXPECT_NEAR(s->bmp_sf_pond_storage_m3(1, 1) * s->bmp_sf_pond_sed_conc_mgl(1, 1) * 1e-6, 0.15, 1e-6);
    if (second_is_retention) {
      EXPECT_NEAR(s->bmp_ri_storage_m3(1, 1), water, 1e-2);  // its sediment settles toward 12 mg/L
    } else {
      EXPECT_NEAR(s->bmp_sf_pond_storage_m3(1, 2), water, 1e-2);
      EXPECT_NEAR(s->bmp_sf_pond_storage_m3(1, 2) * s->bmp_sf_pond_sed_conc_mgl(1, 2) * 1e-6, 0.15, 1e-6);
    }
  }
}

}  // namespace
}  // namespace zelm

namespace zelm {
namespace {

TEST(SedimentationPond, TheFirstStepFollowsThePipeWeirLossAndSettlingFormulas) {
  // One hourly step of a 200 m2, 300 m3 pond on a 100 ha subbasin, worked by hand from
  // Q = d x 10 x (A - Ap/1e4) + rain x Ap/1e3; weir 1.84 L h^1.5 dt; seepage s Ap/1e3/60 dt;
  // evaporation ET Ap/1e3/1440 dt; pipe 0.6 (pi/4) d^2 sqrt(19.6 h) over h = depth - d/2;
  // settling C = Ceq + (C - Ceq) exp(-min(134.8, 41.1 D^-0.999) V / O / n).
  struct Case {
    const char* name;
    float pipe_mm, weir_m, seep_mmhr, et_mm, v0, c0, in_mm, rain_mm, sed_in;
    double out_m3, weir_out_m3, sed_out, sed_over, end_storage;  // end_storage < 0: not checked
  };
  const Case cases[] = {
      // V1 = 150.59, V3 = 150.59 - 2 - 0.2, h = 691.95 mm: O = 62.4753; C 265.62 -> 30.2850.
      {"pipe, seepage, evaporation and settling", 100.0f, 10.0f, 10.0f, 24.0f, 100.0f, 200.0f, 0.05f, 3.0f, 0.02f,
       62.47534, 0.0, 62.47534 * 30.28498e-6, 0.0, -1.0},
      // 2 m3 of seepage an hour takes the 0.5 m3 whole: the pond ends the day empty.
      {"seepage empties a shallow pond", 100.0f, 10.0f, 10.0f, 24.0f, 0.5f, 200.0f, 0.0f, 0.0f, 0.0f, 0.0, 0.0, 0.0, 0.0,
       0.0},
      // 0.2 m deep: 41.1 / 0.2^0.999 = 205 is capped at 134.8; O = 29.0882, C = 20 + 280 e^-2.107.
      {"shallow pond settles at the capped rate", 100.0f, 10.0f, 0.0f, 0.0f, 40.0f, 300.0f, 0.0f, 0.0f, 0.0f,
       29.08821, 0.0, 29.08821 * 54.04972e-6, 0.0, -1.0},
      // V1 = 349.99, head 0.24995 m: W = 1.84 x 0.02 x 0.24995^1.5 x 3600 = 16.5550 carries
      // the inflow's 0.01 t / 49.99 m3.
      {"weir spills at the inflow's concentration", 50.0f, 0.02f, 0.0f, 0.0f, 300.0f, 100.0f, 0.05f, 0.0f, 0.01f,
       24.06141, 16.55503, 24.06141 * 20.00015e-6, 0.01 / 49.99 * 16.55503, -1.0},
      // No inflow: W = 1.84 x 0.1 x 0.05^1.5 x 3600 = 7.40586 at the pond's 100 mg/L.
      {"weir spills at the pond's concentration", 50.0f, 0.1f, 0.0f, 0.0f, 310.0f, 100.0f, 0.0f, 0.0f, 0.0f,
       22.90385, 7.40586, 22.90385 * 20.00008e-6, 7.40586 * 100e-6, -1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = basin_store();
    set_pond(*s);
    s->bmp_sf_pond_pipe_mm(1, 1) = c.pipe_mm;
    s->bmp_sf_weir_length_m(1, 1) = c.weir_m;
    s->bmp_sf_pond_seep_mmhr(1, 1) = c.seep_mmhr;
    s->sub_et(1) = c.et_mm;
    s->bmp_sf_equilibrium_sed_conc(1, 1) = 20.0f;
    s->bmp_sf_pond_storage_m3(1, 1) = c.v0;
    s->bmp_sf_pond_sed_conc_mgl(1, 1) = c.c0;
    s->bmp_step_water_mm(1, 1) = c.in_mm;
    s->bmp_step_sed_t(1, 1) = c.sed_in;
    s->hru_day_step_rain(2) = c.rain_mm;  // element k + 1 is step k
    route_sedfil_basin_simple(*s, 1);
    // The inflow reported includes the rain on the pond.
    EXPECT_NEAR(to_m3(s->bmp_step_water_mm(1, 1)), c.in_mm * 10.0 * (100.0 - 0.02) + c.rain_mm * 0.2, 1e-3);
    EXPECT_NEAR(to_m3(s->bmp_step_water_mm(2, 1)), c.out_m3, 2e-3);
    EXPECT_NEAR(to_m3(s->bmp_step_water_mm(3, 1)), c.weir_out_m3, 2e-3);
    EXPECT_NEAR(s->bmp_step_sed_t(2, 1), c.sed_out, 2e-7);
    EXPECT_NEAR(s->bmp_step_sed_t(3, 1), c.sed_over, 2e-8);
    if (c.end_storage >= 0.0) {
      EXPECT_NEAR(s->bmp_sf_pond_storage_m3(1, 1), c.end_storage, 1e-6);
    }
  }
}

}  // namespace
}  // namespace zelm

namespace zelm {
namespace {

TEST(SandFilter, TheFirstStepFollowsTheInfiltrationDrainageAndFiltrationFormulas) {
  // One hourly step of a 100 m2 filter, 80 % of it filtering, 400 mm of medium at porosity
  // 0.4 (pores Vp = 12.8 m3), 500 mm of ponding, 4.8 mm/day of evaporation, on a 100 ha
  // subbasin; worked by a short script from: the Rawls and Brakensiek suction for 100 % sand
  // (psi = 49.209 mm at 0.4); Green and Ampt F = F' + K dh + S ln((F + S)/(F' + S)),
  // S = h0 + psi, rate K (S/F + 1); drainage G/Vp K dh Af ff, Darcy (h0 + Lf)/Lf K dh Af ff,
  // the pipe's orifice capacity; the Yao filter removal 1 - exp(-1.5 (1 - phi) alpha eta
  // Lf/dg) with the interception, gravity and diffusion terms at 0.75 T + 5 = 17 deg C (5 deg C
  // in the later steps). The same script carries the state through the day's 24 steps for
  // the water and sediment left at its end (the pores refill from the ponded water when the
  // medium is saturated, the wetting front restarts at 0 in a step without infiltration, a
  // step without inflow takes its concentration over the chamber's water of the last wet step).
  struct Case {
    const char* name;
    float ksat, pipe_mm, particle_mm, attach, p0, g0, d0, f0, m0, in_mm, rain_mm, sed_in;
    double drained, over, sed_out, sed_over, p_end, g_end, m_end;
    int step_minutes = 60;
  };
  const Case cases[] = {
      // F 10 -> 96.889 mm, I = 4.3941, G = 8.3941 < Vp: D = G/Vp K dh Af ff = 1.04926 (under D' = 20).
      {"unsaturated, drains by its pore water", 20.0f, 0.0f, 0.005f, 0.001f, 2.0f, 4.0f, 20.0f, 10.0f, 2e-4f, 0.01f, 0.0f,
       1e-3f, 1.049265, 0.0, 4.929998e-05, 0.0, 0.0, 0.8126452, 3.654133e-04},
      // The same with D' = 0.3: the drainage keeps the previous step's 0.3 m3.
      {"unsaturated, drains no faster than before", 20.0f, 0.0f, 0.005f, 0.001f, 2.0f, 4.0f, 0.3f, 10.0f, 2e-4f, 0.01f, 0.0f,
       1e-3f, 0.3, 0.0, 1.409558e-05, 0.0, 0.0, 0.8280134, 3.884774e-04},
      // 11.5 m3 of pore water and the infiltration fill the pores past Vp: D = G/Vp K dh Af ff.
      {"unsaturated, infiltration overfills the pores", 20.0f, 0.0f, 0.005f, 0.001f, 20.0f, 11.5f, 0.0f, 10.0f, 2e-4f,
       0.01f, 0.0f, 1e-3f, 2.165038, 0.0, 3.921773e-05, 0.0, 0.0, 3.103089, 1.759914e-04},
      // Darcy (399.99 + 400)/400 x 100 x 0.08 = 15.9998; v = 0.00556 cm/s, eta = 0.11083.
      {"saturated, gravity settling on the grains", 100.0f, 0.0f, 0.005f, 0.05f, 30.0f, 12.8f, 1.0f, 0.0f, 1e-3f, 0.01f, 0.0f,
       2e-3f, 15.9998, 0.0, 6.631066e-05, 0.0, 0.0, 0.0, 2.014603e-04},
      // 1 um particles: the diffusion term is a third of eta = 0.0061575.
      {"saturated, fine particles diffuse", 100.0f, 0.0f, 0.001f, 0.05f, 30.0f, 12.8f, 1.0f, 0.0f, 1e-3f, 0.01f, 0.0f,
       2e-3f, 15.9998, 0.0, 7.860329e-04, 0.0, 0.0, 0.0, 2.014603e-04},
      // No inflow, no ponding: D = K dh Af ff G'/Vp = 0.75; v < 0.001 cm/s, eta = 0.99.
      {"pore water drains alone", 20.0f, 0.0f, 0.005f, 0.001f, 0.0f, 6.0f, 0.0f, 0.0f, 5e-4f, 0.0f, 0.0f, 0.0f, 0.75, 0.0,
       3.915194e-05, 0.0, 0.0, 0.2434134, 1.848907e-04},
      // A 5 mm pipe under 6/80/0.4 = 187.5 mm passes 0.0813040 m3 in the hour.
      {"pore water drains through a small pipe", 20.0f, 5.0f, 0.005f, 0.001f, 0.0f, 6.0f, 0.0f, 0.0f, 5e-4f, 0.0f, 0.0f,
       0.0f, 0.08130401, 0.0, 4.24428e-06, 0.0, 0.0, 4.201289, 3.69788e-04},
      // 60.198 m3 on 100 m2 (0.2 of it rain) spills 10.198 above 500 mm with the inflow's 0.004 t /
      // 20.198 m3; a
      // 20 mm pipe under 874.5 mm of head passes 2.54881 of the 18 m3 Darcy flow.
      {"overflow above the ponding depth, a pipe-limited drain", 100.0f, 20.0f, 0.005f, 0.001f, 40.0f, 12.8f, 0.0f,
       0.0f, 0.0f, 0.02f, 2.0f, 4e-3f, 2.548809, 10.198, 5.035035e-05, 0.002019606, 0.0, 12.75309, 4.061108e-04},
      // Half-hour steps: D = K dh Af ff G'/Vp = 0.375; the wetting front and the drainage of
      // the first case over half the time.
      {"pore water drains alone in half an hour", 20.0f, 0.0f, 0.005f, 0.001f, 0.0f, 6.0f, 0.0f, 0.0f, 5e-4f, 0.0f,
       0.0f, 0.0f, 0.375, 0.0, 1.957597e-05, 0.0, 0.0, 1.274858, 2.23902e-04, 30},
      {"unsaturated in half an hour", 20.0f, 0.0f, 0.005f, 0.001f, 2.0f, 4.0f, 20.0f, 10.0f, 2e-4f, 0.01f, 0.0f, 1e-3f,
       0.4281077, 0.0, 2.011476e-05, 0.0, 0.0, 4.191155, 4.78981e-04, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = basin_store();
    s->bmp_sf_filter_area_m2(1, 1) = 100.0f;
    s->bmp_sf_filter_frac(1, 1) = 0.8f;
    s->bmp_sf_max_ponding_mm(1, 1) = 500.0f;
    s->bmp_sf_filter_depth_mm(1, 1) = 400.0f;
    s->bmp_sf_filter_ksat_mmhr(1, 1) = c.ksat;
    s->bmp_sf_porosity(1, 1) = 0.4f;
    s->bmp_sf_orifice_flag(1, 1) = c.pipe_mm > 0.0f ? 1 : 0;
    s->bmp_sf_filter_pipe_mm(1, 1) = c.pipe_mm;
    s->bmp_sf_particle_dia_mm(1, 1) = c.particle_mm;
    s->bmp_sf_grain_dia_mm(1, 1) = 0.762f;
    s->bmp_sf_particle_density(1, 1) = 1.5f;
    s->bmp_sf_attach_eff(1, 1) = c.attach;
    s->run_step_minutes = c.step_minutes;
    s->sub_et(1) = 4.8f;
    s->sub_step_tmp(1, 1) = 16.0f;
    s->bmp_sf_filter_ponded_m3(1, 1) = c.p0;
    s->bmp_sf_filter_pore_water_m3(1, 1) = c.g0;
    s->bmp_sf_filter_drain_m3(1, 1) = c.d0;
    s->bmp_sf_filter_cum_inf_mm(1, 1) = c.f0;
    s->bmp_sf_filter_sed_t(1, 1) = c.m0;
    s->bmp_step_water_mm(1, 1) = c.in_mm;
    s->bmp_step_sed_t(1, 1) = c.sed_in;
    s->hru_day_step_rain(2) = c.rain_mm;
    route_sedfil_basin_full(*s, 1);
    const auto m3 = [](double mm) { return mm * 10.0 * (100.0 - 100.0 / 10000.0); };
    EXPECT_NEAR(m3(s->bmp_step_water_mm(1, 1)), c.in_mm * 10.0 * (100.0 - 0.01) + c.rain_mm * 0.1, 1e-3);
    EXPECT_NEAR(m3(s->bmp_step_water_mm(2, 1)), c.drained, 2e-4 * c.drained + 1e-5);
    EXPECT_NEAR(m3(s->bmp_step_water_mm(3, 1)), c.over, 1e-3);
    EXPECT_NEAR(s->bmp_step_sed_t(2, 1), c.sed_out, 2e-4 * c.sed_out);
    EXPECT_NEAR(s->bmp_step_sed_t(3, 1), c.sed_over, 1e-8);
    EXPECT_NEAR(s->bmp_sf_filter_ponded_m3(1, 1), c.p_end, 1e-4);
    EXPECT_NEAR(s->bmp_sf_filter_pore_water_m3(1, 1), c.g_end, 2e-4 * c.g_end + 1e-5);
    EXPECT_NEAR(s->bmp_sf_filter_sed_t(1, 1), c.m_end, 1e-3 * c.m_end + 1e-10);
    EXPECT_EQ(s->bmp_sf_filter_cum_inf_mm(1, 1), 0.0f);  // the day ends without infiltrating
  }
}

}  // namespace
}  // namespace zelm

namespace zelm {
namespace {

TEST(RetentionIrrigationBasin, TheFirstStepFollowsTheOverflowLossAndSettlingFormulas) {
  // A 100 m2, 1000 m3, 2 m deep basin on a 100 ha subbasin, hourly steps, worked by hand:
  // seepage s Ab/1e3/60 dt, evaporation coef Ab PET/1e3/1440 dt, settling toward 12 mg/L,
  // c = 12 + (c - 12) exp(-min(134.8, 41.1 Dw^-0.999)/n) with Dw = V/(Vc/Db).
  struct Case {
    const char* name;
    float v0, c0, in_mm, rain_mm, sed_in, pumped;
    double over, sed_over, pumped_sed, last_seep, end_storage;
  };
  const Case cases[] = {
      // V = 500 + 19.998 + 0.5 = 520.498 at 211.34 mg/L; 20 pumped, 1 seeps, 0.08 evaporates:
      // Dw = 499.418/500 = 0.99884 m, c = 12 + 199.34 e^(-41.148/24) = 47.8914.
      {"settles at the depth's rate", 500.0f, 200.0f, 0.02f, 5.0f, 0.01f, 20.0f, 0.0, 0.0, 20.0 * 47.89143e-6, 1.0, -1.0},
      // 88.92 m3 left, Dw = 0.178 m: the rate is capped, c = 12 + 288 e^(-134.8/24) = 13.0474.
      {"a shallow basin settles at the capped rate", 100.0f, 300.0f, 0.0f, 0.0f, 0.0f, 10.0f, 0.0, 0.0,
       10.0 * 13.04738e-6, 1.0, -1.0},
      // 990 + 29.997 overflows 19.997 m3 with the inflow's 0.006 t / 29.997 m3; the 1000 m3 left
      // hold 0.0495 + 0.006 - 0.0040 t (49.5 mg/L), 5 m3 are pumped, 1.08 m3 lost, Dw = 1.98784:
      // c = 12 + 37.5 e^(-20.686/24) = 28.6803.
      {"overflows with the inflow's concentration", 990.0f, 50.0f, 0.03f, 0.0f, 0.006f, 5.0f, 19.997,
       0.006 * 19.997 / 29.997, 5.0 * 28.68026e-6, 1.0, -1.0},
      // 0.5 m3 and 1 m3 of seepage a step: the basin seeps dry in the first step.
      {"an almost empty basin seeps dry", 0.5f, 50.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0, 0.0, 0.0, 0.0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = basin_store();
    s->bmp_ri_area_m2(1, 1) = 100.0f;
    s->bmp_ri_capacity_m3(1, 1) = 1000.0f;
    s->bmp_ri_depth_m(1, 1) = 2.0f;
    s->bmp_ri_seep_mmhr(1, 1) = 10.0f;
    s->bmp_ri_evap_coef(1, 1) = 0.8f;
    s->hru_day_pet = 24.0f;
    s->bmp_ri_storage_m3(1, 1) = c.v0;
    s->bmp_ri_sed_t(1, 1) = c.v0 * c.c0 * 1e-6f;
    s->bmp_step_water_mm(1, 1) = c.in_mm;
    s->bmp_step_sed_t(1, 1) = c.sed_in;
    s->hru_day_step_rain(2) = c.rain_mm;
    s->bmp_ri_basin_step_pumped_m3(1, 1) = c.pumped;
    route_retention_irrigation_basin(*s, 1);
    const auto m3 = [](double mm) { return mm * 10.0 * (100.0 - 100.0 / 10000.0); };
    EXPECT_NEAR(m3(s->bmp_step_water_mm(1, 1)), c.in_mm * 10.0 * (100.0 - 0.01) + c.rain_mm * 0.1, 1e-3);
    EXPECT_NEAR(m3(s->bmp_step_water_mm(2, 1)), c.over, 1e-3);
    EXPECT_NEAR(m3(s->bmp_step_water_mm(3, 1)), c.pumped, 1e-3);
    EXPECT_NEAR(s->bmp_step_sed_t(2, 1), c.sed_over, 1e-8);
    EXPECT_NEAR(s->bmp_step_sed_t(3, 1), c.pumped_sed, 2e-4 * c.pumped_sed + 1e-10);
    // The last step loses 10 x 100/1e3 = 1 m3 to seepage and 0.8 x 100 x 24/1e3/24 = 0.08,
    // where the basin still holds that much.
    EXPECT_NEAR(s->bmp_ri_last_seep_m3(1, 1), c.last_seep, 1e-6);
    EXPECT_NEAR(s->bmp_ri_last_evap_m3(1, 1), c.last_seep > 0.0 ? 0.08 : 0.0, 1e-7);
    if (c.end_storage >= 0.0) {
      EXPECT_NEAR(s->bmp_ri_storage_m3(1, 1), c.end_storage, 1e-6);
    }
  }
}

}  // namespace
}  // namespace zelm
