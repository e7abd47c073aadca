// Shallow and deep aquifers of an HRU and the nutrients of its baseflow.
#include <gtest/gtest.h>

#include <cmath>

#include "../input/hru_fixture.hpp"
#include "land/soil_column.hpp"

namespace zelm {
namespace {

class Aquifers : public ::testing::Test {
 protected:
  void SetUp() override {
    s = testing::reader_state({.subbasins = 1, .hrus = 1});
    s->hru_gw_delay_fact(1) = std::exp(-1.0f / 31.0f);
    s->hru_gw_alpha(1) = 0.048f;
    s->hru_gw_alpha_fact(1) = std::exp(-0.048f);
    s->hru_da_alpha_fact(1) = std::exp(-0.01f);
    s->hru_gw_spyld(1) = 0.003f;
    s->hru_deepfr(1) = 0.05f;
    s->hru_gwqmin_mm(1) = 10.0f;
    s->hru_revapmin_mm(1) = 1.0f;
    s->hru_gw_revap(1) = 0.02f;
    s->hru_sa_st(1) = 50.0f;
    s->hru_da_st(1) = 100.0f;
    s->hru_gw_rchg(1) = 1.0f;
    s->hru_gw_q(1) = 0.5f;
    s->hru_sa_no3_decay(1) = std::exp(-std::log(2.0f) / 365.0f);
    s->hru_day_pet = 4.0f;
  }
  std::unique_ptr<State> s;
};

TEST_F(Aquifers, ShallowAquiferBalance) {
  // Change in storage = recharge - deep share - revap - baseflow, for a wet, a dry and a thin store.
  struct Case {
    const char* name;
    float perc, storage;
  };
  for (const Case c : {Case{"wet day", 30.0f, 50.0f}, Case{"dry day", 0.0f, 50.0f}, Case{"near the threshold", 2.0f, 10.2f},
                       Case{"below revap threshold", 0.0f, 0.5f}}) {
    SCOPED_TRACE(c.name);
    SetUp();
    s->hru_perc(1) = c.perc;
    s->hru_sa_st(1) = c.storage;
    route_shallow_aquifer(*s);
    const float change = s->hru_sa_st(1) - c.storage;
    EXPECT_NEAR(change, s->hru_gw_rchg(1) - s->hru_day_da_rchg - s->hru_day_revap - s->hru_gw_q(1), 1e-5f);
    EXPECT_GE(s->hru_gw_q(1), 0.0f);
    EXPECT_GE(s->hru_day_revap, 0.0f);
    EXPECT_GE(s->hru_sa_st(1), 0.0f);
  }
}

TEST_F(Aquifers, DelayedRechargeKeepsTheWater) {
  // Over many days the recharge delivers what entered, less what the delay still holds, which is
  // g / (1 - g) times the last recharge.
  const float g = s->hru_gw_delay_fact(1);
  s->hru_gw_rchg(1) = 0.0f;
  double entered = 0.0, delivered = 0.0;
  for (int day = 0; day < 200; ++day) {
    s->hru_perc(1) = day % 7 == 0 ? 25.0f : 0.0f;
    entered += s->hru_perc(1);
    route_shallow_aquifer(*s);
    delivered += s->hru_gw_rchg(1);
  }
  EXPECT_NEAR(entered, delivered + g / (1.0f - g) * s->hru_gw_rchg(1), 1e-3 * entered);
}

TEST_F(Aquifers, BaseflowAndRevapThresholds) {
  // Exactly at the baseflow threshold after recharge: no baseflow.
  s->hru_gw_delay_fact(1) = 0.0f;
  s->hru_deepfr(1) = 0.0f;
  s->hru_gw_revap(1) = 0.0f;
  s->hru_perc(1) = 2.0f;
  s->hru_sa_st(1) = 8.0f;
  route_shallow_aquifer(*s);
  EXPECT_EQ(s->hru_sa_st(1), 10.0f);
  EXPECT_EQ(s->hru_gw_q(1), 0.0f);
  // A revap demand beyond the water above its threshold takes exactly down to the threshold.
  SetUp();
  s->hru_gwqmin_mm(1) = 100.0f;
  s->hru_gw_revap(1) = 1.0f;
  s->hru_day_pet = 20.0f;
  s->hru_sa_st(1) = 5.0f;
  s->hru_gw_rchg(1) = 0.0f;
  route_shallow_aquifer(*s);
  EXPECT_FLOAT_EQ(s->hru_sa_st(1), 1.0f);
  EXPECT_FLOAT_EQ(s->hru_day_revap, 4.0f);
}

TEST_F(Aquifers, OneDayOfTheShallowAndDeepAquifers) {
  // Delay 0.6, recession factor 0.8 (alpha 0.2), specific yield 0.05, a tenth to the deep store:
  // every term of the recharge, height, baseflow, revap and deep return flow counts.
  s->hru_gw_delay_fact(1) = 0.6f;
  s->hru_gw_alpha_fact(1) = 0.8f;
  s->hru_gw_alpha(1) = 0.2f;
  s->hru_gw_spyld(1) = 0.05f;
  s->hru_deepfr(1) = 0.1f;
  s->hru_da_alpha_fact(1) = 0.9f;
  s->hru_gw_height(1) = 2.0f;
  s->hru_gw_q_deep(1) = 2.0f;
  s->hru_perc(1) = 10.0f;
  s->hru_gw_runon(1) = 2.0f;
  s->hru_day_tloss = 1.0f;
  s->hru_gw_rchg(1) = 4.0f;
  s->hru_wuse_shallow_mm(1) = 1.5f;
  route_shallow_aquifer(*s);
  EXPECT_NEAR(s->hru_gw_rchg(1), 8.5f, 1e-5f);  // 0.4 * (10 + 2 + 1) + 0.6 * (4 + 1.5)
  EXPECT_NEAR(s->hru_day_da_rchg, 0.85f, 1e-6f);      // 0.1 * 8.5
  EXPECT_NEAR(s->hru_da_st(1), 100.85f, 1e-4f);
  EXPECT_NEAR(s->hru_gw_height(1), 1.8125f, 1e-5f);   // 2 * 0.8 + 0.2 * 8.5 / (800 * 0.05 * 0.2)
  EXPECT_NEAR(s->hru_day_revap, 0.08f, 1e-6f);        // 0.02 * 4
  EXPECT_NEAR(s->hru_gw_q(1), 1.93f, 1e-5f);          // 0.5 * 0.8 + 7.65 * 0.2
  EXPECT_NEAR(s->hru_sa_st(1), 55.64f, 1e-4f);        // 50 + 7.65 - 0.08 - 1.93
  EXPECT_EQ(s->hru_gw_runon(1), 0.0f);
  route_deep_aquifer(*s);
  EXPECT_NEAR(s->hru_gw_q_deep(1), 1.885f, 1e-5f);    // 2 * 0.9 + 0.1 * 0.85
  EXPECT_NEAR(s->hru_da_st(1), 100.85f - 1.885f, 1e-4f);
}

TEST_F(Aquifers, DeepAquiferBalanceAndNoOverdraft) {
  struct Case {
    float storage, prev_flow, recharge;
  };
  for (const Case c : {Case{100.0f, 2.0f, 1.0f}, Case{0.5f, 3.0f, 0.0f}, Case{0.0f, 1.0f, 0.0f}}) {
    SCOPED_TRACE(c.storage);
    s->hru_da_st(1) = c.storage;
    s->hru_gw_q_deep(1) = c.prev_flow;
    s->hru_day_da_rchg = c.recharge;
    route_deep_aquifer(*s);
    EXPECT_NEAR(s->hru_da_st(1), c.storage - s->hru_gw_q_deep(1), 1e-6f);
    EXPECT_GE(s->hru_da_st(1), 0.0f);
    EXPECT_LE(s->hru_gw_q_deep(1), c.prev_flow * s->hru_da_alpha_fact(1) + c.recharge + 1e-6f);
  }
  EXPECT_EQ(s->hru_gw_q_deep(1), 0.0f);  // an empty store returns nothing
}

TEST_F(Aquifers, NitrateLeavesOnlyWithWater) {
  // A store of 1 mm or less in all has no concentration: its nitrate stays, decaying, every day.
  s->hru_sa_st(1) = 0.4f;
  s->hru_gw_q(1) = 0.2f;
  s->hru_day_revap = 0.1f;
  s->hru_day_da_rchg = 0.1f;
  s->hru_sa_no3_kgha(1) = 3.0f;
  s->hru_no3_leached(1) = 0.0f;
  s->hru_no3_rchg(1) = 0.0f;
  route_shallow_aquifer_no3(*s);
  EXPECT_EQ(s->hru_no3_gw(1), 0.0f);
  EXPECT_FLOAT_EQ(s->hru_sa_no3_kgha(1), 3.0f * s->hru_sa_no3_decay(1));
  // Exactly 1 mm in all is still too little.
  SetUp();
  s->hru_sa_st(1) = 0.5f;
  s->hru_gw_q(1) = 0.25f;
  s->hru_day_revap = 0.125f;
  s->hru_day_da_rchg = 0.125f;
  s->hru_sa_no3_kgha(1) = 3.0f;
  s->hru_no3_leached(1) = 0.0f;
  s->hru_no3_rchg(1) = 0.0f;
  route_shallow_aquifer_no3(*s);
  EXPECT_EQ(s->hru_no3_gw(1), 0.0f);
  EXPECT_FLOAT_EQ(s->hru_sa_no3_kgha(1), 3.0f * s->hru_sa_no3_decay(1));

  // Balance with water: store before + recharge = store after / decay + baseflow, revap and deep loads.
  SetUp();
  s->hru_sa_st(1) = 40.0f;
  s->hru_gw_q(1) = 2.0f;
  s->hru_day_revap = 1.0f;
  s->hru_day_da_rchg = 0.5f;
  s->hru_sa_no3_kgha(1) = 5.0f;
  s->hru_no3_leached(1) = 1.2f;
  s->hru_no3_rchg(1) = 0.8f;
  route_shallow_aquifer_no3(*s);
  const float c = s->hru_no3_gw(1) / 2.0f;  // concentration of the day
  EXPECT_NEAR(c, (5.0f + s->hru_no3_rchg(1)) / 43.5f, 1e-6f);
  EXPECT_NEAR(5.0f + s->hru_no3_rchg(1), s->hru_sa_no3_kgha(1) / s->hru_sa_no3_decay(1) + 3.5f * c, 1e-5f);
}

TEST_F(Aquifers, NitrateRechargeAndBaseflowLoadOfADay) {
  // Delay e^(-1/31) = 0.968257: recharge 1.2 * 0.031743 + 0.8 * 0.968257 = 0.812697 kg/ha;
  // concentration (5 + 0.812697) / (40 + 2 + 1 + 0.5) = 0.133625; store after
  // (5.812697 - 3.5 * 0.133625) * decay.
  s->hru_sa_st(1) = 40.0f;
  s->hru_gw_q(1) = 2.0f;
  s->hru_day_revap = 1.0f;
  s->hru_day_da_rchg = 0.5f;
  s->hru_sa_no3_kgha(1) = 5.0f;
  s->hru_no3_leached(1) = 1.2f;
  s->hru_no3_rchg(1) = 0.8f;
  s->hru_sa_no3_decay(1) = 0.9f;
  route_shallow_aquifer_no3(*s);
  EXPECT_NEAR(s->hru_no3_rchg(1), 0.812697f, 1e-5f);
  EXPECT_NEAR(s->hru_no3_gw(1), 0.267250f, 1e-5f);  // 2 * 0.133625
  EXPECT_NEAR(s->hru_sa_no3_kgha(1), 4.810508f, 1e-5f);  // (5.812697 - 0.467688) * 0.9
}

TEST_F(Aquifers, RechargesFromTheFloorOf1e6Up) {
  // A recharge of exactly 1e-6 mm is kept; a previous nitrate recharge counts from 1e-6 kg/ha on.
  s->hru_gw_delay_fact(1) = 0.0f;
  s->hru_gw_rchg(1) = 0.0f;
  s->hru_perc(1) = 1e-6f;
  route_shallow_aquifer(*s);
  EXPECT_EQ(s->hru_gw_rchg(1), 1e-6f);
  struct Case {
    float prev, recharge;
  };
  for (const Case c : {Case{0.9e-6f, 0.0f}, Case{1e-6f, 9.682567e-7f}, Case{1.2e-6f, 1.161908e-6f}}) {
    SCOPED_TRACE(c.prev);
    SetUp();
    s->hru_no3_leached(1) = 0.0f;
    s->hru_no3_rchg(1) = c.prev;
    route_shallow_aquifer_no3(*s);
    EXPECT_NEAR(s->hru_no3_rchg(1), c.recharge, 1e-12f);  // e^(-1/31) x previous
  }
  // The baseflow and the deep recharge of the day are traces below 1e-6 mm only.
  for (const float v : {0.9e-6f, 1.2e-6f}) {
    SCOPED_TRACE(v);
    SetUp();
    s->hru_gw_q(1) = v;
    s->hru_day_da_rchg = v;
    route_shallow_aquifer_no3(*s);
    EXPECT_EQ(s->hru_gw_q(1), v < 1e-6f ? 0.0f : v);
    EXPECT_EQ(s->hru_day_da_rchg, v < 1e-6f ? 0.0f : v);
  }
  // Without recharge the water table height falls to its floor of 1e-6 m, no lower.
  SetUp();
  s->hru_gw_delay_fact(1) = 0.0f;
  s->hru_gw_alpha_fact(1) = 0.0f;
  s->hru_gw_height(1) = 0.0f;
  route_shallow_aquifer(*s);
  EXPECT_EQ(s->hru_gw_height(1), 1e-6f);
}

TEST_F(Aquifers, GroundwaterPhosphorus) {
  // 0.1 mg/L in 10 mm over a hectare (100 m3) is 10 g.
  s->hru_gw_solp_mgl(1) = 0.1f;
  s->hru_gw_q(1) = 10.0f;
  compute_groundwater_p(*s);
  EXPECT_FLOAT_EQ(s->hru_solp_gw(1), 0.01f);
}

}  // namespace
}  // namespace zelm
