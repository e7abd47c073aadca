// Fertiliser, manure and pesticide put on an HRU: by operation, automatically, by grazing
// animals and continuously. Every application adds to the pools what its record logs.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "crop/applied_materials.hpp"
#include "crop/management.hpp"
#include "crop/operations.hpp"
#include "crop/plant_day.hpp"
#include "crop/plant_growth.hpp"
#include "state/clock.hpp"
#include "../support/small_store.hpp"

namespace zelm {
namespace {

constexpr int mineral = 1;   // nitrate, ammonium and mineral P
constexpr int manure = 2;    // mostly organic, with bacteria
constexpr int organic = 3;   // no mineral N at all
constexpr int pest_a = 2;    // pesticide records in use at positions 1 and 2
constexpr int pest_b = 3;

// One HRU in subbasin 2 with layers at 10, 300 and 1000 mm, a quarter of the watershed, in
// a year after the warm-up; its management log kept in memory.
std::unique_ptr<State> field(int carbon_model = 0) {
  ModelDimensions d = testing::unit_dimensions();
  d.layer_slots = 7;
  d.fertilizer_max_id = 3;
  d.pesticide_max_id = 3;
  d.pesticide_use_count = 3;
  d.max_rotation_plantings = 2;
  d.subbasin_count = 2;
  d.max_mgt_ops = 3;
  auto s = testing::allocated_store(d);
  fill_month_cum_days(*s);
  s->hru_total = 1;
  s->current_hru = 1;
  s->hru_subbasin(1) = 2;
  s->hru_id_sub_text(1) = std::string("00002");
  s->hru_id_seq_text(1) = std::string("0001");
  s->calendar_year = 2002;
  s->day_of_year = 130;
  set_month_from_day(*s);
  s->bsn_carbon_model = carbon_model;
  s->bsn_bact_manure_frac = 0.15f;
  s->hru_layer_count(1) = 3;
  const float bottoms[] = {10.0f, 300.0f, 1000.0f};
  for (int l = 1; l <= 3; ++l) {
    s->sol_depth_mm(l, 1) = bottoms[l - 1];
    s->sol_no3(l, 1) = 4.0f / static_cast<float>(l);
    s->sol_nh4(l, 1) = 1.0f;
    s->sol_solp(l, 1) = 2.0f;
    s->sol_fresh_orgn(l, 1) = 6.0f;
    s->sol_active_orgn(l, 1) = 50.0f;
    s->sol_fop(l, 1) = 1.5f;
    s->sol_orgp(l, 1) = 8.0f;
    s->sol_rsd(l, 1) = 900.0f / static_cast<float>(l);
  }
  s->hru_wshd_frac(1) = 0.25f;
  s->year_index = 2;
  s->run_skip_years = 1;

  s->frt_name(mineral) = std::string("15-15-00");
  s->frt_min_n_frac(mineral) = 0.3f;
  s->frt_nh4_frac(mineral) = 0.4f;
  s->frt_min_p_frac(mineral) = 0.1f;
  s->frt_org_n_frac(mineral) = 0.05f;
  s->frt_org_p_frac(mineral) = 0.02f;
  s->frt_name(manure) = std::string("Manure");
  s->frt_min_n_frac(manure) = 0.01f;
  s->frt_nh4_frac(manure) = 0.9f;
  s->frt_min_p_frac(manure) = 0.005f;
  s->frt_org_n_frac(manure) = 0.03f;
  s->frt_org_p_frac(manure) = 0.004f;
  s->frt_bactp(manure) = 2000.0f;
  s->frt_bactlp(manure) = 5000.0f;
  s->frt_bact_soluble_frac(manure) = 0.2f;
  s->frt_org_n_frac(organic) = 0.04f;
  s->frt_org_p_frac(organic) = 0.01f;

  for (int p : {pest_a, pest_b}) s->pst_used_index(p) = p - 1;
  s->pst_name(pest_a) = std::string("Atrazine");
  s->pst_app_efficiency(pest_a) = 0.75f;
  s->pst_app_efficiency(pest_b) = 0.5f;

  s->hru_plant_id(1) = 1;
  s->hru_crop_slot(1) = 1;
  s->bio_ms(1) = 3000.0f;
  s->hru_lai(1) = 2.0f;
  s->hru_plant_n_kgha(1) = 60.0f;
  s->hru_plant_p_kgha(1) = 8.0f;
  s->hru_opt_n_frac(1) = 0.02f;
  s->hru_opt_p_frac(1) = 0.003f;
  s->phuacc(1) = 0.4f;
  s->hru_n_stress_factor(1) = 0.5f;
  s->hru_p_stress_factor(1) = 1.0f;

  s->run_print_mgt = 1;
  s->files.open_memory_output(FileRole::output_mgt, 0, "output.mgt");
  return s;
}

std::vector<std::string> log_lines(State& s) {
  std::vector<std::string> lines;
  std::istringstream in(s.files.output(FileRole::output_mgt).text());
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The value of the f10.2 field that starts at column `col` (1-based) of a log record.
float field_at(const std::string& line, int col) {
  return std::stof(line.substr(static_cast<std::size_t>(col - 1), 10));
}
constexpr int col_amount = 149, col_no3 = 169, col_nh4 = 179, col_orgn = 189, col_solp = 199, col_orgp = 209;

// Nitrogen and phosphorus of the soil pools an application can reach, kg/ha.
struct Nutrients {
  float n = 0, p = 0;
};
Nutrients soil_layer(const State& s, int l) {
  return {s.sol_no3(l, 1) + s.sol_nh4(l, 1) + s.sol_fresh_orgn(l, 1) + s.sol_active_orgn(l, 1) + s.sol_manure_n(l, 1),
          s.sol_solp(l, 1) + s.sol_fop(l, 1) + s.sol_orgp(l, 1) + s.sol_manure_p(l, 1)};
}
Nutrients soil(const State& s) {
  Nutrients t;
  for (int l = 1; l <= 3; ++l) {
    t.n += soil_layer(s, l).n;
    t.p += soil_layer(s, l).p;
  }
  return t;
}

float soil_bacteria(const State& s) {
  return s.hru_bactp_sol(1) + s.hru_bactp_sorb(1) + s.hru_bactlp_sol(1) + s.hru_bactlp_sorb(1);
}
float foliage_bacteria(const State& s) { return s.hru_bactp_foliage(1) + s.hru_bactlp_foliage(1); }

// The watershed's N and P totals agree with their parts and with the given amounts.
void expect_watershed_totals(const State& s, float n, float p, float tol) {
  EXPECT_NEAR(s.wshd_fert_n, n, tol);
  EXPECT_NEAR(s.wshd_fert_no3 + s.wshd_fert_nh4 + s.wshd_fert_orgn, n, tol);
  EXPECT_NEAR(s.wshd_fert_p, p, tol);
  EXPECT_NEAR(s.wshd_fert_minp + s.wshd_fert_orgp, p, tol);
}

void perform(State& s, int code, int p1, int p2, int p3, float p4, float p5 = 0.0f, float p6 = 0.0f) {
  const int k = 1;
  s.hru_op_count(1) = 2;
  s.hru_next_op(1) = k;
  s.ops_code(k, 1) = code;
  s.ops_param1(k, 1) = p1;
  s.ops_param2(k, 1) = p2;
  s.ops_param3(k, 1) = p3;
  s.ops_param4(k, 1) = p4;
  s.ops_param5(k, 1) = p5;
  s.ops_param6(k, 1) = p6;
  s.ops_code(2, 1) = 17;
  perform_scheduled_operation(s);
}

TEST(CanopyCatch, FollowsTheComplementaryErrorFunctionOfTheLeafArea) {
  // The share is exact where erfc is: erfc(0) = 1 at a leaf area of 2 / 1.333.
  struct Case {
    float lai, share, tol;
  };
  for (const Case c : {Case{0.0f, 0.0f, 0.0f}, {1.0f, 0.162f, 5e-4f}, {2.0f, 0.785f, 5e-4f},
                       {2.0f / 1.333f, 0.99532f / 2.1f, 1e-5f}, {3.0f, 0.948f, 5e-4f}, {8.0f, 0.9501f, 1e-4f}})
    EXPECT_NEAR(canopy_catch_share(c.lai), c.share, c.tol) << c.lai;
}

TEST(FertilizerOperation, PutsTheWholeAmountIntoTheSecondLayerAsLogged) {
  for (int model : {0, 1}) {
    SCOPED_TRACE("carbon model " + std::to_string(model));
    auto s = field(model);
    const Nutrients top = soil_layer(*s, 1), second = soil_layer(*s, 2), third = soil_layer(*s, 3);
    s->hru_day_ncfrt = 5.0f;  // continuous fertilisation of the day counts in its own column
    perform(*s, 3, mineral, 0, 0, 200.0f, 0.9f);  // the fifth parameter asks for nothing
    const auto lines = log_lines(*s);
    ASSERT_EQ(lines.size(), 1u);
    const std::string& r = lines[0];
    EXPECT_EQ(r.substr(43, 15), "           FERT");
    EXPECT_EQ(r.substr(28, 15), "       15-15-00");
    EXPECT_FLOAT_EQ(field_at(r, col_amount), 200.0f);
    const float logged_n = field_at(r, col_no3) + field_at(r, col_nh4) + field_at(r, col_orgn);
    const float logged_p = field_at(r, col_solp) + field_at(r, col_orgp);
    EXPECT_FLOAT_EQ(field_at(r, col_no3), 36.0f);
    EXPECT_FLOAT_EQ(field_at(r, col_nh4), 24.0f);
    EXPECT_FLOAT_EQ(logged_n, 70.0f);
    EXPECT_FLOAT_EQ(logged_p, 24.0f);

    EXPECT_FLOAT_EQ(soil_layer(*s, 1).n, top.n);
    EXPECT_FLOAT_EQ(soil_layer(*s, 1).p, top.p);
    EXPECT_FLOAT_EQ(s->sol_no3(1, 1), 4.0f);
    EXPECT_NEAR(soil_layer(*s, 2).n - second.n, logged_n, 1e-4f);
    EXPECT_NEAR(soil_layer(*s, 2).p - second.p, logged_p, 1e-4f);
    EXPECT_FLOAT_EQ(soil_layer(*s, 3).n, third.n);
    EXPECT_FLOAT_EQ(s->hru_day_n_app, logged_n);
    EXPECT_FLOAT_EQ(s->hru_day_p_app, logged_p);
    expect_watershed_totals(*s, 0.25f * logged_n, 0.25f * logged_p, 1e-5f);
  }
  // Carbon model 1 keeps the organic matter as manure, with ten times its N as carbon.
  auto s = field(1);
  perform(*s, 3, mineral, 0, 0, 200.0f);
  EXPECT_FLOAT_EQ(s->sol_manure_n(2, 1), 10.0f);
  EXPECT_FLOAT_EQ(s->sol_manure_c(2, 1), 100.0f);
  EXPECT_FLOAT_EQ(s->sol_manure_p(2, 1), 4.0f);
}

TEST(FertilizerOperation, TheMultiPoolModelAndAOneLayerProfileAndAnUnknownRecord) {
  // 200 kg of the mineral fertiliser: 0.05 organic N and 0.02 organic P, 0.3 mineral N with
  // 0.4 of it ammonium.
  auto m2 = field(2);
  const float hsn = m2->sol_HSN(2, 1), fop = m2->sol_fop(2, 1), orgp = m2->sol_orgp(2, 1);
  perform(*m2, 3, mineral, 0, 0, 200.0f);
  EXPECT_NEAR(m2->sol_fop(2, 1) - fop, 2.0f, 1e-5f);    // half of 4 kg organic P
  EXPECT_NEAR(m2->sol_orgp(2, 1) - orgp, 2.0f, 1e-5f);  // the other half
  EXPECT_NEAR(m2->sol_HSN(2, 1) - hsn, 5.0f, 1e-5f);    // half of 10 kg organic N
  EXPECT_NEAR(m2->sol_HSN(2, 1) + m2->sol_LMN(2, 1) + m2->sol_LSN(2, 1) - hsn, 10.0f, 1e-4f);
  EXPECT_FLOAT_EQ(m2->sol_fop(1, 1), 1.5f);

  // A profile of one layer takes the whole application into it.
  auto one = field();
  one->hru_layer_count(1) = 1;
  perform(*one, 3, mineral, 0, 0, 200.0f);
  EXPECT_NEAR(one->sol_no3(1, 1), 4.0f + 36.0f, 1e-4f);
  EXPECT_NEAR(one->sol_nh4(1, 1), 1.0f + 24.0f, 1e-4f);
  EXPECT_FLOAT_EQ(one->sol_no3(2, 1), 2.0f);

  // The database's last record is a fertiliser like any other: 0.04 organic N and 0.01
  // organic P of 200 kg, half of each into the fresh pools.
  auto last = field();
  perform(*last, 3, organic, 0, 0, 200.0f);
  EXPECT_NEAR(last->sol_fresh_orgn(2, 1), 6.0f + 4.0f, 1e-5f);
  EXPECT_NEAR(last->sol_fop(2, 1), 1.5f + 1.0f, 1e-5f);

  // A line naming no fertiliser applies and logs nothing.
  auto none = field();
  perform(*none, 3, 0, 0, 0, 200.0f);
  const auto lines = log_lines(*none);
  ASSERT_EQ(lines.size(), 1u);
  for (int col : {col_no3, col_nh4, col_orgn, col_solp, col_orgp}) EXPECT_EQ(field_at(lines[0], col), 0.0f) << col;
}

TEST(FertilizerOperation, AddsItsBacteriaWithoutSplittingTheStocksAgain) {
  auto s = field();
  s->hru_bactp_sol(1) = 300.0f;
  s->hru_bactp_sorb(1) = 700.0f;
  s->hru_bactlp_sol(1) = 40.0f;
  s->hru_bactlp_sorb(1) = 60.0f;
  perform(*s, 3, mineral, 0, 0, 200.0f);  // a fertiliser without bacteria changes none
  EXPECT_FLOAT_EQ(s->hru_bactp_sol(1), 300.0f);
  EXPECT_FLOAT_EQ(s->hru_bactp_sorb(1), 700.0f);
  EXPECT_FLOAT_EQ(s->hru_bactlp_sol(1), 40.0f);
  EXPECT_FLOAT_EQ(s->hru_bactlp_sorb(1), 60.0f);

  const float soil_before = soil_bacteria(*s);
  perform(*s, 3, manure, 0, 0, 10000.0f);
  // 0.15 of 10 t carries 100 x 2000 and 100 x 5000 per tonne; the canopy at LAI 2 takes its share.
  const float total = 100.0f * (2000.0f + 5000.0f) * 0.15f * 10.0f;
  const float c = canopy_catch_share(2.0f);
  EXPECT_NEAR(foliage_bacteria(*s), c * total, 1e-3f * total);
  EXPECT_NEAR(soil_bacteria(*s) - soil_before, (1.0f - c) * total, 1e-3f * total);
  EXPECT_NEAR(s->hru_bactp_sol(1) - 300.0f, 0.2f * (1.0f - c) * 100.0f * 2000.0f * 1.5f, 1.0f);
  EXPECT_NEAR(s->hru_bactp_sorb(1) - 700.0f, 0.8f * (1.0f - c) * 100.0f * 2000.0f * 1.5f, 1.0f);
}

TEST(FertilizerOperation, WarmUpYearsAddNothingToTheWatershed) {
  auto s = field();
  s->year_index = 1;
  perform(*s, 3, mineral, 0, 0, 200.0f);
  perform(*s, 4, pest_a, 0, 0, 2.0f);
  expect_watershed_totals(*s, 0.0f, 0.0f, 0.0f);
  EXPECT_EQ(s->wshd_pst_applied(1), 0.0f);
  EXPECT_GT(soil_layer(*s, 2).n, 0.0f);
}

TEST(PesticideOperation, FoliageAndSoilShareTheEffectiveAmountByTheCanopy) {
  for (float lai : {0.0f, 1.0f, 2.0f, 3.0f}) {
    SCOPED_TRACE(lai);
    auto s = field();
    s->hru_lai(1) = lai;
    perform(*s, 4, pest_a, 0, 0, 2.0f);
    const float e = 2.0f * 0.75f;
    EXPECT_NEAR(s->hru_pst_on_plant(1, 1), canopy_catch_share(lai) * e, 1e-6f);
    EXPECT_NEAR(s->hru_pst_on_plant(1, 1) + s->sol_pst_kgha(1, 1, 1), e, 1e-6f);
    EXPECT_NEAR(s->wshd_pst_applied(1), 0.25f * e, 1e-6f);
    EXPECT_EQ(s->sol_pst_kgha(2, 1, 1), 0.0f);  // the other pesticide
    const auto lines = log_lines(*s);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].substr(43, 15), "           PEST");
    EXPECT_FLOAT_EQ(field_at(lines[0], col_amount), 2.0f);  // as given, before the efficiency
  }
}

TEST(PesticideOperation, APlacedPesticideGoesWhollyIntoTheLayerHoldingItsDepth) {
  struct Case {
    float depth;
    int layer;
  };
  // On a boundary it goes into the layer above; below the profile into the deepest layer.
  for (const Case c : {Case{50.0f, 2}, {5.0f, 1}, {10.0f, 1}, {300.0f, 2}, {301.0f, 3}, {1500.0f, 3}}) {
    SCOPED_TRACE(c.depth);
    auto s = field();
    perform(*s, 4, pest_b, 0, 0, 4.0f, c.depth);
    for (int l = 1; l <= 3; ++l) EXPECT_FLOAT_EQ(s->sol_pst_kgha(2, l, 1), l == c.layer ? 2.0f : 0.0f) << l;
    EXPECT_EQ(s->hru_pst_on_plant(2, 1), 0.0f);
    EXPECT_FLOAT_EQ(s->wshd_pst_applied(2), 0.5f);
  }
  auto s = field();
  perform(*s, 4, 0, 0, 0, 4.0f);  // a line without a pesticide applies nothing
  EXPECT_EQ(s->wshd_pst_applied(1) + s->wshd_pst_applied(2), 0.0f);
}

TEST(PesticideOperation, ADepthOfAMillionthOfAMillimetreIsStillTheSurface) {
  struct Case {
    float depth, foliage_share;
  };
  // At a leaf area of 2 the canopy catches (1.99532 - erfc(0.666)) / 2.1 = 0.78526.
  for (const Case c : {Case{1e-6f, 0.78526f}, Case{1.3e-6f, 0.0f}}) {
    SCOPED_TRACE(c.depth);
    auto s = field();
    perform(*s, 4, pest_a, 0, 0, 2.0f, c.depth);
    EXPECT_NEAR(s->hru_pst_on_plant(1, 1), c.foliage_share * 1.5f, 1e-4f);
    EXPECT_NEAR(s->sol_pst_kgha(1, 1, 1), (1.0f - c.foliage_share) * 1.5f, 1e-4f);
  }
}

// Automatic fertilisation set up by operation 11 for record f.
std::unique_ptr<State> auto_fertilized(int f, int method, float threshold = 0.9f, int carbon_model = 0) {
  auto s = field(carbon_model);
  s->hru_auto_n_stress_threshold(1) = threshold;
  s->hru_auto_fert_id(1) = f;
  s->hru_auto_fert_method(1) = method;
  s->hru_auto_n_max_app_kgha(1) = 100.0f;
  s->hru_auto_n_max_year_kgha(1) = 250.0f;
  s->hru_auto_fert_surface_frac(1) = 0.8f;
  s->hru_auto_n_target(1) = 200.0f;
  return s;
}

float mineral_n(const State& s) {
  float t = 0.0f;
  for (int l = 1; l <= 3; ++l) t += s.sol_no3(l, 1) + s.sol_nh4(l, 1);
  return t;
}

TEST(AutoFertilizer, FiresOnlyBelowTheThresholdAndAddsWhatItLogs) {
  struct Case {
    float stress;
    bool fires;
  };
  for (const Case c : {Case{0.9f, false}, {0.95f, false}, {0.89f, true}}) {
    SCOPED_TRACE(c.stress);
    auto s = auto_fertilized(mineral, 1);
    s->hru_n_stress_factor(1) = c.stress;
    const Nutrients l1 = soil_layer(*s, 1), l2 = soil_layer(*s, 2);
    apply_auto_fertilizer(*s);
    const auto lines = log_lines(*s);
    ASSERT_EQ(lines.size(), c.fires ? 1u : 0u);
    if (!c.fires) {
      EXPECT_EQ(s->hru_auto_n_year_kgha(1), 0.0f);
      continue;
    }
    const std::string& r = lines[0];
    EXPECT_EQ(r.substr(43, 15), "       AUTOFERT");
    EXPECT_EQ(r.substr(28, 15), std::string(15, ' '));
    // The seasonal rule at 40 % of the heat units: 60 kg of mineral N, from 200 kg of product.
    EXPECT_FLOAT_EQ(field_at(r, col_amount), 200.0f);
    const float logged_n = field_at(r, col_no3) + field_at(r, col_nh4) + field_at(r, col_orgn);
    const float logged_p = field_at(r, col_solp) + field_at(r, col_orgp);
    EXPECT_FLOAT_EQ(field_at(r, col_no3) + field_at(r, col_nh4), 60.0f);
    const Nutrients a1 = soil_layer(*s, 1), a2 = soil_layer(*s, 2);
    EXPECT_NEAR(a1.n - l1.n + a2.n - l2.n, logged_n, 1e-4f);
    EXPECT_NEAR(a1.p - l1.p + a2.p - l2.p, logged_p, 1e-4f);
    EXPECT_NEAR(a1.n - l1.n, 0.8f * logged_n, 1e-4f);  // the surface share
    EXPECT_FLOAT_EQ(s->hru_day_nauto, logged_n);
    EXPECT_FLOAT_EQ(s->hru_day_pauto, logged_p);
    EXPECT_FLOAT_EQ(s->hru_auto_n_year_kgha(1), 60.0f);
    expect_watershed_totals(*s, 0.25f * logged_n, 0.25f * logged_p, 1e-5f);
  }
}

TEST(AutoFertilizer, TheTargetRuleFillsTheShortfallUpToOneApplication) {
  struct Case {
    float target;
    float applied_n;  // mineral N
  };
  const float held = 4.0f + 2.0f + 1.0f + 3.0f + 60.0f;  // profile mineral N and plant N
  for (const Case c : {Case{held, 0.0f}, {held - 5.0f, 0.0f}, {held + 30.0f, 30.0f}, {held + 500.0f, 100.0f}}) {
    SCOPED_TRACE(c.target);
    auto s = auto_fertilized(mineral, 0);
    s->sol_no3(3, 1) = 1.0f;
    s->hru_auto_n_target(1) = c.target;
    const float before = mineral_n(*s);
    apply_auto_fertilizer(*s);
    EXPECT_NEAR(mineral_n(*s) - before, c.applied_n, 1e-3f);
    EXPECT_EQ(log_lines(*s).size(), c.applied_n > 0.0f ? 1u : 0u);
  }
}

TEST(AutoFertilizer, TheSeasonalRuleFallsFromTheLimitAtPlantingToNothingAtMaturity) {
  struct Case {
    float phuacc, applied_n;
  };
  for (const Case c : {Case{0.0f, 100.0f}, {0.25f, 75.0f}, {0.9f, 10.0f}, {1.0f, 0.0f}}) {
    auto s = auto_fertilized(mineral, 2);
    s->phuacc(1) = c.phuacc;
    const float before = mineral_n(*s);
    apply_auto_fertilizer(*s);
    EXPECT_NEAR(mineral_n(*s) - before, c.applied_n, 1e-3f) << c.phuacc;
  }
}

TEST(AutoFertilizer, TheYearlyLimitCutsTheCrossingApplicationAndStopsTheRest) {
  auto s = auto_fertilized(mineral, 2);
  s->phuacc(1) = 0.0f;  // 100 kg N a time against 250 a year
  std::vector<float> applied;
  for (int day = 0; day < 4; ++day) {
    const float before = mineral_n(*s);
    apply_auto_fertilizer(*s);
    applied.push_back(mineral_n(*s) - before);
  }
  EXPECT_NEAR(applied[0], 100.0f, 1e-3f);
  EXPECT_NEAR(applied[1], 100.0f, 1e-3f);
  EXPECT_NEAR(applied[2], 50.0f, 1e-3f);
  EXPECT_EQ(applied[3], 0.0f);
  EXPECT_FLOAT_EQ(s->hru_auto_n_year_kgha(1), 250.0f);
  const auto lines = log_lines(*s);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NEAR(field_at(lines[2], col_no3) + field_at(lines[2], col_nh4), 50.0f, 0.01f);

  // Amounts that do not add up exactly in floating point: a year at its limit still gets
  // nothing at all, and writes nothing.
  auto r = auto_fertilized(mineral, 2);
  r->phuacc(1) = 0.4f;  // 60 kg N a time against 250 a year
  const float before = mineral_n(*r);
  for (int day = 0; day < 8; ++day) apply_auto_fertilizer(*r);
  EXPECT_EQ(log_lines(*r).size(), 5u);
  EXPECT_NEAR(mineral_n(*r) - before, 250.0f, 1e-3f);
}

TEST(AutoFertilizer, APhosphorusStressedPlantGetsASeventhOfTheMineralN) {
  struct Case {
    float p_stress, min_p_frac;
  };
  for (const Case c : {Case{0.76f, 0.1f}, {0.75f, 0.3f / 7.0f}, {0.2f, 0.3f / 7.0f}}) {
    SCOPED_TRACE(c.p_stress);
    auto s = auto_fertilized(mineral, 2);
    s->hru_p_stress_factor(1) = c.p_stress;
    const float solp = s->sol_solp(1, 1) + s->sol_solp(2, 1);
    apply_auto_fertilizer(*s);
    const float m = 200.0f;
    EXPECT_NEAR(s->sol_solp(1, 1) + s->sol_solp(2, 1) - solp, c.min_p_frac * m, 1e-4f);
    EXPECT_NEAR(field_at(log_lines(*s)[0], col_solp), c.min_p_frac * m, 0.01f);
    EXPECT_NEAR(s->wshd_fert_p, 0.25f * (c.min_p_frac + 0.02f) * m, 1e-5f);  // P applied is counted
  }
}

TEST(AutoFertilizer, AFertilizerWithoutMineralNAppliesNothingAndUsesNoneOfTheYear) {
  auto s = auto_fertilized(organic, 2);
  const Nutrients before = soil(*s);
  apply_auto_fertilizer(*s);
  EXPECT_FLOAT_EQ(soil(*s).n, before.n);
  EXPECT_EQ(s->hru_auto_n_year_kgha(1), 0.0f);
  EXPECT_TRUE(log_lines(*s).empty());
}

TEST(AutoFertilizer, AddsBacteriaToTheSoilAndASurfaceShareOfOneSkipsLayer2) {
  auto s = auto_fertilized(manure, 2);
  s->hru_auto_fert_surface_frac(1) = 1.0f;
  s->hru_bactp_sol(1) = 10.0f;
  const Nutrients l2 = soil_layer(*s, 2);
  apply_auto_fertilizer(*s);
  const float m = 60.0f / 0.01f;
  // 6000 kg of manure: 2000 and 5000 per kg, 0.2 of them in solution.
  EXPECT_NEAR(s->hru_bactp_sol(1), 10.0f + 2.4e6f, 1.0f);
  EXPECT_NEAR(s->hru_bactp_sorb(1), 9.6e6f, 1.0f);
  EXPECT_NEAR(s->hru_bactlp_sol(1), 6.0e6f, 1.0f);
  EXPECT_NEAR(s->hru_bactlp_sorb(1), 0.8f * 5000.0f * m, 1e-5f * 5000.0f * m);
  EXPECT_EQ(foliage_bacteria(*s), 0.0f);
  EXPECT_FLOAT_EQ(soil_layer(*s, 2).n, l2.n);
}

TEST(AutoFertilizer, EachCarbonModelGetsTheOrganicMatterInItsOwnPools) {
  // 200 kg of the mineral fertiliser (0.05 organic N, 0.02 organic P), 160 kg into layer 1
  // and 40 into layer 2.
  struct Pool {
    const char* name;
    Array<float, 2> State::*pool;
    float layer1, layer2;
  };
  struct Case {
    int model;
    std::vector<Pool> pools;
  };
  const std::vector<Case> cases = {
      // Half the organic N fresh and half active, half the organic P fresh and half humic.
      {0,
       {{"fresh N", &State::sol_fresh_orgn, 4.0f, 1.0f},
        {"active N", &State::sol_active_orgn, 4.0f, 1.0f},
        {"fresh P", &State::sol_fop, 1.6f, 0.4f},
        {"humic P", &State::sol_orgp, 1.6f, 0.4f}}},
      // Manure pools: the organic N and P, and ten times the N as carbon.
      {1,
       {{"manure C", &State::sol_manure_c, 80.0f, 20.0f},
        {"manure N", &State::sol_manure_n, 8.0f, 2.0f},
        {"manure P", &State::sol_manure_p, 3.2f, 0.8f}}},
      // Half the organic P fresh and half humic; half the organic N into the slow humus.
      {2,
       {{"fresh P", &State::sol_fop, 1.6f, 0.4f},
        {"humic P", &State::sol_orgp, 1.6f, 0.4f},
        {"slow humus N", &State::sol_HSN, 4.0f, 1.0f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    auto s = auto_fertilized(mineral, 2, 0.9f, c.model);
    std::vector<std::pair<float, float>> before;
    for (const Pool& p : c.pools) before.emplace_back(((*s).*p.pool)(1, 1), ((*s).*p.pool)(2, 1));
    const float litter_n = s->sol_LMN(1, 1) + s->sol_LSN(1, 1) + s->sol_HSN(1, 1);
    apply_auto_fertilizer(*s);
    for (std::size_t i = 0; i < c.pools.size(); ++i) {
      const Pool& p = c.pools[i];
      EXPECT_NEAR(((*s).*p.pool)(1, 1) - before[i].first, p.layer1, 1e-4f) << p.name;
      EXPECT_NEAR(((*s).*p.pool)(2, 1) - before[i].second, p.layer2, 1e-4f) << p.name;
    }
    // Mineral N 0.3 of it, 0.4 of that ammonium; mineral P 0.1 of it.
    EXPECT_NEAR(s->sol_no3(1, 1), 4.0f + 160.0f * 0.3f * 0.6f, 1e-4f);
    EXPECT_NEAR(s->sol_nh4(2, 1), 1.0f + 40.0f * 0.3f * 0.4f, 1e-4f);
    EXPECT_NEAR(s->sol_solp(1, 1), 2.0f + 16.0f, 1e-4f);
    if (c.model == 2) {  // the litter and the humus hold all 8 kg of layer 1's organic N
      EXPECT_NEAR(s->sol_LMN(1, 1) + s->sol_LSN(1, 1) + s->sol_HSN(1, 1) - litter_n, 8.0f, 1e-4f);
    }
  }
}

TEST(AutoFertilizer, OnlyAnAmountOfAtMostAMillionthOfAKilogramIsSkipped) {
  struct Case {
    float max_app;
    bool applied;
  };
  // The seasonal rule at planting asks for the whole single-application limit.
  for (const Case c : {Case{1e-6f, false}, Case{1.3e-6f, true}}) {
    SCOPED_TRACE(c.max_app);
    auto s = auto_fertilized(mineral, 2);
    s->phuacc(1) = 0.0f;
    s->hru_auto_n_max_app_kgha(1) = c.max_app;
    apply_auto_fertilizer(*s);
    EXPECT_EQ(log_lines(*s).size(), c.applied ? 1u : 0u);
    EXPECT_EQ(s->hru_day_nauto > 0.0f, c.applied);
  }
}

// Grazing set up by operation 9: `eat` and `trample` kg/ha a day, manure of record 2.
std::unique_ptr<State> grazed(float eat, float trample, float manure_kgha, int days, float min_bio = 0.0f) {
  auto s = field();
  s->hru_graze_min_bio_kgha(1) = min_bio;
  s->hru_graze_eat_kgha(1) = eat;
  s->hru_graze_trample_kgha(1) = trample;
  s->hru_graze_manure_kgha(1) = manure_kgha;
  s->hru_graze_manure_id(1) = manure;
  s->hru_graze_duration(1) = days;
  s->hru_graze_on(1) = 1;
  return s;
}

TEST(Grazing, BiomassAndNutrientsBalanceOverADay) {
  auto s = grazed(200.0f, 100.0f, 150.0f, 10);
  const float bio = s->bio_ms(1), rsd = s->sol_rsd(1, 1), plant_n = s->hru_plant_n_kgha(1);
  const float plant_p = s->hru_plant_p_kgha(1);
  const Nutrients top = soil_layer(*s, 1);
  graze_hru(*s);
  // 200 eaten, 100 trampled into the residue.
  EXPECT_FLOAT_EQ(s->bio_ms(1), bio - 300.0f);
  EXPECT_FLOAT_EQ(s->sol_rsd(1, 1) - rsd, 100.0f);
  EXPECT_FLOAT_EQ(s->acc_crop_yield(1, 1), 300.0f);
  EXPECT_NEAR(plant_n - s->hru_plant_n_kgha(1), 300.0f * 0.02f, 1e-4f);
  EXPECT_NEAR(plant_p - s->hru_plant_p_kgha(1), 300.0f * 0.003f, 1e-5f);
  // The soil gets the trampled plant's nutrients and the manure's, and the day values say so.
  const float manure_n = 150.0f * 0.04f, manure_p = 150.0f * 0.009f;
  EXPECT_NEAR(soil_layer(*s, 1).n - top.n, 100.0f * 0.02f + manure_n, 1e-4f);
  EXPECT_NEAR(soil_layer(*s, 1).p - top.p, 100.0f * 0.003f + manure_p, 1e-5f);
  EXPECT_FLOAT_EQ(s->hru_day_ngrz, manure_n);
  EXPECT_FLOAT_EQ(s->hru_day_pgrz, manure_p);
  expect_watershed_totals(*s, 0.25f * manure_n, 0.25f * manure_p, 1e-6f);
  // Leaf area and heat units shrink with the biomass.
  EXPECT_NEAR(s->hru_lai(1), 2.0f * 2700.0f / 3000.0f, 1e-5f);
  EXPECT_NEAR(s->phuacc(1), 0.4f * 2700.0f / 3000.0f, 1e-6f);

  // A plant short of nitrogen gives the soil no more than it has left after the eating.
  auto p = grazed(200.0f, 100.0f, 0.0f, 10);
  p->hru_plant_n_kgha(1) = 5.0f;  // 4 eaten, 1 left for the 2 the trampled biomass would carry
  const float n_before = soil_layer(*p, 1).n;
  graze_hru(*p);
  EXPECT_EQ(p->hru_plant_n_kgha(1), 0.0f);
  EXPECT_NEAR(soil_layer(*p, 1).n - n_before, 1.0f, 1e-5f);
}

TEST(Grazing, NeverTakesThePlantBelowItsMinimum) {
  struct Case {
    float min_bio, eat, trample;
    float bio_after, residue_added;
    bool manure;
  };
  const std::vector<Case> cases = {
      {2900.0f, 200.0f, 100.0f, 2900.0f, 0.0f, true},   // eating stops at the minimum
      {2750.0f, 200.0f, 100.0f, 2750.0f, 50.0f, true},  // trampling stops at the minimum
      {3000.0f, 200.0f, 100.0f, 3000.0f, 0.0f, false},  // at the minimum: neither grazed nor manured
      {3500.0f, 200.0f, 100.0f, 3000.0f, 0.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.min_bio);
    auto s = grazed(c.eat, c.trample, 100.0f, 10, c.min_bio);
    const float rsd = s->sol_rsd(1, 1);
    const float no3 = s->sol_no3(1, 1);
    graze_hru(*s);
    EXPECT_FLOAT_EQ(s->bio_ms(1), c.bio_after);
    EXPECT_FLOAT_EQ(s->sol_rsd(1, 1) - rsd, c.residue_added);
    EXPECT_EQ(s->sol_no3(1, 1) > no3, c.manure);
    EXPECT_EQ(s->hru_day_ngrz > 0.0f, c.manure);
  }
}

TEST(Grazing, ATinyPlantRestartsWithASmallLeafArea) {
  auto s = grazed(0.5f, 0.0f, 0.0f, 10);
  s->bio_ms(1) = 0.8f;
  graze_hru(*s);
  EXPECT_FLOAT_EQ(s->bio_ms(1), 0.3f);
  EXPECT_FLOAT_EQ(s->hru_lai(1), 0.05f);
  EXPECT_EQ(s->phuacc(1), 0.0f);
}

TEST(Grazing, ManureBacteriaAreAddedToTheStocksAsTheyStand) {
  auto s = grazed(100.0f, 0.0f, 1000.0f, 10);
  s->hru_bactp_sol(1) = 500.0f;
  s->hru_bactp_sorb(1) = 500.0f;
  graze_hru(*s);
  const float c = 0.7852661f;  // (1.99532 - erfc(1.333 x 2 - 2)) / 2.1
  const float added = 100.0f * 2000.0f * 0.15f * (1.0f - c);
  EXPECT_NEAR(s->hru_bactp_sol(1), 500.0f + 0.2f * added, 0.05f);
  EXPECT_NEAR(s->hru_bactp_sorb(1), 500.0f + 0.8f * added, 0.05f);
  EXPECT_NEAR(s->hru_bactp_foliage(1), 100.0f * 2000.0f * 0.15f * c, 0.05f);
}

TEST(Grazing, NoManureOrNoManureRecordDropsNothing) {
  struct Case {
    float manure_kgha;
    int record;
    int crop_slot;  // 0: a land cover without a planting slot books no yield
  };
  for (const Case c : {Case{0.0f, manure, 1}, Case{150.0f, 0, 0}}) {
    SCOPED_TRACE(c.record);
    auto s = grazed(200.0f, 100.0f, c.manure_kgha, 10);
    s->hru_graze_manure_id(1) = c.record;
    s->hru_crop_slot(1) = c.crop_slot;
    s->hru_bactp_sol(1) = 500.0f;
    s->hru_bactp_sorb(1) = 300.0f;
    const Nutrients top = soil_layer(*s, 1);
    const float no3 = s->sol_no3(1, 1);
    graze_hru(*s);
    EXPECT_NEAR(soil_layer(*s, 1).n - top.n, 100.0f * 0.02f, 1e-4f);  // the trampled plant's N only
    EXPECT_EQ(s->sol_no3(1, 1), no3);
    EXPECT_EQ(s->hru_day_ngrz, 0.0f);
    EXPECT_EQ(s->hru_bactp_sol(1), 500.0f);  // the stocks are not split again
    EXPECT_EQ(s->hru_bactp_sorb(1), 300.0f);
    EXPECT_FLOAT_EQ(s->sol_rsd(2, 1), 450.0f);  // trampling feeds the top layer only
    EXPECT_FLOAT_EQ(s->acc_crop_yield(1, 1), c.crop_slot == 1 ? 300.0f : 0.0f);
  }
}

TEST(Grazing, ManureAndTramplingGoWhereTheCarbonModelKeepsThem) {
  // 200 kg/ha eaten, 100 trampled with 2 kg N and 0.3 kg P, 150 kg/ha of manure of record 2
  // (3 % organic N, 0.4 % organic P).
  for (int model : {1, 2}) {
    SCOPED_TRACE(model);
    auto s = grazed(200.0f, 100.0f, 150.0f, 10);
    s->bsn_carbon_model = model;
    const float fop = s->sol_fop(1, 1), lm = s->sol_LM(1, 1), ls = s->sol_LS(1, 1);
    graze_hru(*s);
    EXPECT_NEAR(s->sol_fop(1, 1) - fop, 0.3f + (model == 2 ? 150.0f * 0.004f : 0.0f), 1e-5f);
    if (model == 1) {
      EXPECT_NEAR(s->sol_manure_n(1, 1), 4.5f, 1e-5f);  // 150 x 0.03
      EXPECT_NEAR(s->sol_manure_p(1, 1), 0.6f, 1e-5f);  // 150 x 0.004
      EXPECT_NEAR(s->sol_manure_c(1, 1), 45.0f, 1e-4f);  // 10 x 4.5
      EXPECT_EQ(s->emitc(1), 0.0f);
    } else {
      // 0.42 carbon of what is eaten and trampled.
      EXPECT_NEAR(s->emitc(1), 84.0f, 1e-4f);
      EXPECT_NEAR(s->rsdc(1), 42.0f, 1e-4f);
      // Both the trampled residue (N-poor, lignin-free at this stage) and the manure (lignin
      // 0.175 x 0.35 over 4 % N) take the largest metabolic share, 0.7.
      EXPECT_NEAR(s->sol_LM(1, 1) - lm, 0.7f * 250.0f, 1e-3f);
      EXPECT_NEAR(s->sol_LS(1, 1) - ls, 0.3f * 250.0f, 1e-3f);
      EXPECT_EQ(s->sol_manure_n(1, 1), 0.0f);
    }
  }
}

TEST(Grazing, TheOperationDropsManureAt95PercentOfTheEatenAmountAndGrazesDurationPlusOneDays) {
  auto s = field();
  const Nutrients before = soil(*s);
  perform(*s, 9, 3, manure, 0, 40.0f, 0.0f, 0.0f);  // 3 days, 40 kg/ha eaten, no manure amount
  EXPECT_NEAR(soil(*s).n - before.n, 0.95f * 40.0f * 0.04f, 1e-4f);
  const auto lines = log_lines(*s);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].substr(43, 15), "          GRAZE");
  EXPECT_FLOAT_EQ(field_at(lines[0], col_amount), 38.0f);
  // The daily step of the same day and the days after count and graze until the count is 3.
  int grazings = 1;
  for (int day = 0; day < 10 && s->hru_graze_on(1) == 1; ++day) {
    ++s->hru_graze_days(1);
    graze_hru(*s);
    ++grazings;
  }
  EXPECT_EQ(grazings, 4);
  EXPECT_FLOAT_EQ(s->bio_ms(1), 3000.0f - 4 * 40.0f);
  EXPECT_EQ(s->hru_graze_days(1), 0);
}

// The calls of a continuous action on which it applied, counting its days as the
// subbasin command does, until it switches off (at most `calls` calls).
std::vector<int> continuous_calls(State& s, bool pesticide, int calls) {
  std::vector<int> applied;
  for (int n = 1; n <= calls; ++n) {
    const std::size_t logged = log_lines(s).size();
    if (pesticide) {
      if (s.hru_cont_pest_on(1) != 1) break;
      ++s.hru_cont_pest_days(1);
      apply_continuous_pesticide(s);
    } else {
      if (s.hru_cont_fert_on(1) != 1) break;
      ++s.hru_cont_fert_days(1);
      apply_continuous_fertilizer(s);
    }
    if (log_lines(s).size() > logged) applied.push_back(n);
  }
  return applied;
}

TEST(ContinuousApplications, ApplyOnTheFirstCallAndThenEveryIntervalUntilTheDuration) {
  struct Case {
    bool pesticide;
    int duration, interval;
    std::vector<int> applied;
  };
  const std::vector<Case> cases = {
      {false, 30, 3, {1, 4, 7, 10}},
      {true, 30, 3, {1, 4, 7, 10}},
      {true, 30, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {false, 30, 0, {1}},  // the counter never meets the interval again
      {true, 30, -2, {1}},
      // Off after the duration less the count the set-up leaves: 1 for the fertiliser, 0 for the pesticide.
      {false, 5, 1, {1, 2, 3, 4}},
      {true, 5, 1, {1, 2, 3, 4, 5}},
      {false, 1, 1, {1}},  // the count passes the duration at once: one call, then off
      {true, 0, 1, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pesticide ? "pesticide" : "fertiliser") + " duration " + std::to_string(c.duration) +
                 " interval " + std::to_string(c.interval));
    auto s = field();
    if (c.pesticide)
      perform(*s, 15, pest_a, c.duration, c.interval, 1.0f);
    else
      perform(*s, 14, c.duration, mineral, c.interval, 10.0f);
    EXPECT_EQ(continuous_calls(*s, c.pesticide, 10), c.applied);
    if (c.duration <= 5) {
      EXPECT_EQ(c.pesticide ? s->hru_cont_pest_on(1) : s->hru_cont_fert_on(1), 0);
    }
  }
}

TEST(ContinuousApplications, FertilizerAddsToLayer1WhatItLogs) {
  auto s = field();
  perform(*s, 14, 20, manure, 1, 500.0f);
  const Nutrients top = soil_layer(*s, 1), second = soil_layer(*s, 2);
  s->hru_bactp_sol(1) = 100.0f;
  ++s->hru_cont_fert_days(1);
  apply_continuous_fertilizer(*s);
  const auto lines = log_lines(*s);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].substr(43, 15), "      CONT FERT");
  EXPECT_EQ(lines[0].size(), 158u);
  EXPECT_FLOAT_EQ(field_at(lines[0], col_amount), 500.0f);
  const float n = 500.0f * 0.04f, p = 500.0f * 0.009f;
  EXPECT_NEAR(soil_layer(*s, 1).n - top.n, n, 1e-4f);
  EXPECT_NEAR(soil_layer(*s, 1).p - top.p, p, 1e-5f);
  EXPECT_FLOAT_EQ(soil_layer(*s, 2).n, second.n);
  EXPECT_FLOAT_EQ(s->hru_day_ncfrt, n);
  EXPECT_FLOAT_EQ(s->hru_day_pcfrt, p);
  expect_watershed_totals(*s, 0.25f * n, 0.25f * p, 1e-6f);
  const float c = canopy_catch_share(2.0f);
  EXPECT_NEAR(s->hru_bactp_sol(1), 100.0f + 0.2f * (1.0f - c) * 100.0f * 2000.0f * 0.075f, 0.01f);

