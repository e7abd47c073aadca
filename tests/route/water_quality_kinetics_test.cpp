// In-stream water quality of one reach: the daily kinetics with their bounds and clock, the
// stream-temperature and sub-daily variants, mixing without reactions and its mass balance,
// the light function and the temperature corrections, and the "output.wql" record.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>

#include "core/water_quality_rates.hpp"
#include "io/file_table.hpp"
#include "route/reach_stages.hpp"
#include "route/routing.hpp"
#include "route/water_quality_kinetics.hpp"
#include "routing_fixture.hpp"
#include "state/state.hpp"

namespace zelm {
namespace {

constexpr int j = 2;   // the reach, routing slot 1 into slot 4
constexpr int in = 1;

// Reach 2 lit and warmed by HRU 2 (air 20 deg C: water 20 deg C), 1 m deep, a day's travel;
// every rate 0 until a test sets it.
std::unique_ptr<State> quality_store(int steps = 0) {
  auto s = testing::routing_store(steps);
  testing::set_current(*s, {.icode = 2, .ic = 4, .inum1 = j, .inum2 = in});
  s->sub_first_hru(j) = 2;
  s->sub_hru_count(j) = 1;
  s->hru_sub_frac(2) = 1.0f;
  s->hru_tmp_av(2) = 20.0f;
  s->hru_solar(2) = 20.0f;
  s->hru_daylength(2) = 12.0f;
  s->wq_chla_algae_ratio = 50.0f;
  s->wq_algae_n_frac = 0.08f;
  s->wq_algae_p_frac = 0.015f;
  s->wq_o2_per_algae_growth = 1.6f;
  s->wq_o2_per_algae_respiration = 2.0f;
  s->wq_o2_per_nh4_oxidation = 3.5f;
  s->wq_o2_per_no2_oxidation = 1.07f;
  s->wq_nh4_preference = 0.5f;
  s->wq_n_half_sat = 0.02f;
  s->wq_p_half_sat = 0.025f;
  s->wq_light_half_sat = 0.75f;
  s->wq_par_frac = 0.5f;
  s->wq_light_extinction_nonalgal = 1.0f;
  s->wq_algae_nutrient_limit_method = 1;
  s->rch_day_flow_depth = 1.0f;
  s->rch_day_travel_time_h = 24.0f;
  s->rch_day_outflow_m3 = 86400.0f;
  return s;
}

// Sets the inflow slot to `w` m3 of water of concentrations `c` (mg/L).
void set_inflow(State& s, float w, const Quality& c) {
  s.hyd_day(hyd::water, in) = w;
  const int parts[] = {hyd::chla, hyd::orgn, hyd::nh4, hyd::no2, hyd::no3, hyd::orgp, hyd::minp, hyd::cbod, hyd::disox};
  for (int q = 0; q < quality_count; ++q) s.hyd_day(parts[q], in) = c[q] * w / 1000.0f;
  s.hyd_day(hyd::chla, in) *= s.wq_chla_algae_ratio / 1000.0f;
}

void set_stored(State& s, float storage_m3, const Quality& c) {
  s.rch_day_start_storage_m3 = storage_m3;
  s.rch_algae_conc(j) = c[q_algae];
  s.rch_orgn_conc(j) = c[q_orgn];
  s.rch_nh3_conc(j) = c[q_nh3];
  s.rch_no2_conc(j) = c[q_no2];
  s.rch_no3_conc(j) = c[q_no3];
  s.rch_orgp_conc(j) = c[q_orgp];
  s.rch_solp_conc(j) = c[q_solp];
  s.rch_cbod_conc(j) = c[q_cbod];
  s.rch_disox_conc(j) = c[q_disox];
}

Quality stored(const State& s) {
  return {s.rch_algae_conc(j), s.rch_orgn_conc(j), s.rch_nh3_conc(j), s.rch_no2_conc(j), s.rch_no3_conc(j),
          s.rch_orgp_conc(j),  s.rch_solp_conc(j), s.rch_cbod_conc(j), s.rch_disox_conc(j)};
}

Quality uniform(float c) {
  Quality q;
  q.fill(c);
  return q;
}

TEST(InstreamKinetics, SmallInflowsCountAsCleanWaterAndLeaveTheStoreUnreacted) {
  const struct {
    float w, storage, in_c, stored_c, expected;
  } cases[] = {
      {5e-5f, 0.0f, 4.0f, 0.0f, 0.0f},               // no water to speak of: nothing
      {5e-4f, 0.0f, 4.0f, 0.0f, 0.0f},               // below a litre the inflow is clean
      {5e-4f, 1000.0f, 4.0f, 2.0f, 2.0f},            // the store alone sets the mix
      {5e-5f, 1000.0f, 4.0f, 2.0f, 2.0f},            // a store keeps what it holds
      {1000.0f, 1000.0f, 4.0f, 2.0f, 3.0f},
  };
  for (const auto& c : cases) {
    auto s = quality_store();
    s->rch_cbod_decay_rate(j) = 0.0f;
    set_inflow(*s, c.w, uniform(c.in_c));
    set_stored(*s, c.storage, uniform(c.stored_c));
    transform_water_quality_qual2e(*s);
    // Oxygen, limited to at least 0.001 before reacting, is left out.
    const Quality r = stored(*s);
    for (int q = 0; q < q_disox; ++q)
      EXPECT_NEAR(r[q], c.expected, 1e-5f * (1.0f + c.expected)) << "w " << c.w << " store " << c.storage << " q " << q;
  }
  // From 1e-4 m3 of inflow on, the store reacts: CBOD 2 mg/L decaying at 0.5 a day at 20 deg C
  // over a day's travel, 2 x (1 - 0.5) = 1 mg/L (the 1.2e-4 m3 of 4 mg/L do not show).
  auto s = quality_store();
  s->rch_cbod_decay_rate(j) = 0.5f;
  set_inflow(*s, 1.2e-4f, uniform(4.0f));
  set_stored(*s, 1000.0f, uniform(2.0f));
  transform_water_quality_qual2e(*s);
  EXPECT_NEAR(s->rch_cbod_conc(j), 1.0f, 1e-5f);
}

// Each case drives one constituent up and checks where the day stops it.
TEST(InstreamKinetics, ADayNeverMoreThanTriplesAConstituentExceptRisingAmmoniumAndNitrite) {
  const struct {
    const char* name;
    std::function<void(State&)> set;
    int q;
    float expected;
  } cases[] = {
      {"algae at three times", [](State& s) { s.wq_algae_max_growth_rate = 100.0f; }, q_algae, 3.0f},
      {"algae at 5000",
       [](State& s) {
         s.wq_algae_max_growth_rate = 100.0f;
         s.rch_algae_conc(j) = 2000.0f;
       },
       q_algae, 5000.0f},
      {"cbod", [](State& s) { s.rch_cbod_decay_rate(j) = -10.0f; }, q_cbod, 3.0f},
      // 1 + 10 x (9.09 - 1) would pass the saturation too; three times 1 mg/L comes first.
      {"oxygen", [](State& s) { s.rch_reaeration_rate(j) = 10.0f; }, q_disox, 3.0f},
      {"organic n", [](State& s) { s.rch_orgn_hydrolysis_rate(j) = -10.0f; }, q_orgn, 3.0f},
      {"organic p", [](State& s) { s.rch_orgp_mineralisation_rate(j) = -10.0f; }, q_orgp, 3.0f},
      {"dissolved p", [](State& s) { s.rch_minp_benthic_rate(j) = 1e6f; }, q_solp, 3.0f},
      // 1 mg/L of ammonium plus the hydrolysis of 10 x 1 mg/L of organic N stops at 3.
      {"ammonium at three times", [](State& s) { s.rch_orgn_hydrolysis_rate(j) = 10.0f; }, q_nh3, 3.0f},
      {"ammonium from nothing",
       [](State& s) {
         s.rch_nh3_conc(j) = 0.0f;
         s.rch_nh4_benthic_rate(j) = 100.0f;
       },
       q_nh3, 0.1f},
      {"nitrite from nothing",
       [](State& s) {
         s.rch_no2_conc(j) = 0.0f;
         s.rch_nh4_oxidation_rate(j) = 0.5f;
       },
       q_no2, 0.5f * (1.0f - std::exp(-0.6f * 1.0f))},
      {"nitrate stays at nothing",
       [](State& s) {
         s.rch_no3_conc(j) = 0.0f;
         s.rch_no2_oxidation_rate(j) = 0.5f;
       },
       q_no3, 0.0f},
  };
  for (const auto& c : cases) {
    auto s = quality_store();
    set_inflow(*s, 1e-3f * 2.0f, uniform(0.0f));
    set_stored(*s, 1e6f, uniform(1.0f));
    s->wq_algae_nutrient_limit_method = 2;
    c.set(*s);
    transform_water_quality_qual2e(*s);
    EXPECT_NEAR(stored(*s)[c.q], c.expected, 1e-3f * (1.0f + c.expected)) << c.name;
  }
}

// Saturation of fresh water at 1 atm from the table of Standard Methods 4500-O (APHA; Benson and
// Krause 1984): 12.770 mg/L at 5 deg C, 9.092 at 20, 8.263 at 25 and 7.559 at 30.
TEST(InstreamKinetics, OxygenNeverRisesAboveTheSaturationOfTheDay) {
  const struct {
    float air;
    double sat;
  } cases[] = {{0.0f, 12.770}, {20.0f, 9.092}, {80.0f / 3.0f, 8.263}, {100.0f / 3.0f, 7.559}};
  for (const auto& [air, sat] : cases) {
    auto s = quality_store();
    s->hru_tmp_av(2) = air;
    s->rch_reaeration_rate(j) = 50.0f;
    s->wq_algae_max_growth_rate = 5.0f;
    set_inflow(*s, 10.0f, uniform(0.0f));
    set_stored(*s, 1e5f, uniform(6.0f));
    transform_water_quality_qual2e(*s);
    EXPECT_NEAR(s->disox_saturation, sat, 1.5e-3) << air;
    EXPECT_NEAR(s->rch_disox_conc(j), s->disox_saturation, 1e-5) << air;
  }
}

TEST(InstreamKinetics, TheReactionsActForTheTravelTimeUpToADay) {
  const struct {
    float travel_h, fraction;
  } cases[] = {{24.0f, 1.0f}, {6.0f, 0.25f}, {48.0f, 1.0f}, {0.0f, 0.0f}};
  for (const auto& c : cases) {
    auto s = quality_store();
    s->rch_day_travel_time_h = c.travel_h;
    s->rch_cbod_decay_rate(j) = 0.4f;
    set_inflow(*s, 1.0f, uniform(0.0f));
    set_stored(*s, 1e6f, uniform(2.0f));
    transform_water_quality_qual2e(*s);
    const float l0 = 2.0f * 1e6f / (1e6f + 1.0f);
    EXPECT_NEAR(s->rch_cbod_conc(j), l0 * (1.0f - 0.4f * c.fraction), 1e-5f) << c.travel_h;
  }
}

// With N and P factors of 0.5 and 0.25 the product, the smaller and the harmonic mean give
// 0.125, 0.25 and 1/3; any other method gives no growth.
TEST(InstreamKinetics, NutrientLimitationMethods) {
  const struct {
    int method;
    float relative_growth;  // to method 1
    float solp = 0.01f;
  } cases[] = {{1, 1.0f}, {2, 2.0f}, {3, 8.0f / 3.0f}, {0, 0.0f}, {4, 0.0f}, {-1, 0.0f},
               {3, 0.0f, 0.0f}};  // the harmonic mean without phosphorus: no growth
  float product_growth = 0.0f;
  for (const auto& c : cases) {
    auto s = quality_store();
    s->wq_algae_nutrient_limit_method = c.method;
    s->wq_algae_max_growth_rate = 0.1f;
    s->wq_p_half_sat = 0.03f;
    Quality q = uniform(0.0f);
    q[q_algae] = 1.0f;
    q[q_no3] = 0.02f;
    q[q_solp] = c.solp;
    q[q_disox] = 8.0f;
    set_inflow(*s, 1e-3f * 2.0f, uniform(0.0f));
    set_stored(*s, 1e7f, q);
    transform_water_quality_qual2e(*s);
    const float growth = s->rch_algae_conc(j) - 1.0f;
    if (c.method == 1) {
      product_growth = growth;
      EXPECT_GT(growth, 0.0f);
    }
    EXPECT_NEAR(growth, c.relative_growth * product_growth, 1e-3f * product_growth + 1e-7f) << c.method;
    EXPECT_NEAR(s->rch_chla_conc(j), s->rch_algae_conc(j) * 50.0f / 1000.0f, 1e-6f) << c.method;
  }
}

// The depth-averaged light factor of the QUAL2E documentation (Brown and Barnwell 1987,
// EPA/600/3-87/007, the half-saturation light function with light falling off as
// exp(-lambda z)) is the mean over the depth of I(z) / (KL + I(z)): checked against that mean
// taken numerically, and against its limit I / (KL + I) in a clear shallow column.
TEST(InstreamKinetics, LightFactorIsTheDepthMeanOfTheHalfSaturationResponse) {
  const struct {
    float extinction, depth, light, half_sat;
  } cases[] = {{1.0f, 1.0f, 1.0f, 0.75f}, {2.5f, 0.4f, 30.0f, 0.75f}, {0.3f, 3.0f, 0.2f, 1.2f},
               {0.5f, 1e-7f, 2.0f, 1.0f}, {4.0f, 2.0f, 100.0f, 5.0f}};
  for (const auto& c : cases) {
    const int n = 20000;
    double mean = 0.0;
    for (int i = 0; i < n; ++i) {
      const double z = (i + 0.5) * c.depth / n;
      const double iz = c.light * std::exp(-c.extinction * z);
      mean += iz / (c.half_sat + iz) / n;
    }
    EXPECT_NEAR(light_factor(c.extinction, c.depth, c.light, c.half_sat), mean, 1e-4 * mean)
        << c.extinction << " " << c.depth << " " << c.light;
  }
}

// The temperature coefficients of the QUAL2E documentation's rate table (Brown and Barnwell
// 1987): each rate acts alone, at water of 20 and of 30 deg C, and its effect grows by theta^10.
TEST(InstreamKinetics, EachRateIsCorrectedWithItsPublishedTheta) {
  const struct {
    const char* name;
    std::function<void(State&)> set;
    int q;
    double theta;
  } cases[] = {
      {"cbod decay", [](State& s) { s.rch_cbod_decay_rate(j) = 0.02f; }, q_cbod, 1.047},
      {"cbod settling", [](State& s) { s.rch_cbod_settling_rate(j) = 0.02f; }, q_cbod, 1.024},
      {"organic n hydrolysis", [](State& s) { s.rch_orgn_hydrolysis_rate(j) = 0.02f; }, q_orgn, 1.047},
      {"organic n settling", [](State& s) { s.rch_orgn_settling_rate(j) = 0.02f; }, q_orgn, 1.024},
      {"organic p mineralisation", [](State& s) { s.rch_orgp_mineralisation_rate(j) = 0.02f; }, q_orgp, 1.047},
      {"organic p settling", [](State& s) { s.rch_orgp_settling_rate(j) = 0.02f; }, q_orgp, 1.024},
      {"ammonium oxidation", [](State& s) { s.rch_nh4_oxidation_rate(j) = 0.02f; }, q_nh3, 1.083},
      {"nitrite oxidation", [](State& s) { s.rch_no2_oxidation_rate(j) = 0.02f; }, q_no2, 1.047},
      {"benthic ammonium", [](State& s) { s.rch_nh4_benthic_rate(j) = 20.0f; }, q_nh3, 1.074},
      {"benthic phosphorus", [](State& s) { s.rch_minp_benthic_rate(j) = 20.0f; }, q_solp, 1.074},
      {"sediment oxygen demand", [](State& s) { s.rch_sod_rate(j) = 200.0f; }, q_disox, 1.060},
      {"algal settling", [](State& s) { s.rch_algae_settling_rate(j) = 0.02f; }, q_algae, 1.024},
      {"algal respiration", [](State& s) { s.wq_algae_respiration_rate = 0.02f; }, q_algae, 1.047},
  };
  for (const auto& c : cases) {
    double change[2] = {0.0, 0.0};
    for (int k = 0; k < 2; ++k) {
      auto s = quality_store();
      s->hru_tmp_av(2) = k == 0 ? 20.0f : 100.0f / 3.0f;  // water at 20 and 30 deg C
      set_inflow(*s, 1e-3f * 2.0f, uniform(0.0f));
      set_stored(*s, 1e6f, uniform(5.0f));
      c.set(*s);
      transform_water_quality_qual2e(*s);
      change[k] = static_cast<double>(stored(*s)[c.q]) - 5.0;
    }
    ASSERT_NE(change[0], 0.0) << c.name;
    EXPECT_NEAR(change[1] / change[0], std::pow(c.theta, 10.0), 2e-3) << c.name;
  }
}

TEST(InstreamKinetics, StreamTemperatureVariantReactsTheStoreThenMixes) {
  const struct {
    const char* name;
    float outflow_rate, w, storage, expected_cbod, expected_no3, expected_temperature;
  } cases[] = {
      {"no water", 0.005f, 5e-4f, 0.0f, 0.0f, 0.0f, 14.0f},
      {"still water keeps its store", 0.005f, 0.0f, 1000.0f, 2.0f, 2.0f, 14.0f},
      {"still water mixes its inflow", 0.005f, 1000.0f, 1000.0f, 3.0f, 3.0f, 12.0f},
      {"no store passes the inflow", 1.0f, 1000.0f, 0.0f, 4.0f, 4.0f, 10.0f},
      {"the store reacts a whole day first", 1.0f, 1000.0f, 1000.0f, 2.5f, 3.0f, 12.0f},
      {"just above 0.01 m3/s the store reacts", 0.012f, 1000.0f, 1000.0f, 2.5f, 3.0f, 12.0f},
      {"at 0.01 m3/s the water is still", 0.01f, 1000.0f, 1000.0f, 3.0f, 3.0f, 12.0f},
  };
  for (const auto& c : cases) {
    auto s = quality_store();
    s->rch_day_outflow_m3 = c.outflow_rate * 86400.0f;
    s->rch_day_travel_time_h = 2.0f;  // not this variant's clock
    s->rch_wtmp(j) = 14.0f;
    // At 14 deg C the decay rate is 0.5 / 1.047^6; the store's 2 mg/L react to 1.
    s->rch_cbod_decay_rate(j) = 0.5f / std::pow(1.047f, -6.0f);
    set_inflow(*s, c.w, uniform(4.0f));
    s->hyd_day(hyd::temperature, in) = 10.0f;
    set_stored(*s, c.storage, uniform(2.0f));
    transform_water_quality_with_stream_temperature(*s);
    EXPECT_NEAR(s->rch_cbod_conc(j), c.expected_cbod, 1e-4f) << c.name;
    EXPECT_NEAR(s->rch_no3_conc(j), c.expected_no3, 1e-4f) << c.name;
    if (c.w + c.storage > 0.001f) {
      EXPECT_NEAR(s->rch_wtmp(j), c.expected_temperature, 1e-4f) << c.name;
    }
  }
}

// Sub-daily steps: `steps` of the day, with `outflow(i)` m3 leaving step i from a store of
// 1e5 m3 of 2 mg/L and 10 m3 of clean inflow per step.
std::unique_ptr<State> subdaily_day(int steps, const std::function<float(int)>& outflow, float hourly_decay) {
  auto s = quality_store(steps);
  s->bsn_rain_runoff_route_option = 3;
  s->rch_cbod_decay_rate(j) = hourly_decay;
  set_stored(*s, 1e5f, uniform(2.0f));
  for (int i = 1; i <= steps; ++i) {
    s->hyd_step(hyd::water, in, i) = 10.0f;
    s->rch_step_start_storage_m3(i) = 1e5f;
    s->rch_step_outflow_m3(i) = outflow(i);
    s->rch_step_depth(i) = 1.0f;
  }
  return s;
}

TEST(InstreamKinetics, SubdailyStepsWithoutOutflowKeepTheirStoreUnreacted) {
  auto s = subdaily_day(24, [](int i) { return i <= 12 ? 0.0f : 3600.0f; }, 0.01f);
  transform_water_quality_subdaily(*s);
  // Twelve still steps dilute the store a little and react nothing.
  float c = 2.0f;
  for (int i = 1; i <= 12; ++i) {
    c = c * 1e5f / (1e5f + 10.0f);
    EXPECT_NEAR(s->rch_step_cbod_conc(i), c, 1e-5f) << i;
  }
  for (int i = 13; i <= 24; ++i) {
    c = c * 1e5f / (1e5f + 10.0f) * (1.0f - 0.01f);
    EXPECT_NEAR(s->rch_step_cbod_conc(i), c, 1e-4f) << i;
    EXPECT_LT(s->rch_step_cbod_conc(i), s->rch_step_cbod_conc(i - 1)) << i;
  }
  // The day ends at the last step's values, below those earlier steps carried.
  EXPECT_EQ(s->rch_cbod_conc(j), s->rch_step_cbod_conc(24));
  EXPECT_EQ(s->rch_no3_conc(j), s->rch_step_no3_conc(24));
}

// Hourly rates act for the step's length: 48 half-hour steps react as long as 24 hourly ones.
TEST(InstreamKinetics, SubdailyReactionsScaleWithTheStepLength) {
  auto hourly = subdaily_day(24, [](int) { return 3600.0f; }, 0.02f);
  auto half_hourly = subdaily_day(48, [](int) { return 1800.0f; }, 0.02f);
  for (int i = 1; i <= 48; ++i) half_hourly->hyd_step(hyd::water, in, i) = 5.0f;
  transform_water_quality_subdaily(*hourly);
  transform_water_quality_subdaily(*half_hourly);
  const float day_decay = 2.0f - hourly->rch_cbod_conc(j);
  EXPECT_GT(day_decay, 0.5f);
  EXPECT_NEAR(half_hourly->rch_cbod_conc(j), hourly->rch_cbod_conc(j), 0.01f * day_decay);
}

// Without reactions every constituent's mass is kept: inflow + store = mixed water.
TEST(InstreamKinetics, MixingConservesTheMassOfEveryConstituent) {
  const struct {
    float w, storage, outflow;
  } cases[] = {{1000.0f, 5000.0f, 86400.0f}, {0.05f, 5000.0f, 10.0f}, {200.0f, 0.0f, 0.0f}, {0.0f, 300.0f, 0.0f}};
  const Quality in_c = {3.0f, 1.2f, 0.4f, 0.05f, 2.5f, 0.3f, 0.2f, 4.0f, 7.0f};
  const Quality store_c = {1.0f, 0.6f, 0.1f, 0.02f, 1.5f, 0.1f, 0.05f, 2.0f, 9.0f};
  for (const auto& c : cases) {
    auto s = quality_store();
    s->rch_day_outflow_m3 = c.outflow;
    set_inflow(*s, c.w, in_c);
    set_stored(*s, c.storage, store_c);
    mix_water_quality_daily(*s);
    const Quality r = stored(*s);
    for (int q = 0; q < quality_count; ++q) {
      const double before = in_c[q] * c.w + store_c[q] * c.storage;
      EXPECT_NEAR(r[q] * (c.w + c.storage), before, 1e-5 * before) << c.w << " " << c.storage << " q " << q;
    }
  }
  // Sub-daily: each step mixes its inflow into what the step before left.
  auto s = quality_store(4);
  set_stored(*s, 0.0f, store_c);
  double mass[quality_count] = {};
  float water = 1000.0f;
  for (int q = 0; q < quality_count; ++q) mass[q] = store_c[q] * water;
  const int parts[] = {hyd::chla, hyd::orgn, hyd::nh4, hyd::no2, hyd::no3, hyd::orgp, hyd::minp, hyd::cbod, hyd::disox};
  for (int i = 1; i <= 4; ++i) {
    const float w = 100.0f * static_cast<float>(i);
    s->hyd_step(hyd::water, in, i) = w;
    s->rch_step_start_storage_m3(i) = water;
    s->rch_step_outflow_m3(i) = i == 2 ? 0.0f : 50.0f;
    for (int q = 0; q < quality_count; ++q) s->hyd_step(parts[q], in, i) = in_c[q] * w / 1000.0f;
    s->hyd_step(hyd::chla, in, i) *= 50.0f / 1000.0f;
    for (int q = 0; q < quality_count; ++q) mass[q] += in_c[q] * w;
    water += w;
  }
  mix_water_quality_subdaily(*s);
  const Quality r = stored(*s);
  for (int q = 0; q < quality_count; ++q) EXPECT_NEAR(r[q] * water, mass[q], 1e-5 * mass[q]) << "step q " << q;
}

// Water returning from bank storage dilutes the mix by its share of the water: 0.3 m3 of 4 mg/L
// with 0.3 m3 of return are 2 mg/L; a day of one step takes the whole day's return, 1000 m3 of
// 4 and 1000 of 2 mg/L with 2000 m3 of return are 3 x 2000 / 4000 = 1.5 mg/L.
TEST(InstreamKinetics, BankReturnDilutesTheMixByItsShareOfTheWater) {
  {
    auto s = quality_store();
    set_inflow(*s, 0.3f, uniform(4.0f));
    set_stored(*s, 0.0f, uniform(0.0f));
    s->rch_day_bank_return_m3 = 0.3f;
    mix_water_quality_daily(*s);
    EXPECT_NEAR(s->rch_cbod_conc(j), 2.0f, 1e-5f);
    EXPECT_NEAR(s->rch_no3_conc(j), 2.0f, 1e-5f);
  }
  auto s = quality_store(1);
  set_stored(*s, 1000.0f, uniform(2.0f));
  s->hyd_step(hyd::water, in, 1) = 1000.0f;
  s->hyd_step(hyd::cbod, in, 1) = 4.0f;  // kg: 4 mg/L in 1000 m3
  s->hyd_step(hyd::no3, in, 1) = 4.0f;
  s->rch_step_start_storage_m3(1) = 1000.0f;
  s->rch_day_bank_return_m3 = 2000.0f;
  mix_water_quality_subdaily(*s);
  EXPECT_NEAR(s->rch_step_cbod_conc(1), 1.5f, 1e-5f);
  EXPECT_NEAR(s->rch_no3_conc(j), 1.5f, 1e-5f);
}

TEST(InstreamKinetics, DailyMixingClearsTracesOfTheInflowSlotItself) {
  auto s = quality_store();
  set_inflow(*s, 100.0f, uniform(1.0f));
  s->hyd_day(hyd::chla, in) = 5e-7f;
  s->hyd_day(hyd::cbod, in) = 5e-7f;
  s->hyd_day(hyd::disox, in) = 5e-7f;
  mix_water_quality_daily(*s);
  EXPECT_EQ(s->hyd_day(hyd::chla, in), 0.0f);
  EXPECT_EQ(s->hyd_day(hyd::cbod, in), 0.0f);
  EXPECT_EQ(s->hyd_day(hyd::disox, in), 0.0f);
  EXPECT_GT(s->hyd_day(hyd::no3, in), 0.0f);
}

// The record: "REACH", reach, day, then 22 e12.4 values; the water temperature (not the air's),
// the inflow's algae (not its chlorophyll-a) and organic N, and the slot's water before the loss.
TEST(InstreamKinetics, WaterQualityRecordPrintsWhatItsHeaderNames) {
  auto s = quality_store();
  s->files.open_memory_output(FileRole::output_wql, 0, "output.wql");
  s->run_print_wql = 1;
  s->day_loop_index = 123;
  s->hru_tmp_av(2) = 12.0f;  // water at 14 deg C
  s->cmd_cur_rval = 0.2f;
  Quality q = uniform(0.5f);
  q[q_algae] = 2.0f;
  q[q_orgn] = 0.8f;
  set_inflow(*s, 1000.0f, q);
  // The loss takes a fifth of water and loads alike, so the concentrations stay.
  set_stored(*s, 1000.0f, uniform(0.1f));
  s->rch_day_travel_time_h = 6.5f;
  transform_water_quality_qual2e(*s);
  const std::string text = s->files.find_output(FileRole::output_wql)->text();
  ASSERT_EQ(text.size(), 14u + 22u * 12u + 1u);
  EXPECT_EQ(text.substr(0, 14), "REACH   2  123");
  const auto value = [&](int column) { return std::stod(text.substr(14 + 12 * (column - 1), 12)); };
  EXPECT_NEAR(value(1), 14.0, 1e-3);
  EXPECT_NEAR(value(2), 2.0, 1e-3);
  EXPECT_NEAR(value(3), s->rch_algae_conc(j), 1e-3);
  EXPECT_NEAR(value(4), 0.8, 1e-4);
  EXPECT_NEAR(value(10), 0.5, 1e-4);
  EXPECT_NEAR(value(18), 10.306, 0.005);  // saturation at 14 deg C, Standard Methods 4500-O
  EXPECT_NEAR(value(21), 1000.0, 0.1);
  EXPECT_NEAR(value(22), 6.5, 1e-4);
  EXPECT_EQ(text.substr(14, 12), "  0.1400E+02");
}

}  // namespace
}  // namespace zelm

