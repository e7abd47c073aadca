#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "io/file_table.hpp"
#include "io/text_output.hpp"
#include "output/period_writers.hpp"
#include "output/record_columns.hpp"
#include "reservoir_fixture.hpp"
#include "route/irrigation.hpp"
#include "route/reservoir.hpp"
#include "route/routing.hpp"
#include "state/state.hpp"

namespace zelm {
namespace {

using testing::reservoir_store;
using testing::set_inflow;

std::vector<std::string> records_of(const std::string& text) {
  std::vector<std::string> r;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);)
    if (l.rfind("RES   ", 0) == 0) r.push_back(l);
  return r;
}

double column(const std::string& record, int c) {
  return std::stod(record.substr(res_value_start(c) - 1, 12));
}

TEST(ReservoirCommand, TheOutflowCarriesTheInflowsTemperatureOxygenBacteriaAndMetals) {
  for (int steps : {0, 4}) {
    SCOPED_TRACE(steps);
    auto s = reservoir_store(steps);
    s->res_volume_m3(1) = 1.2e6f;  // releases 50 000 m3
    set_inflow(*s, hyd::water, 20000.0f);
    s->hyd_day(hyd::temperature, 1) = 14.0f;
    for (int k = 1; k <= steps; ++k) s->hyd_step(hyd::temperature, 1, k) = 14.0f;
    set_inflow(*s, hyd::cbod, 40.0f);   // 2 mg/L
    set_inflow(*s, hyd::disox, 160.0f);  // 8 mg/L
    for (int p = hyd::bactp; p <= hyd::cmetal3; ++p) set_inflow(*s, p, 3.0f * p);
    set_inflow(*s, hyd::sediment, 8.0f);
    set_inflow(*s, hyd::silt, 8.0f);
    for (int p : {hyd::orgn, hyd::orgp, hyd::no3, hyd::minp, hyd::solpst, hyd::nh4, hyd::no2})
      set_inflow(*s, p, 100.0f);
    s->res_pst_kd(1) = 0.01f;  // some of the pesticide leaves sorbed
    s->res_sed_conc(1) = s->res_silt_conc(1) = 2e-4f;
    route_through_reservoir(*s);
    const float o = s->hyd_day(hyd::water, 4);
    EXPECT_NEAR(o, 50000.0f, 1.0f);
    EXPECT_FLOAT_EQ(s->hyd_day(hyd::temperature, 4), 14.0f);
    EXPECT_NEAR(s->hyd_day(hyd::cbod, 4), 2e-3f * o, 1e-3f);
    EXPECT_NEAR(s->hyd_day(hyd::disox, 4), 8e-3f * o, 1e-3f);
    for (int p = hyd::bactp; p <= hyd::cmetal3; ++p) EXPECT_FLOAT_EQ(s->hyd_day(p, 4), 3.0f * p);
    EXPECT_GT(s->hyd_day(hyd::silt, 4), 0.0f);
    if (steps == 0) continue;
    // The steps share the day's release evenly, sediment classes included.
    for (int p : {hyd::water, hyd::sediment, hyd::silt, hyd::cbod, hyd::bactp}) {
      double sum = 0.0;
      for (int k = 1; k <= steps; ++k) sum += s->hyd_step(p, 4, k);
      EXPECT_NEAR(sum, s->hyd_day(p, 4), 1e-3 * s->hyd_day(p, 4)) << p;
    }
    EXPECT_FLOAT_EQ(s->hyd_step(hyd::temperature, 4, 2), 14.0f);
    // Every load part of a step is its share of the day; parts 8 to 10 stay empty.
    for (int p : {hyd::orgn, hyd::orgp, hyd::no3, hyd::minp, hyd::solpst, hyd::sorpst, hyd::chla, hyd::nh4,
                  hyd::no2})
      EXPECT_GT(s->hyd_day(p, 4), 0.0f) << p;
    for (int k = 1; k <= steps; ++k)
      for (int p = hyd::water; p <= hyd::gravel; ++p) {
        const float want = p >= 8 && p <= 10 ? 0.0f : s->hyd_day(p, 4) / steps;
        EXPECT_NEAR(s->hyd_step(p, 4, k), want, 1e-6f * std::fabs(want)) << p << " step " << k;
      }
  }
}

