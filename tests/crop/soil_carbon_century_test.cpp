// The multi-pool soil carbon model: its temperature factor, the layers it leaves alone, the
// decomposition factor, nitrogen limitation and immobilisation, the balances of its pool
// transfers, and the carbon and organic N that sediment and water take from the pools.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "crop/plant_day.hpp"
#include "crop/soil_carbon.hpp"
#include "../support/small_store.hpp"

namespace zelm {
namespace {

// One HRU of three layers (bottoms 10, 300 and 1000 mm), warm, at field capacity with 20 %
// air, so that nothing denitrifies; the pools of a loam that holds 1000 kg/ha of residue;
// after the warm-up years, the whole watershed.
std::unique_ptr<State> soil() {
  ModelDimensions d = testing::unit_dimensions();
  d.layer_slots = 4;
  auto s = testing::allocated_store(d);
  s->hru_total = 1;
  s->current_hru = 1;
  s->hru_wshd_frac(1) = 1.0f;
  s->hru_area_ha(1) = 10.0f;
  s->year_index = 2;
  s->run_skip_years = 1;
  s->hru_layer_count(1) = 3;
  s->bsn_denit_rate_coef = 1.4f;
  const float bottoms[] = {10.0f, 300.0f, 1000.0f};
  for (int k = 1; k <= 3; ++k) {
    s->sol_depth_mm(k, 1) = bottoms[k - 1];
    s->sol_bulk_density(k, 1) = 1.3f;
    s->sol_clay_pct(k, 1) = 20.0f;
    s->sol_sand_pct(k, 1) = 40.0f;
    s->sol_porosity(k, 1) = 0.45f;
    s->sol_wilt_mm(k, 1) = 5.0f;
    s->sol_fc(k, 1) = 20.0f;
    s->sol_ul(k, 1) = 40.0f;
    s->sol_st(k, 1) = 20.0f;
    s->sol_tmp(k, 1) = 25.0f;
    s->sol_no3(k, 1) = 15.0f;
    s->sol_nh4(k, 1) = 3.0f;
    s->sol_solp(k, 1) = 5.0f;
    s->sol_orgp(k, 1) = 100.0f;
    s->sol_org_c_pct(k, 1) = 1.0f;
    s->sol_fop(k, 1) = k == 1 ? 2.0f : 0.5f;
    const float humus = k == 1 ? 1500.0f : 30000.0f;
    s->sol_BMC(k, 1) = 0.04f * humus;
    s->sol_HPC(k, 1) = 0.6f * humus;
    s->sol_HSC(k, 1) = 0.36f * humus;
    s->sol_BMN(k, 1) = s->sol_BMC(k, 1) / 8.0f;
    s->sol_HPN(k, 1) = s->sol_HPC(k, 1) / 10.0f;
    s->sol_HSN(k, 1) = s->sol_HSC(k, 1) / 11.0f;
    const float litter = k == 1 ? 500.0f : 100.0f;
    s->sol_LS(k, 1) = litter;
    s->sol_LM(k, 1) = litter;
    s->sol_LSC(k, 1) = 0.42f * litter;
    s->sol_ls_lignin_c(k, 1) = 0.8f * s->sol_LSC(k, 1);
    s->sol_ls_nonlignin_c(k, 1) = 0.2f * s->sol_LSC(k, 1);
    s->sol_ls_lignin(k, 1) = 0.8f * litter;
    s->sol_LSN(k, 1) = s->sol_LSC(k, 1) / 150.0f;
    s->sol_LMC(k, 1) = 0.42f * litter;
    s->sol_LMN(k, 1) = 0.1f * s->sol_LMC(k, 1);
    s->sol_rsd(k, 1) = 2.0f * litter;
  }
  return s;
}

double carbon(const State& s, int k) {
  return static_cast<double>(s.sol_LSC(k, 1)) + s.sol_LMC(k, 1) + s.sol_BMC(k, 1) + s.sol_HSC(k, 1) +
         s.sol_HPC(k, 1);
}

double organic_n(const State& s, int k) {
  return static_cast<double>(s.sol_LSN(k, 1)) + s.sol_LMN(k, 1) + s.sol_BMN(k, 1) + s.sol_HSN(k, 1) +
         s.sol_HPN(k, 1);
}

double mineral_n(const State& s, int k) { return static_cast<double>(s.sol_no3(k, 1)) + s.sol_nh4(k, 1); }

double phosphorus(const State& s, int k) {
  return static_cast<double>(s.sol_orgp(k, 1)) + s.sol_fop(k, 1) + s.sol_solp(k, 1);
}

TEST(TemperatureFactor, RisesToOneAt35DegreesAndIsZeroFromFiftyAndAtMinusFive) {
  struct Case {
    float t, want;
  };
  // At 0 deg C: (5 / 40)^(8/3) x 50 / 15 = 2^-8 x 10 / 3.
  for (const Case c : {Case{35.0f, 1.0f}, Case{0.0f, 10.0f / 3.0f / 256.0f}, Case{50.0f, 0.0f}, Case{60.0f, 0.0f},
                       Case{-5.0f, 0.0f}, Case{-20.0f, 0.0f}}) {
    const float f = compute_temperature_factor(c.t);
    EXPECT_NEAR(f, c.want, 1e-5f) << c.t << " deg C";
  }
}

TEST(MultiPoolCarbon, AFrozenOrDryLayerIsLeftAsItIs) {
  struct Case {
    const char* what;
    float tmp, st, ul;
  };
  // Both also waterlogged (no air), so that only the layer test keeps denitrification away.
  for (const Case c : {Case{"frozen", 0.0f, 40.0f, 40.0f}, Case{"dry", 25.0f, 0.0f, 0.0f}}) {
    SCOPED_TRACE(c.what);
    auto s = soil();
    s->sol_tmp(2, 1) = c.tmp;
    s->sol_st(2, 1) = c.st;
    s->sol_ul(2, 1) = c.ul;
    const double c0 = carbon(*s, 2), n0 = organic_n(*s, 2), no3 = s->sol_no3(2, 1), p0 = s->sol_solp(2, 1);
    simulate_soil_carbon_century(*s);
    EXPECT_EQ(carbon(*s, 2), c0);
    EXPECT_EQ(organic_n(*s, 2), n0);
    EXPECT_EQ(s->sol_no3(2, 1), no3);
    EXPECT_EQ(s->sol_solp(2, 1), p0);
    EXPECT_NE(carbon(*s, 1), 4.0 * 0.42 * 500.0 / 2.0 + 1500.0);  // layer 1 still works
  }
}

TEST(MultiPoolCarbon, DecomposesAt0Point9ForAWarmMoistShallowUntilledLayer) {
  // Only microbes in a layer 1 above a 10 mm layer 2 (depth factor about 1), 35 deg C, field
  // capacity water: the day's CO2 is the microbial respiration 0.55 x 0.0164 x c x BMC.
  auto s = soil();
  s->hru_layer_count(1) = 2;
  s->sol_depth_mm(2, 1) = 20.0f;
  s->sol_tmp(1, 1) = 35.0f;
  for (auto* a : {&s->sol_LS, &s->sol_LM, &s->sol_LSC, &s->sol_LMC, &s->sol_LSN, &s->sol_LMN, &s->sol_HSC,
                  &s->sol_HPC, &s->sol_ls_lignin, &s->sol_ls_lignin_c, &s->sol_ls_nonlignin_c})
    (*a)(1, 1) = 0.0f;
  s->sol_BMC(1, 1) = 1000.0f;
  s->sol_BMN(1, 1) = 125.0f;
  s->sol_tmp(2, 1) = -1.0f;
  simulate_soil_carbon_century(*s);
  EXPECT_NEAR(s->rspc(1), 0.55f * 0.0164f * 0.9f * 1000.0f, 1e-4f);
  EXPECT_EQ(s->Tillfactor(1), 1.0f);
  // A fresh tillage makes it 1.6 times as fast.
  auto t = soil();
  t->hru_layer_count(1) = 2;
  t->sol_depth_mm(2, 1) = 20.0f;
  t->sol_tmp(1, 1) = 35.0f;
  t->sol_tmp(2, 1) = -1.0f;
  for (auto* a : {&t->sol_LS, &t->sol_LM, &t->sol_LSC, &t->sol_LMC, &t->sol_LSN, &t->sol_LMN, &t->sol_HSC,
                  &t->sol_HPC, &t->sol_ls_lignin, &t->sol_ls_lignin_c, &t->sol_ls_nonlignin_c})
    (*a)(1, 1) = 0.0f;
  t->sol_BMC(1, 1) = 1000.0f;
  t->sol_BMN(1, 1) = 125.0f;
  t->hru_tillage_flag(1) = 1;
  t->hru_tillage_days(1) = 5;
  t->hru_tillage_depth_mm(1) = 100.0f;
  simulate_soil_carbon_century(*t);
  EXPECT_NEAR(t->rspc(1), 1.6f * 0.55f * 0.0164f * 0.9f * 1000.0f, 1e-4f);
  EXPECT_EQ(t->Tillfactor(1), 1.6f);
}

// CO2 of layer k alone (the others frozen) after a tillage of the given depth `days` ago.
float respiration_of_layer(int k, int flag, int days, float depth) {
  auto s = soil();
  for (int l = 1; l <= 3; ++l)
    if (l != k) s->sol_tmp(l, 1) = -1.0f;
  s->hru_tillage_flag(1) = flag;
  s->hru_tillage_days(1) = days;
  s->hru_tillage_depth_mm(1) = depth;
  simulate_soil_carbon_century(*s);
  return s->rspc(1);
}

TEST(MultiPoolCarbon, ATillageSpeedsUpTheLayersItReachedForThirtyDays) {
  struct Case {
    const char* what;
    int layer, flag, days;
    float depth, want;
  };
  // Layer 2 runs from 10 to 300 mm: a 155 mm tillage cut it at half its thickness.
  const Case cases[] = {
      {"layer 1, any depth", 1, 1, 3, 5.0f, 1.6f},
      {"layer 2 wholly tilled", 2, 1, 3, 300.0f, 1.6f},
      {"layer 2 cut at half", 2, 1, 3, 155.0f, 1.3f},
      {"layer 3 below the tillage", 3, 1, 3, 300.0f, 1.0f},
      {"layer 2 on day 30", 2, 1, 30, 300.0f, 1.6f},
      {"layer 2 on day 31", 2, 1, 31, 300.0f, 1.0f},
      {"no tillage", 2, 0, 3, 300.0f, 1.0f},
  };
  for (const Case& c : cases) {
    const float untilled = respiration_of_layer(c.layer, 0, 0, 0.0f);
    ASSERT_GT(untilled, 0.0f) << c.what;
    EXPECT_NEAR(respiration_of_layer(c.layer, c.flag, c.days, c.depth) / untilled, c.want, 1e-4f) << c.what;
  }
}

TEST(MultiPoolCarbon, PoolTransfersKeepNitrogenAndPhosphorusAndTheCarbonLostIsTheCo2) {
  struct Case {
    const char* what;
    float no3, residue_n_scale;
  };
  // Rich in nitrate; and N-poor litter over almost no mineral N, where the flows are limited.
  for (const Case c : {Case{"nitrate-rich", 15.0f, 1.0f}, Case{"nitrogen-limited", 0.01f, 0.05f}}) {
    SCOPED_TRACE(c.what);
    auto s = soil();
    for (int k = 1; k <= 3; ++k) {
      s->sol_no3(k, 1) = c.no3;
      s->sol_nh4(k, 1) = 0.0f;
      s->sol_LSN(k, 1) *= c.residue_n_scale;
      s->sol_LMN(k, 1) *= c.residue_n_scale;
      s->sol_LS(k, 1) *= 10.0f, s->sol_LSC(k, 1) *= 10.0f, s->sol_ls_lignin(k, 1) *= 10.0f;
      s->sol_ls_lignin_c(k, 1) *= 10.0f, s->sol_ls_nonlignin_c(k, 1) *= 10.0f;
      s->sol_LM(k, 1) *= 10.0f, s->sol_LMC(k, 1) *= 10.0f;
    }
    for (int day = 0; day < 30; ++day) {
      s->rspc(1) = 0.0f;
      double c0 = 0.0, n0 = 0.0, p0 = 0.0;
      for (int k = 1; k <= 3; ++k) c0 += carbon(*s, k), n0 += organic_n(*s, k) + mineral_n(*s, k), p0 += phosphorus(*s, k);
      simulate_soil_carbon_century(*s);
      double c1 = 0.0, n1 = 0.0, p1 = 0.0;
      for (int k = 1; k <= 3; ++k) c1 += carbon(*s, k), n1 += organic_n(*s, k) + mineral_n(*s, k), p1 += phosphorus(*s, k);
      ASSERT_GT(s->rspc(1), 0.0f);
      // Float pools of some 40000 kg C/ha: 1e-6 of them, about 0.04 kg/ha.
      ASSERT_NEAR(c0 - c1, s->rspc(1), 1e-6 * c0) << "day " << day;
      ASSERT_NEAR(n1, n0, 1e-6 * n0) << "day " << day;
      ASSERT_NEAR(p1, p0, 1e-6 * p0) << "day " << day;
    }
    for (int k = 1; k <= 3; ++k)
      for (float v : {s->sol_no3(k, 1), s->sol_nh4(k, 1), s->sol_LSN(k, 1), s->sol_LMN(k, 1), s->sol_BMN(k, 1),
                      s->sol_HSN(k, 1), s->sol_HPN(k, 1), s->sol_LS(k, 1), s->sol_LM(k, 1), s->sol_fop(k, 1)})
        EXPECT_GE(v, 0.0f) << "layer " << k;
    // The common pools follow the litter and humus pools.
    EXPECT_FLOAT_EQ(s->sol_rsd(2, 1), s->sol_LS(2, 1) + s->sol_LM(2, 1));
    EXPECT_FLOAT_EQ(s->sol_fresh_orgn(2, 1), s->sol_LSN(2, 1) + s->sol_LMN(2, 1));
    EXPECT_EQ(s->sol_active_orgn(2, 1), s->sol_HSN(2, 1));
    EXPECT_EQ(s->sol_stable_orgn(2, 1), s->sol_HPN(2, 1));
  }
}

// Layer 2 (10 to 300 mm, 3.77e6 kg/ha) holding only humus: at 25 degC and field capacity the
// factor is c = sqrt(0.7738892) x 0.9 x 0.9999507 = 0.7916998; slow humus gives HN = 0.000548 c HSN,
// passive PN = 0.000012 c HPN; the new microbes and humus take N at nb, ns, np of the mineral N
// concentration (18 kg/ha: 4.775 mg/kg; 2.5 kg/ha: 0.663 mg/kg); humus P leaves at
// 1.4 (HN + PN) / (HSN + HPN) orgp and the CO2 is 0.6 HC + 0.55 PC. Worked by hand (a short script).
TEST(MultiPoolCarbon, HumusMineralisesAtTheSlowAndPassiveRates) {
  struct Case {
    float hsc, hsn, hpc, hpn, no3, nh4, orgp;
    float hn, n, hp, co2;
  };
  const Case cases[] = {
      {10800.0f, 981.8182f, 18000.0f, 1800.0f, 15.0f, 3.0f, 100.0f, 0.4259633f, 0.1679249f, 0.02229799f, 2.905411f},
      {5000.0f, 600.0f, 20000.0f, 1500.0f, 2.0f, 0.5f, 250.0f, 0.2603109f, 0.2026963f, 0.04576025f, 1.406059f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hsc);
    auto s = soil();
    s->sol_tmp(1, 1) = s->sol_tmp(3, 1) = -1.0f;
    for (auto* a : {&s->sol_LS, &s->sol_LM, &s->sol_LSC, &s->sol_LMC, &s->sol_LSN, &s->sol_LMN, &s->sol_BMC,
                    &s->sol_BMN, &s->sol_ls_lignin, &s->sol_ls_lignin_c, &s->sol_ls_nonlignin_c, &s->sol_fop})
      (*a)(2, 1) = 0.0f;
    s->sol_HSC(2, 1) = c.hsc;
    s->sol_HSN(2, 1) = c.hsn;
    s->sol_HPC(2, 1) = c.hpc;
    s->sol_HPN(2, 1) = c.hpn;
    s->sol_no3(2, 1) = c.no3;
    s->sol_nh4(2, 1) = c.nh4;
    s->sol_orgp(2, 1) = c.orgp;
    s->rspc(1) = 0.0f;
    simulate_soil_carbon_century(*s);
    EXPECT_NEAR(s->hru_day_active_stable_orgn, c.hn, 2e-5f * c.hn);
    EXPECT_NEAR(s->hru_day_humus_orgn_min, c.n, 2e-5f * c.n);
    EXPECT_NEAR(s->sol_nh4(2, 1), c.nh4 + c.n, 2e-6f);
    EXPECT_NEAR(s->hru_day_humus_orgp_min, c.hp, 2e-5f * c.hp);
    EXPECT_NEAR(s->sol_solp(2, 1), 5.0f + c.hp, 2e-6f);
    EXPECT_NEAR(s->rspc(1), c.co2, 2e-5f * c.co2);
  }
}

// One layer of the fixture alone at c = sqrt(0.7738892) x 0.9 x 0.9999507 = 0.7916998 (25 degC,
// water factor 1 also above field capacity, layer 2's middle for both): structural flow
// ks c exp(-3 x 0.8) of its carbon and N, metabolic km c, microbial kb c with respiration share
// r (layer 1: 0.0107, 0.0405, 0.0164, 0.55; below: 0.0132, 0.0507, 0.02 (0.25 + 0.0075 x 40),
// 0.17 + 0.0068 x 40), slow 0.000548 c, passive 0.000012 c; the products take N at nb, ns, np
// (layer 1 from the litter N per tonne of residue, below from the mineral N concentration); carbon goes to
// microbes 0.45 PC + sb HC + 0.45 (SX + m), slow humus 0.7 SL + (1 - bp - r) BC, passive
// sp HC + bp BC, the rest is CO2. The N-poor row has 0.01 kg/ha of nitrate and no microbes or
// humus, so the flows short of N are cut to what is there. Worked by hand (a short script).
TEST(MultiPoolCarbon, EachPoolPassesItsCarbonAndNitrogenAtItsRate) {
  struct Case {
    const char* what;
    int layer;
    float rsd;  // 0: the fixture's
    float n_scale, humus_scale, no3, nh4, st;
    bool no_metabolic_mass;
    float net_n, litter_n, fresh_p, co2;
    float lsc, ls, lmc, lm, bmc, hsc, hpc;
  };
  const Case cases[] = {
      {"layer 1, 0.5 t of residue: litter N 4.48 per tonne, nb 0.1", 1, 500.0f, 1.0f, 1.0f, 15.0f, 3.0f, 20.0f,
       false, 0.4500971f, 0.6744165f, 0.03283233f, 4.333596f, 209.8386f, 499.6158f, 203.2666f, 483.9681f, 62.35179f,
       540.1993f, 900.0101f},
      {"layer 1, 2 t of residue: litter N 1.12 per tonne", 1, 2000.0f, 1.0f, 1.0f, 15.0f, 3.0f, 20.0f, false,
       0.5526732f, 0.6744165f, 0.03283233f, 4.333596f, 209.8386f, 499.6158f, 203.2666f, 483.9681f, 62.35179f,
       540.1993f, 900.0101f},
      {"layer 1, 2 t of residue with half the N: 0.56 per tonne", 1, 2000.0f, 0.5f, 1.0f, 15.0f, 3.0f, 20.0f, false,
       0.2537334f, 0.3372083f, 0.03283233f, 4.333596f, 209.8386f, 499.6158f, 203.2666f, 483.9681f, 62.35179f,
       540.1993f, 900.0101f},
      {"layer 2, at field capacity", 2, 0.0f, 1.0f, 1.0f, 15.0f, 3.0f, 20.0f, false, 1.129057f, 0.16885f, 0.0102718f,
       8.465656f, 41.96018f, 99.9052f, 40.31415f, 95.98608f, 1192.0371f, 10801.070f, 18000.153f},
      {"layer 2, above field capacity", 2, 0.0f, 1.0f, 1.0f, 15.0f, 3.0f, 28.0f, false, 1.129057f, 0.16885f, 0.0102718f,
       8.465656f, 41.96018f, 99.9052f, 40.31415f, 95.98608f, 1192.0371f, 10801.070f, 18000.153f},
      {"layer 2, metabolic carbon without mass", 2, 0.0f, 1.0f, 1.0f, 15.0f, 3.0f, 20.0f, true, 1.06903f, 0.0002654519f,
       0.0002370106f, 7.538441f, 41.96018f, 99.9052f, 42.0f, 0.0f, 1191.2785f, 10801.070f, 18000.153f},
      {"layer 2, nitrogen-limited litter alone", 2, 0.0f, 0.05f, 0.0f, 0.01f, 0.0f, 20.0f, false, -0.01f,
       0.001940719f, 0.00236123f, 0.2163471f, 41.99085f, 99.97821f, 41.61247f, 99.0773f, 0.1752139f, 0.005125741f,
       0.0f},
      {"layer 2, nitrogen-limited litter over a little humus", 2, 0.0f, 0.05f, 0.01f, 0.01f, 0.0f, 20.0f, false,
       -0.01f, 0.004493156f, 0.005466725f, 0.5761322f, 41.97881f, 99.94954f, 41.10278f, 97.86377f, 12.318405f,
       108.02234f, 180.00153f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto s = soil();
    const int l = c.layer;
    for (int k = 1; k <= 3; ++k)
      if (k != l) s->sol_tmp(k, 1) = -1.0f;
    s->sol_st(l, 1) = c.st;
    if (c.rsd > 0.0f) s->sol_rsd(l, 1) = c.rsd;
    s->sol_LSN(l, 1) *= c.n_scale;
    s->sol_LMN(l, 1) *= c.n_scale;
    if (c.no_metabolic_mass) s->sol_LM(l, 1) = 0.0f;
    for (auto* a : {&s->sol_BMC, &s->sol_BMN, &s->sol_HSC, &s->sol_HSN, &s->sol_HPC, &s->sol_HPN})
      (*a)(l, 1) *= c.humus_scale;
    s->sol_no3(l, 1) = c.no3;
    s->sol_nh4(l, 1) = c.nh4;
    s->rspc(1) = 0.0f;
    simulate_soil_carbon_century(*s);
    const auto near = [](float got, float want) { EXPECT_NEAR(got, want, 2e-5f * std::fabs(want) + 1e-6f); };
    near(s->hru_day_humus_orgn_min, c.net_n);
    near(s->hru_day_fresh_orgn_min, c.litter_n);
    near(s->hru_day_fresh_orgp_min, c.fresh_p);
    near(s->rspc(1), c.co2);
    near(s->sol_LSC(l, 1), c.lsc);
    near(s->sol_LS(l, 1), c.ls);
    near(s->sol_LMC(l, 1), c.lmc);
    near(s->sol_LM(l, 1), c.lm);
    EXPECT_NEAR(s->sol_BMC(l, 1), c.bmc, 2e-6f * c.bmc + 1e-6f);
    EXPECT_NEAR(s->sol_HSC(l, 1), c.hsc, 1e-6f * c.hsc + 1e-6f);
    EXPECT_NEAR(s->sol_HPC(l, 1), c.hpc, 1e-6f * c.hpc + 1e-6f);
    EXPECT_NEAR(s->sol_no3(l, 1) + s->sol_nh4(l, 1), c.no3 + c.nh4 + c.net_n, 1e-5f);
    // 1.3e5 kg/ha of soil in layer 1 (10 mm), 3.77e6 in layer 2 (290 mm), at 1.3 g/cm3.
    const float mass = l == 1 ? 1.3e5f : 3.77e6f;
    EXPECT_NEAR(s->sol_org_c_pct(l, 1), (c.lsc + c.lmc + c.hsc + c.hpc + c.bmc) * 100.0f / mass, 2e-6f);
  }
}

TEST(MultiPoolCarbon, ImmobilisationDrawsOnNitrateOnly) {
  auto s = soil();
  s->sol_tmp(1, 1) = s->sol_tmp(3, 1) = -1.0f;
  s->sol_no3(2, 1) = 0.001f;
  s->sol_nh4(2, 1) = 50.0f;
  s->sol_LSN(2, 1) = 0.001f;
  s->sol_LMN(2, 1) = 0.001f;
  s->sol_LS(2, 1) = s->sol_LM(2, 1) = 20000.0f;
  s->sol_LSC(2, 1) = s->sol_LMC(2, 1) = 8400.0f;
  s->sol_ls_lignin_c(2, 1) = 0.1f * 8400.0f;
  s->sol_ls_nonlignin_c(2, 1) = 0.9f * 8400.0f;
  s->sol_ls_lignin(2, 1) = 2000.0f;
  const double n0 = organic_n(*s, 2) + mineral_n(*s, 2);
  simulate_soil_carbon_century(*s);
  EXPECT_EQ(s->sol_no3(2, 1), 1e-10f);
  EXPECT_EQ(s->sol_nh4(2, 1), 50.0f);
  EXPECT_FLOAT_EQ(s->hru_day_humus_orgn_min, -0.001f);
  // The pools' flows asked for more than the nitrate gave: the difference is spread back over
  // them, and the layer keeps its nitrogen.
  EXPECT_NEAR(organic_n(*s, 2) + mineral_n(*s, 2), n0, 1e-6 * n0);
}

TEST(MultiPoolCarbon, AMetabolicPoolWithoutMassKeepsItsCarbon) {
  auto s = soil();
  s->sol_LM(2, 1) = 0.0f;
  const float lmc = s->sol_LMC(2, 1);
  s->rspc(1) = 0.0f;
  double c0 = 0.0;
  for (int k = 1; k <= 3; ++k) c0 += carbon(*s, k);
  simulate_soil_carbon_century(*s);
  double c1 = 0.0;
  for (int k = 1; k <= 3; ++k) c1 += carbon(*s, k);
  EXPECT_EQ(s->sol_LMC(2, 1), lmc);
  EXPECT_NEAR(c0 - c1, s->rspc(1), 1e-6 * c0);
}

TEST(MultiPoolCarbon, DenitrifiesOnlyWithLittleAir) {
  struct Case {
    float st;
    bool denitrifies;
  };
  // Air-filled porosity (1 - (st + 5) / 45) x 0.45: 0.2 at st 20, 0.05 at st 35.
  for (const Case c : {Case{20.0f, false}, Case{35.0f, true}}) {
    auto s = soil();
    for (int k = 1; k <= 3; ++k) s->sol_st(k, 1) = c.st;
    simulate_soil_carbon_century(*s);
    EXPECT_EQ(s->wdntl > 0.0f, c.denitrifies) << "st " << c.st;
    EXPECT_EQ(s->wshd_denitrification, s->wdntl);
  }
}

// The erosion day's losses from the pools: organic N and carbon with the sediment, dissolved
// carbon with the water.
struct ErosionCase {
  const char* what;
  float sed_t, bmc1, perc2, porosity;
};

void erosion_day(State& s, const ErosionCase& c) {
  s.hru_sed_yield(1) = c.sed_t;
  s.hru_surq_gen(1) = 12.0f;
  s.hru_day_enrich_ratio = 2.0f;
  s.sol_BMC(1, 1) = c.bmc1;
  for (int k = 1; k <= 3; ++k) {
    s.sol_perc(k, 1) = k == 2 ? c.perc2 : 4.0f;
    s.sol_latq(k, 1) = 1.0f;
    s.sol_porosity(k, 1) = c.porosity;
  }
}

TEST(Denitrification, AWaterloggedLayerDenitrifiesAsAtNoAirAndNeverGainsNitrate) {
  // v = 1 / (1 + (a / 0.04)^5) has a pole at a = -0.04 and turns negative below it, which
  // would create nitrate; an air-filled porosity below 0 counts as 0. 10 kg/ha of nitrate,
  // 2 % organic carbon, a rate coefficient of 1.4 and a temperature factor of 0.5:
  // d = 10 (1 - exp(-1.4 x 0.5 x v x 2)).
  struct Case {
    float air, removed;
  };
  for (const Case c : {Case{0.1f, 0.1409047f}, {0.04f, 5.034147f}, {0.0f, 7.534030f}, {-0.04f, 7.534030f},
                       {-0.1f, 7.534030f}}) {
    SCOPED_TRACE(c.air);
    auto s = soil();
    s->sol_no3(2, 1) = 10.0f;
    s->sol_org_c_pct(2, 1) = 2.0f;
    float d = -1.0f;
    denitrify_layer(*s, 2, 1, 0.5f, d, c.air);
    EXPECT_NEAR(d, c.removed, 1e-5f);
    EXPECT_NEAR(s->sol_no3(2, 1) + d, 10.0f, 1e-5f);
    EXPECT_GE(s->sol_no3(2, 1), 0.0f);
  }
}

TEST(SedimentCarbon, TheLossesLeaveThePoolsAndNoMore) {
  // Layer 2 percolates nothing, so that all the percolated carbon leaves the profile from
  // layer 3 (the sum counts every layer's percolate, also what the next layer receives).
  // Layer 1 holds 10 / 1000 x 10000 x 1.3 x 1000 / 1000 = 130 t/ha of soil, 13 t on 10 ha.
  const ErosionCase cases[] = {
      {"ordinary day", 50.0f, 60.0f, 0.0f, 0.45f},
      {"sediment above 0.9 of the layer", 5000.0f, 60.0f, 0.0f, 0.45f},
      {"microbial carbon at 0.01", 50.0f, 0.01f, 0.0f, 0.45f},
      {"soil without pore space below", 50.0f, 60.0f, 0.0f, 0.0f},
  };
  for (const ErosionCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto s = soil();
    erosion_day(*s, c);
    double c0 = 0.0;
    for (int k = 1; k <= 3; ++k) c0 += carbon(*s, k);
    const double n0 = s->sol_LSN(1, 1) + s->sol_LMN(1, 1) + s->sol_HSN(1, 1) + s->sol_HPN(1, 1);
    const double top_c = carbon(*s, 1) - s->sol_BMC(1, 1);
    const float litter_c = s->sol_LSC(1, 1), bmn = s->sol_BMN(1, 1), hsc2 = s->sol_HSC(2, 1);
    compute_sediment_carbon_century(*s);
    double c1 = 0.0;
    for (int k = 1; k <= 3; ++k) c1 += carbon(*s, k);
    const double out = static_cast<double>(s->sedc(1)) + s->surfq_c(1) + s->latc(1) + s->percc(1);
    // Only the 1e-6 mm in the split of layer 1's runoff and lateral carbon is lost.
    EXPECT_NEAR(c0 - c1, out, 1e-6 * c0 + 1e-3);
    const double n1 = s->sol_LSN(1, 1) + s->sol_LMN(1, 1) + s->sol_HSN(1, 1) + s->sol_HPN(1, 1);
    EXPECT_NEAR(n0 - n1, s->hru_orgn(1), 1e-5 * n0);
    EXPECT_LE(s->hru_orgn(1), n0 * (1.0 + 1e-6));
    EXPECT_GE(n1, 0.0);
    EXPECT_EQ(s->sol_BMN(1, 1), bmn);
    EXPECT_EQ(s->sol_HSC(2, 1), hsc2);
    const float f = std::min(0.9f, c.sed_t / 10.0f / 130.0f);
    EXPECT_NEAR(s->sol_LSC(1, 1), litter_c * (1.0f - f), 1e-4f * litter_c);
    EXPECT_FLOAT_EQ(s->sol_ls_nonlignin_c(1, 1), s->sol_LSC(1, 1) - s->sol_ls_lignin_c(1, 1));
    for (float v : {s->sedc(1), s->surfq_c(1), s->latc(1), s->percc(1)}) EXPECT_TRUE(v >= 0.0f && std::isfinite(v));
    if (c.bmc1 <= 0.01f) {
      EXPECT_EQ(s->surfq_c(1), 0.0f);
      EXPECT_NEAR(s->sedc(1), f * top_c, 1e-5 * top_c);
      EXPECT_EQ(s->sol_BMC(1, 1), c.bmc1);
    } else {
      EXPECT_GT(s->surfq_c(1), 0.0f);
    }
  }
}

}  // namespace
}  // namespace zelm
