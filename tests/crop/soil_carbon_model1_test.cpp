// Soil carbon and nitrogen model 1: its factor routines, the layers it leaves alone, the
// humification limited by saturation and by the mineral N and P at hand, its N and P balance
// and its daily trace record.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "crop/plant_day.hpp"
#include "crop/soil_carbon.hpp"
#include "crop/soil_nutrients.hpp"
#include "io/file_table.hpp"
#include "../support/small_store.hpp"

namespace zelm {
namespace {

// One HRU of three layers (bottoms 10, 300 and 1000 mm, bulk density 1, no rock: 1e5, 2.9e6
// and 7e6 kg/ha of soil), warm, above field capacity but with 15 % air, so that nothing
// denitrifies; after the warm-up years, the whole watershed.
std::unique_ptr<State> soil() {
  ModelDimensions d = testing::unit_dimensions();
  d.layer_slots = 4;
  auto s = testing::allocated_store(d);
  s->hru_total = 1;
  s->current_hru = 1;
  s->hru_wshd_frac(1) = 1.0f;
  s->year_index = 2;
  s->run_skip_years = 1;
  s->calendar_year = 2002;
  s->day_of_year = 123;
  s->hru_layer_count(1) = 3;
  s->hru_cm1_decay_rate(1) = 0.055f;
  s->hru_cm1_partition_mult(1) = 1.0f;
  s->hru_cm1_env_exp(1) = 1.0f;
  s->bsn_denit_rate_coef = 1.4f;
  const float bottoms[] = {10.0f, 300.0f, 1000.0f};
  for (int k = 1; k <= 3; ++k) {
    s->sol_depth_mm(k, 1) = bottoms[k - 1];
    s->sol_bulk_density(k, 1) = 1.0f;
    s->sol_clay_pct(k, 1) = 20.0f;
    s->sol_porosity(k, 1) = 0.45f;
    s->sol_wilt_mm(k, 1) = 5.0f;
    s->sol_fc(k, 1) = 20.0f;
    s->sol_ul(k, 1) = 40.0f;
    s->sol_st(k, 1) = 25.0f;
    s->sol_tmp(k, 1) = 20.0f;
    s->sol_org_c_pct(k, 1) = 1.0f;
    s->sol_org_n_pct(k, 1) = 0.1f;
    s->sol_orgp(k, 1) = 50.0f * k;
    s->sol_no3(k, 1) = 10.0f;
    s->sol_nh4(k, 1) = 2.0f;
    s->sol_solp(k, 1) = 5.0f;
    s->sol_rsd(k, 1) = k == 1 ? 3000.0f : 500.0f;
    s->sol_fresh_orgn(k, 1) = k == 1 ? 20.0f : 3.0f;
    s->sol_fop(k, 1) = k == 1 ? 3.0f : 0.5f;
  }
  s->sol_manure_c(1, 1) = 800.0f;
  s->sol_manure_n(1, 1) = 60.0f;
  s->sol_manure_p(1, 1) = 15.0f;
  return s;
}

// The fixture's soil masses, worked by hand: thickness / 1000 x 10000 x 1 x 1000 kg/ha.
constexpr double layer_mass[] = {1e5, 2.9e6, 7e6};

double total_n(const State& s) {
  double n = 0.0;
  for (int k = 1; k <= s.hru_layer_count(1); ++k)
    n += s.sol_org_n_pct(k, 1) / 100.0 * layer_mass[k - 1] + s.sol_fresh_orgn(k, 1) +
         s.sol_manure_n(k, 1) + s.sol_no3(k, 1) + s.sol_nh4(k, 1);
  return n;
}

double total_p(const State& s) {
  double p = 0.0;
  for (int k = 1; k <= s.hru_layer_count(1); ++k)
    p += static_cast<double>(s.sol_orgp(k, 1)) + s.sol_fop(k, 1) + s.sol_manure_p(k, 1) + s.sol_solp(k, 1);
  return p;
}

TEST(CarbonModel1Factors, MatchTheirDefinitionsAtTheBreakPoints) {
  struct Case {
    const char* what;
    float got, want;
  };
  float till0 = 0.0f, till1 = 1.0f;
  const float m0 = decrement_by_ratio(till0, 10.0f, 40.0f);
  const float m1 = decrement_by_ratio(till1, 20.0f, 40.0f);
  const Case cases[] = {
      {"water factor at the wilting point (a = 0.4)", compute_water_factor(25.0f, 5.0f, 5.0f), 0.0256f * 3.4f},
      {"water factor half-way to field capacity (a = 0.7)", compute_water_factor(25.0f, 15.0f, 5.0f),
       0.2401f * 2.2f},
      {"water factor above field capacity", compute_water_factor(25.0f, 30.0f, 5.0f), 1.0f},
      {"oxygen factor at 5 % air (b = 0.1)", compute_oxygen_factor(0.05f, 0.45f),
       0.5f * 0.1f / (0.1f + std::exp(-2.0f)) + 0.5f},
      {"clay partition above saturation", compute_clay_partition(20.0f, 3.0f, 2.86f), 0.0f},
      {"clay partition of a clay-free soil at half saturation", compute_clay_partition(0.0f, 1.0f, 2.0f),
       0.09f * (1.0f - 1.0f / 64.0f)},
      {"saturation carbon of 20 % clay", linear_factor(20.0f), 2.86f},
      {"tillage multiplier of a factor 0", m0, 1.0f},
      {"a factor 0 stays 0", till0, 0.0f},
      {"tillage factor 1 at half wetness shrinks by 1 %", till1, 0.99f},
      {"its multiplier", m1, 1.99f},
      {"humus decay at saturation", daily_rate_from_annual(2.0f, 2.0f, 0.073f, 1.0f, 1.0f, 1000.0f), 0.2f},
      {"humus decay below saturation, tilled, in a cool soil",
       daily_rate_from_annual(0.5f, 2.86f, 0.055f, 1.2f, 0.8f, 1000.0f), 0.06048435f},  // 0.055/365 sqrt(0.5/2.86) 960
      {"clay partition of a low saturation carbon", compute_clay_partition(0.0f, 0.4f, 0.8f),
       0.09f * (1.0f - 1.0f / 64.0f)},
      {"water factor of a dry soil without wilting-point water", compute_water_factor(25.0f, 0.0f, 0.0f), 0.0f},
      {"oxygen factor at 20 % air (b = 0.2 + 0.8 x 0.1 / 0.35)", compute_oxygen_factor(0.2f, 0.45f), 0.9997791f},
      {"oxygen factor of a soil of little pore space (b = 0.6)", compute_oxygen_factor(0.11f, 0.12f), 0.9999949f},
      {"new humus C:N of a residue at the reference ratio without nitrate",
       compute_humus_cn_ratio(0.0f, 1e6f, 110.0f, 110.0f), 8.5f + 5.5f * 0.5f},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.got, c.want, 1e-5f * std::max(1.0f, std::abs(c.want))) << c.what;
}

TEST(CarbonModel1Factors, ImmobilisationIsScaledToWhatIsAvailable) {
  // Residue of C:N 100 becoming half humus of C:N 10 needs 0.04 N per unit carbon.
  struct Case {
    float avail;
    float want_x, want_n;
  };
  const float demand = 100.0f * 0.43f * -0.04f;  // -1.72 kg N/ha for x = 100
  for (const Case c : {Case{10.0f, 100.0f, demand}, Case{1.0f, 1.0f / 0.43f / 0.04f, -1.0f},
                       Case{0.0f, 0.0f, 0.0f}}) {
    float x = 100.0f, frac = 0.0f;
    const float n = limit_decomposition_by_nitrogen(x, 100.0f, 10.0f, 0.5f, frac, 2000.0f, c.avail, 0.43f);
    EXPECT_NEAR(x, c.want_x, 1e-3f) << "available " << c.avail;
    EXPECT_NEAR(n, c.want_n, 1e-5f) << "available " << c.avail;
    EXPECT_NEAR(frac, x / 2000.0f, 1e-7f);
  }
  // A release is never limited.
  float x = 100.0f, frac = 0.0f;
  EXPECT_NEAR(limit_decomposition_by_nitrogen(x, 20.0f, 10.0f, 0.1f, frac, 1000.0f, 0.0f, 1.0f), 100.0f * 0.04f,
              1e-5f);
  EXPECT_EQ(x, 100.0f);
}

TEST(CarbonModel1, KeepsNitrogenAndPhosphorusOverAYearOfDays) {
  auto s = soil();
  const double n0 = total_n(*s), p0 = total_p(*s);
  for (int day = 0; day < 365; ++day) simulate_soil_carbon_model1(*s);
  // Float pools of up to 7000 kg/ha: 1e-5 of the total.
  EXPECT_NEAR(total_n(*s), n0, 1e-5 * n0);
  EXPECT_NEAR(total_p(*s), p0, 1e-5 * p0);
  EXPECT_LT(s->sol_rsd(1, 1), 3000.0f);
  EXPECT_LT(s->sol_manure_c(1, 1), 800.0f);
  for (int k = 1; k <= 3; ++k)
    for (float v : {s->sol_no3(k, 1), s->sol_nh4(k, 1), s->sol_solp(k, 1), s->sol_orgp(k, 1), s->sol_rsd(k, 1),
                    s->sol_fresh_orgn(k, 1), s->sol_org_c_pct(k, 1), s->sol_org_n_pct(k, 1)})
      EXPECT_GE(v, 0.0f) << "layer " << k;
  EXPECT_EQ(s->wshd_denitrification, 0.0f);
}

TEST(CarbonModel1, LeavesAloneWhatItMayNotTransform) {
  struct Case {
    const char* what;
    void (*set)(State&);
    bool layer1_left, layer2_left;
  };
  const Case cases[] = {
      {"no organic carbon in the top layer", [](State& t) { t.sol_org_c_pct(1, 1) = 0.0f; }, true, true},
      {"frozen layer 2", [](State& t) { t.sol_tmp(2, 1) = 0.0f; }, true, true},
      {"dry layer 2", [](State& t) { t.sol_st(2, 1) = 0.0f; }, true, true},
      {"frozen layer 1 only", [](State& t) { t.sol_tmp(1, 1) = -3.0f; }, false, false},
      {"layer 2 just above freezing", [](State& t) { t.sol_tmp(2, 1) = 0.5f; }, false, false},
      {"layer 2 with little water", [](State& t) { t.sol_st(2, 1) = 0.5f; }, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto s = soil();
    c.set(*s);
    auto pools = [&](int k) {
      return std::array<float, 4>{s->sol_rsd(k, 1), s->sol_org_c_pct(k, 1), s->sol_no3(k, 1), s->sol_nh4(k, 1)};
    };
    const std::array<float, 4> before[] = {pools(1), pools(2)};
    simulate_soil_carbon_model1(*s);
    for (int k = 1; k <= 2; ++k) {
      const bool left = k == 1 ? c.layer1_left : c.layer2_left;
      const bool same = pools(k) == before[k - 1];
      EXPECT_EQ(same, left) << "layer " << k;
    }
  }
  auto s = soil();
  s->sol_org_c_pct(1, 1) = 0.0f;
  s->hru_cmup_kgha(1) = 5.0f;
  s->hru_cmtot_kgha(1) = 5.0f;
  simulate_soil_carbon_model1(*s);
  EXPECT_EQ(s->hru_cmup_kgha(1), 0.0f);
  EXPECT_EQ(s->hru_cmtot_kgha(1), 0.0f);
  EXPECT_EQ(s->sol_rsd(3, 1), 500.0f);
}

// Layer 2 without residue or manure only loses humus: D = 0.055 / 365 sqrt(oc / 2.86) t e HC,
// with e = tf x water x oxygen = 0.5710972 x 1 x 0.997054 at 20 degC, 15 % air and above field
// capacity; its N and P leave at the humus ratios into ammonium and solution P. The second row
// has a tillage factor 0.5, so t = 1 + 0.5 (1 - 0.02 x 30 / 45). Worked by hand (a short script).
TEST(CarbonModel1, HumusDecaysAtTheAnnualRateScaledBySaturationTillageAndEnvironment) {
  struct Case {
    float oc, on, orgp, till;
    float n_released, p_released, on_after;
  };
  const Case cases[] = {{1.0f, 0.1f, 100.0f, 0.0f, 0.1471342f, 0.005073592f, 0.09999493f},  // D 1.471342
                        {2.0f, 0.25f, 300.0f, 0.5f, 0.7768288f, 0.03214464f, 0.2499732f}};  // D 6.214630
  for (const Case& c : cases) {
    SCOPED_TRACE(c.oc);
    auto s = soil();
    s->sol_rsd(2, 1) = 0.0f;
    s->sol_org_c_pct(2, 1) = c.oc;
    s->sol_org_n_pct(2, 1) = c.on;
    s->sol_orgp(2, 1) = c.orgp;
    s->sol_till_factor(2, 1) = c.till;
    simulate_soil_carbon_model1(*s);
    EXPECT_NEAR(s->sol_nh4(2, 1) - 2.0f, c.n_released, 2e-5f * c.n_released + 1e-6f);
    EXPECT_NEAR(s->sol_solp(2, 1) - 5.0f, c.p_released, 2e-5f * c.p_released + 1e-6f);
    EXPECT_NEAR(s->sol_org_n_pct(2, 1), c.on_after, 2e-7f);
    EXPECT_NEAR(s->sol_orgp(2, 1), c.orgp - c.p_released, 1e-4f);
    EXPECT_EQ(s->sol_no3(2, 1), 10.0f);
  }
}

// Layer 2's residue (no manure) at the environment factor e = 0.5694148 of the humus test:
// x = 0.05 e rsd decomposes, h = (0.09 + 0.09 (1 - exp(-1.1))) (1 - (1 / 2.86)^6) x multiplier of
// its carbon 0.43 x becomes humus of C:N hn = 8.5 + 5.5 (1 - 1 / (1 + (cn / 110)^3)) x (0.5 / (1 +
// (no3 / mass / 8e-6)^3) + 0.5), the rest of its N and P is released (or immobilised) net, beside
// the humus decay of 1.471342 kg C/ha. Worked by hand (a short script).
TEST(CarbonModel1, ResidueBecomesHumusAtTheClayShareAndReleasesTheRestOfItsNutrients) {
  struct Case {
    float mult, rsd, fresh_n, fop;
    float rsd_after, nh4_after, solp_after, orgp_after, on_after;
  };
  const Case cases[] = {
      // cn 71.67, hn 9.64734, net N -0.05712828, net P 0.009493519
      {1.5f, 500.0f, 3.0f, 0.5f, 485.7646f, 2.090006f, 5.014567f, 99.99967f, 0.099999842f},
      // cn 860, hn 13.78504, net N -0.4750889, net P -0.01959572
      {1.0f, 4000.0f, 2.0f, 0.2f, 3886.117f, 1.672045f, 4.985478f, 100.0202f, 0.10001327f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rsd);
    auto s = soil();
    s->hru_cm1_partition_mult(1) = c.mult;
    s->sol_rsd(2, 1) = c.rsd;
    s->sol_fresh_orgn(2, 1) = c.fresh_n;
    s->sol_fop(2, 1) = c.fop;
    s->sol_orgp(2, 1) = 100.0f;
    simulate_soil_carbon_model1(*s);
    EXPECT_NEAR(s->sol_rsd(2, 1), c.rsd_after, 2e-5f * c.rsd_after);
    EXPECT_NEAR(s->sol_no3(2, 1), 10.0f, 1e-5f);
    EXPECT_NEAR(s->sol_nh4(2, 1), c.nh4_after, 2e-5f);
    EXPECT_NEAR(s->sol_solp(2, 1), c.solp_after, 2e-5f);
    EXPECT_NEAR(s->sol_orgp(2, 1), c.orgp_after, 1e-4f);
    EXPECT_NEAR(s->sol_org_n_pct(2, 1), c.on_after, 2e-8f);
  }
}

TEST(CarbonModel1, ALayerAboveItsSaturationCarbonHumifiesNothing) {
  auto s = soil();
  s->sol_org_c_pct(2, 1) = 3.0f;  // above 0.0375 x 20 + 2.11 = 2.86
  s->sol_org_n_pct(2, 1) = 0.3f;
  const float mass = 2.9e6f;
  const double humus_c = 0.03 * mass, humus_n = 0.003 * mass;
  const double mineral = s->sol_no3(2, 1) + s->sol_nh4(2, 1);
  const double fresh = s->sol_fresh_orgn(2, 1);
  simulate_soil_carbon_model1(*s);
  // The humus only decays: its carbon and N fall together at its C:N of 10.
  const double dc = humus_c - s->sol_org_c_pct(2, 1) / 100.0 * mass;
  const double dn = humus_n - s->sol_org_n_pct(2, 1) / 100.0 * mass;
  EXPECT_GT(dc, 0.0);
  EXPECT_NEAR(dn, dc / 10.0, 1e-3 * dn + 0.05);
  // The decomposed residue N all turns mineral, with the N of the decayed humus.
  const double residue_n_lost = fresh - s->sol_fresh_orgn(2, 1);
  EXPECT_GT(residue_n_lost, 0.0);
  EXPECT_NEAR(s->sol_no3(2, 1) + s->sol_nh4(2, 1) - mineral, residue_n_lost + dn, 1e-3 * (residue_n_lost + dn) + 0.05);
}

TEST(CarbonModel1, ImmobilisationNeverTakesMoreMineralNOrSolutionPThanTheLayerHolds) {
  struct Case {
    const char* what;
    float fresh_n, fop, no3, solp;
  };
  for (const Case& c : {Case{"nitrogen-poor residue", 0.0f, 3.0f, 0.05f, 5.0f},
                        Case{"phosphorus-poor residue", 20.0f, 0.0f, 10.0f, 0.001f}}) {
    SCOPED_TRACE(c.what);
    auto s = soil();
    s->sol_manure_c(1, 1) = 0.0f;
    s->sol_manure_n(1, 1) = 0.0f;
    s->sol_manure_p(1, 1) = 0.0f;
    s->sol_fresh_orgn(2, 1) = c.fresh_n;
    s->sol_fop(2, 1) = c.fop;
    s->sol_no3(2, 1) = c.no3;
    s->sol_nh4(2, 1) = 0.0f;
    s->sol_solp(2, 1) = c.solp;
    s->sol_rsd(2, 1) = 20000.0f;
    s->sol_org_c_pct(2, 1) = 0.5f;
    const double n0 = total_n(*s), p0 = total_p(*s);
    simulate_soil_carbon_model1(*s);
    EXPECT_GE(s->sol_no3(2, 1), 0.0f);
    EXPECT_GE(s->sol_nh4(2, 1), 0.0f);
    EXPECT_GE(s->sol_solp(2, 1), 0.0f);
    EXPECT_LT(s->sol_rsd(2, 1), 20000.0f);
    EXPECT_NEAR(total_n(*s), n0, 1e-5 * n0);
    EXPECT_NEAR(total_p(*s), p0, 1e-5 * p0);
  }
}

TEST(CarbonModel1, WritesOneTraceRecordPerDayWithTheProfileSums) {
  auto s = soil();
  TextOutput& trace = s->files.open_memory_output(FileRole::carbon_profile, 0, "ravir_profile.txt");
  // Everything frozen: the sums are the pools as they stand.
  for (int k = 1; k <= 3; ++k) s->sol_tmp(k, 1) = -1.0f;
  simulate_soil_carbon_model1(*s);
  // Humus carbon 1 % of 1e5 + 2.9e6 + 7e6 kg/ha; residue 3000 + 500 + 500; manure carbon 800.
  EXPECT_EQ(trace.text(), "2002;123;   1; 100000.000;   4000.000;    800.000\n");
  EXPECT_NEAR(s->hru_cmup_kgha(1), 1000.0f, 1e-2f);
  EXPECT_NEAR(s->hru_cmtot_kgha(1), 100000.0f, 1.0f);
  // The top layer without carbon writes nothing.
  s->sol_org_c_pct(1, 1) = 0.0f;
  simulate_soil_carbon_model1(*s);
  EXPECT_EQ(trace.text(), "2002;123;   1; 100000.000;   4000.000;    800.000\n");
}

}  // namespace
}  // namespace zelm