namespace zelm {
namespace {

// The reach's water is warmed by the air over its own subbasin (here HRU 3 alone), not by the
// HRU that happens to share the reach's number: at 20 deg C the CBOD rate is the rate itself.
TEST(InstreamKinetics, WaterTemperatureComesFromTheReachsOwnSubbasin) {
  for (bool subdaily : {false, true}) {
    auto s = quality_store(subdaily ? 24 : 0);
    s->sub_first_hru(j) = 3;
    s->hru_sub_frac(3) = 1.0f;
    s->hru_tmp_av(3) = 20.0f;
    s->hru_tmp_av(2) = -10.0f;
    s->rch_cbod_decay_rate(j) = subdaily ? 0.01f : 0.4f;
    set_stored(*s, 1e6f, uniform(2.0f));
    if (subdaily) {
      for (int i = 1; i <= 24; ++i) {
        s->rch_step_start_storage_m3(i) = 1e6f;
        s->rch_step_outflow_m3(i) = 3600.0f;
        s->rch_step_depth(i) = 1.0f;
      }
      transform_water_quality_subdaily(*s);
      EXPECT_NEAR(s->rch_cbod_conc(j), 2.0f * std::pow(0.99f, 24.0f), 1e-4f);
    } else {
      set_inflow(*s, 1e-3f * 2.0f, uniform(0.0f));
      transform_water_quality_qual2e(*s);
      EXPECT_NEAR(s->rch_cbod_conc(j), 2.0f * 0.6f, 1e-4f);
    }
    EXPECT_NEAR(s->disox_saturation, 9.092, 1.5e-3) << subdaily;  // 20 deg C, Standard Methods 4500-O
  }
}

}  // namespace
}  // namespace zelm