// The operating date in June 2001: in operation from the first day of its start month on.
TEST(ReservoirCommand, OperatesFromItsStartMonthOfItsStartYearOn) {
  const struct {
    int year, month;
    bool operates;
  } cases[] = {{2000, 12, true}, {2001, 1, true}, {2001, 6, true}, {2001, 7, false}, {2002, 1, false},
               {2002, 6, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.year) + "/" + std::to_string(c.month));
    auto s = reservoir_store();
    s->res_start_year(1) = c.year;
    s->res_start_month(1) = c.month;
    s->res_volume_m3(1) = 1.2e6f;  // releases 50 000 m3 when operating
    set_inflow(*s, hyd::water, 1000.0f);
    route_through_reservoir(*s);
    EXPECT_NEAR(s->hyd_day(hyd::water, 4), c.operates ? 50000.0f : 1000.0f, 0.5f);
  }
}

// The whole command: V end = V start - irrigation taken + transfers + precipitation + inflow
// - evaporation - seepage - outflow - (1 - return share) x withdrawal, and the sediment
// settled + out + stored = start + in, daily and sub-daily.
TEST(ReservoirCommand, WaterAndSedimentBalanceOfTheDay) {
  for (int steps : {0, 4}) {
    SCOPED_TRACE(steps);
    auto s = reservoir_store(steps);
    s->res_volume_m3(1) = 1.3e6f;
    s->res_sed_conc(1) = s->res_silt_conc(1) = 1e-4f;
    s->sub_precip(1) = 8.0f;
    for (int k = 1; k <= steps; ++k) s->sub_step_precip(1, k) = 2.0f;
    s->sub_pet(1) = 5.0f;
    s->res_bottom_conductivity(1) = 0.2f;
    s->res_withdrawal_m3(6, 1) = 20000.0f;
    s->res_withdrawal_return_frac(1) = 0.4f;
    set_inflow(*s, hyd::water, 120000.0f);
    set_inflow(*s, hyd::sediment, 30.0f);
    set_inflow(*s, hyd::clay, 30.0f);
    s->hyd_pending_transfer(hyd::water, 1) = 7000.0f;  // joins the day and its steps
    s->hyd_pending_transfer(hyd::sediment, 1) = 2.0f;
    s->hyd_pending_transfer(hyd::clay, 1) = 2.0f;
    s->irrsc(1) = s->hru_auto_irr_source(1) = 2;
    s->irrno(1) = s->hru_auto_irr_source_no(1) = 1;
    s->hru_auto_irr_trigger(1) = 0.9f;
    s->hru_auto_irr_trigger_type(1) = 1;
    s->hru_water_stress_factor(1) = 0.5f;
    s->hru_auto_irr_max(1) = 10.0f;
    s->hru_auto_irr_eff(1) = 0.8f;
    const double v0 = s->res_volume_m3(1), irrigation = 10.0 * 100.0 * 10.0 / 0.8;
    // The irrigation water takes its suspended sediment along before the balance starts.
    const double sed0 = (v0 - irrigation) * s->res_sed_conc(1);
    route_through_reservoir(*s);
    EXPECT_NEAR(s->hru_irr_mm(1), 10.0f, 1e-4f);
    EXPECT_NEAR(s->res_day_inflow_m3, 127000.0f, 0.5f);
    const double v = s->res_volume_m3(1);
    EXPECT_NEAR(v, v0 - irrigation + s->res_day_precip_m3 + 127000.0 - s->res_day_evap_m3 - s->res_day_seepage_m3 -
                       s->res_day_outflow_m3 - 0.6 * 20000.0,
                1e-6 * v0);
    EXPECT_NEAR(s->res_day_sed_settled_t + s->res_day_sed_out_t + v * s->res_sed_conc(1), sed0 + 32.0, 1e-4 * (sed0 + 32.0));
    EXPECT_NEAR(s->hyd_day(hyd::water, 4), s->res_day_outflow_m3, 1e-3f);
  }
}

