// Curve numbers of an HRU from its average-moisture value, and the curve number of the day.
#include <gtest/gtest.h>

#include <cmath>

#include "../input/hru_fixture.hpp"
#include "land/curve_number.hpp"

namespace zelm {
namespace {

class CurveNumber : public ::testing::Test {
 protected:
  void SetUp() override {
    s = testing::reader_state({.subbasins = 1, .hrus = 1});
    s->hru_fc_mm(1) = 300.0f;
    s->hru_ul_mm(1) = 500.0f;
    s->bsn_cn_retention_factor = 1.0f;
    s->bsn_cn_frozen_coef = 0.000862f;
    s->sol_tmp(2, 1) = 10.0f;
  }
  // The day's curve number at profile water sw.
  float day_cn(float sw) {
    s->sol_sw(1) = sw;
    update_daily_curve_number(*s);
    return s->hru_daily_cn(1);
  }
  std::unique_ptr<State> s;
};

float retention(float cn) { return 254.0f * (100.0f / cn - 1.0f); }

TEST_F(CurveNumber, DryAndWetConditionsOfCn98) {
  // Worked by hand: c2 = 2, CN1 = 98 - 40 / (2 + exp(2.4058)) = 94.94, CN3 = 98 exp(0.013458) = 99.33.
  set_curve_number(*s, 98.0f, 1);
  EXPECT_EQ(s->hru_cn2(1), 98.0f);
  EXPECT_NEAR(s->hru_cn1(1), 94.94f, 0.01f);
  EXPECT_NEAR(s->hru_cn3(1), 99.33f, 0.01f);
  EXPECT_NEAR(s->hru_cn_smax_mm(1), retention(94.94f), 0.05f);
}

TEST_F(CurveNumber, LowCurveNumbersKeepADryValueOfAtLeastFourTenths) {
  struct Case {
    float cn2, cn1;
  };
  // CN2 30: the dry formula gives 10.04, below 0.4 x 30; CN2 60 is above the floor.
  for (const Case c : {Case{30.0f, 12.0f}, Case{60.0f, 60.0f - 800.0f / (40.0f + std::exp(2.533f - 2.544f))}}) {
    SCOPED_TRACE(c.cn2);
    set_curve_number(*s, c.cn2, 1);
    EXPECT_NEAR(s->hru_cn1(1), c.cn1, 1e-3f);
    EXPECT_GT(s->hru_cn_smax_mm(1), 0.0f);
  }
}

TEST_F(CurveNumber, PlantEtRetentionStartsAtNineTenthsAndFollowsTheLargestRetention) {
  s->hru_cn_retention_et_mm(1) = 7.0f;  // whatever it held
  set_curve_number(*s, 75.0f, 1);
  const float smax75 = s->hru_cn_smax_mm(1);
  EXPECT_FLOAT_EQ(s->hru_cn_retention_et_mm(1), 0.9f * smax75);

  s->year_index = 1;
  s->hru_cn_retention_et_mm(1) = 50.0f;
  set_curve_number(*s, 75.0f, 1);
  EXPECT_NEAR(s->hru_cn_retention_et_mm(1), 50.0f, 1e-3f);
  set_curve_number(*s, 85.0f, 1);
  EXPECT_NEAR(s->hru_cn_retention_et_mm(1), 50.0f * s->hru_cn_smax_mm(1) / smax75, 1e-3f);

  // Without an earlier set there is nothing to rescale from: the value is kept, never 0 / 0.
  s->hru_cn1(1) = 0.0f;
  s->hru_cn_retention_et_mm(1) = 7.0f;
  set_curve_number(*s, 85.0f, 1);
  EXPECT_EQ(s->hru_cn_retention_et_mm(1), 7.0f);
}

TEST_F(CurveNumber, TheDayFollowsTheProfileWater) {
  set_curve_number(*s, 75.0f, 1);
  const float cn1 = s->hru_cn1(1), cn3 = s->hru_cn3(1);
  const float ceiling = 25400.0f / 257.0f;  // the 3 mm floor of the retention
  EXPECT_NEAR(ceiling, 98.83f, 0.01f);
  struct Case {
    const char* what;
    float sw, cn;
  };
  for (const Case c : {Case{"dry: the whole retention", 0.0f, cn1}, Case{"field capacity: the wet value", 300.0f, cn3},
                       Case{"saturation: 2.54 mm, floored at 3", 500.0f, ceiling}}) {
    SCOPED_TRACE(c.what);
    EXPECT_NEAR(day_cn(c.sw), c.cn, 0.02f);
    EXPECT_EQ(s->hru_sw_init(1), c.sw);
  }
  // Between field capacity and saturation the day's value lies between them.
  const float between = day_cn(400.0f);
  EXPECT_GT(between, cn3);
  EXPECT_LT(between, ceiling);
}

TEST_F(CurveNumber, FrozenSoilAndThePlantEtMethod) {
  set_curve_number(*s, 75.0f, 1);
  const float ceiling = 25400.0f / 257.0f;
  s->sol_tmp(2, 1) = -1.0f;
  EXPECT_NEAR(day_cn(500.0f), ceiling, 1e-3f);  // frozen wet soil keeps almost no retention
  const float smax = s->hru_cn_smax_mm(1);
  const float frozen_dry = smax * (1.0f - std::exp(-0.000862f * smax));
  EXPECT_NEAR(day_cn(0.0f), 25400.0f / (std::max(frozen_dry, 3.0f) + 254.0f), 1e-3f);
  s->sol_tmp(2, 1) = 0.0f;  // 0 deg C is frozen, half a degree is not
  EXPECT_NEAR(day_cn(0.0f), 25400.0f / (std::max(frozen_dry, 3.0f) + 254.0f), 1e-3f);
  s->sol_tmp(2, 1) = 0.5f;
  EXPECT_NEAR(day_cn(0.0f), s->hru_cn1(1), 0.02f);

  s->sol_tmp(2, 1) = 5.0f;
  s->bsn_cn_method = 1;
  s->hru_cn_retention_et_mm(1) = 100.0f;
  EXPECT_NEAR(day_cn(0.0f), 25400.0f / 354.0f, 1e-3f);  // the profile water plays no part
  s->hru_cn_retention_et_mm(1) = 1.0f;
  EXPECT_NEAR(day_cn(0.0f), ceiling, 1e-3f);
}

}  // namespace
}  // namespace zelm