namespace zelm {
namespace {

// On the stream-temperature clock, traces of algae, ammonium and nitrite demand no oxygen, and
// CBOD, organic N and oxygen keep a floor of 1e-5.
TEST(InstreamKinetics, StreamTemperatureVariantIgnoresTheOxygenDemandOfTraces) {
  auto s = quality_store();
  s->rch_wtmp(j) = 20.0f;
  s->rch_nh4_oxidation_rate(j) = 1.0f;
  s->rch_no2_oxidation_rate(j) = 1.0f;
  s->wq_algae_respiration_rate = 1.0f;
  s->rch_cbod_decay_rate(j) = 5.0f;
  s->rch_orgn_hydrolysis_rate(j) = 5.0f;
  Quality q = uniform(0.0f);
  q[q_disox] = 5.0f;
  q[q_cbod] = 1e-3f;
  q[q_orgn] = 1e-3f;
  set_stored(*s, 1000.0f, q);
  set_inflow(*s, 0.0f, uniform(0.0f));
  s->hyd_day(hyd::water, in) = 0.01f;  // above a litre, and the reach flows
  transform_water_quality_with_stream_temperature(*s);
  // Only the CBOD decay (5 x 0.001) takes oxygen.
  EXPECT_NEAR(s->rch_disox_conc(j), (5.0f - 5.0f * 1e-3f) * 1000.0f / 1000.01f, 1e-5f);
  EXPECT_NEAR(s->rch_cbod_conc(j), 1e-5f * 1000.0f / 1000.01f, 1e-9f);
  EXPECT_NEAR(s->rch_orgn_conc(j), 1e-5f * 1000.0f / 1000.01f, 1e-9f);
  // The traces of ammonium and nitrite count as 0.001 for the day: ammonium gains the hydrolysis
  // 5 x 0.001 and loses 0.9502129 x 0.001 to nitrite, which loses as much to nitrate.
  EXPECT_NEAR(s->rch_nh3_conc(j), 0.005049787f * 1000.0f / 1000.01f, 1e-8f);
  EXPECT_NEAR(s->rch_no2_conc(j), 0.001f * 1000.0f / 1000.01f, 1e-8f);
  // 0.0012 mg/L of ammonium is no trace: its oxidation at 1 x (1 - e^(-0.6 x 5)) = 0.9502129
  // a day takes 3.5 x 0.9502129 x 0.0012 = 0.0039909 mg/L of oxygen besides the CBOD's 0.005.
  q[q_nh3] = 0.0012f;
  set_stored(*s, 1000.0f, q);
  transform_water_quality_with_stream_temperature(*s);
  EXPECT_NEAR(s->rch_disox_conc(j), 4.9910091f * 1000.0f / 1000.01f, 1e-5f);
}

}  // namespace
}  // namespace zelm