// Under sub-daily routing the command balances step by step: a daily outflow file gives one
// record a step, 0.5, 1, 1.5 and 2 m3/s for a quarter of the day each, 108 000 m3.
TEST(ReservoirCommand, UnderSubdailyRoutingTheBalanceRunsStepByStep) {
  auto s = reservoir_store(4);
  s->res_outflow_method(1) = 3;
  s->files.open_text_input(FileRole::reservoir_daily_outflow, 1, "res.day",
                           testing::outflow_file({0.5, 1.0, 1.5, 2.0, 9.0}));
  route_through_reservoir(*s);
  EXPECT_EQ(s->files.input(FileRole::reservoir_daily_outflow, 1).line_number(), 4);
  EXPECT_NEAR(s->hyd_day(hyd::water, 4), 108000.0f, 0.5f);
}

TEST(ReservoirCommand, SeepageRechargesTheShallowAquiferOfItsOwnSubbasin) {
  auto s = reservoir_store();
  s->res_bottom_conductivity(1) = 0.5f;  // 1200 m3 a day over 10 ha
  route_through_reservoir(*s);
  ASSERT_FLOAT_EQ(s->res_day_seepage_m3, 1200.0f);
  // Subbasin 1 covers 150 ha: 0.8 mm under each of its HRUs, whatever their size.
  EXPECT_NEAR(s->hru_sa_st(1), 0.8f, 1e-5f);
  EXPECT_NEAR(s->hru_sa_st(2), 0.8f, 1e-5f);
  EXPECT_EQ(s->hru_sa_st(3), 0.0f);
  // Spread over the subbasin the depth holds the seepage.
  EXPECT_NEAR(s->hru_sa_st(1) * s->wshd_area_ha * s->sub_wshd_frac(1) * 10.0f, 1200.0f, 1e-2f);

  // A subbasin without area has no aquifer depth to raise.
  auto t = reservoir_store();
  t->res_bottom_conductivity(1) = 0.5f;
  t->sub_wshd_frac(1) = 0.0f;
  route_through_reservoir(*t);
  EXPECT_EQ(t->hru_sa_st(1), 0.0f);
  EXPECT_EQ(t->hru_sa_st(2), 0.0f);
}

TEST(ReservoirCommand, InflowSedimentBelow1e6TonnesIsClearedInTheSlotItself) {
  auto s = reservoir_store();
  s->hyd_day(hyd::sediment, 1) = 5e-7f;
  route_through_reservoir(*s);
  EXPECT_EQ(s->hyd_day(hyd::sediment, 1), 0.0f);
  EXPECT_EQ(s->res_day_sed_in_t, 0.0f);
}

// Irrigation from the reservoir: the HRUs whose source was this reservoir, in number order,
// from the water the earlier ones left.
struct ReservoirIrrigationCase {
  const char* name;
  std::function<void(State&)> setup;
  float mm1, mm2;        // applied to HRUs 1 (100 ha) and 2 (50 ha)
  float volume_after;
};

