// HRU 1's soil carbon trace under the multi-pool carbon model: the layer lines, the day line
// with its profile totals and the soil water of the eleven depth intervals, and when the
// trace is written at all.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "../support/small_store.hpp"
#include "io/file_table.hpp"
#include "output/hru_records.hpp"
#include "state/state.hpp"

namespace zelm {
namespace {

std::vector<std::string> lines_of(State& s, FileRole role) {
  std::vector<std::string> lines;
  std::istringstream in(s.files.find_output(role)->text());
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// Value k (from 1) of a line whose values are f16.3 fields from column `first`.
double value(const std::string& line, int first, int k) {
  return std::stod(line.substr(static_cast<std::size_t>(first - 1 + 16 * (k - 1)), 16));
}
double profile_value(const std::string& line, int k) { return value(line, 19, k); }
double daily_value(const std::string& line, int k) { return value(line, 17, k); }

struct Layer {
  float depth, st, wilt, ul, porosity, bulk_density, rock_pct;
};

// Two HRUs, every column printed, HRU 1 on the layers given, the multi-pool model on.
std::unique_ptr<State> basin(const std::vector<Layer>& layers) {
  auto d = testing::unit_dimensions();
  d.hru_count = 2;
  d.layer_slots = 12;
  auto s = testing::allocated_store(d);
  s->files.capture_console();
  s->bsn_carbon_model = 2;
  s->hru_total = 2;
  s->pass_number = 1;
  s->calendar_year = 2004;
  s->day_of_year = s->day_loop_index = 123;
  s->plt_code(1) = "CORN";
  for (int j = 1; j <= 2; ++j) {
    s->hru_subbasin(j) = 1;
    s->hru_id_sub_text(j) = "00001";
    s->hru_id_seq_text(j) = j == 1 ? "0001" : "0002";
    s->run_hru_print_list(j) = j;
  }
  s->run_hru_print_count = 2;
  s->run_hru_print_var_count = 78;
  for (int k = 1; k <= 78; ++k) s->run_hru_print_vars(k) = k;
  s->hru_layer_count(1) = static_cast<int>(layers.size());
  for (std::size_t i = 0; i < layers.size(); ++i) {
    const int l = static_cast<int>(i) + 1;
    const Layer& y = layers[i];
    s->sol_depth_mm(l, 1) = y.depth;
    s->sol_st(l, 1) = y.st;
    s->sol_wilt_mm(l, 1) = y.wilt;
    s->sol_ul(l, 1) = y.ul;
    s->sol_porosity(l, 1) = y.porosity;
    s->sol_bulk_density(l, 1) = y.bulk_density;
    s->sol_rock_pct(l, 1) = y.rock_pct;
  }
  s->files.open_memory_output(FileRole::output_hru, 0, "output.hru");
  s->files.open_memory_output(FileRole::carbon_profile, 0, "ravir_profile.txt");
  s->files.open_memory_output(FileRole::carbon_daily, 0, "ravir_daily.txt");
  return s;
}

void write_day(State& s, int hru) {
  s.current_hru = hru;
  write_hru_daily_output(s);
}

// A 10 mm surface layer, a layer to 250 mm and one to 600 mm.
const std::vector<Layer> three_layers = {{10.0f, 2.0f, 1.0f, 4.0f, 0.5f, 1.3f, 0.0f},
                                         {250.0f, 40.0f, 20.0f, 80.0f, 0.5f, 1.4f, 10.0f},
                                         {600.0f, 70.0f, 35.0f, 140.0f, 0.4f, 1.5f, 0.0f}};

TEST(SoilCarbonLines, LayerLinesThenTheDayLineWithTheProfileTotals) {
  auto s = basin(three_layers);
  for (int l = 1; l <= 3; ++l) {
    s->sol_LSC(l, 1) = 10.0f * l;
    s->sol_LMC(l, 1) = 1.0f * l;
    s->sol_HSC(l, 1) = 100.0f * l;
    s->sol_HPC(l, 1) = 1000.0f * l;
    s->sol_BMC(l, 1) = 0.5f * l;
    s->sol_LSN(l, 1) = 0.25f * l;
    s->sol_HPN(l, 1) = 50.0f * l;
    s->sol_no3(l, 1) = 2.0f * l;
    s->sol_nh4(l, 1) = 0.5f;
    s->sol_solp(l, 1) = 0.125f * l;
  }
  s->rsdc(1) = 12.5f;
  s->rspc(1) = 3.25f;
  s->bio_ms(1) = 1000.0f;
  s->rwtf(1) = 0.25f;
  s->wdntl = 0.75f;
  s->hru_day_et = 4.5f;
  s->Tillfactor(1) = 1.6f;
  write_day(*s, 1);
  write_day(*s, 2);  // HRU 2's record adds nothing to the trace

  const auto profile = lines_of(*s, FileRole::carbon_profile);
  ASSERT_EQ(profile.size(), 3u);
  for (int l = 1; l <= 3; ++l) {
    SCOPED_TRACE("layer " + std::to_string(l));
    const std::string& line = profile[static_cast<std::size_t>(l - 1)];
    EXPECT_EQ(line.size(), 354u);
    EXPECT_EQ(line.substr(0, 18), "2004 123 " + std::to_string(l) + "       1");
    EXPECT_DOUBLE_EQ(profile_value(line, 2), 1111.5 * l);  // the five carbon pools
    EXPECT_DOUBLE_EQ(profile_value(line, 3), 50.25 * l);   // the five nitrogen pools
    EXPECT_DOUBLE_EQ(profile_value(line, 6), 10.0 * l);    // sol_LSC
    EXPECT_DOUBLE_EQ(profile_value(line, 8), 100.0 * l);   // sol_HSC
    EXPECT_DOUBLE_EQ(profile_value(line, 13), 50.0 * l);   // sol_HPN
    EXPECT_DOUBLE_EQ(profile_value(line, 16), 2.0 * l);    // nitrate
    EXPECT_DOUBLE_EQ(profile_value(line, 21), 0.125 * l);  // solution P
  }
  // Soil mass: layer 1 as 10 mm at 1.3 g/cm3; 240 mm at 1.4 with 10 % rock; 350 mm at 1.5.
  EXPECT_DOUBLE_EQ(profile_value(profile[0], 1), 130000.0);
  EXPECT_DOUBLE_EQ(profile_value(profile[1], 1), 3024000.0);
  EXPECT_DOUBLE_EQ(profile_value(profile[2], 1), 5250000.0);

  const auto daily = lines_of(*s, FileRole::carbon_daily);
  ASSERT_EQ(daily.size(), 1u);
  const std::string& d = daily[0];
  EXPECT_EQ(d.size(), 768u);
  EXPECT_EQ(d.substr(0, 16), "2004 123       1");
  EXPECT_DOUBLE_EQ(daily_value(d, 1), 12.5);
  EXPECT_DOUBLE_EQ(daily_value(d, 11), 3.25);
  EXPECT_DOUBLE_EQ(daily_value(d, 12), 8404000.0);   // soil mass
  EXPECT_DOUBLE_EQ(daily_value(d, 13), 1111.5 * 6);  // carbon
  EXPECT_DOUBLE_EQ(daily_value(d, 14), 50.25 * 6);   // nitrogen
  EXPECT_DOUBLE_EQ(daily_value(d, 15), 60.0);        // structural litter carbon
  EXPECT_DOUBLE_EQ(daily_value(d, 18), 6000.0);      // passive humus carbon
  EXPECT_DOUBLE_EQ(daily_value(d, 20), 420.0);       // plant carbon
  EXPECT_DOUBLE_EQ(daily_value(d, 21), 0.25);
  EXPECT_DOUBLE_EQ(daily_value(d, 22), 13.5);        // nitrate and ammonium
  EXPECT_DOUBLE_EQ(daily_value(d, 23), 0.75);
  EXPECT_DOUBLE_EQ(daily_value(d, 24), 4.5);
  EXPECT_DOUBLE_EQ(daily_value(d, 25), 1.6);
}

TEST(SoilCarbonLines, SoilWaterOfTheDepthIntervalsIsOverlapWeighted) {
  // Water held (above and at wilting point): 3 mm in layer 1, 60 mm in 240 mm, 105 mm in
  // 350 mm; filled fractions 0.3, 0.3 and 0.24.
  struct Case {
    const char* what;
    std::vector<Layer> layers;
    std::vector<double> sw, wfsc;  // intervals 1 to 11
  };
  const std::vector<Case> cases = {
      {"three layers to 600 mm",
       three_layers,
       {3.0, 22.5, 25.0, 13.75, 30.0, 30.0, 30.0, 0, 0, 0, 0},
       {0.3, 0.3, 0.3, 0.27, 0.24, 0.24, 0.24, 0, 0, 0, 0}},
      {"the surface layer alone", {three_layers[0]}, {3.0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       {0.3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      // A layer that holds no water room at all prints 0, not a NaN.
      {"an empty layer",
       {three_layers[0], {1200.0f, 0.0f, 0.0f, 0.0f, 0.4f, 1.5f, 0.0f}},
       {3.0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       {0.3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto s = basin(c.layers);
    write_day(*s, 1);
    const auto daily = lines_of(*s, FileRole::carbon_daily);
    ASSERT_EQ(daily.size(), 1u);
    for (int i = 1; i <= 11; ++i) {
      EXPECT_NEAR(daily_value(daily[0], 25 + i), c.sw[static_cast<std::size_t>(i - 1)], 0.0005) << "SW" << i;
      EXPECT_NEAR(daily_value(daily[0], 36 + i), c.wfsc[static_cast<std::size_t>(i - 1)], 0.0005) << "WFSC" << i;
    }
  }
}

TEST(SoilCarbonLines, TenLayersRunTheDayIntoTheLayerNumber) {
  std::vector<Layer> layers;
  for (int l = 1; l <= 10; ++l) layers.push_back({l == 1 ? 10.0f : 100.0f * l, 10, 5, 20, 0.4f, 1.4f, 0});
  auto s = basin(layers);
  write_day(*s, 1);
  const auto profile = lines_of(*s, FileRole::carbon_profile);
  ASSERT_EQ(profile.size(), 10u);
  EXPECT_EQ(profile[9].substr(0, 18), "2004 12310       1");
}

TEST(SoilCarbonLines, OnlyWithHru1sRecordAndTheMultiPoolModel) {
  {
    SCOPED_TRACE("HRU 1 not selected");
    auto s = basin(three_layers);
    s->run_hru_print_list(1) = 2;
    s->run_hru_print_count = 1;
    write_day(*s, 1);
    write_day(*s, 2);
    EXPECT_TRUE(lines_of(*s, FileRole::carbon_profile).empty());
    EXPECT_TRUE(lines_of(*s, FileRole::carbon_daily).empty());
    EXPECT_EQ(lines_of(*s, FileRole::output_hru).size(), 1u);
  }
  {
    SCOPED_TRACE("carbon model 1");
    auto s = basin(three_layers);
    s->bsn_carbon_model = 1;
    write_day(*s, 1);
    EXPECT_TRUE(lines_of(*s, FileRole::carbon_profile).empty());
    EXPECT_TRUE(lines_of(*s, FileRole::carbon_daily).empty());
  }
  {
    SCOPED_TRACE("a later pass of the plain variant, which writes no HRU record");
    auto s = basin(three_layers);
    s->pass_number = 2;
    write_day(*s, 1);
    EXPECT_TRUE(lines_of(*s, FileRole::output_hru).empty());
    EXPECT_EQ(lines_of(*s, FileRole::carbon_profile).size(), 3u);
    EXPECT_EQ(lines_of(*s, FileRole::carbon_daily).size(), 1u);
  }
}

}  // namespace
}  // namespace zelm
