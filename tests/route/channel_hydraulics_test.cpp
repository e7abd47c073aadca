// Manning flow of a trapezoidal section and a reach's bankfull hydraulics.
#include <gtest/gtest.h>

#include <cmath>

#include "../input/hru_fixture.hpp"
#include "route/channel_hydraulics.hpp"

namespace zelm {
namespace {

class ChannelHydraulics : public ::testing::Test {
 protected:
  void SetUp() override {
    s = testing::reader_state({.subbasins = 2});
    s->rch_depth_m(1) = 1.0f;
    s->rch_width_m(2, 1) = 10.0f;
    s->rch_side_slope(1) = 2.0f;
    s->rch_manning_n(2, 1) = 0.05f;
    s->rch_slope(2, 1) = 0.001f;
    s->rch_length_km(1) = 6.0f;
  }
  float h(int e) const { return s->rch_hydraulics(e, 1); }
  std::unique_ptr<State> s;
};

TEST(ManningFlow, HandWorkedTrapezoid) {
  // Bottom 6 m, depth 1 m, side slope 2: area 8 m2, perimeter 6 + 2 sqrt 5 m, radius 0.76393 m;
  // with n 0.05 and slope 0.001, 8 x 0.76393^0.6666 x 0.031623 / 0.05 = 4.2283 m3/s.
  EXPECT_NEAR(compute_manning_flow(8.0f, 0.76393f, 0.05f, 0.001f), 4.2283f, 1e-3f);
  EXPECT_NEAR(compute_manning_flow(1.0f, 0.76393f, 0.05f, 0.001f), 0.528536f, 1e-5f);
}

TEST_F(ChannelHydraulics, BankfullSectionFlowAndTravelTimes) {
  for (int e = 1; e <= 13; ++e) s->rch_hydraulics(e, 1) = 99.0f;
  update_channel_hydraulics(*s, 1);
  EXPECT_NEAR(h(1), 8.0f, 1e-5f);
  EXPECT_NEAR(h(6), 6.0f, 1e-5f);
  EXPECT_EQ(h(7), 1.0f);
  EXPECT_NEAR(h(5), 4.2283f, 1e-3f);
  EXPECT_NEAR(h(8), 0.528536f, 1e-5f);
  for (int e : {2, 3, 4}) EXPECT_EQ(h(e), 0.0f) << e;
  EXPECT_NEAR(h(9), h(8) * 5.0f / 3.0f, 1e-6f);
  EXPECT_NEAR(h(10) * h(9) * 3.6f, 6.0f, 1e-5f);
  // A tenth of the depth: area 0.62 m2 over a perimeter of 6 + 0.2 sqrt 5 m.
  const float r1 = 0.62f / (6.0f + 0.2f * std::sqrt(5.0f));
  EXPECT_NEAR(h(11), std::pow(r1, 0.6666f) * std::sqrt(0.001f) / 0.05f, 1e-5f);
  EXPECT_NEAR(h(13) * h(12) * 3.6f, 6.0f, 1e-4f);
  EXPECT_LT(h(11), h(8));
  // By hand: celerity 0.528536 x 5 / 3 = 0.880893 m/s, 6 km / 0.880893 / 3.6 = 1.89202 h; at a
  // tenth of the depth the velocity is 0.1327733 m/s, the celerity 0.2212889 m/s and the
  // travel time 6 / 0.2212889 / 3.6 = 7.53163 h.
  EXPECT_NEAR(h(9), 0.880893f, 1e-5f);
  EXPECT_NEAR(h(10), 1.89202f, 1e-4f);
  EXPECT_NEAR(h(11), 0.1327733f, 1e-6f);
  EXPECT_NEAR(h(12), 0.2212889f, 1e-6f);
  EXPECT_NEAR(h(13), 7.53163f, 1e-4f);
}

TEST_F(ChannelHydraulics, NarrowOrFlatBanksTakeTheirOwnSection) {
  struct Case {
    const char* what;
    float width, depth, side, bottom, area, flow;
  };
  // Width 3 m would leave a bottom of -1 m: half the width, side slope 0.75 for the section.
  // A side slope of 0 is taken as 2. Bankfull flow of the narrow section: radius 2.25 / (1.5 +
  // 2 x 1.25) = 0.5625 m, 2.25 x 0.5625^0.6666 x 0.031623 / 0.05 = 0.969715 m3/s. By hand too:
  // 0.8 m wide: bottom 0.4 m, side slope 0.2, area 0.6 m2, radius 0.6 / (0.4 + 2 sqrt 1.04);
  // 4.8 m wide: a bottom of 0.8 m stands, area 0.8 + 2 = 2.8 m2; 2 m deep in 10 m: bottom 2 m,
  // area 2 x 2 + 2 x 4 = 12 m2.
  const Case cases[] = {{"narrow", 3.0f, 1.0f, 2.0f, 1.5f, 1.5f + 0.75f, 0.969715f},
                        {"no side slope", 10.0f, 1.0f, 0.0f, 6.0f, 8.0f, 4.2283f},
                        {"under a metre wide", 0.8f, 1.0f, 2.0f, 0.4f, 0.6f, 0.148974f},
                        {"a bottom under a metre", 4.8f, 1.0f, 2.0f, 0.8f, 2.8f, 1.161415f},
                        {"two metres deep", 10.0f, 2.0f, 2.0f, 2.0f, 12.0f, 8.06996f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    s->rch_width_m(2, 1) = c.width;
    s->rch_depth_m(1) = c.depth;
    s->rch_side_slope(1) = c.side;
    update_channel_hydraulics(*s, 1);
    EXPECT_NEAR(h(6), c.bottom, 1e-6f);
    EXPECT_NEAR(h(1), c.area, 1e-5f);
    EXPECT_EQ(s->rch_side_slope(1), c.side);
    EXPECT_NEAR(h(5), c.flow, 1e-4f);
  }
}

TEST_F(ChannelHydraulics, AReachWithoutDepthOrWidthHasNoSection) {
  for (const bool no_depth : {true, false}) {
    SetUp();
    if (no_depth) {
      s->rch_depth_m(1) = 0.0f;
    } else {
      s->rch_width_m(2, 1) = 0.0f;
    }
    for (int e = 1; e <= 13; ++e) s->rch_hydraulics(e, 1) = 99.0f;
    update_channel_hydraulics(*s, 1);
    for (int e = 1; e <= 13; ++e) EXPECT_EQ(h(e), 0.0f) << e;
  }
}

}  // namespace
}  // namespace zelm