TEST(IrrigateHrusFromReservoir, Cases) {
  const auto auto_irrigating = [](State& s, int h) {
    s.irrsc(h) = 2;
    s.irrno(h) = 1;
    s.hru_auto_irr_source(h) = 2;
    s.hru_auto_irr_source_no(h) = 1;
    s.hru_auto_irr_trigger(h) = 0.9f;
    s.hru_auto_irr_trigger_type(h) = 1;
    s.hru_water_stress_factor(h) = 0.5f;
    s.hru_auto_irr_max(h) = 25.0f;
    s.hru_auto_irr_eff(h) = 1.0f;
  };
  const ReservoirIrrigationCase cases[] = {
      {"automatic", [&](State& s) { auto_irrigating(s, 1); }, 25.0f, 0.0f, 9.0e5f - 25000.0f},
      {"an efficiency of 0.5 takes twice the volume",
       [&](State& s) {
         auto_irrigating(s, 1);
         s.hru_auto_irr_eff(1) = 0.5f;
       },
       25.0f, 0.0f, 9.0e5f - 50000.0f},
      {"automatic wins over a pending operation",
       [&](State& s) {
         auto_irrigating(s, 1);
         s.hru_irr_op_today(1) = 1;
         s.hru_irr_op_amt(1) = 5.0f;
       },
       25.0f, 0.0f, 9.0e5f - 25000.0f},
      {"a scheduled operation of no depth fills to field capacity, as far as the water goes",
       [&](State& s) {
         auto_irrigating(s, 1);
         s.res_volume_m3(1) = 60000.0f;
         s.hru_water_stress_factor(1) = 1.0f;
         s.hru_irr_op_today(1) = 1;
         s.hru_irr_op_source(1) = 2;
         s.hru_irr_op_source_no(1) = 1;
         s.hru_fc_mm(1) = 100.0f;
       },
       60.0f, 0.0f, 0.0f},
      {"lower numbers first when water is short",
       [&](State& s) {
         auto_irrigating(s, 1);
         auto_irrigating(s, 2);
         s.res_volume_m3(1) = 30000.0f;
       },
       25.0f, 10.0f, 0.0f},
      {"an HRU drawing elsewhere is not served",
       [&](State& s) {
         auto_irrigating(s, 1);
         s.irrno(1) = 2;
       },
       0.0f, 0.0f, 9.0e5f},
      {"served by the source it had, whatever today's decision names",
       [&](State& s) {
         auto_irrigating(s, 1);
         s.hru_auto_irr_source_no(1) = 2;
       },
       25.0f, 0.0f, 9.0e5f - 25000.0f},
      {"an empty reservoir irrigates nothing",
       [&](State& s) {
         auto_irrigating(s, 1);
         s.res_volume_m3(1) = 0.0f;
       },
       0.0f, 0.0f, 0.0f},
  };
  for (const ReservoirIrrigationCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = reservoir_store();
    c.setup(*s);
    irrigate_hrus_from_reservoir(*s);
    EXPECT_NEAR(s->hru_irr_mm(1), c.mm1, 1e-3f);
    EXPECT_NEAR(s->hru_irr_mm(2), c.mm2, 1e-3f);
    EXPECT_NEAR(s->res_volume_m3(1), c.volume_after, 0.5f);
    // A scheduled irrigation counts once in the year's operation count.
    const bool scheduled = s->hru_irr_op_today(1) == 1 && s->hru_water_stress_factor(1) >= 0.9f && c.mm1 > 0.0f;
    EXPECT_EQ(s->hru_irr_counter(1), scheduled ? 1 : 0);
  }
}

// The last of the two reservoirs serves the HRUs that draw on it like the first.
TEST(IrrigateHrusFromReservoir, TheLastReservoirServesItsHrus) {
  auto s = reservoir_store();
  testing::set_current(*s, {3, 4, 2, 1});
  s->res_volume_m3(2) = 9.0e5f;
  s->irrsc(1) = s->hru_auto_irr_source(1) = 2;
  s->irrno(1) = s->hru_auto_irr_source_no(1) = 2;
  s->hru_auto_irr_trigger(1) = 0.9f;
  s->hru_auto_irr_trigger_type(1) = 1;
  s->hru_water_stress_factor(1) = 0.5f;
  s->hru_auto_irr_max(1) = 25.0f;
  irrigate_hrus_from_reservoir(*s);
  EXPECT_NEAR(s->hru_irr_mm(1), 25.0f, 1e-3f);
  EXPECT_NEAR(s->res_volume_m3(2), 9.0e5f - 25000.0f, 0.5f);
  EXPECT_FLOAT_EQ(s->res_volume_m3(1), 9.0e5f);
}

