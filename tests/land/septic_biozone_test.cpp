// The septic biozone: loading, clogging and failure, the biomass and its rates, nitrogen and
// phosphorus, the reset of a failed system and the "septic.out" record.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "crop/plant_day.hpp"
#include "io/file_table.hpp"
#include "../support/small_store.hpp"
#include "state/state.hpp"

namespace zelm {
namespace {

// One HRU of 1 ha, four layers with bottoms at 10, 500, 550 and 1500 mm; the biozone is
// layer 3 (50 mm, porosity 0.45). 15 mm of effluent a day; 10 mm held in the biozone, 2 mm
// percolating into it from above and 12 mm out of it: V_e = 150, V_w = 270, V_p = 120 m3.
class SepticBiozone : public ::testing::Test {
 protected:
  void SetUp() override {
    ModelDimensions d = testing::unit_dimensions();
    d.septic_type_max_id = 1;
    d.layer_slots = 8;
    s = testing::allocated_store(d);
    log = &s->files.open_memory_output(FileRole::septic_out, 0, "septic.out");
    s->current_hru = 1;
    s->calendar_year = 2002;
    s->day_of_year = 100;
    s->year_index = 2;
    s->run_skip_years = 1;
    s->bsn_bact_temp_adj = 1.07f;
    s->hru_area_ha(1) = 1.0f;
    s->hru_wshd_frac(1) = 1.0f;
    s->hru_layer_count(1) = 4;
    const float depth[] = {10.0f, 500.0f, 550.0f, 1500.0f};
    for (int l = 1; l <= 4; ++l) {
      s->sol_depth_mm(l, 1) = depth[l - 1];
      s->sol_porosity(l, 1) = 0.45f;
      s->sol_fc_frac(l, 1) = 0.3f;
      s->sol_wilt_frac(l, 1) = 0.1f;
    }
    s->hru_sep_status(1) = 1;
    s->hru_sep_type(1) = 1;
    s->hru_sep_bz_layer(1) = 3;
    s->hru_sep_bz_depth_mm(1) = 500.0f;
    s->hru_sep_bz_thk_mm(1) = 50.0f;
    s->hru_sep_hlr_mm(1) = 15.0f;
    s->hru_sep_fail_days(1) = 3;
    s->hru_sep_bio_density(1) = 1000.0f;
    s->hru_sep_bod_decay(1) = 9.33f;
    s->hru_sep_bio_yield(1) = 0.42f;
    s->hru_sep_clog_coef(1) = 30.0f;
    s->hru_sep_clog_exp(1) = 0.7f;
    s->hru_sep_fcoli_decay(1) = 0.11f;
    s->hru_sep_tss_plaque(1) = 0.1f;
    s->hru_sep_mortality(1) = 0.025f;
    s->hru_sep_respiration(1) = 0.0156f;
    s->hru_sep_slough_coef(1) = 4e-8f;
    s->hru_sep_slough_exp(1) = 1.5f;
    s->hru_sep_nitrif(1) = 0.086f;
    s->hru_sep_denitrif(1) = 0.00432f;
    s->sep_bod_conc(1) = 160.0f;
    s->sep_tss_conc(1) = 65.0f;
    s->sep_nh4_conc(1) = 45.0f;
    s->sep_no3_conc(1) = 0.3f;
    s->sep_no2_conc(1) = 0.1f;
    s->sep_orgn_conc(1) = 14.7f;
    s->sep_orgp_conc(1) = 2.0f;
    s->sep_solp_conc(1) = 8.0f;
    s->sep_bact_conc(1) = 1e7f;
    s->sol_tmp(3, 1) = 15.0f;
    s->sol_st(3, 1) = 10.0f;
    s->sol_fc(3, 1) = 10.0f;
    s->sol_ul(3, 1) = 17.5f;
    s->sol_perc(2, 1) = 2.0f;
    s->hru_sep_biozone_perc(1) = 12.0f;
  }
  // Nitrogen of the biozone layer, kg/ha.
  float biozone_n() const {
    return s->sol_nh4(3, 1) + s->sol_no3(3, 1) + s->sol_fresh_orgn(3, 1) + s->sol_stable_orgn(3, 1);
  }
  std::vector<std::string> records() const {
    std::vector<std::string> lines;
    std::istringstream in(log->text());
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  std::unique_ptr<State> s;
  TextOutput* log = nullptr;
};

// With no biomass yet nothing decays, nitrifies or denitrifies, and the biomass neither
// respires, dies nor sloughs: BOD 160 mg/L x 0.15 = 24 kg/ha, 88.89 mg/L in 270 m3, of which
// 10 mm stay (8.889 kg/ha); growth = 1.07^-5 x 0.42 x (150 x 160 - 88.89 x 120) / 1000.
TEST_F(SepticBiozone, TheFirstActiveDayOnlyLoadsAndGrows) {
  simulate_septic_biozone(*s);
  EXPECT_NEAR(s->hru_sep_bz_bod(1), 8.888889f, 1e-5f);
  EXPECT_NEAR(s->hru_sep_bz_growth(1), 3.992723f, 1e-5f);
  EXPECT_FLOAT_EQ(s->hru_sep_bz_biomass(1), s->hru_sep_bz_growth(1));
  EXPECT_FLOAT_EQ(s->sol_no3(3, 1), 0.4f * 0.15f);  // nitrate and nitrite loaded, none made or lost
  const float q = static_cast<float>(0.2f * 120.0 / 270.0 * 45.0 * 0.15);  // ammonium carried down
  EXPECT_NEAR(s->sol_nh4(4, 1), q, 1e-6f);
  EXPECT_NEAR(s->sol_nh4(3, 1), 45.0f * 0.15f - q, 1e-5f);
  EXPECT_FLOAT_EQ(s->sol_fresh_orgn(3, 1), 14.7f * 0.15f * 0.5f);
  EXPECT_FLOAT_EQ(s->sol_orgp(3, 1), 2.0f * 0.15f * 0.5f);
  // Plaque from the solids alone: 0.1 x 150 m3 x 65 mg/L / 1000.
  EXPECT_NEAR(s->hru_sep_bz_plaque(1), 0.975f, 1e-6f);
  // Coliform: r = 100 / 250 of the biozone's water, the rest effluent, and no die-off.
  EXPECT_NEAR(s->hru_sep_bz_fcoli(1), 0.6f * 1e7f, 1.0f);
  // No growth yesterday: field capacity stays; saturation is the pore depth less no plaque.
  EXPECT_FLOAT_EQ(s->sol_fc(3, 1), 10.0f);
  EXPECT_FLOAT_EQ(s->sol_ul(3, 1), 22.5f);
  EXPECT_EQ(s->hru_sep_status(1), 1);
}

// X = biomass / (500 m3 x 0.45): 48.23 kg/ha gives a BOD exponent of 2, 1000 kg/ha one of
// 41.5, held to 4 (at most 98.2 % of the concentration goes).
TEST_F(SepticBiozone, TheBodDecayExponentIsCappedAtFour) {
  const struct {
    float biomass;
    float bod_left;  // kg/ha
  } cases[] = {{2.0f * 225.0f / 9.33f, 8.888889f * std::exp(-2.0f)}, {1000.0f, 8.888889f * std::exp(-4.0f)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.biomass);
    SetUp();
    s->hru_sep_bz_biomass(1) = c.biomass;
    simulate_septic_biozone(*s);
    EXPECT_NEAR(s->hru_sep_bz_bod(1), c.bod_left, 1e-5f);
  }
}

// A day with 50 kg/ha of biomass, yesterday's growth 2 kg/ha and 5 kg/ha of plaque, worked step
// by step (short script of the same equations): tf = 1.07^-5 = 0.712986, X = 50 / 225 = 0.2222.
// Clogging: fc = 10 + 30 x 7.5^0.7 x 2 / 10000, ul = 22.5 - 5 / 10000. Losses R = 0.0156 tf 50,
// M = 0.025 tf 50, S = 4e-8 x 12^1.5 x 50; plaque + M - S + 0.975. Coliform 0.4 x 1e5 + 0.6 x
// 1e7, less 1 - exp(-0.11 X). BOD exponent 9.33 X = 2.0733; nitrification 1 - exp(-0.086 X) of
// 9.75 kg/ha, 0.2 x 120 / 270 of the rest carried down; denitrification 1 - exp(-0.00432 X).
TEST_F(SepticBiozone, ADayWithABiomassWorkedStepByStep) {
  s->hru_sep_bz_biomass(1) = 50.0f;
  s->hru_sep_bz_growth(1) = 2.0f;
  s->hru_sep_bz_plaque(1) = 5.0f;
  s->hru_sep_bz_fcoli(1) = 1e5f;
  s->sol_nh4(3, 1) = 3.0f;
  s->sol_no3(3, 1) = 2.0f;
  s->wdntl = 0.0f;
  simulate_septic_biozone(*s);
  EXPECT_NEAR(s->sol_fc(3, 1), 10.024586f, 1e-5f);
  EXPECT_NEAR(s->sol_ul(3, 1), 22.4995f, 1e-5f);
  EXPECT_NEAR(s->hru_sep_bz_plaque(1), 6.866149f, 1e-5f);
  EXPECT_NEAR(s->hru_sep_bz_fcoli(1), 5894145.0f, 2.0f);
  EXPECT_NEAR(s->hru_sep_bz_bod(1), 1.117919f, 1e-5f);
  EXPECT_NEAR(s->sol_nh4(4, 1), 0.850261f, 1e-5f);
  EXPECT_NEAR(s->sol_nh4(3, 1), 8.715175f, 1e-5f);
  EXPECT_NEAR(s->wshd_nitrification, 0.184564f, 1e-5f);
  EXPECT_NEAR(s->wdntl, 0.002153748f, 1e-7f);
  EXPECT_NEAR(s->sol_no3(3, 1), 2.242410f, 1e-5f);
  EXPECT_NEAR(s->sol_solp(4, 1), 0.005333333f, 1e-8f);  // 0.01 x 4.444 mg/L x 120 m3 / 1000
  EXPECT_NEAR(s->hru_sep_bz_growth(1), 5.337736f, 1e-5f);
  EXPECT_NEAR(s->hru_sep_bz_biomass(1), 55.337736f, 1e-4f);
}

// A biozone layer outside the profile, or an HRU without area, leaves everything as it was.
TEST_F(SepticBiozone, ABiozoneOutsideTheProfileOrWithoutAreaIsLeftAlone) {
  struct Case {
    int layer;
    float area;
  };
  for (const Case c : {Case{0, 1.0f}, Case{5, 1.0f}, Case{3, 0.0f}}) {
    SCOPED_TRACE(::testing::Message() << "layer " << c.layer << ", " << c.area << " ha");
    SetUp();
    s->hru_sep_bz_layer(1) = c.layer;
    s->hru_area_ha(1) = c.area;
    simulate_septic_biozone(*s);
    for (int l = 1; l <= 5; ++l) EXPECT_EQ(s->sol_nh4(l, 1), 0.0f) << l;
    EXPECT_EQ(s->hru_sep_bz_biomass(1), 0.0f);
    EXPECT_EQ(s->wshd_sep_inflow, 0.0f);
    EXPECT_TRUE(records().empty());
  }
}

// Clogging raises field capacity by 30 x (ul - fc)^0.7 x yesterday's growth 2 / 10000, from
// the values before the step: 7.5 mm of room gives 0.0245864, 0.5 mm 0.0036934, none (ul below
// fc) nothing. Saturation becomes the pore depth 22.5 less no plaque.
TEST_F(SepticBiozone, CloggingRaisesFieldCapacityByYesterdaysGrowth) {
  struct Case {
    float ul, fc_after;
  };
  for (const Case c : {Case{17.5f, 10.0245864f}, Case{10.5f, 10.0036934f}, Case{9.0f, 10.0f}}) {
    SCOPED_TRACE(c.ul);
    SetUp();
    s->sol_ul(3, 1) = c.ul;
    s->hru_sep_bz_growth(1) = 2.0f;
    simulate_septic_biozone(*s);
    EXPECT_NEAR(s->sol_fc(3, 1), c.fc_after, 2e-6f);
    EXPECT_FLOAT_EQ(s->sol_ul(3, 1), 22.5f);
  }
}

// No effluent into a dry biozone: nothing to mix, the coliform keeps its concentration.
TEST_F(SepticBiozone, ADryBiozoneWithoutEffluentKeepsItsColiform) {
  s->hru_sep_hlr_mm(1) = 0.0f;
  s->sol_st(3, 1) = 0.0f;
  s->hru_sep_bz_fcoli(1) = 1e5f;
  simulate_septic_biozone(*s);
  EXPECT_EQ(s->hru_sep_bz_fcoli(1), 1e5f);
}

TEST_F(SepticBiozone, NetGrowthIsNeverBelowItsFloor) {
  s->hru_sep_bz_biomass(1) = 5000.0f;
  s->hru_sep_respiration(1) = 0.5f;  // losses far above the growth on the BOD
  simulate_septic_biozone(*s);
  EXPECT_EQ(s->hru_sep_bz_growth(1), 1e-6f);
  EXPECT_FLOAT_EQ(s->hru_sep_bz_biomass(1), 5000.0f + 1e-6f);
}

TEST_F(SepticBiozone, AmmoniumLeavingIsAtMostHalfOfWhatNitrificationLeft) {
  s->hru_sep_biozone_perc(1) = 5000.0f;  // V_p far above V_w
  simulate_septic_biozone(*s);
  EXPECT_FLOAT_EQ(s->sol_nh4(4, 1), s->sol_nh4(3, 1));
}

// Loading = change of the biozone's ammonium, nitrate, fresh and stable organic N + ammonium
// passed below + denitrified; nitrification moves N within the biozone. Over ten days with a
// growing biomass, also when the biozone is the deepest layer and has no layer below.
TEST_F(SepticBiozone, TheNitrogenOfTheBiozoneBalances) {
  for (bool deepest : {false, true}) {
    SCOPED_TRACE(deepest);
    SetUp();
    if (deepest) s->hru_layer_count(1) = 3;
    s->hru_sep_bz_biomass(1) = 200.0f;
    s->sol_nh4(3, 1) = 3.0f;
    s->sol_no3(3, 1) = 2.0f;
    const double loaded_per_day = (45.0 + 0.3 + 0.1 + 14.7) * 0.15;
    double loaded = 0.0, passed = 0.0, denitrified = 0.0, nitrified = 0.0;
    const double before = biozone_n();
    for (int day = 0; day < 10; ++day) {
      const float below = s->sol_nh4(4, 1);
      s->wdntl = 0.0f;
      const float nitrified_before = s->wshd_nitrification;
      simulate_septic_biozone(*s);
      loaded += loaded_per_day;
      passed += s->sol_nh4(4, 1) - below;
      denitrified += s->wdntl;
      nitrified += s->wshd_nitrification - nitrified_before;
    }
    EXPECT_GT(denitrified, 0.0);
    EXPECT_GT(nitrified, 0.0);
    EXPECT_EQ(passed > 0.0, !deepest);
    EXPECT_NEAR(before + loaded, biozone_n() + passed + denitrified, 1e-4 * (before + loaded));
  }
}

// A large growth yesterday raises field capacity past saturation: the system fails today,
// the steps still run and the record shows saturation equal to field capacity. The time of
// failure is day 100 of simulation year 2: 100 / 365 + 1.
TEST_F(SepticBiozone, FailureTimeIsKeptFromTheFirstFailure) {
  s->hru_sep_bz_growth(1) = 2000.0f;
  simulate_septic_biozone(*s);
  EXPECT_EQ(s->hru_sep_status(1), 2);
  EXPECT_FLOAT_EQ(s->sol_ul(3, 1), s->sol_fc(3, 1));
  EXPECT_FLOAT_EQ(s->hru_sep_fail_year(1), 100.0f / 365.0f + 1.0f);
  EXPECT_GT(s->hru_sep_bz_biomass(1), 0.0f);  // the day's growth still happened
  ASSERT_EQ(records().size(), 1u);
  const std::string r = records()[0];
  EXPECT_EQ(r.substr(45, 15), r.substr(75, 15));  // sol_ul and sol_fc columns

  // Back in operation in a later year, it fails again: the first time stays.
  s->hru_sep_status(1) = 1;
  s->year_index = 3;
  s->day_of_year = 200;
  s->hru_sep_bz_growth(1) = 2000.0f;
  s->sol_ul(3, 1) = 17.5f;
  s->sol_fc(3, 1) = 10.0f;
  simulate_septic_biozone(*s);
  EXPECT_EQ(s->hru_sep_status(1), 2);
  EXPECT_FLOAT_EQ(s->hru_sep_fail_year(1), 100.0f / 365.0f + 1.0f);
}

TEST_F(SepticBiozone, AFailedSystemWaitsForItsEffluentToSurfaceThenResets) {
  s->hru_sep_status(1) = 2;
  s->hru_sep_fail_counter(1) = 0;  // the effluent never came up
  s->sol_nh4(3, 1) = 4.0f;
  s->sol_fresh_orgn(3, 1) = 6.0f;
  s->hru_sep_bz_biomass(1) = 80.0f;
  s->hru_sep_bz_growth(1) = 2.5f;
  for (int day = 0; day < 30; ++day) simulate_septic_biozone(*s);
  EXPECT_EQ(s->hru_sep_status(1), 2);
  EXPECT_EQ(s->hru_sep_fail_counter(1), 0);
  EXPECT_EQ(s->sol_nh4(3, 1), 4.0f);  // nothing loaded or transformed while failed
  EXPECT_TRUE(records().empty());

  s->hru_sep_fail_counter(1) = 1;  // surfaced: counts on to 3 failure days
  simulate_septic_biozone(*s);
  EXPECT_EQ(s->hru_sep_fail_counter(1), 2);
  EXPECT_EQ(s->hru_sep_status(1), 2);
  simulate_septic_biozone(*s);
  EXPECT_EQ(s->hru_sep_status(1), 1);
  EXPECT_EQ(s->hru_sep_fail_counter(1), 0);
  EXPECT_FLOAT_EQ(s->sol_ul(3, 1), (0.45f - 0.1f) * 50.0f);
  EXPECT_FLOAT_EQ(s->sol_fc(3, 1), (0.3f - 0.1f) * 50.0f);
  EXPECT_EQ(s->sol_nh4(3, 1), 0.0f);
  EXPECT_EQ(s->hru_sep_bz_biomass(1), 0.0f);
  EXPECT_EQ(s->sol_fresh_orgn(3, 1), 6.0f);      // kept by the reset
  EXPECT_EQ(s->hru_sep_bz_growth(1), 2.5f);      // the next clogging step uses it
  EXPECT_TRUE(records().empty());
}

TEST_F(SepticBiozone, WarmUpYearsWriteNoRecordAndChangeNoTotal) {
  s->year_index = 1;
  s->hru_sep_bz_biomass(1) = 200.0f;
  simulate_septic_biozone(*s);
  EXPECT_TRUE(records().empty());
  EXPECT_EQ(s->wshd_p_leached, 0.0f);
  EXPECT_EQ(s->wshd_nitrification, 0.0f);
  EXPECT_EQ(s->wshd_denitrification, 0.0f);
  EXPECT_EQ(s->wdntl, 0.0f);
  EXPECT_EQ(s->wshd_sep_inflow, 0.0f);
  EXPECT_GT(s->sol_nh4(4, 1), 0.0f);  // the biozone itself ran

  s->year_index = 2;
  simulate_septic_biozone(*s);
  EXPECT_EQ(records().size(), 1u);
  EXPECT_GT(s->wshd_nitrification, 0.0f);
  EXPECT_FLOAT_EQ(s->wshd_sep_inflow, 15.0f);
  EXPECT_FLOAT_EQ(s->wshd_sep_nh4, 45.0f * 0.15f);
  EXPECT_FLOAT_EQ(s->wshd_sep_no3, 0.4f * 0.15f);
  EXPECT_FLOAT_EQ(s->wshd_sep_orgn + s->wshd_sep_fresh_orgn, 14.7f * 0.15f);
  EXPECT_FLOAT_EQ(s->wshd_sep_bod, 160.0f * 0.15f);
}

// With a sorption capacity above the solution P, the solution keeps slope x (solution +
// active) + intercept, the rest turns active; then 1 % of the concentration leaves with V_p.
TEST_F(SepticBiozone, PhosphorusSorptionAndLeaching) {
  // The capacity: min(coef x Cp, max) x 0.0016 x 1000 mm below x A x 10 x 0.55, with Cp =
  // 1.2 kg/ha x A / (270 m3 x A) = 4.444 mg/L: a coefficient of 0.04 gives 1.564 kg per ha,
  // above the 1.2 kg in solution; 0.025 gives 0.978 kg, below it. A deepest biozone (50 mm of
  // soil below its top) leaches nothing.
  const struct {
    float coef, max_sorption, slope, intercept, area;
    bool sorbs, deepest;
  } cases[] = {{10.0f, 1000.0f, 0.1f, 0.0f, 1.0f, true, false},   {10.0f, 0.0f, 0.1f, 0.0f, 1.0f, false, false},
               {10.0f, 1000.0f, 0.1f, 100.0f, 1.0f, false, false}, {0.04f, 1000.0f, 0.1f, 0.0f, 2.0f, true, false},
               {0.025f, 1000.0f, 0.1f, 0.0f, 2.0f, false, false},  {10.0f, 1000.0f, 0.1f, 0.0f, 1.0f, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.coef << " " << c.max_sorption << " " << c.intercept << " "
                                      << c.area << " ha" << (c.deepest ? ", deepest" : ""));
    SetUp();
    s->hru_area_ha(1) = c.area;
    if (c.deepest) s->hru_layer_count(1) = 3;
    s->hru_sep_psorb_coef(1) = c.coef;
    s->hru_sep_psorb_max(1) = c.max_sorption;
    s->hru_sep_psorb_slope(1) = c.slope;
    s->hru_sep_psorb_int(1) = c.intercept;
    s->sol_actp(3, 1) = 2.0f;
    simulate_septic_biozone(*s);
    const float loaded = 8.0f * 0.15f;
    const float in_solution = c.sorbs ? 0.1f * (loaded + 2.0f) : loaded;
    const double conc = in_solution * 1.0 / 270.0 * 1000.0;
    const float leached = c.deepest ? 0.0f : static_cast<float>(0.01f * conc * 120.0 / 1.0 * 0.001f);
    EXPECT_NEAR(s->sol_actp(3, 1), 2.0f + loaded - in_solution, 1e-6f);
    EXPECT_NEAR(s->sol_solp(4, 1), leached, 1e-7f);
    EXPECT_NEAR(s->sol_solp(3, 1), in_solution - leached, 1e-6f);
    EXPECT_NEAR(s->sol_solp(3, 1) + s->sol_actp(3, 1) + s->sol_solp(4, 1), loaded + 2.0f, 1e-5f);
  }
}

// A biozone in the top layer takes the day's infiltration in place of a layer above.
TEST_F(SepticBiozone, ABiozoneInTheTopLayerTakesTheInfiltration) {
  s->hru_sep_bz_layer(1) = 1;
  s->sol_tmp(1, 1) = 15.0f;
  s->sol_st(1, 1) = 10.0f;
  s->hru_day_infil = 2.0f;  // as the 2 mm from above: V_w = 270 m3
  simulate_septic_biozone(*s);
  EXPECT_NEAR(s->hru_sep_bz_growth(1), 3.992723f, 1e-5f);
}

TEST_F(SepticBiozone, TheDayRecordHoldsItsColumns) {
  simulate_septic_biozone(*s);
  const auto lines = records();
  ASSERT_EQ(lines.size(), 1u);
  const std::string& r = lines[0];
  ASSERT_EQ(r.size(), 15u + 17u * 15u);
  EXPECT_EQ(r.substr(0, 15), "    1 2002  100");
  std::vector<double> v;
  for (int k = 0; k < 17; ++k) v.push_back(std::stod(r.substr(15 + 15 * k, 15)));
  EXPECT_EQ(r.substr(15 + 15 * 1, 15), "     1.2000E+02");  // PERC, m3
  EXPECT_EQ(r.substr(15, 15), "     0.0000E+00");                // no rain today
  EXPECT_DOUBLE_EQ(v[2], 22.5);                                  // sol_ul
  EXPECT_DOUBLE_EQ(v[3], 10.0);                                  // sol_st
  EXPECT_DOUBLE_EQ(v[5], 0.0);                                   // nh3init
  EXPECT_NEAR(v[6], 6.75, 1e-4);                                 // nh3bgn
  EXPECT_NEAR(v[9] + v[10] + v[11] + v[12], 0.06 + 0.06 + 0.0 + 0.0, 1e-6);  // no3 loaded, none made or lost
  EXPECT_NEAR(v[15], 1.2 - v[16] * 120.0 * 1e-5, 1e-4);         // solpend: loaded less leached
}

TEST_F(SepticBiozone, UnderTheMultiPoolModelTheEffluentsOrganicNitrogenEntersItsPools) {
  // 14.7 mg/L of organic N in 15 mm of effluent is 2.205 kg/ha, half fresh, half stable.
  // The multi-pool model rebuilds the fresh and stable N from its litter and humus pools
  // every day, so the effluent's N has to be in those pools.
  for (const int model : {0, 2}) {
    SCOPED_TRACE(model);
    SetUp();
    s->bsn_carbon_model = model;
    s->sol_LMN(3, 1) = 1.0f;
    s->sol_LSN(3, 1) = 2.0f;
    s->sol_HPN(3, 1) = 30.0f;
    s->sol_HSN(3, 1) = 5.0f;
    s->sol_fresh_orgn(3, 1) = 3.0f;
    s->sol_stable_orgn(3, 1) = 30.0f;
    const float pools0 = s->sol_LMN(3, 1) + s->sol_LSN(3, 1) + s->sol_HPN(3, 1) + s->sol_HSN(3, 1);
    simulate_septic_biozone(*s);
    EXPECT_NEAR(s->sol_fresh_orgn(3, 1), 3.0f + 1.1025f, 1e-5f);
    EXPECT_NEAR(s->sol_stable_orgn(3, 1), 30.0f + 1.1025f, 1e-5f);
    if (model == 2) {
      const float pools = s->sol_LMN(3, 1) + s->sol_LSN(3, 1) + s->sol_HPN(3, 1) + s->sol_HSN(3, 1);
      EXPECT_NEAR(pools, pools0 + 2.205f, 1e-5f);
      EXPECT_NEAR(s->sol_fresh_orgn(3, 1), s->sol_LMN(3, 1) + s->sol_LSN(3, 1), 1e-6f);
      EXPECT_NEAR(s->sol_stable_orgn(3, 1), s->sol_HPN(3, 1), 1e-6f);
    }
  }
}

}  // namespace
}  // namespace zelm
