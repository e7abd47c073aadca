// Area shares of subbasins and HRUs and the drainage areas along the command table.
#include <gtest/gtest.h>

#include "hru_fixture.hpp"
#include "input/derived_parameters.hpp"

namespace zelm {
namespace {

struct Command {
  int code, slot, n1, n2;
  float area = 0.0f;
};

class AreaFractions : public ::testing::Test {
 protected:
  // Two subbasins of 30 and 70 km2; HRUs 1-2 in subbasin 1 (shares 0.4, 0.6), HRU 3 the whole of 2.
  void SetUp() override {
    s = testing::reader_state({.subbasins = 2, .hrus = 3, .hydrographs = 8});
    s->subbasin_total = 2;
    s->hru_total = 3;
    s->sub_area_km2(1) = 30.0f;
    s->sub_area_km2(2) = 70.0f;
    s->wshd_area_km2 = 100.0f;
    const int sub[] = {1, 1, 2};
    const float share[] = {0.4f, 0.6f, 1.0f};
    for (int j = 1; j <= 3; ++j) {
      s->hru_subbasin(j) = sub[j - 1];
      s->hru_sub_frac(j) = share[j - 1];
      s->hru_area_km2(j) = share[j - 1] * s->sub_area_km2(sub[j - 1]);
      s->hru_plant_id(j) = 1;
    }
    s->plt_rue(1) = 30.0f;
    s->plt_rue(2) = 0.0f;  // open water
  }
  void commands(std::initializer_list<Command> rows) {
    int r = 0;
    for (const Command& c : rows) {
      ++r;
      s->icode(r) = c.code;
      s->ic(r) = c.slot;
      s->inum1(r) = c.n1;
      s->inum2(r) = c.n2;
      s->cmd_rval(r) = c.area;
    }
  }
  std::unique_ptr<State> s;
};

TEST_F(AreaFractions, SharesOfTheWatershed) {
  compute_watershed_area_fractions(*s);
  EXPECT_FLOAT_EQ(s->wshd_area_ha, 10000.0f);
  EXPECT_FLOAT_EQ(s->sub_wshd_frac(1), 0.3f);
  EXPECT_FLOAT_EQ(s->sub_wshd_frac(2), 0.7f);
  EXPECT_FLOAT_EQ(s->hru_wshd_frac(1), 0.12f);
  EXPECT_FLOAT_EQ(s->hru_wshd_frac(2), 0.18f);
  EXPECT_FLOAT_EQ(s->hru_wshd_frac(3), 0.7f);
  EXPECT_FLOAT_EQ(s->sub_plant_frac(1), 1.0f);
  EXPECT_FLOAT_EQ(s->sub_plant_frac(2), 1.0f);
}

TEST_F(AreaFractions, WaterCoversAddNoVegetatedShare) {
  s->hru_plant_id(2) = 2;
  s->hru_plant_id(3) = 2;
  compute_watershed_area_fractions(*s);
  EXPECT_FLOAT_EQ(s->sub_plant_frac(1), 0.4f);
  EXPECT_EQ(s->sub_plant_frac(2), 0.0f);
}

TEST_F(AreaFractions, DrainageAreasFollowTheCommands) {
  // Subbasin 1 into slot 1, subbasin 2 into 2, add them into 3, route reach 2 from 3 into 4;
  // a record of 12.5 km2 into slot 5 added to slot 4 into 6. A row after the end is not read.
  commands({{1, 1, 1, 0}, {1, 2, 2, 0}, {5, 3, 1, 2}, {2, 4, 2, 3}, {10, 5, 1, 0, 12.5f}, {5, 6, 4, 5},
            {0, 0, 0, 0}, {1, 7, 1, 0}});
  compute_watershed_area_fractions(*s);
  EXPECT_FLOAT_EQ(s->hyd_route_area_km2(1), 30.0f);
  EXPECT_FLOAT_EQ(s->hyd_route_area_km2(2), 70.0f);
  EXPECT_FLOAT_EQ(s->hyd_route_area_km2(3), 100.0f);
  EXPECT_FLOAT_EQ(s->hyd_route_area_km2(4), 100.0f);
  EXPECT_FLOAT_EQ(s->rch_drainage_area_km2(2), 100.0f);  // first subbasin 2's area, then the route's
  EXPECT_FLOAT_EQ(s->rch_drainage_area_km2(1), 30.0f);
  EXPECT_FLOAT_EQ(s->hyd_route_area_km2(5), 12.5f);
  EXPECT_FLOAT_EQ(s->hyd_route_area_km2(6), 112.5f);
  EXPECT_EQ(s->hyd_route_area_km2(7), 0.0f);
}

TEST_F(AreaFractions, ARecordFeedingALaterCommandIsSetFirst) {
  // The record comes after the add that reads its slot: the record areas are set before the chain.
  commands({{1, 1, 1, 0}, {5, 3, 1, 2}, {7, 2, 1, 0, 4.0f}, {3, 4, 1, 3}, {0, 0, 0, 0}});
  compute_watershed_area_fractions(*s);
  EXPECT_FLOAT_EQ(s->hyd_route_area_km2(3), 34.0f);
  EXPECT_FLOAT_EQ(s->hyd_route_area_km2(4), 34.0f);  // a reservoir passes its inflow's area on
}

}  // namespace
}  // namespace zelm