TEST(IrrigateHrusFromReservoir, SettingsPointingElsewhereEndTheServiceFromTheNextDay) {
  // Another kind of source, or another reservoir of the same kind.
  for (const auto& [source, number] : {std::pair{3, 1}, std::pair{2, 2}}) {
    SCOPED_TRACE(std::to_string(source) + "/" + std::to_string(number));
    auto s = reservoir_store();
    s->irrsc(1) = 2;
    s->irrno(1) = 1;
    s->hru_auto_irr_source(1) = source;  // neither triggered nor pending: the automatic settings
    s->hru_auto_irr_source_no(1) = number;
    s->hru_auto_irr_runoff_frac(1) = 0.3f;
    irrigate_hrus_from_reservoir(*s);
    EXPECT_EQ(s->irrsc(1), source);
    EXPECT_EQ(s->irrno(1), number);
    EXPECT_FLOAT_EQ(s->hru_cur_irr_runoff_frac(1), 0.3f);
    s->hru_auto_irr_trigger(1) = 0.9f;
    s->hru_auto_irr_trigger_type(1) = 1;
    s->hru_water_stress_factor(1) = 0.5f;
    s->hru_auto_irr_max(1) = 25.0f;
    irrigate_hrus_from_reservoir(*s);
    EXPECT_EQ(s->hru_irr_mm(1), 0.0f);
    EXPECT_FLOAT_EQ(s->res_volume_m3(1), 9.0e5f);
  }
}

// Water taken from the reservoir = water applied to the HRUs / efficiency; a pothole HRU is
// charged the depth its pothole receives.
TEST(IrrigateHrusFromReservoir, WaterTakenBalancesTheWaterApplied) {
  auto s = reservoir_store();
  for (int h = 1; h <= 3; ++h) {
    s->irrsc(h) = s->hru_auto_irr_source(h) = 2;
    s->irrno(h) = s->hru_auto_irr_source_no(h) = 1;
    s->hru_auto_irr_trigger(h) = 10.0f;
    s->hru_auto_irr_trigger_type(h) = 2;
    s->hru_fc_mm(h) = 120.0f;
    s->sol_sw(h) = 60.0f;
    s->hru_auto_irr_max(h) = 20.0f + h;
    s->hru_auto_irr_eff(h) = 0.6f + 0.1f * h;
    s->hru_auto_irr_runoff_frac(h) = 0.2f;
  }
  s->pot_drain_frac(3) = 0.4f;
  const double v0 = s->res_volume_m3(1);
  irrigate_hrus_from_reservoir(*s);
  double needed = 0.0;
  for (int h = 1; h <= 3; ++h) {
    const double applied = h == 3 ? s->pot_volume_mm(h) : s->hru_irr_mm(h) + s->hru_irr_runoff(h);
    EXPECT_NEAR(applied, 20.0 + h, 1e-4) << h;
    needed += applied * s->hru_area_ha(h) * 10.0 / s->hru_auto_irr_eff(h);
  }
  EXPECT_NEAR(v0 - s->res_volume_m3(1), needed, 0.5);
}

TEST(ReservoirCommand, WarmUpYearsRouteButAddNoSumsAndWriteNoLine) {
  auto s = reservoir_store();
  s->year_index = 1;
  s->run_print_code = 1;
  s->pass_number = 1;
  TextOutput& out = s->files.open_memory_output(FileRole::output_rsv, 0, "output.rsv");
  s->res_volume_m3(1) = 1.2e6f;
  route_through_reservoir(*s);
  EXPECT_GT(s->hyd_day(hyd::water, 4), 0.0f);
  for (int e = 1; e <= 41; ++e) EXPECT_EQ(s->acc_res_month(e, 1), 0.0f) << e;
  EXPECT_EQ(out.text(), "");
}

