// Open-water evaporation and consumptive water use of an HRU.
#include <gtest/gtest.h>

#include "../input/hru_fixture.hpp"
#include "land/soil_column.hpp"

namespace zelm {
namespace {

TEST(WaterHru, OpenWaterAtTwentyDegrees) {
  auto s = testing::reader_state({.subbasins = 1, .hrus = 1});
  s->hru_tmp_av(1) = 20.0f;
  s->hru_solar(1) = 20.0f;
  const float sa = s->hru_sa_st(1) = 12.0f;
  compute_water_hru_et(*s);
  EXPECT_EQ(s->hru_day_albedo, 0.08f);
  // Slope 1.457 kPa/K: 1.28 x 0.92 x 20 / 2.44 x 1.457 / 2.137.
  EXPECT_NEAR(s->hru_day_pet, 6.58f, 0.005f);
  EXPECT_NEAR(s->hru_day_et, 4.61f, 0.005f);
  EXPECT_EQ(s->hru_sa_st(1), sa);  // nothing is taken from any store
}

class ConsumptiveWaterUse : public ::testing::Test {
 protected:
  void SetUp() override {
    s = testing::reader_state({.subbasins = 1, .hrus = 2});
    s->month = 7;
    s->hru_area_ha(1) = 25.0f;
    s->hru_area_ha(2) = 75.0f;
    for (int j = 1; j <= 2; ++j) {
      s->hru_sa_st(j) = 40.0f;
      s->hru_da_st(j) = 60.0f;
      s->pnd_vol_m3(j) = 5000.0f;
    }
  }
  void day(int j) {
    s->current_hru = j;
    apply_consumptive_water_use(*s);
  }
  std::unique_ptr<State> s;
};

TEST_F(ConsumptiveWaterUse, SharesOfOneWithdrawalTakeEqualDepths) {
  // A subbasin withdrawal of 1 (10^4 m3/day) from each aquifer, shared 0.25 and 0.75 by area.
  s->hru_withdrawal_shallow(7, 1) = s->hru_withdrawal_deep(7, 1) = 0.25f;
  s->hru_withdrawal_shallow(7, 2) = s->hru_withdrawal_deep(7, 2) = 0.75f;
  day(1);
  day(2);
  // 10^4 m3 over 100 ha is 10 mm.
  for (int j = 1; j <= 2; ++j) {
    EXPECT_FLOAT_EQ(s->hru_sa_st(j), 30.0f);
    EXPECT_FLOAT_EQ(s->hru_da_st(j), 50.0f);
  }
  EXPECT_EQ(s->hru_wuse_unmet_m3(1) + s->hru_wuse_unmet_m3(2), 0.0f);
}

TEST_F(ConsumptiveWaterUse, WaterBalanceOfTheStores) {
  // Water taken or added = change in the stores; what dry stores cannot give is kept as unmet.
  struct Case {
    const char* name;
    float pond, shallow, deep;
  };
  for (const Case c : {Case{"ordinary", 0.1f, 0.2f, 0.3f}, Case{"pond emptied", 2.0f, 0.0f, 0.0f},
                       Case{"aquifers emptied", 0.0f, 1.5f, 2.0f}, Case{"water brought in", 0.0f, -0.5f, 0.0f},
                       Case{"under a millimetre", 0.0f, 0.02f, 0.0f}}) {
    SCOPED_TRACE(c.name);
    SetUp();
    s->hru_wuse_shallow_mm(1) = 9.0f;  // a value left from before
    s->hru_withdrawal_pond(7, 1) = c.pond;
    s->hru_withdrawal_shallow(7, 1) = c.shallow;
    s->hru_withdrawal_deep(7, 1) = c.deep;
    const float a10 = 250.0f;
    const float before = s->pnd_vol_m3(1) + (s->hru_sa_st(1) + s->hru_da_st(1)) * a10;
    day(1);
    const float after = s->pnd_vol_m3(1) + (s->hru_sa_st(1) + s->hru_da_st(1)) * a10;
    const float asked = (c.pond + c.shallow + c.deep) * 10000.0f;
    EXPECT_NEAR(before - after, asked - s->hru_wuse_unmet_m3(1), 0.5f);
    EXPECT_GE(s->pnd_vol_m3(1), 0.0f);
    EXPECT_GE(s->hru_sa_st(1), 0.0f);
    EXPECT_GE(s->hru_da_st(1), 0.0f);
    EXPECT_EQ(s->hru_wuse_shallow_mm(1), c.shallow < 0.0f ? 20.0f : 0.0f);
  }
}

TEST_F(ConsumptiveWaterUse, ASmallHruTakesItsShareAsADepth) {
  // 1 m3 from each aquifer of a 0.05 ha HRU (0.5 m3 per mm) is 2 mm.
  s->hru_area_ha(1) = 0.05f;
  s->hru_withdrawal_shallow(7, 1) = s->hru_withdrawal_deep(7, 1) = 1e-4f;
  day(1);
  EXPECT_NEAR(s->hru_sa_st(1), 38.0f, 1e-4f);
  EXPECT_NEAR(s->hru_da_st(1), 58.0f, 1e-4f);
  EXPECT_EQ(s->hru_wuse_unmet_m3(1), 0.0f);
}

}  // namespace
}  // namespace zelm
