// The HRU period sums: which table a day goes into, the pesticide loads and the scrubbed
// watershed values.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "land/subbasin_command.hpp"
#include "land_fixture.hpp"
#include "state/state.hpp"

namespace zelm {
namespace {

// Every pass prints its watershed lines (the later passes to "output2.std"), the forecast
// period's included, so every one of them fills the watershed day; the forecast period also
// fills its own sums.
TEST(PeriodSums, EveryPassFillsTheWatershedDayAndTheForecastAlsoItsOwnSums) {
  struct Case {
    const char* what;
    int pass, forecast;
    float watershed_wyld, forecast_wyld;
    int forecast_days;
  };
  for (const Case c : {Case{"first pass", 1, 0, 0.5f, 0.0f, 0}, Case{"later pass", 2, 0, 0.5f, 0.0f, 0},
                       Case{"forecast", 2, 1, 0.5f, 0.5f, 1}}) {
    SCOPED_TRACE(c.what);
    auto s = testing::land_store({.subbasins = 1, .hrus_per_subbasin = 2});
    s->pass_number = c.pass;
    s->forecast_on = c.forecast;
    s->hru_wyld(1) = 1.0f;  // HRU 1 is half of the watershed
    s->current_hru = 1;
    accumulate_hru_period_sums(*s);
    EXPECT_FLOAT_EQ(s->wshd_day_values(6), c.watershed_wyld);
    EXPECT_FLOAT_EQ(s->wshd_forecast_sums(12), c.forecast_wyld);
    EXPECT_EQ(s->wshd_forecast_day_count, c.forecast_days);
    EXPECT_FLOAT_EQ(s->acc_hru_month(10, 1), 1.0f);
  }
}

TEST(PeriodSums, ANotANumberIsPrintedAsZeroButStaysInTheHrusState) {
  auto s = testing::land_store();
  s->hru_latq(1) = std::numeric_limits<float>::quiet_NaN();
  accumulate_hru_period_sums(*s);
  EXPECT_EQ(s->wshd_day_values(4), 0.0f);
  EXPECT_TRUE(std::isnan(s->hru_latq(1)));
  EXPECT_TRUE(std::isnan(s->acc_hru_month(5, 1)));
}

TEST(PeriodSums, PesticideLoadsOnlyForAnHruWithPesticide) {
  for (const int flag : {0, 1}) {
    SCOPED_TRACE(flag);
    auto s = testing::land_store();
    s->pst_used_count = 1;
    s->hru_pest_flag(1) = flag;
    s->hru_pest_surq(1, 1) = 0.002f;  // kg/ha
    s->hru_pest_sed(1, 1) = 0.001f;
    accumulate_hru_period_sums(*s);
    // mg over the HRU's 100 ha
    EXPECT_FLOAT_EQ(s->hru_pest_yield(1, 1, 1), flag * 0.002f * 1e6f * 100.0f);
    EXPECT_FLOAT_EQ(s->hru_pest_yield(1, 3, 1), flag * 0.003f * 1e6f);
    EXPECT_FLOAT_EQ(s->wshd_day_pest_values(1, 2), flag * 0.001f * 1e6f);
  }
}

TEST(SubbasinLoads, LoadsAreFlooredAndATraceOfLateralNitrateBecomesZero) {
  auto s = testing::land_store();
  s->sub_hru_index = 1;
  s->hru_no3_latq(1) = 5e-7f;
  s->hru_orgn(1) = 0.0f;
  s->hru_no3_gw(1) = 0.25f;
  sum_hru_into_subbasin(*s);
  EXPECT_EQ(s->hru_no3_latq(1), 0.0f);
  EXPECT_EQ(s->hru_orgn(1), 1e-12f);
  EXPECT_EQ(s->hru_no3_gw(1), 0.25f);
  EXPECT_NEAR(s->hyd_day(6, 1), 0.25f * 100.0f, 1e-4f);  // kg over the 100 ha
}

}  // namespace
}  // namespace zelm