// 30 days of a constant inflow of 86 400 m3 into a full reservoir: "FLOW_INcms" shows 1.0 on
// every day, in the month and in the year; the sum columns of the period are the sums of
// the daily ones.
TEST(ReservoirRecords, PeriodRecordsShowMeanRatesAndSummedAmounts) {
  for (int code : {1, 0}) {
    SCOPED_TRACE(code);
    auto s = reservoir_store();
    s->run_print_code = code;
    s->pass_number = 1;
    TextOutput& out = s->files.open_memory_output(FileRole::output_rsv, 0, "output.rsv");
    s->res_volume_m3(1) = 1.2e6f;
    s->sub_precip(1) = 2.0f;
    double precip = 0.0;
    for (int d = 1; d <= 30; ++d) {
      s->day_of_year = 151 + d;
      set_inflow(*s, hyd::water, 86400.0f);
      route_through_reservoir(*s);
      precip += s->res_day_precip_m3;
    }
    if (code == 1) {
      const auto days = records_of(out.text());
      ASSERT_EQ(days.size(), 30u);
      for (const std::string& r : days) {
        EXPECT_DOUBLE_EQ(column(r, 2), 1.0);
        EXPECT_EQ(r.size(), 19u + 41u * 12u + 5u);  // the year follows the values
        EXPECT_EQ(r.substr(r.size() - 5), " 2001");
      }
      EXPECT_EQ(days[0].substr(0, 19), "RES          1  152");
      continue;
    }
    s->prev_month = 6;
    s->period_days = 30;
    write_reservoir_monthly_records(*s);
    for (int e = 1; e <= 41; ++e) s->acc_res_year(e, 1) = s->acc_res_month(e, 1);
    s->year_first_day = 1;
    s->day_loop_index = 30;
    write_reservoir_annual_records(*s);
    const auto periods = records_of(out.text());
    ASSERT_EQ(periods.size(), 2u);
    EXPECT_EQ(periods[0].substr(0, 19), "RES          1    6");
    EXPECT_EQ(periods[1].substr(0, 19), "RES          1 2001");
    for (const std::string& r : periods) {
      EXPECT_EQ(r.size(), 19u + 41u * 12u);
      EXPECT_DOUBLE_EQ(column(r, 2), 1.0);
      EXPECT_NEAR(column(r, 4), precip, 1e-3 * precip);
      EXPECT_NEAR(column(r, 1), s->res_volume_m3(1), 1e-3 * s->res_volume_m3(1));
    }
  }
}

struct PassCase {
  int variant, pass;
  bool to_output, to_output2;
};

TEST(ReservoirRecords, TheFileOfEachPassAndVariant) {
  const PassCase cases[] = {
      {0, 1, true, false}, {0, 2, false, false}, {1, 1, false, true}, {1, 2, false, true}, {2, 1, true, false},
      {2, 2, false, false},
  };
  for (const PassCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.variant) + "/" + std::to_string(c.pass));
    auto s = reservoir_store();
    s->run_variant = c.variant;
    s->pass_number = c.pass;
    s->run_print_code = 1;
    TextOutput& one = s->files.open_memory_output(FileRole::output_rsv, 0, "output.rsv");
    TextOutput& two = s->files.open_memory_output(FileRole::output2_rsv, 0, "output2.rsv");
    route_through_reservoir(*s);
    EXPECT_EQ(records_of(one.text()).size(), c.to_output ? 1u : 0u);
    EXPECT_EQ(records_of(two.text()).size(), c.to_output2 ? 1u : 0u);
  }
}

// A reservoir that starts in June of 2001 has no records for the months before, but the
// year's record, its means over all the year's days.
TEST(ReservoirRecords, AReservoirStartingMidYear) {
  auto s = reservoir_store();
  s->res_start_year(1) = 2001;
  s->res_start_month(1) = 6;
  s->pass_number = 1;
  TextOutput& out = s->files.open_memory_output(FileRole::output_rsv, 0, "output.rsv");
  s->period_days = 31;
  s->prev_month = 5;
  write_reservoir_monthly_records(*s);
  EXPECT_EQ(records_of(out.text()).size(), 0u);
  s->prev_month = 6;
  s->period_days = 30;
  write_reservoir_monthly_records(*s);
  EXPECT_EQ(records_of(out.text()).size(), 1u);
  s->acc_res_year(1, 1) = 214.0f;  // a rate of 1 m3/s summed over June to December
  s->year_first_day = 1;
  s->day_loop_index = 365;
  write_reservoir_annual_records(*s);
  const auto r = records_of(out.text());
  ASSERT_EQ(r.size(), 2u);
  EXPECT_NEAR(column(r[1], 2), 214.0 / 365.0, 1e-4);
  s->res_start_year(1) = 2002;
  write_reservoir_annual_records(*s);
  EXPECT_EQ(records_of(out.text()).size(), 2u);
}


