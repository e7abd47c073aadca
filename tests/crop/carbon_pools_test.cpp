// New organic matter entering the multi-pool litter: the partitions of residue, roots,
// manure and fertiliser, and the operations that use them, keep the N they are given, add
// the carbon of what they add, and the burn and the tillage act on the pools.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "crop/carbon_pools.hpp"
#include "crop/management.hpp"
#include "crop/operations.hpp"
#include "crop/plant_day.hpp"
#include "../support/small_store.hpp"

namespace zelm {
namespace {

// One HRU of three layers (bottoms 10, 300 and 1000 mm) under the multi-pool model, with
// mineral N and some litter in every layer; plant 1 a crop of 8000 kg/ha, 30 % roots.
std::unique_ptr<State> field() {
  ModelDimensions d = testing::unit_dimensions();
  d.layer_slots = 5;
  d.max_rotation_plantings = 3;
  d.fertilizer_max_id = 2;
  auto s = testing::allocated_store(d);
  s->hru_total = 1;
  s->current_hru = 1;
  s->hru_wshd_frac(1) = 1.0f;
  s->year_index = 2;
  s->run_skip_years = 1;
  s->bsn_carbon_model = 2;
  s->hru_layer_count(1) = 3;
  const float bottoms[] = {10.0f, 300.0f, 1000.0f};
  for (int l = 1; l <= 3; ++l) {
    s->sol_depth_mm(l, 1) = bottoms[l - 1];
    s->sol_bulk_density(l, 1) = 1.5f;
    s->sol_no3(l, 1) = 10.0f * l;
    s->sol_nh4(l, 1) = 2.0f;
    s->sol_LS(l, 1) = s->sol_LM(l, 1) = 100.0f;
    s->sol_LSC(l, 1) = s->sol_LMC(l, 1) = 42.0f;
    s->sol_ls_lignin_c(l, 1) = 33.6f;
    s->sol_ls_nonlignin_c(l, 1) = 8.4f;
    s->sol_ls_lignin(l, 1) = 80.0f;
    s->sol_LSN(l, 1) = 0.28f;
    s->sol_LMN(l, 1) = 4.2f;
    s->sol_HSC(l, 1) = 3000.0f;
    s->sol_HSN(l, 1) = 300.0f;
    s->sol_HPC(l, 1) = 5000.0f;
    s->sol_HPN(l, 1) = 500.0f;
    s->sol_BMC(l, 1) = 300.0f;
    s->sol_BMN(l, 1) = 40.0f;
    s->sol_rsd(l, 1) = 200.0f;
    s->sol_fresh_orgn(l, 1) = 4.48f;
  }
  s->hru_plant_id(1) = 1;
  s->plt_class(1) = 4;
  s->plt_harvest_index(1) = 0.5f;
  s->plt_harvest_index_min(1) = 0.2f;
  s->plt_yield_n_frac(1) = 0.015f;
  s->plt_yield_p_frac(1) = 0.002f;
  s->bio_ms(1) = 8000.0f;
  s->rwtf(1) = 0.3f;
  s->phuacc(1) = 0.8f;
  s->hru_plant_n_kgha(1) = 120.0f;
  s->hru_plant_p_kgha(1) = 18.0f;
  s->hru_harvest_index(1) = 0.45f;
  s->hru_root_depth_mm(1) = 600.0f;
  s->hru_growing(1) = 1;
  s->hru_crop_slot(1) = 1;
  s->frt_min_n_frac(1) = 0.02f;
  s->frt_org_n_frac(1) = 0.03f;
  s->frt_org_p_frac(1) = 0.01f;
  return s;
}

struct Totals {
  double n = 0.0, litter_c = 0.0, litter_mass = 0.0;
  static Totals of(const State& s) {
    Totals t;
    t.n = s.hru_plant_n_kgha(1);
    for (int l = 1; l <= s.hru_layer_count(1); ++l) {
      t.n += static_cast<double>(s.sol_no3(l, 1)) + s.sol_nh4(l, 1) + s.sol_LSN(l, 1) + s.sol_LMN(l, 1) +
             s.sol_BMN(l, 1) + s.sol_HSN(l, 1) + s.sol_HPN(l, 1);
      t.litter_c += static_cast<double>(s.sol_LSC(l, 1)) + s.sol_LMC(l, 1);
      t.litter_mass += static_cast<double>(s.sol_LS(l, 1)) + s.sol_LM(l, 1);
    }
    return t;
  }
};

TEST(LitterPartition, TheMetabolicShareFollowsTheResidueNitrogenAndLignin) {
  struct Case {
    const char* what;
    float phuacc, n, want_metabolic;
  };
  // A plant at heat-unit stage 0 has no lignin: the share 0.85 is held at 0.7.
  for (const Case c : {Case{"no N", 0.8f, 0.0f, 0.01f}, Case{"no N and no lignin", 0.0f, 0.0f, 0.7f},
                       Case{"N-rich", 0.8f, 1000.0f, 0.7f}}) {
    auto s = field();
    s->phuacc(1) = c.phuacc;
    const float lm = s->sol_LM(1, 1);
    partition_residue_into_litter(*s, 1, 1000.0f, c.n);
    EXPECT_NEAR(s->sol_LM(1, 1) - lm, c.want_metabolic * 1000.0f, 1e-2f) << c.what;
  }
  // Nothing added to empty pools leaves only the tiny metabolic N.
  auto s = field();
  s->sol_no3(2, 1) = s->sol_nh4(2, 1) = s->sol_LMN(2, 1) = s->sol_LSN(2, 1) = 0.0f;
  add_residue_to_litter(*s, 2, 1, 0.5f, LitterInput{0.0f, 0.0f, 0.0f, 0.1f, true, false});
  EXPECT_EQ(s->sol_LSN(2, 1), 0.0f);
  EXPECT_EQ(s->sol_LMN(2, 1), 1e-25f);
  EXPECT_EQ(s->sol_LS(2, 1), 100.0f);
}

TEST(LitterPartition, EachInputKeepsItsNitrogenAndAddsTheCarbonOfItsMass) {
  struct Case {
    const char* what;
    void (*apply)(State&);
    double n_added, carbon_added, mass_added;
  };
  // Fertiliser and manure of record 1: 3 % organic N; the fertiliser's half that goes to the
  // slow humus is counted with the humus.
  const Case cases[] = {
      {"plant residue", [](State& t) { partition_residue_into_litter(t, 1, 2000.0f, 15.0f); }, 15.0, 840.0, 2000.0},
      {"roots in layer 2",
       [](State& t) { add_residue_to_litter(t, 2, 1, t.phuacc(1), LitterInput{500.0f, 3.0f, 3.0f, 0.1f, true, true}); },
       3.0, 210.0, 500.0},
      {"manure", [](State& t) { partition_manure_into_litter(t, 1, 1000.0f, 1); }, 30.0, 350.0, 1000.0},
      {"fertiliser in layer 2", [](State& t) { add_fertilizer_to_litter_pools(t, 1, 2, 1000.0f, 1); }, 30.0, 420.0,
       1000.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto s = field();
    const Totals before = Totals::of(*s);
    c.apply(*s);
    const Totals after = Totals::of(*s);
    EXPECT_NEAR(after.n - before.n, c.n_added, 1e-4);
    EXPECT_NEAR(after.litter_c - before.litter_c, c.carbon_added, 1e-3);
    EXPECT_NEAR(after.litter_mass - before.litter_mass, c.mass_added, 1e-2);
    for (int l = 1; l <= 3; ++l) {
      EXPECT_NEAR(s->sol_ls_nonlignin_c(l, 1), s->sol_LSC(l, 1) - s->sol_ls_lignin_c(l, 1), 1e-3f) << "layer " << l;
      EXPECT_LT(s->sol_ls_lignin_c(l, 1), s->sol_LSC(l, 1));
    }
  }
}

TEST(LitterPartition, EachPoolGetsItsWorkedShare) {
  // Worked from the partition rules: lignin fraction lf(p) = 0.1 p / (p + exp(b1 - b2 p)) with
  // g = ln 4.5, b2 = 2 (g - ln(1/0.99 - 1)), b1 = g + b2 / 2, so lf(0.8) = 0.0873503;
  // metabolic share 0.85 - 0.018 lf R / N, 0.42 carbon, structural N up to C:N 150.
  // Into empty litter: LM, LS, LMC, LSC, lignin, lignin C, LSN, LMN; then the layer's NO3 and NH4.
  struct Case {
    const char* what;
    void (*apply)(State&);
    int layer;
    double pools[8];
    float no3, nh4;
    bool fresh_is_litter_n = false;
  };
  const Case cases[] = {
      // R 2000, N 15: mf = 0.85 - 0.018 x 2000 x 0.0873503 / 15 = 0.640359; lignin lf x sf x R;
      // A = 0.05 x 12 + 15 = 15.6 covers q = 0.42 x 0.359641 x 2000 / 150 = 2.013988.
      {"plant residue", [](State& t) { partition_residue_into_litter(t, 1, 2000.0f, 15.0f); }, 1,
       {1280.7186, 719.2814, 537.9018, 302.0982, 62.82917, 26.38825, 2.013988, 13.586012}, 9.5f, 1.9f},
      // R 500, N 3: mf = 0.587950; A = 0.01 x 22 + 0.2 = 0.42 is short of q = 0.576870, so all of
      // it is structural; lignin lf x R, not scaled by sf.
      {"roots short of N in layer 2",
       [](State& t) { add_residue_to_litter(t, 2, 1, 0.8f, LitterInput{500.0f, 3.0f, 0.2f, 0.01f, true, false}); }, 2,
       {293.97491, 206.02509, 123.46946, 86.53054, 43.67430, 18.34321, 0.42, 0.0}, 19.8f, 1.98f},
      // A residue of 0.01 kg/ha: lignin (lf R / 1000) / (R / 1000 + 1e-5) = lf / 2 per tonne ...
      {"a trace of residue, lignin per tonne",
       [](State& t) { add_residue_to_litter(t, 2, 1, 0.8f, LitterInput{0.01f, 1.0f, 0.0f, 0.0f, true, false}); }, 2,
       {0.007, 0.003, 0.00294, 0.00126, 0.000436752, 0.000183436, 0.0, 0.0}, 20.0f, 2.0f},
      // ... and lf R / (R + 1e-5) = 0.999 lf per kg.
      {"a trace of residue, lignin per kg",
       [](State& t) { add_residue_to_litter(t, 2, 1, 0.8f, LitterInput{0.01f, 1.0f, 0.0f, 0.0f, false, false}); }, 2,
       {0.007, 0.003, 0.00294, 0.00126, 0.000872631, 0.000366505, 0.0, 0.0}, 20.0f, 2.0f},
      // Manure 1000 kg/ha of 0.1 % mineral and 0.3 % organic N: mf = 0.85 - 0.018 x 0.175 x 0.35
      // / 0.00401 = 0.575062; 0.35 carbon, 0.175 lignin of the structural mass.
      {"manure", [](State& t) { partition_manure_into_litter(t, 1, 1000.0f, 2); }, 1,
       {575.06234, 424.93766, 201.27182, 148.72818, 74.36409, 26.02743, 1.274813, 1.725187}, 10.0f, 2.0f, true},
      // Fertiliser 1000 kg/ha of 3 % organic N: half of the 30 kg N to the slow humus, the other
      // half 0.35 metabolic and 0.65 structural; 0.7 and 0.3 of the mass, 0.175 lignin.
      {"fertiliser in layer 2", [](State& t) { add_fertilizer_to_litter_pools(t, 1, 2, 1000.0f, 1); }, 2,
       {700.0, 300.0, 294.0, 126.0, 52.5, 22.05, 9.75, 5.25}, 20.0f, 2.0f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto s = field();
    s->frt_min_n_frac(2) = 0.001f;
    s->frt_org_n_frac(2) = 0.003f;
    Array<float, 2>* pools[] = {&s->sol_LM, &s->sol_LS, &s->sol_LMC, &s->sol_LSC,
                                &s->sol_ls_lignin, &s->sol_ls_lignin_c, &s->sol_LSN, &s->sol_LMN};
    // Into empty litter, so that a trace of residue is not lost in the rounding of a full pool.
    for (auto* a : pools) (*a)(c.layer, 1) = 0.0f;
    s->sol_ls_nonlignin_c(c.layer, 1) = 0.0f;
    c.apply(*s);
    for (int i = 0; i < 8; ++i)
      EXPECT_NEAR((*pools[i])(c.layer, 1), c.pools[i], 2e-5 * c.pools[i] + 1e-9) << "pool " << i;
    // The structural carbon that is not lignin.
    const double structural_c = c.pools[3] - c.pools[5];
    EXPECT_NEAR(s->sol_ls_nonlignin_c(c.layer, 1), structural_c, 2e-5 * structural_c + 1e-9);
    EXPECT_NEAR(s->sol_no3(c.layer, 1), c.no3, 1e-5f);
    EXPECT_NEAR(s->sol_nh4(c.layer, 1), c.nh4, 1e-5f);
    // Manure and fertiliser rebuild the fresh organic N from the litter N.
    if (c.fresh_is_litter_n) {
      EXPECT_NEAR(s->sol_fresh_orgn(c.layer, 1), s->sol_LMN(c.layer, 1) + s->sol_LSN(c.layer, 1), 1e-4f);
    }
  }
  EXPECT_NEAR(plant_lignin_fraction(0.5f), 0.01f, 1e-7f);   // 0.1 x 0.5 / (0.5 + 4.5)
  EXPECT_NEAR(plant_lignin_fraction(1.0f), 0.099f, 1e-6f);  // 0.1 / (1 + 1/0.99 - 1)
}

TEST(LitterPartition, TheEndOfAPlantKeepsItsNitrogenAndBooksItsCarbon) {
  struct Case {
    const char* what;
    void (*apply)(State&);
  };
  const Case cases[] = {
      {"harvest and kill", [](State& t) { apply_harvest_and_kill_operation(t); }},
      {"kill", [](State& t) { apply_kill_operation(t); }},
      {"harvest with residue and roots",
       [](State& t) {
         t.op_harvest_eff = 0.6f;
         t.op_harvest_index_override = 0.4f;
         t.hru_opt_n_frac(1) = 0.01f;
         t.hru_opt_p_frac(1) = 0.0015f;
         harvest_only_operation(t);
       }},
      {"die-off of a dormant perennial",
       [](State& t) {
         t.plt_class(1) = 3;
         t.plt_dormancy_residue_frac(1) = 0.3f;
         t.hru_daylength(1) = 8.0f;
         t.sub_daylength_min(1) = 9.0f;
         t.hru_subbasin(1) = 1;
         check_dormancy(t);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto s = field();
    const Totals before = Totals::of(*s);
    const float biomass = s->bio_ms(1);
    c.apply(*s);
    const Totals after = Totals::of(*s);
    // Only the yield's N leaves; the harvest-only plant keeps the rest of its N.
    const double yield_n = s->wshd_yield_n;
    EXPECT_NEAR(before.n - after.n, yield_n, 1e-3);
    const double added_c = after.litter_c - before.litter_c;
    EXPECT_GT(added_c, 0.0);
    EXPECT_NEAR(added_c, 0.42 * (after.litter_mass - before.litter_mass), 1e-2);
    // The day's residue carbon is what the litter received.
    EXPECT_NEAR(s->rsdc(1), added_c, 1e-2);
    EXPECT_LE(added_c, 0.42 * biomass + 1e-2);
  }
}

TEST(OrganicNitrogenWithoutCarbon, GoesIntoThePoolsTheCarbonModelKeeps) {
  // 5 kg/ha fresh and 20 kg/ha stable organic N (septic effluent) into layer 2, 290 mm of soil
  // at 1.5 g/cm3: 0.29 x 10000 x 1500 = 4,350,000 kg/ha, whose 0.1 % humus N is 4350 kg/ha.
  // Carbon model 1 keeps its humus N as that share of the soil and rebuilds the stable pool
  // from it every day, so the stable half raises the share to 4370 / 4,350,000.
  for (int model : {0, 1}) {
    SCOPED_TRACE(model);
    auto s = field();
    s->bsn_carbon_model = model;
    s->sol_org_n_pct(2, 1) = 0.1f;
    s->sol_stable_orgn(2, 1) = 4350.0f;
    add_organic_nitrogen(*s, 1, 2, 5.0f, 20.0f);
    EXPECT_NEAR(s->sol_fresh_orgn(2, 1), 4.48f + 5.0f, 1e-5f);
    EXPECT_NEAR(s->sol_stable_orgn(2, 1), 4370.0f, 1e-3f);
    EXPECT_NEAR(s->sol_org_n_pct(2, 1), model == 1 ? 0.1f * 4370.0f / 4350.0f : 0.1f, 1e-8f);
  }
  // The multi-pool model takes it into the metabolic litter N and the passive humus N, and
  // rebuilds the fresh and stable pools from them: 4.2 + 5 + 0.28 and 500 + 20.
  auto m = field();
  add_organic_nitrogen(*m, 1, 2, 5.0f, 20.0f);
  EXPECT_NEAR(m->sol_LMN(2, 1), 9.2f, 1e-5f);
  EXPECT_NEAR(m->sol_HPN(2, 1), 520.0f, 1e-4f);
  EXPECT_NEAR(m->sol_fresh_orgn(2, 1), 9.48f, 1e-5f);
  EXPECT_NEAR(m->sol_stable_orgn(2, 1), 520.0f, 1e-4f);
}

TEST(Burn, UnderTheMultiPoolModelEmitsTheCarbonOfTheBurntShare) {
  // 2000 kg/ha of biomass and 1000 of residue of which 0.4 remains: 0.42 x 0.6 x 3000 burnt.
  auto s = field();
  s->bio_ms(1) = 2000.0f;
  s->sol_rsd(1, 1) = 1000.0f;
  s->op_burn_frac = 0.4f;
  apply_burn_operation(*s);
  EXPECT_NEAR(s->emitc(1), 756.0f, 1e-3f);
  EXPECT_FLOAT_EQ(s->bio_ms(1), 800.0f);
  for (auto* a : {&s->sol_LSC, &s->sol_LMC, &s->sol_LS, &s->sol_LM})
    EXPECT_FLOAT_EQ((*a)(1, 1), 0.4f * (a == &s->sol_LS || a == &s->sol_LM ? 100.0f : 42.0f));
  EXPECT_FLOAT_EQ(s->sol_ls_lignin_c(1, 1), 0.4f * 33.6f);
  EXPECT_FLOAT_EQ(s->sol_ls_nonlignin_c(1, 1), 0.4f * 8.4f);
  EXPECT_FLOAT_EQ(s->sol_LSC(2, 1), 42.0f);
}

TEST(SoilMixing, UnderTheMultiPoolModelRestartsTheTillageEffectAndMovesThePools) {
  for (float efficiency : {0.0f, 0.3f}) {
    auto s = field();
    s->sol_HSC(1, 1) = 100.0f;
    s->sol_LMN(3, 1) = 9.0f;
    s->til_mix_depth_mm(1) = 150.0f;
    s->til_mix_efficiency(1) = 0.5f;
    s->op_till_id = 1;
    s->hru_tillage_days(1) = 12;
    const Array<float, 2>* pools[] = {&s->sol_LS, &s->sol_LSC, &s->sol_LMN, &s->sol_HSC, &s->sol_HSN,
                                      &s->sol_BMC, &s->sol_ls_lignin_c};
    double before[7];
    for (int i = 0; i < 7; ++i) {
      before[i] = 0.0;
      for (int l = 1; l <= 3; ++l) before[i] += (*pools[i])(l, 1);
    }
    mix_soil_layers(*s, 1, efficiency);
    EXPECT_EQ(s->hru_tillage_flag(1), 1);
    EXPECT_EQ(s->hru_tillage_days(1), 0);
    EXPECT_FLOAT_EQ(s->hru_tillage_depth_mm(1), efficiency > 0.0f ? 50.0f : 150.0f);
    for (int i = 0; i < 7; ++i) {
      double after = 0.0;
      for (int l = 1; l <= 3; ++l) after += (*pools[i])(l, 1);
      EXPECT_NEAR(after, before[i], 1e-5 * before[i]) << "pool " << i;
    }
    EXPECT_GT(s->sol_HSC(1, 1), 100.0f);  // humus carbon from layer 2 reaches layer 1
    EXPECT_EQ(s->sol_LMN(3, 1), 9.0f);    // layer 3 lies below the mixing
  }
}

}  // namespace
}  // namespace zelm