  // An amount of 0 still makes an application with its record, and adds nothing.
  auto z = field();
  perform(*z, 14, 20, manure, 1, 0.0f);
  const Nutrients held = soil(*z);
  ++z->hru_cont_fert_days(1);
  apply_continuous_fertilizer(*z);
  EXPECT_EQ(log_lines(*z).size(), 1u);
  EXPECT_FLOAT_EQ(soil(*z).n, held.n);
  EXPECT_EQ(z->hru_day_ncfrt, 0.0f);
}

TEST(ContinuousApplications, AnyPositiveAmountAppliesAndARecordOutsideTheDatabasesNone) {
  struct Case {
    const char* what;
    bool pesticide;
    int record;
    float amount, soil_n, soil_pest;
  };
  const std::vector<Case> cases = {
      {"half a kilogram of manure", false, manure, 0.5f, 0.5f * 0.04f, 0.0f},  // 0.01 mineral + 0.03 organic N
      {"fertiliser record 0", false, 0, 500.0f, 0.0f, 0.0f},
      {"a pesticide not in use", true, 1, 2.0f, 0.0f, 0.0f},
      {"half a gram of pesticide, on bare soil", true, pest_a, 5e-4f, 0.0f, 0.75f * 5e-4f},
      {"the pesticide database's first record", true, 1, 2.0f, 0.0f, 0.6f * 2.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto s = field();
    s->hru_lai(1) = 0.0f;
    s->pst_app_efficiency(1) = 0.6f;
    if (c.what == cases.back().what) s->pst_used_index(1) = 3;  // record 1 in use at the third position
    if (c.pesticide)
      perform(*s, 15, c.record, 10, 1, c.amount);
    else
      perform(*s, 14, 10, c.record, 1, c.amount);
    const float before = s->sol_no3(1, 1) + s->sol_nh4(1, 1) + s->sol_fresh_orgn(1, 1);
    EXPECT_EQ(continuous_calls(*s, c.pesticide, 1), std::vector<int>{1});  // logged as applied
    EXPECT_NEAR(s->sol_no3(1, 1) + s->sol_nh4(1, 1) + s->sol_fresh_orgn(1, 1) - before, c.soil_n, 1e-5f);
    const int k = c.what == cases.back().what ? 3 : 1;
    EXPECT_NEAR(s->sol_pst_kgha(k, 1, 1), c.soil_pest, 1e-6f);
    for (int other = 1; other <= 3; ++other)
      if (other != k) {
        EXPECT_EQ(s->sol_pst_kgha(other, 1, 1), 0.0f) << other;
      }
  }
}

TEST(ContinuousApplications, PesticideSplitsByTheCanopyAndCountsAfterTheWarmUp) {
  struct Case {
    float lai;
    int year;
    float foliage_share;
    float counted;
  };
  for (const Case c : {Case{0.0f, 2, 0.0f, 0.25f * 0.75f}, {2.0f, 2, 0.785f, 0.25f * 0.75f}, {2.0f, 1, 0.785f, 0.0f}}) {
    SCOPED_TRACE(c.lai);
    auto s = field();
    s->hru_lai(1) = c.lai;
    s->year_index = c.year;
    perform(*s, 15, pest_a, 10, 1, 1.0f);
    ++s->hru_cont_pest_days(1);
    apply_continuous_pesticide(*s);
    EXPECT_NEAR(s->hru_pst_on_plant(1, 1), c.foliage_share * 0.75f, 5e-4f);
    EXPECT_NEAR(s->hru_pst_on_plant(1, 1) + s->sol_pst_kgha(1, 1, 1), 0.75f, 1e-6f);
    EXPECT_NEAR(s->wshd_pst_applied(1), c.counted, 1e-6f);
    // The HRU number takes 7 columns: everything after it stands 3 columns further right.
    const std::string r = log_lines(*s).at(0);
    EXPECT_EQ(r.substr(0, 31), "00002    0001  2002     5   130");
    EXPECT_EQ(r.substr(46, 15), "      CONT PEST");
    EXPECT_FLOAT_EQ(field_at(r, col_amount + 3), 1.0f);
  }
}

}  // namespace
}  // namespace zelm
