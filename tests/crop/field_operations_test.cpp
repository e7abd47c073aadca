#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "crop/management.hpp"
#include "crop/operations.hpp"
#include "../support/small_store.hpp"

namespace zelm {
namespace {

// One HRU with three layers whose bottoms are at the given depths, bulk density 1.5, no
// rock; plant 1 a crop with a root share, N and P, and a layer of residue.
std::unique_ptr<State> field(std::vector<float> bottoms = {10.0f, 300.0f, 1000.0f}) {
  ModelDimensions d = testing::unit_dimensions();
  d.layer_slots = static_cast<int>(bottoms.size()) + 2;
  d.max_rotation_plantings = 3;
  d.pesticide_use_count = 2;
  auto s = testing::allocated_store(d);
  s->hru_total = 1;
  s->current_hru = 1;
  s->hru_layer_count(1) = static_cast<int>(bottoms.size());
  for (int l = 1; l <= static_cast<int>(bottoms.size()); ++l) {
    s->sol_depth_mm(l, 1) = bottoms[static_cast<std::size_t>(l - 1)];
    s->sol_bulk_density(l, 1) = 1.5f;
  }
  s->hru_plant_id(1) = 1;
  s->plt_class(1) = 4;
  s->plt_harvest_index(1) = 0.5f;
  s->plt_harvest_index_min(1) = 0.2f;
  s->plt_yield_n_frac(1) = 0.015f;
  s->plt_yield_p_frac(1) = 0.002f;
  s->plt_max_root_depth_m(1) = 1.2f;
  s->bio_ms(1) = 8000.0f;
  s->rwtf(1) = 0.3f;
  s->hru_plant_n_kgha(1) = 120.0f;
  s->hru_plant_p_kgha(1) = 18.0f;
  s->hru_harvest_index(1) = 0.45f;
  s->hru_root_depth_mm(1) = 600.0f;
  s->hru_growing(1) = 1;
  s->hru_crop_slot(1) = 1;
  s->hru_crop_slot_count(1) = 2;
  s->hru_wshd_frac(1) = 1.0f;
  s->year_index = 2;
  s->run_skip_years = 1;
  for (int l = 1; l <= 3; ++l) {
    s->sol_rsd(l, 1) = 500.0f / static_cast<float>(l);
    s->sol_fresh_orgn(l, 1) = 5.0f / static_cast<float>(l);
    s->sol_fop(l, 1) = 1.0f / static_cast<float>(l);
  }
  return s;
}

float profile(const State& s, const Array<float, 2>& a) {
  float sum = 0.0f;
  for (int l = 1; l <= s.hru_layer_count(1); ++l) sum += a(l, 1);
  return sum;
}

TEST(PlantOperation, TheRootDepthIsLimitedByTheProfileAndTheSlotWraps) {
  struct Case {
    float bottom;
    float expected;
  };
  for (const Case c : {Case{800.0f, 800.0f}, Case{1500.0f, 1200.0f}}) {
    auto s = field({200.0f, c.bottom});
    apply_plant_operation(*s);
    EXPECT_FLOAT_EQ(s->hru_max_root_depth_mm(1), c.expected) << c.bottom;
  }
  auto s = field();
  s->hru_crop_slot(1) = 3;
  s->hru_crop_slot_count(1) = 3;
  s->bio_ms(1) = 0.0f;
  s->hru_lai(1) = 0.0f;
  s->strsn(1) = 4.0f;
  apply_plant_operation(*s);
  EXPECT_EQ(s->hru_crop_slot(1), 1);
  EXPECT_FLOAT_EQ(s->hru_plant_n_kgha(1), 0.0f);
  EXPECT_FLOAT_EQ(s->strsn(1), 0.0f);
  EXPECT_FLOAT_EQ(s->bio_ms(1), 0.0f);  // no initial leaf area: the HRU keeps what it had
  s->op_lai_init = 0.5f;
  s->op_biomass_init_kgha = 300.0f;
  apply_plant_operation(*s);
  EXPECT_FLOAT_EQ(s->bio_ms(1), 300.0f);
  EXPECT_FLOAT_EQ(s->hru_lai(1), 0.5f);
  EXPECT_EQ(s->hru_crop_slot(1), 2);
}

TEST(PlantOperation, StartsTheSeasonFromNothingAndKeepsWhatItDoesNotSet) {
  auto s = field();
  s->hru_dormant(1) = 1;
  s->hru_growing(1) = 0;
  s->phuacc(1) = 1.1f;
  s->hru_et_sum_mm(1) = 400.0f;
  s->hru_pet_sum_mm(1) = 600.0f;
  s->hru_lai_frac_prev(1) = 0.9f;
  s->hru_lai_at_decline(1) = 4.0f;
  s->strsw(1) = s->strstmp(1) = s->strsn(1) = s->strsp(1) = s->strsa(1) = 7.0f;
  s->bio_ms(1) = 50.0f;
  s->hru_lai(1) = 0.2f;
  s->hru_cn2(1) = 70.0f;
  s->op_lai_init = 0.0f;
  s->op_biomass_init_kgha = 300.0f;  // no leaf area: not used
  s->op_curve_number = 0.0f;
  apply_plant_operation(*s);
  EXPECT_EQ(s->hru_crop_slot(1), 2);  // the second of two plantings
  EXPECT_EQ(s->hru_growing(1), 1);
  EXPECT_EQ(s->hru_dormant(1), 0);
  for (float v : {s->phuacc(1), s->hru_plant_n_kgha(1), s->hru_plant_p_kgha(1), s->hru_et_sum_mm(1),
                  s->hru_pet_sum_mm(1), s->hru_lai_frac_prev(1), s->hru_lai_at_decline(1), s->hru_harvest_index(1),
                  s->rwtf(1), s->strsw(1), s->strstmp(1), s->strsn(1), s->strsp(1), s->strsa(1)})
    EXPECT_EQ(v, 0.0f);
  EXPECT_FLOAT_EQ(s->bio_ms(1), 50.0f);
  EXPECT_FLOAT_EQ(s->hru_lai(1), 0.2f);
  EXPECT_FLOAT_EQ(s->hru_cn2(1), 70.0f);  // a curve number of 0 changes none
  s->op_curve_number = 82.0f;
  apply_plant_operation(*s);
  EXPECT_FLOAT_EQ(s->hru_cn2(1), 82.0f);
  EXPECT_EQ(s->hru_crop_slot(1), 1);  // past the last planting: back to the first

  // The root depth is bounded by the bottom of the deepest layer: 300 mm for one layer,
  // nothing for an HRU without layers.
  struct Case {
    int layers;
    float max_root_depth;
  };
  for (const Case c : {Case{1, 300.0f}, Case{0, 0.0f}}) {
    auto r = field({300.0f});
    r->hru_layer_count(1) = c.layers;
    apply_plant_operation(*r);
    EXPECT_FLOAT_EQ(r->hru_max_root_depth_mm(1), c.max_root_depth) << c.layers;
  }
}

TEST(RootFractions, SumToOneDownToTheRootDepth) {
  auto s = field();
  s->hru_root_depth_mm(1) = 0.0f;
  compute_root_fractions_by_layer(*s);
  EXPECT_FLOAT_EQ(s->root_layer_frac(1), 1.0f);
  EXPECT_FLOAT_EQ(s->root_layer_frac(2), 0.0f);
  s->hru_root_depth_mm(1) = 300.0f;  // the bottom of layer 2
  compute_root_fractions_by_layer(*s);
  EXPECT_NEAR(s->root_layer_frac(1) + s->root_layer_frac(2), 1.0f, 1e-6f);
  EXPECT_FLOAT_EQ(s->root_layer_frac(3), 0.0f);
  // Roots thin out with depth: the 10 mm of layer 1 hold more per mm than layer 2.
  EXPECT_GT(s->root_layer_frac(1) / 10.0f, s->root_layer_frac(2) / 290.0f);
  s->hru_root_depth_mm(1) = 2000.0f;  // deeper than the profile
  compute_root_fractions_by_layer(*s);
  EXPECT_NEAR(s->root_layer_frac(1) + s->root_layer_frac(2) + s->root_layer_frac(3), 1.0f, 1e-6f);
}

// f = [(1.15 / 11.7) (exp(-11.7 z1) - exp(-11.7 z2)) + 0.022 (z2 - z1)] / 0.12029 per layer, with
// z the layer's top and bottom over the root depth (the top over the thickness of the layer that
// holds the root depth); a sum past 1 gives the last layer the rest, a sum below 1 is scaled up.
// Worked by hand (a short script).
TEST(RootFractions, EachLayerHoldsTheShareOfTheRootDistributionCurve) {
  struct Case {
    float rd;
    float f1, f2, f3;
  };
  const Case cases[] = {
      {150.0f, 0.4547366f, 0.5452634f, 0.0f},         // layer 2 reaches past 150 mm: the rest
      {600.0f, 0.1478124f, 0.7583937f, 0.0937939f},   // the curve's own shares in layers 1 and 2
      {2000.0f, 0.05224451f, 0.7238068f, 0.2239486f}, // the profile ends first: sum 0.906206 scaled up
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rd);
    auto s = field();
    s->hru_root_depth_mm(1) = c.rd;
    compute_root_fractions_by_layer(*s);
    EXPECT_NEAR(s->root_layer_frac(1), c.f1, 2e-6f);
    EXPECT_NEAR(s->root_layer_frac(2), c.f2, 2e-6f);
    EXPECT_NEAR(s->root_layer_frac(3), c.f3, 2e-6f);
  }
  // A single layer holds all the roots, whatever their depth.
  auto one = field({300.0f});
  one->hru_root_depth_mm(1) = 600.0f;
  compute_root_fractions_by_layer(*one);
  EXPECT_FLOAT_EQ(one->root_layer_frac(1), 1.0f);
  EXPECT_EQ(one->root_layer_frac(2), 0.0f);
}

// The yield of a crop is (1 - 0.3) 8000 HI with HI = (0.45 - 0.2) WUR / (WUR + exp(6.13 -
// 0.0883 WUR)) + 0.2 and WUR = 100 ET / PET (100 while PET is below 10 mm), at most the plant's 0.5;
// a target index replaces it. Worked by hand (a short script).
TEST(HarvestAndKill, TheHarvestIndexFollowsTheSeasonsWaterUseRatio) {
  struct Case {
    const char* what;
    float et, pet, growth_hi, target, yield;
  };
  const Case cases[] = {
      {"ET 60 % of PET", 300.0f, 500.0f, 0.45f, 0.0f, 2468.36f},       // HI 0.4407785
      {"ET 20 % of PET", 100.0f, 500.0f, 0.45f, 0.0f, 1404.06f},       // HI 0.250725
      {"PET below 10 mm", 5.0f, 8.0f, 0.45f, 0.0f, 2519.06f},          // WUR 100: HI 0.4498321
      {"PET of 12 mm", 6.0f, 12.0f, 0.45f, 0.0f, 2379.975f},          // WUR 50: HI 0.4249955
      {"capped at the plant's index", 400.0f, 400.0f, 0.6f, 0.0f, 2800.0f},  // 0.5987 > 0.5
      {"a target index", 100.0f, 500.0f, 0.45f, 0.35f, 1960.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto s = field();
    s->hru_et_sum_mm(1) = c.et;
    s->hru_pet_sum_mm(1) = c.pet;
    s->hru_harvest_index(1) = c.growth_hi;
    s->hru_harvest_index_target(1) = c.target;
    s->hru_opt_n_frac(1) = 0.02f;
    s->hru_auto_n_target_factor(1) = 1.2f;
    apply_harvest_and_kill_operation(*s);
    EXPECT_NEAR(s->hru_day_yield(1), c.yield, 2e-5f * c.yield);
    // The N the next crop is fertilised towards: (1 - 0.3) 8000 x 0.02 x 1.2.
    EXPECT_NEAR(s->hru_harvest_n_target(1), 134.4f, 1e-3f);
  }
}

// Plant N and P less the yield's reach the layers' fresh organic pools; the biomass less
// the yield (no stover removed) reaches the residue.
struct Balance {
  float biomass, plant_n, plant_p, rsd, orgn, fop;
  static Balance of(const State& s) {
    return {s.bio_ms(1), s.hru_plant_n_kgha(1), s.hru_plant_p_kgha(1), profile(s, s.sol_rsd),
            profile(s, s.sol_fresh_orgn), profile(s, s.sol_fop)};
  }
};

TEST(HarvestAndKill, MovesThePlantIntoYieldAndSoilWithoutLoss) {
  struct Case {
    const char* what;
    float override_hi;
    float plant_hi;
    int plant_class;
  };
  for (const Case c : {Case{"override 0.5", 0.5f, 0.5f, 4}, Case{"water-adjusted index", 0.0f, 0.5f, 4},
                       Case{"ratio form 1.5", 0.0f, 1.5f, 4}, Case{"tree", 0.0f, 0.5f, 7}}) {
    auto s = field();
    s->plt_harvest_index(1) = c.plant_hi;
    s->hru_harvest_index(1) = c.plant_hi;
    s->plt_class(1) = c.plant_class;
    s->plt_tree_leaf_frac(1) = 0.3f;
    s->op_harvest_index_override = c.override_hi;
    const Balance before = Balance::of(*s);
    const float layer_rsd_2 = s->sol_rsd(2, 1);
    apply_harvest_and_kill_operation(*s);
    const Balance after = Balance::of(*s);
    const float y = s->hru_day_yield(1);
    EXPECT_GT(y, 0.0f) << c.what;
    const float yn = std::min(y * 0.015f, 0.8f * before.plant_n);
    const float yp = std::min(y * 0.002f, 0.8f * before.plant_p);
    EXPECT_NEAR(after.orgn - before.orgn, before.plant_n - yn, 1e-3f) << c.what;
    EXPECT_NEAR(after.fop - before.fop, before.plant_p - yp, 1e-3f) << c.what;
    for (int l = 1; l <= 3; ++l) EXPECT_GE(s->sol_fresh_orgn(l, 1), 0.0f) << c.what << " layer " << l;
    if (c.override_hi > 0.0f) {
      EXPECT_FLOAT_EQ(y, 4000.0f);
      EXPECT_FLOAT_EQ(after.rsd - before.rsd, 4000.0f);
      EXPECT_FLOAT_EQ(s->sol_rsd(2, 1), layer_rsd_2);  // no root residue mass
      EXPECT_GT(s->sol_fresh_orgn(2, 1), 5.0f / 2.0f);  // the roots' N does enter
    } else if (c.plant_class == 7) {
      EXPECT_FLOAT_EQ(y, 0.7f * 8000.0f);
      EXPECT_NEAR(after.rsd - before.rsd, 0.3f * 8000.0f, 0.1f);
    } else if (c.plant_hi < 1.0f) {
      EXPECT_NEAR(after.rsd - before.rsd + y, before.biomass, 0.1f) << c.what;
    }
    EXPECT_FLOAT_EQ(after.biomass, 0.0f);
    EXPECT_EQ(s->hru_growing(1), 0);
    EXPECT_FLOAT_EQ(s->acc_crop_yield(1, 1), y);
    EXPECT_EQ(s->acc_crop_harvests(1, 1), 1);
    EXPECT_FLOAT_EQ(s->root_layer_frac(1), 0.0f);
  }
}

TEST(HarvestAndKill, TheYieldIsKeptPerHru) {
  ModelDimensions d = testing::unit_dimensions();
  d.hru_count = 2;
  auto s = testing::allocated_store(d);
  s->hru_layer_count.fill(1);
  s->sol_depth_mm.fill(100.0f);
  s->hru_plant_id.fill(1);
  s->plt_harvest_index(1) = 0.5f;
  s->bio_ms(1) = 1000.0f;
  s->bio_ms(2) = 3000.0f;
  s->op_harvest_index_override = 0.5f;
  for (int j : {1, 2}) {
    s->current_hru = j;
    apply_harvest_and_kill_operation(*s);
  }
  EXPECT_FLOAT_EQ(s->hru_day_yield(1), 500.0f);
  EXPECT_FLOAT_EQ(s->hru_day_yield(2), 1500.0f);
}

TEST(Kill, ReturnsTheWholePlantToTheSoilAndSumsOnlyAfterTheWarmUp) {
  for (int year : {1, 2}) {
    auto s = field();
    s->year_index = year;
    s->hru_pest_flag(1) = 1;
    s->hru_pst_on_plant(1, 1) = 2.0f;
    const Balance before = Balance::of(*s);
    apply_kill_operation(*s);
    const Balance after = Balance::of(*s);
    EXPECT_NEAR(after.rsd - before.rsd, before.biomass, 0.1f);
    EXPECT_NEAR(after.orgn - before.orgn, before.plant_n, 1e-3f);
    EXPECT_NEAR(after.fop - before.fop, before.plant_p, 1e-4f);
    EXPECT_FLOAT_EQ(s->sol_pst_kgha(1, 1, 1), 2.0f);
    EXPECT_FLOAT_EQ(s->hru_pst_on_plant(1, 1), 0.0f);
    EXPECT_FLOAT_EQ(after.biomass, 0.0f);
    EXPECT_FLOAT_EQ(s->acc_crop_biomass(1, 1), year > 1 ? 8000.0f : 0.0f) << "year " << year;
    EXPECT_EQ(s->acc_crop_harvests(1, 1), 0);
  }
}

TEST(HarvestOnly, KeepsThePlantAndBalancesWhatLeavesIt) {
  // The form that removes yield alone: the plant keeps its roots.
  auto a = field();
  a->op_harvest_eff = 0.9f;
  const Balance a0 = Balance::of(*a);
  apply_harvest_only_operation(*a);
  const float ya = a->hru_day_yield(1);
  EXPECT_GT(ya, 0.0f);
  EXPECT_NEAR(a->bio_ms(1) + ya, a0.biomass, 0.1f);
  EXPECT_NEAR(a->bio_ms(1) * a->rwtf(1), a0.biomass * 0.3f, 0.5f);
  EXPECT_NEAR(a->hru_plant_n_kgha(1) + ya * 0.015f, a0.plant_n, 1e-3f);
  EXPECT_EQ(a->hru_growing(1), 1);
  // Nothing to harvest leaves a defined root share.
  auto empty = field();
  empty->bio_ms(1) = 0.0f;
  empty->op_harvest_eff = 1.0f;
  apply_harvest_only_operation(*empty);
  EXPECT_FLOAT_EQ(empty->rwtf(1), 0.3f);
  EXPECT_FLOAT_EQ(empty->hru_day_yield(1), 0.0f);

  // The form that also cuts residue and roots.
  for (float eff : {1.0f, 0.6f}) {
    auto b = field();
    b->op_harvest_eff = eff;
    b->op_harvest_index_override = 0.4f;
    b->hru_opt_n_frac(1) = 0.01f;
    b->hru_opt_p_frac(1) = 0.0015f;
    const Balance b0 = Balance::of(*b);
    const float surface0 = b->sol_rsd(1, 1);
    harvest_only_operation(*b);
    const Balance b1 = Balance::of(*b);
    const float y = b->hru_day_yield(1);
    EXPECT_NEAR(y, eff * 0.4f * 0.7f * 8000.0f, 0.5f);
    EXPECT_NEAR(b1.biomass + y + (b1.rsd - b0.rsd), b0.biomass, 0.5f) << eff;
    EXPECT_NEAR(b1.plant_n + std::min(y * 0.01f, 0.8f * 120.0f) + (b1.orgn - b0.orgn), b0.plant_n, 1e-3f) << eff;
    EXPECT_NEAR(b1.plant_p + std::min(y * 0.0015f, 0.8f * 18.0f) + (b1.fop - b0.fop), b0.plant_p, 1e-4f) << eff;
    if (eff == 1.0f) {
      // No surface residue from the cut: layer 1 gains only its share of the roots.
      compute_root_fractions_by_layer(*b);
      EXPECT_LT(b->sol_rsd(1, 1) - surface0, 8000.0f * 0.3f * b->root_layer_frac(1) + 1.0f);
    }
    // Each cut counts as a harvest, so the mean yield per harvest is that of its cuts.
    EXPECT_EQ(b->acc_crop_harvests(1, 1), 1) << eff;
    EXPECT_NEAR(b->acc_crop_yield(1, 1), y, 1e-3f) << eff;
  }
}

// A cut of the whole top with nutrient-rich yield and residue: the roots can return only what
// the yield and the residue have left in the plant.
TEST(HarvestOnly, ACutOfTheWholeTopReturnsNoMoreNutrientsThanThePlantHeld) {
  auto b = field();
  b->op_harvest_eff = 0.5f;
  b->op_harvest_index_override = 1.0f;
  b->hru_opt_n_frac(1) = 0.05f;
  b->hru_opt_p_frac(1) = 0.008f;
  const Balance b0 = Balance::of(*b);
  harvest_only_operation(*b);
  const Balance b1 = Balance::of(*b);
  const float y = b->hru_day_yield(1);
  EXPECT_NEAR(b1.plant_n + std::min(y * 0.05f, 0.8f * b0.plant_n) + (b1.orgn - b0.orgn), b0.plant_n, 1e-3f);
  EXPECT_NEAR(b1.plant_p + std::min(y * 0.008f, 0.8f * b0.plant_p) + (b1.fop - b0.fop), b0.plant_p, 1e-4f);
  EXPECT_GE(b1.plant_n, 0.0f);
}

TEST(Burn, LeavesTheShareFAndMovesTheBurntPlantPToTheSoil) {
  struct Case {
    float f;
    float biomass, residue, moved_p;
  };
  for (const Case c : {Case{0.4f, 800.0f, 400.0f, 6.0f}, Case{1.0f, 2000.0f, 1000.0f, 0.0f},
                       Case{0.0f, 0.0f, 0.0f, 10.0f}}) {
    auto s = field();
    s->bio_ms(1) = 2000.0f;
    s->sol_rsd(1, 1) = 1000.0f;
    s->hru_plant_p_kgha(1) = 10.0f;
    s->sol_orgp(1, 1) = 3.0f;
    s->op_burn_frac = c.f;
    apply_burn_operation(*s);
    EXPECT_FLOAT_EQ(s->bio_ms(1), c.biomass) << c.f;
    EXPECT_FLOAT_EQ(s->sol_rsd(1, 1), c.residue) << c.f;
    EXPECT_NEAR(s->sol_orgp(1, 1) - 3.0f, c.moved_p, 1e-5f) << c.f;
    EXPECT_NEAR(s->hru_plant_p_kgha(1) + s->sol_orgp(1, 1), 13.0f, 1e-5f) << c.f;  // P balance
    EXPECT_NEAR(s->hru_plant_n_kgha(1), 120.0f * c.f, 1e-4f);
  }
}

TEST(Burn, TheBurntShareOfThePlantAndTopLayerNitrogenLeavesTheLand) {
  struct Case {
    int model;
    float burnt_n;
  };
  // 0.6 burnt of the plant's 120 kg N and of layer 1's organic N: 5 fresh + 50 active + 1000
  // stable under the single-pool models, the 10 + 20 kg of the litter under the multi-pool one.
  for (const Case c : {Case{0, 0.6f * 1175.0f}, Case{1, 0.6f * 1175.0f}, Case{2, 0.6f * 150.0f}}) {
    SCOPED_TRACE(c.model);
    auto s = field();
    s->bsn_carbon_model = c.model;
    s->sol_active_orgn(1, 1) = 50.0f;
    s->sol_stable_orgn(1, 1) = 1000.0f;
    s->sol_active_orgn(2, 1) = 40.0f;
    s->sol_stable_orgn(2, 1) = 900.0f;
    s->sol_LMN(1, 1) = 10.0f;
    s->sol_LSN(1, 1) = 20.0f;
    s->sol_LMN(2, 1) = 8.0f;
    s->sol_LSN(2, 1) = 16.0f;
    s->hru_day_burn_n = 1.0f;
    s->op_burn_frac = 0.4f;
    apply_burn_operation(*s);
    EXPECT_NEAR(s->hru_day_burn_n, 1.0f + c.burnt_n, 1e-3f);
    EXPECT_NEAR(s->sol_fresh_orgn(1, 1), 2.0f, 1e-6f);
    EXPECT_NEAR(s->sol_active_orgn(1, 1), 20.0f, 1e-5f);
    EXPECT_NEAR(s->sol_stable_orgn(1, 1), 400.0f, 1e-4f);
    EXPECT_FLOAT_EQ(s->sol_fresh_orgn(2, 1), 2.5f);  // the layers below do not burn
    EXPECT_FLOAT_EQ(s->sol_active_orgn(2, 1), 40.0f);
    EXPECT_FLOAT_EQ(s->sol_stable_orgn(2, 1), 900.0f);
    EXPECT_FLOAT_EQ(s->sol_rsd(2, 1), 250.0f);
    EXPECT_FLOAT_EQ(s->sol_LMN(1, 1), c.model == 2 ? 4.0f : 10.0f);
    EXPECT_FLOAT_EQ(s->sol_LSN(2, 1), 16.0f);
  }
}

void fill_pools(State& s) {
  for (int l = 1; l <= s.hru_layer_count(1); ++l) {
    const float f = static_cast<float>(l);
    s.sol_no3(l, 1) = 10.0f * f;
    s.sol_nh4(l, 1) = 2.0f + f;
    s.sol_solp(l, 1) = 4.0f / f;
    s.sol_stable_orgn(l, 1) = 1000.0f + 10.0f * f;
    s.sol_active_orgn(l, 1) = 50.0f * f;
    s.sol_orgp(l, 1) = 30.0f + f;
    s.sol_actp(l, 1) = 7.0f * f;
    s.sol_stap(l, 1) = 20.0f * f;
    s.sol_manure_n(l, 1) = l == 1 ? 40.0f : 0.0f;
    s.sol_clay_pct(l, 1) = 10.0f * f;
  }
  s.sol_pst_kgha(1, 1, 1) = 1.0f;
}

TEST(SoilMixing, ConservesEveryPoolOfTheProfile) {
  struct Case {
    float depth, efficiency;
  };
  for (const Case c : {Case{150.0f, 0.5f}, Case{5.0f, 1.0f}, Case{2000.0f, 0.8f}}) {
    auto s = field();
    fill_pools(*s);
    s->til_mix_depth_mm(1) = c.depth;
    s->til_mix_efficiency(1) = c.efficiency;
    s->op_till_id = 1;
    const Array<float, 2>* pools[] = {&s->sol_no3, &s->sol_nh4, &s->sol_solp, &s->sol_stable_orgn,
                                      &s->sol_active_orgn, &s->sol_orgp, &s->sol_actp, &s->sol_stap,
                                      &s->sol_manure_n, &s->sol_rsd, &s->sol_fresh_orgn, &s->sol_fop};
    std::vector<float> before;
    for (const auto* p : pools) before.push_back(profile(*s, *p));
    mix_soil_layers(*s, 1, 0.0f);
    for (std::size_t i = 0; i < before.size(); ++i)
      EXPECT_NEAR(profile(*s, *pools[i]), before[i], 1e-5f * before[i]) << "pool " << i << " depth " << c.depth;
    const float pest = s->sol_pst_kgha(1, 1, 1) + s->sol_pst_kgha(1, 2, 1) + s->sol_pst_kgha(1, 3, 1);
    EXPECT_NEAR(pest, 1.0f, 1e-6f);
    EXPECT_GT(s->sol_pst_kgha(1, 2, 1), 0.0f);  // spread from layer 1 over the mixed layers
  }
}

TEST(SoilMixing, MixesTheLayersWithinTheDepth) {
  // 150 mm on layers ending at 10, 300 and 1000 mm, efficiency 0.5: all of layer 1's
  // mixed share and 140/290 of layer 2's. Nitrate only in layer 3 stays there.
  auto s = field();
  s->sol_no3(3, 1) = 9.0f;
  s->sol_manure_n(1, 1) = 60.0f;
  s->til_mix_depth_mm(1) = 150.0f;
  s->til_mix_efficiency(1) = 0.5f;
  s->op_till_id = 1;
  mix_soil_layers(*s, 1, 0.0f);
  EXPECT_FLOAT_EQ(s->sol_no3(3, 1), 9.0f);
  EXPECT_FLOAT_EQ(s->sol_no3(2, 1), 0.0f);
  EXPECT_FLOAT_EQ(s->sol_manure_n(3, 1), 0.0f);
  // Masses 150 and 4350 t/ha: the mixed ones 75 and 0.5 x 4350 x 140/290.
  const float m1 = 75.0f, m2 = 0.5f * 4350.0f * 140.0f / 290.0f;
  EXPECT_NEAR(s->sol_manure_n(1, 1), 30.0f + 30.0f * m1 / (m1 + m2), 1e-3f);
  EXPECT_NEAR(s->sol_manure_n(2, 1), 30.0f * m2 / (m1 + m2), 1e-3f);

  // A depth of 5 mm mixes to 11 mm: layer 2 gives 1/290 of its mass; at 10 mm it gives none.
  for (float depth : {5.0f, 10.0f}) {
    auto t = field();
    t->sol_manure_n(1, 1) = 60.0f;
    t->til_mix_depth_mm(1) = depth;
    t->til_mix_efficiency(1) = 1.0f;
    t->op_till_id = 1;
    mix_soil_layers(*t, 1, 0.0f);
    const float layer2 = depth < 10.0f ? 60.0f * 15.0f / (150.0f + 15.0f) : 0.0f;
    EXPECT_NEAR(t->sol_manure_n(2, 1), layer2, 1e-3f) << depth;
  }
}

TEST(SoilMixing, TheResidueLimitBoundsTheEfficiency) {
  struct Case {
    float residue, expected;
  };
  for (const Case c : {Case{4000.0f, 0.25f}, Case{2000.0f, 0.05f}, Case{0.0f, 0.05f}}) {
    auto s = field();
    s->sol_rsd(1, 1) = c.residue;
    s->hru_min_residue_kgha(1) = 3000.0f;
    s->til_mix_depth_mm(1) = 100.0f;
    s->til_mix_efficiency(1) = 0.8f;
    s->op_till_id = 1;
    mix_soil_layers(*s, 1, 0.0f);
    EXPECT_NEAR(s->acc_hru_mixef(1), c.expected, 1e-6f) << c.residue;
    for (int l = 1; l <= 3; ++l) EXPECT_TRUE(std::isfinite(s->sol_rsd(l, 1)));
  }
}

// Layer 1 (1.5e5 kg/ha) mixes e of its mass, layer 2 (4.35e6 kg/ha) e x 140 / 290 of it, 2.25e6 e
// in all: nitrate of layer 1 alone becomes 10 (1 - e) + 10 e x 1.5e5 / 2.25e6 and 10 e x 2.1e6 / 2.25e6.
// Little residue caps the efficiency at max(0.05, 1 - limit / residue). Worked by hand.
TEST(SoilMixing, LittleResidueLimitsTheMixingEfficiency) {
  struct Case {
    float limit, residue, efficiency;
  };
  for (const Case c : {Case{0.0f, 500.0f, 0.5f}, Case{400.0f, 500.0f, 0.2f}, Case{1000.0f, 500.0f, 0.05f},
                       Case{400.0f, 0.0f, 0.05f}, Case{400.0f, 2000.0f, 0.5f}}) {
    SCOPED_TRACE(::testing::Message() << c.limit << " over " << c.residue);
    auto s = field();
    for (int l = 1; l <= 3; ++l) s->sol_no3(l, 1) = 0.0f;
    s->sol_no3(1, 1) = 10.0f;
    s->sol_rsd(1, 1) = c.residue;
    s->hru_min_residue_kgha(1) = c.limit;
    s->til_mix_depth_mm(1) = 150.0f;
    s->til_mix_efficiency(1) = 0.5f;
    s->op_till_id = 1;
    mix_soil_layers(*s, 1, 0.0f);
    const float e = c.efficiency;
    EXPECT_NEAR(s->sol_no3(1, 1), 10.0f * (1.0f - e) + 10.0f * e / 15.0f, 1e-5f);
    EXPECT_NEAR(s->sol_no3(2, 1), 10.0f * e * 14.0f / 15.0f, 1e-5f);
    EXPECT_EQ(s->sol_no3(3, 1), 0.0f);
    EXPECT_FLOAT_EQ(s->acc_hru_mixef(1), e);
  }
}

// A mixing deeper than 10 mm buries the share e of the surface bacteria; the soil fauna's mixing
// (efficiency 0.2, to 50 mm: 1.5e5 e and 6e5 e kg/ha of layers 1 and 2) ignores the residue limit.
TEST(SoilMixing, DeepMixingBuriesTheSurfaceBacteriaAndTheFaunaIgnoresTheResidueLimit) {
  for (float depth : {150.0f, 8.0f}) {
    auto s = field();
    s->hru_bactp_sol(1) = 100.0f;
    s->hru_bactp_sorb(1) = 200.0f;
    s->hru_bactlp_sol(1) = 300.0f;
    s->hru_bactlp_sorb(1) = 400.0f;
    s->til_mix_depth_mm(1) = depth;
    s->til_mix_efficiency(1) = 0.5f;
    s->op_till_id = 1;
    mix_soil_layers(*s, 1, 0.0f);
    const float kept = depth > 10.0f ? 0.5f : 1.0f;
    EXPECT_FLOAT_EQ(s->hru_bactp_sol(1), 100.0f * kept) << depth;
    EXPECT_FLOAT_EQ(s->hru_bactp_sorb(1), 200.0f * kept) << depth;
    EXPECT_FLOAT_EQ(s->hru_bactlp_sol(1), 300.0f * kept) << depth;
    EXPECT_FLOAT_EQ(s->hru_bactlp_sorb(1), 400.0f * kept) << depth;
  }
  auto b = field();
  for (int l = 1; l <= 3; ++l) b->sol_no3(l, 1) = 0.0f;
  b->sol_no3(1, 1) = 10.0f;
  b->sol_rsd(1, 1) = 450.0f;
  b->hru_min_residue_kgha(1) = 400.0f;  // would cap a tillage at 0.111
  mix_soil_layers(*b, 1, 0.2f);
  EXPECT_NEAR(b->sol_no3(1, 1), 10.0f * 0.8f + 10.0f * 0.2f * 0.2f, 1e-5f);  // 1.5e5 of 7.5e5 mixed
  EXPECT_NEAR(b->sol_no3(2, 1), 10.0f * 0.2f * 0.8f, 1e-5f);
}

// A layer tilled before starts from its factor f: r = f / t with t = 3 + 5 exp(-5.5 x 0.2), the
// efficiency is added to r^exp(1.06 r - 0.13) exp(0.64 r^100 + 0.64) and the factor is
// t x / (x + exp(1 - 2 x)). Worked by hand (a short script).
TEST(SoilMixing, ATillageOnTilledSoilBuildsOnItsFactor) {
  auto s = field();
  s->bsn_carbon_model = 1;
  for (int l = 1; l <= 3; ++l) s->sol_clay_pct(l, 1) = 20.0f;
  s->sol_till_factor(1, 1) = 2.0f;
  s->sol_till_factor(2, 1) = 3.0f;
  s->sol_till_factor(3, 1) = 1.0f;
  s->til_mix_depth_mm(1) = 150.0f;
  s->til_mix_efficiency(1) = 0.5f;
  s->op_till_id = 1;
  mix_soil_layers(*s, 1, 0.0f);
  EXPECT_NEAR(s->sol_till_factor(1, 1), 3.633379f, 1e-5f);  // efficiency 0.5
  EXPECT_NEAR(s->sol_till_factor(2, 1), 3.712629f, 1e-5f);  // 140 / 290 of it
  EXPECT_EQ(s->sol_till_factor(3, 1), 1.0f);
}

TEST(SoilMixing, NothingMixedLeavesTheLayersAndBiologicalMixingStopsAtTheProfile) {
  auto s = field();
  fill_pools(*s);
  s->til_mix_depth_mm(1) = 100.0f;
  s->til_mix_efficiency(1) = 0.0f;
  s->op_till_id = 1;
  mix_soil_layers(*s, 1, 0.0f);
  EXPECT_FLOAT_EQ(s->sol_no3(1, 1), 10.0f);
  EXPECT_FLOAT_EQ(s->sol_no3(2, 1), 20.0f);
  // A 40 mm profile of two layers is mixed to its bottom.
  auto b = field({20.0f, 40.0f});
  b->sol_manure_n(1, 1) = 10.0f;
  mix_soil_layers(*b, 1, 1.0f);
  EXPECT_NEAR(b->sol_manure_n(1, 1), 5.0f, 1e-4f);
  EXPECT_NEAR(b->sol_manure_n(2, 1), 5.0f, 1e-4f);
}

TEST(SoilMixing, TillageRaisesTheTillageFactorDownToItsDepth) {
  auto s = field();
  s->bsn_carbon_model = 1;
  for (int l = 1; l <= 3; ++l) s->sol_clay_pct(l, 1) = 20.0f;
  s->til_mix_depth_mm(1) = 150.0f;
  s->til_mix_efficiency(1) = 0.5f;
  s->op_till_id = 1;
  mix_soil_layers(*s, 1, 0.0f);
  const float t = 3.0f + 5.0f * std::exp(-5.5f * 0.2f);
  const auto factor = [&](float x) { return t * x / (x + std::exp(1.0f - 2.0f * x)); };
  const float e2 = 140.0f * 0.5f / 290.0f;  // the share reaching the cut layer 2
  EXPECT_NEAR(s->sol_till_factor(1, 1), factor(0.5f), 1e-5f);
  EXPECT_NEAR(s->sol_till_factor(2, 1), factor(e2), 1e-5f);
  EXPECT_FLOAT_EQ(s->sol_till_factor(3, 1), 0.0f);
  // The sum receives the efficiency the factor update leaves: 0 at layer 3, below the depth.
  EXPECT_FLOAT_EQ(s->acc_hru_mixef(1), 0.0f);
  // Biological mixing leaves the factor alone.
  auto b = field();
  b->bsn_carbon_model = 1;
  mix_soil_layers(*b, 1, 0.2f);
  EXPECT_FLOAT_EQ(b->sol_till_factor(1, 1), 0.0f);
  EXPECT_NEAR(b->acc_hru_mixef(1), 0.0f, 1e-7f);
}

}  // namespace
}  // namespace zelm