namespace zelm {
namespace {

// Algae growing alone (mu_max 2 a day, 2 mg/L, nutrients fn = 1.9 / 1.92 and fp = 0.2 / 0.225,
// extinction 1 over 1 m, KL 0.75) in the light of the first HRU of the reach's subbasin, with
// FL = ln((KL + I) / (KL + I e^-1)) by the QUAL2E documentation (Brown and Barnwell 1987):
// a = 2 (1 + mu_max FL fn fp). Daily, I = 20 x 0.5 / DL and FL is scaled by 0.92 DL / 24:
// 12 h, I = 0.833333, FL 0.4045081, a = 2.654704; half an hour, I = 20, FL 0.9397457,
// a = 2.063375. One hourly step (mu_max 2 / 24) at 0.1 of the radiation: I = 1, FL 0.4481823,
// a = 2.065706. A subbasin without HRUs is dark.
TEST(InstreamKinetics, AlgaeGrowInTheLightOfTheSubbasinsFirstHru) {
  const struct {
    const char* name;
    bool step;
    float daylength;
    int first_hru;
    float algae;
  } cases[] = {
      {"daily, 12 h of light", false, 12.0f, 2, 2.654704f},
      {"daily, half an hour of light", false, 0.5f, 2, 2.063375f},
      {"daily, no HRU", false, 12.0f, 0, 2.0f},
      {"hourly step", true, 12.0f, 2, 2.065706f},
      {"hourly step, no HRU", true, 12.0f, 0, 2.0f},
      {"daily, lit by HRU 1", false, 12.0f, 1, 2.654704f},
      {"hourly step, lit by HRU 1", true, 12.0f, 1, 2.065706f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = quality_store(c.step ? 24 : 0);
    s->wq_algae_max_growth_rate = c.step ? 2.0f / 24.0f : 2.0f;
    s->hru_daylength(2) = c.daylength;
    // The HRU of the first slot is lit too: a reach without HRUs must not borrow its light.
    s->hru_solar(1) = 20.0f;
    s->hru_daylength(1) = 12.0f;
    s->hru_tmp_av(1) = 20.0f;
    s->hru_sub_frac(1) = 1.0f;
    s->sub_first_hru(j) = c.first_hru;
    s->sub_hru_count(j) = c.first_hru > 0 ? 1 : 0;
    set_stored(*s, 1e6f, {2.0f, 0.0f, 0.4f, 0.0f, 1.5f, 0.0f, 0.2f, 1.0f, 7.0f});
    set_inflow(*s, 2e-3f, uniform(0.0f));
    float a = 0.0f;
    if (c.step) {
      s->rch_wtmp(j) = 20.0f;
      for (int h = 1; h <= 2; ++h) s->hru_step_rad_frac(1, h) = 0.1f;
      s->rch_step_start_storage_m3(1) = 1e6f;
      s->rch_step_outflow_m3(1) = 3600.0f;
      s->rch_step_depth(1) = 1.0f;
      s->hyd_step(hyd::water, in, 1) = 2e-3f;
      transform_water_quality_subdaily(*s);
      a = s->rch_step_algae_conc(1);
    } else {
      transform_water_quality_qual2e(*s);
      a = s->rch_algae_conc(j);
    }
    EXPECT_NEAR(a, c.algae, 2e-6f * c.algae);
  }
}

// One reaction with every term at work, at 14 deg C (so each theta counts), a light factor that
// does not cancel and an ammonium preference of 0.3, worked out from the QUAL2E equations (Brown
// and Barnwell 1987) in double precision apart from the code. Daily: 18 h of travel (f = 0.75),
// I = 30 x 0.5 / 10 h = 1.5 and FL scaled by 0.92 x 10 / 24; stream temperature: f = 1, depth
// 0.3 m so that sigma1_T / d = 1.156 settles at most the whole store, and no cap on oxygen;
// sub-daily: hourly rates (the daily ones / 24) for one 60-minute step, I = 0.1 x 30 x 0.5 and
// FL without the day-length factor.
TEST(InstreamKinetics, EachTermOfTheReactionsGivesTheWorkedValue) {
  enum Variant { daily, warm, step };
  const struct {
    const char* name;
    Variant variant;
    float air;
    Quality expected;  // algae, organic N, NH4, NO2, NO3, organic P, dissolved P, CBOD, oxygen
  } cases[] = {
      {"daily", daily, 12.0f,
       {1.588134f, 0.9442995f, 0.5025851f, 0.1425876f, 1.547433f, 0.2211894f, 0.2674299f, 1.755659f, 8.533698f}},
      // Air at -10 deg C: the water never goes below 0.1 deg C.
      {"daily, frozen", daily, -10.0f,
       {1.716202f, 1.050044f, 0.4743988f, 0.1007328f, 1.525051f, 0.2553951f, 0.2350989f, 2.268261f, 11.51328f}},
      {"stream temperature", warm, 12.0f,
       {1.162177f, 0.8287005f, 0.5817756f, 0.1567835f, 1.500842f, 0.1892256f, 0.2942447f, 1.340878f, 10.44278f}},
      {"sub-daily step", step, 12.0f,
       {2.001847f, 1.185794f, 0.4054963f, 0.102366f, 1.50086f, 0.2956216f, 0.2033752f, 2.93087f, 7.124771f}},
  };
  const Quality start = {2.0f, 1.2f, 0.4f, 0.1f, 1.5f, 0.3f, 0.2f, 3.0f, 7.0f};
  for (const auto& c : cases) {
    auto s = quality_store(c.variant == step ? 24 : 0);
    const float per = c.variant == step ? 24.0f : 1.0f;  // hourly rates under sub-daily routing
    s->hru_tmp_av(2) = c.air;                           // water at 5 + 0.75 x air
    s->rch_wtmp(j) = 14.0f;
    s->hru_solar(2) = 30.0f;
    s->hru_daylength(2) = 10.0f;
    s->rch_day_travel_time_h = 18.0f;
    s->rch_day_flow_depth = c.variant == warm ? 0.3f : 1.5f;
    s->wq_self_shading_linear = 0.03f;
    s->wq_self_shading_nonlinear = 0.05f;
    s->wq_nh4_preference = 0.3f;
    s->wq_algae_max_growth_rate = 5.0f / per;
    s->wq_algae_respiration_rate = (c.variant == warm ? 0.05f : 0.3f) / per;
    s->rch_algae_settling_rate(j) = 0.4f / per;
    s->rch_cbod_decay_rate(j) = 0.5f / per;
    s->rch_cbod_settling_rate(j) = 0.2f / per;
    s->rch_reaeration_rate(j) = 1.5f / per;
    s->rch_sod_rate(j) = 400.0f / per;
    s->rch_nh4_oxidation_rate(j) = 0.6f / per;
    s->rch_no2_oxidation_rate(j) = 1.2f / per;
    s->rch_orgn_hydrolysis_rate(j) = 0.3f / per;
    s->rch_orgn_settling_rate(j) = 0.1f / per;
    s->rch_nh4_benthic_rate(j) = 30.0f / per;
    s->rch_orgp_mineralisation_rate(j) = 0.4f / per;
    s->rch_orgp_settling_rate(j) = 0.08f / per;
    s->rch_minp_benthic_rate(j) = 10.0f / per;
    // A store of 1e6 m3 and 2 litres of clean inflow: the mix is the store.
    set_stored(*s, 1e6f, start);
    set_inflow(*s, 2e-3f, uniform(0.0f));
    Quality r{};
    switch (c.variant) {
      case daily:
        transform_water_quality_qual2e(*s);
        r = stored(*s);
        break;
      case warm:
        transform_water_quality_with_stream_temperature(*s);
        r = stored(*s);
        break;
      case step:
        s->hru_step_rad_frac(1, 2) = 0.1f;
        s->rch_step_start_storage_m3(1) = 1e6f;
        s->rch_step_outflow_m3(1) = 3600.0f;
        s->rch_step_depth(1) = 1.5f;
        s->hyd_step(hyd::water, in, 1) = 2e-3f;
        transform_water_quality_subdaily(*s);
        r = {s->rch_step_algae_conc(1), s->rch_step_orgn_conc(1), s->rch_step_nh3_conc(1),
             s->rch_step_no2_conc(1),   s->rch_step_no3_conc(1),  s->rch_step_orgp_conc(1),
             s->rch_step_solp_conc(1),  s->rch_step_cbod_conc(1), s->rch_step_disox_conc(1)};
        break;
    }
    for (int q = 0; q < quality_count; ++q) {
      EXPECT_NEAR(r[q], c.expected[q], 2e-6f + 2e-6f * c.expected[q]) << c.name << " q " << q;
      EXPECT_TRUE(std::isfinite(r[q]));
    }
  }
}

// What the kinetics move across the borders of the water's N and P, in kg, worked by hand at
// 20 deg C (no temperature correction) with a day's reaction, 1 m deep, no growth, respiration,
// hydrolysis or mineralisation: algae settle at 0.5 m/day, organic N at 0.1/day, organic P at
// 0.05/day; the bed releases 20 mg/m2 of ammonium and 5 mg/m2 of dissolved P.
TEST(InstreamKinetics, SettlingBenthicSourcesAndBoundsAreRecordedInKg) {
  const struct {
    const char* name;
    bool warm;
    // kg: algae, their N and P, organic N and P settled, ammonium and dissolved P from the
    // bed, what the bounds add to N and to P.
    double algae, algae_n, algae_p, orgn, orgp, nh4, solp, n_bounds, p_bounds;
  } cases[] = {
      // 10^4 m3 held (algae 4, organic N 2, organic P 0.4 mg/L) and 10^4 m3 of clean inflow
      // react as 2 x 10^4 m3 of half those: algae 0.5 x 2 x 20 = 20 kg; organic N 0.1 x 1 x 20;
      // organic P 0.05 x 0.2 x 20; ammonium 0.02 mg/L x 20; dissolved P 0.005 x 20, which the
      // cap at three times its start (0) takes back.
      {"daily", false, 20.0, 1.6, 0.3, 2.0, 0.2, 0.4, 0.1, 0.0, -0.1},
      // The store reacts before it mixes: 10 of its 10^4 m3 per mg/L. Ammonium and nitrite are
      // raised from 0 to 0.001 mg/L, 0.01 kg each; the settling term of the algae is
      // min(1, 0.5 / 1).
      {"stream temperature", true, 20.0, 1.6, 0.3, 2.0, 0.2, 0.2, 0.05, 0.02, 0.0},
  };
  for (const auto& c : cases) {
    auto s = quality_store();
    s->rch_cbod_decay_rate(j) = 0.0f;
    s->rch_algae_settling_rate(j) = 0.5f;
    s->rch_orgn_settling_rate(j) = 0.1f;
    s->rch_orgp_settling_rate(j) = 0.05f;
    s->rch_nh4_benthic_rate(j) = 20.0f;
    s->rch_minp_benthic_rate(j) = 5.0f;
    set_stored(*s, 1e4f, {4.0f, 2.0f, 0.0f, 0.0f, 0.0f, 0.4f, 0.0f, 0.0f, 8.0f});
    set_inflow(*s, 1e4f, uniform(0.0f));
    if (c.warm) {
      s->rch_wtmp(j) = 20.0f;
      transform_water_quality_with_stream_temperature(*s);
    } else {
      transform_water_quality_qual2e(*s);
    }
    SCOPED_TRACE(c.name);
    const auto near = [](float got, double want) { EXPECT_NEAR(got, want, 1e-5 * (1.0 + want)); };
    near(s->rch_day_algae_settled_kg, c.algae);
    near(s->rch_day_algae_n_settled_kg, c.algae_n);
    near(s->rch_day_algae_p_settled_kg, c.algae_p);
    near(s->rch_day_orgn_settled_kg, c.orgn);
    near(s->rch_day_orgp_settled_kg, c.orgp);
    near(s->rch_day_nh4_benthic_kg, c.nh4);
    near(s->rch_day_solp_benthic_kg, c.solp);
    near(s->rch_day_n_bounds_kg, c.n_bounds);
    near(s->rch_day_p_bounds_kg, c.p_bounds);
  }
}

// The return flow from bank storage joins the reach water clean and leaves with the outflow at
// the reach's concentration: it dilutes the water it joins, so that no N, P or algae come with
// it. Every rate 0: mass of the inflow + mass held = concentration x (inflow + held + return).
TEST(InstreamKinetics, BankReturnDilutesTheWaterItJoinsUnderEveryClock) {
  enum Variant { daily, warm, step };
  const Quality in_c = {3.0f, 1.2f, 0.4f, 0.05f, 2.5f, 0.3f, 0.2f, 4.0f, 7.0f};
  const Quality store_c = {1.0f, 0.6f, 0.1f, 0.02f, 1.5f, 0.1f, 0.05f, 2.0f, 9.0f};
  for (const Variant v : {daily, warm, step}) {
    auto s = quality_store(v == step ? 4 : 0);
    s->rch_cbod_decay_rate(j) = 0.0f;
    s->rch_wtmp(j) = 20.0f;
    s->rch_day_bank_return_m3 = 2000.0f;
    double mass[quality_count] = {};
    double water = 5000.0 + 2000.0;
    for (int q = 0; q < quality_count; ++q) mass[q] = store_c[q] * 5000.0;
    if (v == step) {
      // Four still steps of 250 m3 each, 500 m3 of bank return each.
      s->bsn_rain_runoff_route_option = 3;
      set_stored(*s, 0.0f, store_c);
      const int parts[] = {hyd::chla, hyd::orgn, hyd::nh4, hyd::no2, hyd::no3, hyd::orgp, hyd::minp, hyd::cbod, hyd::disox};
      double held = 5000.0;
      for (int i = 1; i <= 4; ++i) {
        s->hyd_step(hyd::water, in, i) = 250.0f;
        s->rch_step_start_storage_m3(i) = static_cast<float>(held);
        s->rch_step_outflow_m3(i) = 0.0f;
        s->rch_step_depth(i) = 1.0f;
        for (int q = 0; q < quality_count; ++q) s->hyd_step(parts[q], in, i) = in_c[q] * 250.0f / 1000.0f;
        s->hyd_step(hyd::chla, in, i) *= s->wq_chla_algae_ratio / 1000.0f;
        held += 250.0 + 500.0;
      }
      transform_water_quality_subdaily(*s);
    } else {
      set_stored(*s, 5000.0f, store_c);
      set_inflow(*s, 1000.0f, in_c);
      if (v == daily) transform_water_quality_qual2e(*s);
      if (v == warm) transform_water_quality_with_stream_temperature(*s);
    }
    for (int q = 0; q < quality_count; ++q) mass[q] += in_c[q] * 1000.0;
    water += 1000.0;
    const Quality r = stored(*s);
    // Algae, the N forms and the P forms.
    for (int q = q_algae; q <= q_solp; ++q)
      EXPECT_NEAR(r[q] * water, mass[q], 1e-5 * mass[q]) << "variant " << v << " q " << q;
  }
}

}  // namespace
}  // namespace zelm
