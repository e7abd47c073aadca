// The soil chemistry file and the initial soil nutrient pools made from it at start-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "input/subbasin_readers.hpp"
#include "hru_fixture.hpp"

namespace zelm {
namespace {

using testing::input_error_of;
using testing::layer_row;
using testing::reader_state;
using testing::ReaderDims;

const std::string titles = " Soil chemistry\n Initial concentrations\n Layer values:\n";
const std::string pesticide_titles = " Soil pesticides:\n Pesticide  on plants  in soil  enrichment\n ---\n";

void read_chemistry(State& s, const std::string& text) {
  testing::read_text(s, FileRole::soil_chemistry_file, read_soil_chemical_file, text, "test.chm");
}

TEST(SoilChemistryFile, LayerConcentrationsAndPesticides) {
  auto s = reader_state();
  s->bsn_p_perco_coef = 10.0f;
  read_chemistry(*s, titles + layer_row({"8.00", "5.00"}) + layer_row({"0.00", "200.00"}) + layer_row({"10.00"}) +
                         layer_row({"1.50"}) + layer_row({"0.00", "12.00"}) + pesticide_titles +
                         "   2    0.500    1.000    1.200\n\n   0    9.0    9.0    9.0\n   2    0.0    2.0    0.0\n");
  EXPECT_EQ(s->sol_no3(1, 1), 8.0f);
  EXPECT_EQ(s->sol_no3(2, 1), 5.0f);
  EXPECT_EQ(s->sol_stable_orgn(2, 1), 200.0f);
  EXPECT_EQ(s->sol_solp(1, 1), 10.0f);
  EXPECT_EQ(s->sol_orgp(1, 1), 1.5f);
  EXPECT_EQ(s->sol_p_perc_coef(1, 1), 10.0f);  // 0: the basin coefficient
  EXPECT_EQ(s->sol_p_perc_coef(2, 1), 12.0f);
  EXPECT_EQ(s->sol_p_perc_coef(9, 1), 10.0f);  // every layer slot
  // Pesticide 2 takes list position 1; a line naming none adds nothing; a repeat overwrites.
  EXPECT_EQ(s->hru_pest_flag(1), 1);
  EXPECT_EQ(s->pst_used_count, 2);
  EXPECT_EQ(s->pst_used_list(1), 2);
  EXPECT_EQ(s->hru_pst_on_plant(1, 1), 0.0f);
  EXPECT_EQ(s->sol_pst_kgha(1, 1, 1), 2.0f);
}

TEST(SoilChemistryFile, ARowHoldsAValueForEachOfFifteenLayers) {
  ReaderDims dims;
  dims.layer_slots = 19;  // 15 file layers, a top layer and two biozone boundaries
  auto s = reader_state(dims);
  std::vector<std::string> nitrate;
  for (int k = 1; k <= 15; ++k) nitrate.push_back(std::to_string(k) + ".00");
  read_chemistry(*s, titles + layer_row(nitrate));
  EXPECT_EQ(s->sol_no3(10, 1), 10.0f);
  EXPECT_EQ(s->sol_no3(11, 1), 11.0f);
  EXPECT_EQ(s->sol_no3(15, 1), 15.0f);
  EXPECT_EQ(s->sol_no3(16, 1), 0.0f);
}

TEST(SoilChemistryFile, ThreeTitleLinesLeaveEveryValueToTheDefaults) {
  auto s = reader_state();
  s->bsn_p_perco_coef = 10.0f;
  read_chemistry(*s, titles);
  EXPECT_EQ(s->sol_no3(1, 1), 0.0f);
  EXPECT_EQ(s->sol_p_perc_coef(1, 1), 10.0f);
  EXPECT_EQ(s->hru_pest_flag(1), 0);
}

TEST(SoilChemistryFile, APesticideOutsideTheDatabaseIsAnInputError) {
  auto s = reader_state();
  const InputError e = input_error_of([&] {
    read_chemistry(*s, titles + std::string(5, '\n') + pesticide_titles + "   9    0.0    1.0    0.0\n");
  });
  EXPECT_EQ(e.file(), "test.chm");
  EXPECT_EQ(e.line(), 12);
}

// A profile of HRU 1 in its final form, with concentrations as the reader leaves them.
struct Layer {
  float bottom, bulk_density, carbon, clay;
  float no3 = 0, orgn = 0, solp = 0, orgp = 0;
};

std::unique_ptr<State> profile(const std::vector<Layer>& layers) {
  auto s = reader_state();
  s->bsn_humus_active_frac = 0.02f;
  s->bsn_p_availability_index = 0.4f;
  s->bsn_mineral_p_model = 1;
  s->hru_layer_count(1) = static_cast<int>(layers.size());
  for (int k = 1; k <= static_cast<int>(layers.size()); ++k) {
    const Layer& l = layers[static_cast<std::size_t>(k - 1)];
    s->sol_depth_mm(k, 1) = l.bottom;
    s->sol_bulk_density(k, 1) = l.bulk_density;
    s->sol_org_c_pct(k, 1) = l.carbon;
    s->sol_clay_pct(k, 1) = l.clay;
    s->sol_no3(k, 1) = l.no3;
    s->sol_stable_orgn(k, 1) = l.orgn;
    s->sol_solp(k, 1) = l.solp;
    s->sol_orgp(k, 1) = l.orgp;
  }
  return s;
}

TEST(SoilNutrientPools, ConcentrationsBecomeKilogramsPerHectare) {
  // Layer 2 is 300 mm thick at 1.4 g/cm3: 1 mg/kg is 4.2 kg/ha.
  auto s = profile({{10, 1.4f, 1.1f, 20}, {310, 1.4f, 1.1f, 20, 2.0f, 500.0f, 3.0f, 40.0f}});
  initialize_soil_nutrient_pools(*s, 1);
  EXPECT_FLOAT_EQ(s->sol_no3(2, 1), 8.4f);
  EXPECT_FLOAT_EQ(s->sol_active_orgn(2, 1) + s->sol_stable_orgn(2, 1), 2100.0f);
  EXPECT_FLOAT_EQ(s->sol_active_orgn(2, 1), 42.0f);
  EXPECT_FLOAT_EQ(s->sol_solp(2, 1), 12.6f);
  EXPECT_FLOAT_EQ(s->sol_orgp(2, 1), 168.0f);
  EXPECT_FLOAT_EQ(s->sol_dry_mass(2, 1), 4.2e6f);

  // Layer 1 has no concentrations: nitrate from its depth, humic N from its carbon (1.1 %
  // is 1000 mg/kg of N), organic P an eighth of the stable humic N, soluble P 5 mg/kg.
  const float w = 10 * 1.4f / 100;
  EXPECT_NEAR(s->sol_no3(1, 1), std::exp(-0.01f) * 7.0f * w, 1e-6f);
  EXPECT_NEAR(s->sol_active_orgn(1, 1) + s->sol_stable_orgn(1, 1), 1000.0f * w, 1e-3f);
  EXPECT_NEAR(s->sol_orgp(1, 1), 0.125f * s->sol_stable_orgn(1, 1), 1e-5f);
  EXPECT_NEAR(s->sol_solp(1, 1), 5.0f * w, 1e-6f);
}

TEST(SoilNutrientPools, MineralPhosphorusOfTheStaticModel) {
  // 100 mm at 1.0 g/cm3: 1 mg/kg is 1 kg/ha, so 10 mg/kg of soluble P is 10 kg/ha.
  auto s = profile({{100, 1.0f, 1.0f, 20, 0, 0, 10.0f}});
  initialize_soil_nutrient_pools(*s, 1);
  EXPECT_FLOAT_EQ(s->sol_solp(1, 1), 10.0f);
  EXPECT_FLOAT_EQ(s->sol_actp(1, 1), 15.0f);
  EXPECT_FLOAT_EQ(s->sol_stap(1, 1), 60.0f);
  EXPECT_FLOAT_EQ(s->sol_p_avail_index_startup(1, 1), 0.4f);
}

TEST(SoilNutrientPools, OnlySwitchValueOneIsTheStaticPhosphorusModel) {
  // Clay 10 %, 10 mg/kg of soluble P and 1 % carbon give the soil an index of 0.3114, not
  // the basin's 0.4; every switch value but 1 takes the soil's.
  const float soil_index = -0.045f * std::log(10.0f) + 0.001f * 10.0f - 0.035f * 1.0f + 0.43f;
  const struct {
    int model;
    float index;
  } cases[] = {{1, 0.4f}, {0, soil_index}, {2, soil_index}, {-1, soil_index}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    auto s = profile({{100, 1.0f, 1.0f, 10, 0, 0, 10.0f}});
    s->bsn_mineral_p_model = c.model;
    initialize_soil_nutrient_pools(*s, 1);
    EXPECT_NEAR(s->sol_p_avail_index_startup(1, 1), c.index, 1e-5f);
    EXPECT_NEAR(s->sol_actp(1, 1), (1 - c.index) * 10.0f / c.index, 1e-4f);
    if (c.model == 1) {
      EXPECT_FLOAT_EQ(s->sol_stap(1, 1), 4.0f * s->sol_actp(1, 1));
    } else {
      const float mineral = s->sol_actp(1, 1) + 10.0f;
      EXPECT_NEAR(s->sol_stap(1, 1), std::clamp(25.044f * std::pow(mineral, -0.3833f), 1.0f, 7.0f) * mineral, 1e-3f);
    }
    // Neither the basin index nor the dynamic model's running index is written.
    EXPECT_EQ(s->bsn_p_availability_index, 0.4f);
    EXPECT_EQ(s->sol_p_avail_index(1, 1), 0.0f);
  }
}

TEST(SoilNutrientPools, TheAvailabilityIndexIsKeptPerLayerAndHru) {
  auto s = profile({{100, 1.0f, 1.0f, 10, 0, 0, 10.0f}, {400, 1.0f, 0.5f, 40, 0, 0, 10.0f}});
  s->bsn_mineral_p_model = 2;
  initialize_soil_nutrient_pools(*s, 1);
  auto index = [](float clay, float solp_mgkg, float carbon) {
    return std::clamp(-0.045f * std::log(clay) + 0.001f * solp_mgkg - 0.035f * carbon + 0.43f, 0.05f, 0.9f);
  };
  EXPECT_NEAR(s->sol_p_avail_index_startup(1, 1), index(10, 10, 1.0f), 1e-5f);
  EXPECT_NEAR(s->sol_p_avail_index_startup(2, 1), index(40, 10, 0.5f), 1e-5f);
  EXPECT_EQ(s->bsn_p_availability_index, 0.4f);  // the basin value is not overwritten
  const float i1 = s->sol_p_avail_index_startup(1, 1);
  EXPECT_NEAR(s->sol_actp(1, 1), (1 - i1) * 10.0f / i1, 1e-4f);
  const float mineral = s->sol_actp(1, 1) + 10.0f;
  EXPECT_NEAR(s->sol_stap(1, 1), std::clamp(25.044f * std::pow(mineral, -0.3833f), 1.0f, 7.0f) * mineral, 1e-3f);
}

TEST(SoilNutrientPools, CarbonBelowTheSecondLayerAndProfileCarbon) {
  auto three = profile({{10, 1.0f, 2.0f, 20}, {300, 1.0f, 1.0f, 20}, {800, 1.0f, 0.0f, 20}});
  initialize_soil_nutrient_pools(*three, 1);
  EXPECT_NEAR(three->sol_org_c_pct(3, 1), 1.0f * std::exp(-0.5f), 1e-6f);
  // Humus carbon of the layers: thickness (mm) x 10 t/ha per mm at 1 g/cm3 x carbon %.
  EXPECT_NEAR(three->hru_cmup_kgha(1), 10 * 10000 * 0.02f, 1e-2f);
  EXPECT_NEAR(three->hru_cmtot_kgha(1), 10 * 10000 * 0.02f + 290 * 10000 * 0.01f + 500 * 10000 * 0.01f * std::exp(-0.5f),
              1.0f);

  auto two = profile({{10, 1.0f, 2.0f, 20}, {300, 1.0f, 0.0f, 20}});
  initialize_soil_nutrient_pools(*two, 1);
  EXPECT_EQ(two->sol_org_c_pct(2, 1), 0.0f);  // two layers are never extended
}

TEST(SoilNutrientPools, APesticideStartsInEveryLayer) {
  auto s = profile({{10, 1.0f, 1.0f, 20}, {310, 1.5f, 0.5f, 20}});
  s->pst_used_list(1) = 2;
  s->pst_koc(2) = 100.0f;
  s->hru_pest_flag(1) = 1;
  s->sol_pst_kgha(1, 1, 1) = 1.0f;  // mg/kg in the soil
  initialize_soil_nutrient_pools(*s, 1);
  EXPECT_FLOAT_EQ(s->sol_pst_kgha(1, 1, 1), 0.1f);
  EXPECT_FLOAT_EQ(s->sol_pst_kgha(1, 2, 1), 4.5f);
  EXPECT_FLOAT_EQ(s->sol_pst_kd(1, 2, 1), 0.5f);
}

TEST(SoilNutrientPools, TheMultiPoolCarbonModel) {
  // Layer 3 has no carbon but 100 mg/kg of humic N from the file (500 mm at 1 g/cm3: 500 kg/ha).
  auto s = profile({{10, 1.0f, 1.0f, 20}, {300, 1.0f, 0.0f, 20}, {800, 1.0f, 0.0f, 20, 0, 100.0f}});
  s->bsn_carbon_model = 2;
  s->hru_rsd_init_kgha(1) = 1000.0f;
  initialize_soil_nutrient_pools(*s, 1);
  EXPECT_FLOAT_EQ(s->sol_LS(1, 1), 500.0f);
  EXPECT_FLOAT_EQ(s->sol_LM(1, 1), 500.0f);
  EXPECT_FLOAT_EQ(s->sol_LSC(1, 1), 210.0f);
  EXPECT_FLOAT_EQ(s->sol_LMC(1, 1), 210.0f);
  EXPECT_FLOAT_EQ(s->sol_LSN(1, 1), 1.4f);
  EXPECT_FLOAT_EQ(s->sol_LMN(1, 1), 21.0f);
  EXPECT_FLOAT_EQ(s->sol_fresh_orgn(1, 1), 22.4f);
  const float humus_c = 10 * 10000 * 0.01f;
  EXPECT_NEAR(s->sol_org_c_kgha(1, 1), humus_c + 420.0f, 1e-2f);
  EXPECT_NEAR(s->sol_BMC(1, 1), 0.04f * humus_c, 1e-3f);
  // The humus N of a layer with carbon is spread by its N/C ratio, and sums to what it was.
  const float humus_n = 1.0f / 11 * 10000 * (10 * 1.0f / 100);  // 1 % carbon, 10 mm at 1 g/cm3
  EXPECT_NEAR(s->sol_BMN(1, 1) + s->sol_HSN(1, 1) + s->sol_HPN(1, 1), humus_n, 1e-3f);
  EXPECT_FLOAT_EQ(s->sol_stable_orgn(1, 1), s->sol_HPN(1, 1));
  EXPECT_FLOAT_EQ(s->sol_active_orgn(1, 1), s->sol_HSN(1, 1));
  // A layer without carbon and without file N has no humus N, not a division by zero.
  EXPECT_EQ(s->sol_HSN(2, 1), 0.0f);
  EXPECT_EQ(s->sol_stable_orgn(2, 1), 0.0f);
  EXPECT_TRUE(std::isfinite(s->sol_active_orgn(2, 1)));
  // A layer without carbon keeps the humic N its file gives (active share 0.02).
  EXPECT_NEAR(s->sol_active_orgn(3, 1) + s->sol_stable_orgn(3, 1), 500.0f, 1e-3f);
  EXPECT_NEAR(s->sol_active_orgn(3, 1), 10.0f, 1e-4f);
  EXPECT_FLOAT_EQ(s->sol_HSN(3, 1), s->sol_active_orgn(3, 1));
  EXPECT_FLOAT_EQ(s->sol_HPN(3, 1), s->sol_stable_orgn(3, 1));
  EXPECT_EQ(s->sol_BMN(3, 1), 0.0f);
}

TEST(SoilNutrientPools, WatershedStartingTotalsByAreaShare) {
  auto s = profile({{100, 1.0f, 1.0f, 20, 4.0f, 100.0f, 10.0f, 8.0f}});
  s->hru_area_km2(1) = 1.0f;
  s->wshd_area_km2 = 4.0f;
  initialize_soil_nutrient_pools(*s, 1);
  EXPECT_FLOAT_EQ(s->wshd_init_soil_no3_kgha, 1.0f);
  EXPECT_FLOAT_EQ(s->wshd_init_soil_orgn_kgha, 25.0f);  // no residue: no fresh N
  EXPECT_FLOAT_EQ(s->wshd_init_soil_minp_kgha, (10.0f + 15.0f + 60.0f) / 4.0f);
  EXPECT_FLOAT_EQ(s->wshd_init_soil_orgp_kgha, 2.0f);
}

}  // namespace
}  // namespace zelm
