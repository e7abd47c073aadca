// Organic N, organic P and mineral P leaving an HRU's top layer with the day's sediment.
#include <gtest/gtest.h>

#include <memory>

#include "crop/plant_day.hpp"
#include "crop/soil_nutrients.hpp"
#include "../support/small_store.hpp"

namespace zelm {
namespace {

// Layer 1 of 10 mm at 1.3 g/cm3 (the load divisor BD x Z / 100 is 0.13), an HRU of 10 ha,
// after the warm-up years.
std::unique_ptr<State> eroding(float sediment_t) {
  auto s = testing::allocated_store(testing::unit_dimensions());
  s->current_hru = 1;
  s->hru_wshd_frac(1) = 1.0f;
  s->year_index = 2;
  s->run_skip_years = 1;
  s->hru_layer_count(1) = 2;
  s->sol_depth_mm(1, 1) = 10.0f;
  s->sol_depth_mm(2, 1) = 300.0f;
  s->sol_bulk_density(1, 1) = 1.3f;
  s->hru_area_ha(1) = 10.0f;
  s->hru_sed_yield(1) = sediment_t;
  s->hru_day_enrich_ratio = 2.0f;
  s->sol_active_orgn(1, 1) = 3.0f;
  s->sol_stable_orgn(1, 1) = 12.0f;
  s->sol_fresh_orgn(1, 1) = 1.0f;
  s->sol_org_n_pct(1, 1) = 0.1f;
  s->sol_manure_n(1, 1) = 2.0f;
  s->sol_orgp(1, 1) = 2.0f;
  s->sol_fop(1, 1) = 0.5f;
  s->sol_manure_p(1, 1) = 0.5f;
  s->sol_actp(1, 1) = 1.0f;
  s->sol_stap(1, 1) = 4.0f;
  return s;
}

// Layer 1 holds 10 / 1000 x 10000 x 1.3 x 1000 = 1.3e5 kg/ha of soil.
constexpr float top_layer_mass = 1.3e5f;

float orgn_pools(const State& s, bool model1) {
  if (model1)
    return s.sol_org_n_pct(1, 1) / 100.0f * top_layer_mass + s.sol_fresh_orgn(1, 1) + s.sol_manure_n(1, 1);
  return s.sol_active_orgn(1, 1) + s.sol_stable_orgn(1, 1) + s.sol_fresh_orgn(1, 1);
}

float p_pools(const State& s) {
  return s.sol_orgp(1, 1) + s.sol_fop(1, 1) + s.sol_manure_p(1, 1) + s.sol_actp(1, 1) + s.sol_stap(1, 1);
}

// What leaves with the sediment is what the pools lose, with any sediment yield, the huge
// ones included (the load then empties the pools and is reduced to what they held).
TEST(SedimentNutrients, ThePoolsLoseExactlyTheLoadsAndNeverGoNegative) {
  for (bool model1 : {false, true}) {
    for (float sed : {0.0f, 0.5f, 20.0f, 5e5f}) {
      SCOPED_TRACE(::testing::Message() << (model1 ? "carbon model 1" : "static model") << ", " << sed << " t");
      auto s = eroding(sed);
      const float n0 = orgn_pools(*s, model1), p0 = p_pools(*s);
      if (model1)
        compute_sediment_organic_nitrogen_model1(*s);
      else
        compute_sediment_organic_nitrogen(*s);
      compute_sediment_phosphorus(*s);
      EXPECT_NEAR(n0 - orgn_pools(*s, model1), s->hru_orgn(1), 1e-4f * n0);
      EXPECT_NEAR(p0 - p_pools(*s), s->hru_orgp(1) + s->hru_sed_minp_act(1) + s->hru_sed_minp_sta(1), 1e-5f * p0);
      EXPECT_NEAR(s->wshd_soil_orgn_sed, s->hru_orgn(1), 1e-6f);
      for (float v : {s->sol_active_orgn(1, 1), s->sol_stable_orgn(1, 1), s->sol_fresh_orgn(1, 1),
                      s->sol_org_n_pct(1, 1), s->sol_manure_n(1, 1), s->sol_orgp(1, 1), s->sol_fop(1, 1),
                      s->sol_manure_p(1, 1), s->sol_actp(1, 1), s->sol_stap(1, 1)})
        EXPECT_GE(v, 0.0f);
      if (sed == 0.0f) {
        EXPECT_EQ(s->hru_orgn(1) + s->hru_orgp(1) + s->hru_sed_minp_act(1) + s->hru_sed_minp_sta(1), 0.0f);
        EXPECT_EQ(orgn_pools(*s, model1), n0);
      }
      if (sed > 1e5f) {
        EXPECT_NEAR(s->hru_orgn(1), n0, 1e-4f * n0);
        EXPECT_NEAR(p_pools(*s), 0.0f, 1e-6f);
      }
    }
  }
}

// 0.001 x (er x X / 0.13) x S / A with S = 1.3 t over 10 ha: 0.001 er X.
TEST(SedimentNutrients, AFixedEnrichmentRatioCountsOnlyAbove0Point001) {
  struct Case {
    float fixed_n, fixed_p;
    float er_n, er_p;
  };
  const Case cases[] = {{0.0f, 0.0f, 2.0f, 2.0f}, {0.001f, 0.0005f, 2.0f, 2.0f}, {1.5f, 3.0f, 1.5f, 3.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.fixed_n << " " << c.fixed_p);
    auto s = eroding(1.3f);
    s->hru_n_enrich_ratio(1) = c.fixed_n;
    s->hru_p_enrich_ratio(1) = c.fixed_p;
    compute_sediment_organic_nitrogen(*s);
    compute_sediment_phosphorus(*s);
    EXPECT_NEAR(s->hru_orgn(1), 0.001f * c.er_n * 16.0f, 1e-6f);
    EXPECT_NEAR(s->hru_orgp(1), 0.001f * c.er_p * 3.0f, 1e-6f);
    EXPECT_NEAR(s->hru_sed_minp_act(1), 0.001f * c.er_p * 1.0f, 1e-6f);
    EXPECT_NEAR(s->hru_sed_minp_sta(1), 0.001f * c.er_p * 4.0f, 1e-6f);
  }
}

// Each pool gives its own share of the load. With S = 1.3 t over 10 ha and the day's ratio 2,
// a load is 0.002 times its pool sum.
TEST(SedimentNutrients, EachPoolLosesItsShareOfTheLoad) {
  struct Case {
    const char* what;
    void (*apply)(State&);
    float load;
    float pools[5];
  };
  // Static model: X = 12 + 3 + 1 = 16, load 0.032; active, stable, fresh lose 3, 12 and 1 sixteenths.
  // Carbon model 1: humus 0.1 % of 1.3e5 kg/ha = 130, X = 133, load 0.266: every pool keeps
  // 1 - 0.266 / 133 = 0.998 (org N %, fresh, manure).
  // Phosphorus: organic 2 + 0.5 + 0.5 = 3 of 8, load 0.016: organic 0.006, active 0.002, stable 0.008;
  // humic, fresh and manure lose 2/3, 1/6 and 1/6 of 0.006.
  const Case cases[] = {
      {"static organic N", compute_sediment_organic_nitrogen, 0.032f, {2.994f, 11.976f, 0.998f}},
      {"carbon model 1 organic N", compute_sediment_organic_nitrogen_model1, 0.266f, {0.0998f, 0.998f, 1.996f}},
      {"phosphorus", compute_sediment_phosphorus, 0.006f, {1.996f, 0.499f, 0.499f, 0.998f, 3.992f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto s = eroding(1.3f);
    c.apply(*s);
    const State& t = *s;
    if (c.apply == compute_sediment_phosphorus) {
      EXPECT_NEAR(t.hru_orgp(1), c.load, 1e-7f);
      EXPECT_NEAR(t.hru_sed_minp_act(1), 0.002f, 1e-7f);
      EXPECT_NEAR(t.hru_sed_minp_sta(1), 0.008f, 1e-7f);
      const float after[] = {t.sol_orgp(1, 1), t.sol_fop(1, 1), t.sol_manure_p(1, 1), t.sol_actp(1, 1), t.sol_stap(1, 1)};
      for (int i = 0; i < 5; ++i) EXPECT_NEAR(after[i], c.pools[i], 1e-6f) << "pool " << i;
    } else {
      EXPECT_NEAR(t.hru_orgn(1), c.load, 1e-6f);
      const bool model1 = c.apply == compute_sediment_organic_nitrogen_model1;
      const float after[] = {model1 ? t.sol_org_n_pct(1, 1) : t.sol_active_orgn(1, 1),
                             model1 ? t.sol_fresh_orgn(1, 1) : t.sol_stable_orgn(1, 1),
                             model1 ? t.sol_manure_n(1, 1) : t.sol_fresh_orgn(1, 1)};
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(after[i], c.pools[i], 1e-6f) << "pool " << i;
    }
  }
}

// The load goes by the sediment per hectare: 0.065 t from 0.5 ha carries what 1.3 t from 10 ha
// does, 0.002 x 16 of organic N. Without an area or a soil mass there is no load, and a
// warm-up year books nothing for the watershed.
TEST(SedimentNutrients, TheLoadGoesByTheSedimentPerHectare) {
  struct Case {
    const char* what;
    float area, sediment, bulk_density;
    int year;
    float orgn, watershed;
  };
  const Case cases[] = {
      {"small HRU", 0.5f, 0.065f, 1.3f, 2, 0.032f, 0.032f},
      {"warm-up year", 10.0f, 1.3f, 1.3f, 1, 0.032f, 0.0f},
      {"no area", 0.0f, 1.3f, 1.3f, 2, 0.0f, 0.0f},
      {"no soil", 10.0f, 1.3f, 0.0f, 2, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto s = eroding(c.sediment);
    s->hru_area_ha(1) = c.area;
    s->sol_bulk_density(1, 1) = c.bulk_density;
    s->year_index = c.year;
    compute_sediment_organic_nitrogen(*s);
    compute_sediment_phosphorus(*s);
    EXPECT_NEAR(s->hru_orgn(1), c.orgn, 1e-6f);
    EXPECT_NEAR(s->hru_orgp(1), c.orgn / 16.0f * 3.0f, 1e-6f);  // 0.002 x 3
    EXPECT_NEAR(s->wshd_soil_orgn_sed, c.watershed, 1e-6f);
    EXPECT_NEAR(s->sol_stable_orgn(1, 1), 12.0f - 12.0f / 16.0f * c.orgn, 1e-6f);
  }
}

TEST(SedimentNutrients, TopLayerPhosphorusOfAtMostAThousandthGivesNoLoads) {
  auto s = eroding(20.0f);
  s->sol_orgp(1, 1) = 0.0004f;
  s->sol_fop(1, 1) = s->sol_manure_p(1, 1) = s->sol_stap(1, 1) = 0.0f;
  s->sol_actp(1, 1) = 0.0005f;
  s->sol_solp(1, 1) = 50.0f;  // solution P never leaves with sediment
  compute_sediment_phosphorus(*s);
  EXPECT_EQ(s->hru_orgp(1) + s->hru_sed_minp_act(1) + s->hru_sed_minp_sta(1), 0.0f);
  EXPECT_EQ(s->sol_solp(1, 1), 50.0f);
  // Just above: 0.0012 kg/ha gives 0.001 x 2 x 0.0012 / 0.13 x 20 / 10 = 3.692308e-5, a third organic.
  s->sol_actp(1, 1) = 0.0008f;
  compute_sediment_phosphorus(*s);
  EXPECT_NEAR(s->hru_orgp(1), 1.230769e-5f, 1e-10f);
  EXPECT_NEAR(s->hru_sed_minp_act(1), 2.461538e-5f, 1e-10f);
}

}  // namespace
}  // namespace zelm