// One day of a reservoir whose inflow carries every load: each of the 41 period elements and
// each part of the outflow slot holds the quantity its place names. Worked by hand: 300 m3 of
// rain, 120 m3 of evaporation and 240 m3 of seepage on 10 ha leave 1 299 940 m3 before the
// principal release of 50 000 m3; nutrients leave in the share 50 000 / 1 299 940 of the water
// (no settling), half of the 13 t of silt stays in suspension (0.5 m/day over 0.25 m/day).
TEST(ReservoirRecords, EachElementOfTheDaysSumsHoldsItsOwnQuantity) {
  auto s = reservoir_store();
  s->res_volume_m3(1) = 1.2e6f;
  s->sub_precip(1) = 3.0f;
  s->sub_pet(1) = 2.0f;
  s->res_bottom_conductivity(1) = 0.1f;
  s->res_settling_velocity(1) = 0.25f;
  set_inflow(*s, hyd::water, 100000.0f);
  set_inflow(*s, hyd::sediment, 13.0f);
  set_inflow(*s, hyd::silt, 13.0f);
  const int parts[] = {hyd::orgn, hyd::orgp, hyd::no3, hyd::minp, hyd::nh4, hyd::no2};
  for (int i = 0; i < 6; ++i) set_inflow(*s, parts[i], 26.0f * (i + 1));
  set_inflow(*s, hyd::chla, 7.0f);
  set_inflow(*s, hyd::cbod, 200.0f);
  set_inflow(*s, hyd::disox, 900.0f);
  set_inflow(*s, hyd::solpst, 1000.0f);
  set_inflow(*s, hyd::sorpst, 200.0f);
  // Every pesticide path moves something, each a different amount.
  s->res_pst_kd(1) = 0.2f;
  s->res_pst_react_coef(1) = 0.1f;
  s->res_pst_volat_coef(1) = 0.25f;
  s->res_pst_settling_velocity(1) = 0.5f;
  s->res_pst_bed_mg(1) = 3000.0f;
  s->res_pst_resusp_velocity(1) = 0.003f;
  s->res_pst_mixing_velocity(1) = 1e-3f;
  s->res_pst_bed_react_coef(1) = 0.01f;
  s->res_pst_burial_velocity(1) = 3e-4f;
  route_through_reservoir(*s);
  ASSERT_NEAR(s->res_volume_m3(1), 1249940.0f, 0.5f);
  ASSERT_NE(s->res_day_pst_diffuse_mg, 0.0f);
  const double v = 1249940.0;
  const auto conc = [v](double kg) { return kg / (v + 0.1) * 1000.0; };  // mg/L
  const double r = 50000.0 / 1299940.0;
  // Chlorophyll-a from the total P of 156 kg in 1 299 940 m3: 0.551 x 120.0055^0.76 = 20.95775
  // mg/m3, 27.24381 kg.
  const double chla = 27.24381;
  const struct {
    int element;
    double value;
  } expected[] = {
      {1, 100000.0 / 86400.0}, {2, 50000.0 / 86400.0}, {3, 13.0}, {4, 0.25001154}, {5, 5.0002308},
      {6, 1200.0}, {7, s->res_day_pst_react_mg}, {8, s->res_day_pst_volat_mg}, {9, s->res_day_pst_settle_mg},
      {10, s->res_day_pst_resusp_mg}, {11, -s->res_day_pst_diffuse_mg}, {12, s->res_day_pst_bed_react_mg},
      {13, s->res_day_pst_burial_mg}, {14, s->res_day_pst_sol_out_mg + s->res_day_pst_sorb_out_mg},
      {15, s->res_pst_conc_water(1)}, {16, s->res_pst_conc_bed(1)}, {17, 120.0}, {18, 240.0}, {19, 300.0},
      {20, 100000.0}, {21, 50000.0}, {22, 26.0}, {23, 26.0 * r}, {24, 52.0}, {25, 52.0 * r}, {26, 78.0},
      {27, 78.0 * r}, {28, 156.0}, {29, 156.0 * r}, {30, 130.0}, {31, 130.0 * r}, {32, 104.0}, {33, 104.0 * r},
      {34, 7.0}, {35, chla * r}, {36, conc(52.0 * (1 - r))}, {37, conc(104.0 * (1 - r))},
      {38, conc(26.0 * (1 - r))}, {39, conc(78.0 * (1 - r))}, {40, conc(156.0 * (1 - r))},
      {41, conc(130.0 * (1 - r))},
  };
  for (const auto& e : expected) {
    EXPECT_NE(e.value, 0.0) << e.element;
    EXPECT_NEAR(s->acc_res_month(e.element, 1), e.value, 2e-5 * std::fabs(e.value) + 1e-9) << e.element;
  }
  // The outflow slot: the releases, the inflow's CBOD and oxygen concentrations, parts 8 to 10
  // and 29 to 33 empty.
  const struct {
    int part;
    double value;
  } slot[] = {
      {hyd::water, 50000.0}, {hyd::sediment, 0.25001154}, {hyd::orgn, 26.0 * r}, {hyd::orgp, 52.0 * r},
      {hyd::no3, 78.0 * r}, {hyd::minp, 104.0 * r}, {hyd::nh4, 130.0 * r}, {hyd::no2, 156.0 * r},
      {hyd::chla, chla * r}, {hyd::cbod, 100.0}, {hyd::disox, 450.0}, {hyd::silt, 0.25001154},
      {hyd::solpst, s->res_day_pst_sol_out_mg}, {hyd::sorpst, s->res_day_pst_sorb_out_mg},
  };
  for (const auto& p : slot) {
    EXPECT_NE(p.value, 0.0) << p.part;
    EXPECT_NEAR(s->hyd_day(p.part, 4), p.value, 2e-5 * p.value) << p.part;
  }
  for (int p : {8, 9, 10, 29, 30, 31, 32, 33}) EXPECT_EQ(s->hyd_day(p, 4), 0.0f) << p;
}

// The nutrient concentrations divide by the stored water plus 0.1 m3, which shows in a
// reservoir of 2 m3 that releases nothing: 0.3 kg of organic P gives 0.3 / 2.1 x 1000 mg/L.
TEST(ReservoirRecords, ConcentrationsOfASmallStoreDivideByItsWaterPlusATenthOfACubicMetre) {
  auto s = reservoir_store();
  s->res_volume_m3(1) = 2.0f;
  s->res_orgp_kg(1) = 0.3f;
  s->res_minp_kg(1) = 0.5f;
  s->res_orgn_kg(1) = 0.7f;
  s->res_no3_kg(1) = 1.1f;
  s->res_no2_kg(1) = 1.3f;
  s->res_nh3_kg(1) = 1.7f;
  route_through_reservoir(*s);
  ASSERT_FLOAT_EQ(s->res_volume_m3(1), 2.0f);
  ASSERT_EQ(s->res_day_outflow_m3, 0.0f);
  const double expected[] = {142.85714, 238.09524, 333.33333, 523.80952, 619.04762, 809.52381};
  for (int e = 36; e <= 41; ++e) EXPECT_NEAR(s->acc_res_month(e, 1), expected[e - 36], 1e-3) << e;
}

// "DIFFUSEPSTmg" counts the pesticide that diffuses from the water into the bed in every
// record: the daily lines of a month add up to its monthly record (here the bed feeds the
// water, so the column is negative).
TEST(ReservoirRecords, TheDiffusionColumnHasOneSignInDailyAndPeriodRecords) {
  auto s = reservoir_store();
  s->run_print_code = 1;
  s->pass_number = 1;
  TextOutput& out = s->files.open_memory_output(FileRole::output_rsv, 0, "output.rsv");
  s->res_pst_bed_mg(1) = 1.0e6f;
  s->res_pst_mixing_velocity(1) = 1e-4f;
  double daily = 0.0;
  for (int d = 1; d <= 3; ++d) {
    s->day_of_year = 151 + d;
    route_through_reservoir(*s);
    ASSERT_GT(s->res_day_pst_diffuse_mg, 0.0f);
    daily += column(records_of(out.text()).back(), 36);
  }
  EXPECT_LT(daily, 0.0);
  EXPECT_NEAR(daily, s->acc_res_month(11, 1), 1e-3 * std::fabs(daily));
}

}  // namespace
}  // namespace zelm
