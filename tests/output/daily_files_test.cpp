// The optional daily files: soil water by layer, soil nutrients, reach velocity and depth.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "../support/small_store.hpp"
#include "io/file_table.hpp"
#include "output/daily_outputs.hpp"
#include "output/period_writers.hpp"
#include "state/state.hpp"

namespace zelm {
namespace {

// Runs the daily writers on a small in-memory state and compares the records they print, character
// by character. daily_store builds the state and opens the four outputs in memory, a test fills in
// the values and calls a writer, and lines splits the text written so far into records. That text
// accumulates over calls, so record counts cover everything since the store was built.
std::vector<std::string> lines(State& s, FileRole role) {
  std::vector<std::string> out;
  std::istringstream in(s.files.find_output(role)->text());
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

std::unique_ptr<State> daily_store(int reaches) {
  auto d = testing::unit_dimensions();
  d.hru_count = 2;
  d.reach_count = reaches;
  d.layer_slots = 4;
  auto s = testing::allocated_store(d);
  s->hru_total = 2;
  s->reach_total = reaches;
  s->day_of_year = 45;
  s->day_loop_index = 45;
  s->calendar_year = 2002;
  for (int j = 1; j <= 2; ++j) {
    // The two texts print joined, so HRU 1 shows as 000020001 in the expected records.
    s->hru_id_sub_text(j) = "00002";
    s->hru_id_seq_text(j) = j == 1 ? "0001" : "0002";
  }
  // lines dereferences the output it finds by role, so a role must be opened here before a test
  // can read it.
  for (FileRole r : {FileRole::output_swr, FileRole::output_snu, FileRole::output_vel, FileRole::output_dep})
    s->files.open_memory_output(r, 0, "memory");
  return s;
}

TEST(DailyFiles, SoilWaterRecordsHoldOneValuePerLayerOfTheHru) {
  auto s = daily_store(1);
  s->run_print_swr = 1;
  s->hru_layer_count(1) = 3;
  s->hru_layer_count(2) = 0;
  // All four slots are filled but HRU 1 has three layers, so a 40 in the record would mean the
  // writer ran past the layer count.
  for (int l = 1; l <= 4; ++l) s->sol_st(l, 1) = 10.0f * static_cast<float>(l);
  write_optional_daily_files(*s);
  const auto out = lines(*s, FileRole::output_swr);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0], "   45 000020001   0.1000E+02  0.2000E+02  0.3000E+02");
  // An HRU without layers still gets its record, holding just the day and the identifier.
  EXPECT_EQ(out[1], "   45 000020002 ");
  s->run_print_swr = 0;
  write_optional_daily_files(*s);
  // Still the two records of the first call: with the switch at 0 the second call adds none.
  EXPECT_EQ(lines(*s, FileRole::output_swr).size(), 2u);
}

TEST(DailyFiles, VelocityAndDepthLinesHoldEveryReach) {
  for (int reaches : {1, 3, 12}) {
    auto s = daily_store(reaches);
    s->run_print_vel_dep = 1;
    for (int i = 1; i <= reaches; ++i) {
      s->rch_day_velocity(i) = 0.5f;
      s->rch_day_depth(i) = 1.25f;
    }
    write_reach_velocity_depth(*s);
    const auto vel = lines(*s, FileRole::output_vel);
    const auto dep = lines(*s, FileRole::output_dep);
    ASSERT_EQ(vel.size(), 1u);
    ASSERT_EQ(dep.size(), 1u);
    // Day and year take 5 characters each and a reach takes 12, so 12 reaches give one unwrapped
    // line of 154.
    EXPECT_EQ(vel[0].size(), static_cast<std::size_t>(10 + 12 * reaches)) << reaches;
    EXPECT_EQ(vel[0].substr(0, 22), "   45 2002      0.5000") << reaches;
    EXPECT_EQ(dep[0].substr(dep[0].size() - 12), "      1.2500") << reaches;
  }
}

TEST(DailyFiles, SoilNutrientRecordsSumTheProfileInKilogramsUnderEveryCarbonModel) {
  struct Case {
    int model;
    const char* orgn;
  };
  // Per layer: stable humus N 100 kg/ha, humus N percentage 0.5, slow and passive humus N
  // 30 and 40 kg/ha.
  for (const Case& c : {Case{0, "    200.00"}, {1, "    200.00"}, {2, "    140.00"}, {7, "      0.00"}}) {
    auto s = daily_store(1);
    s->bsn_carbon_model = c.model;
    // Overrides the two HRUs of daily_store, so one record is expected.
    s->hru_total = 1;
    s->hru_layer_count(1) = 2;
    s->sol_rsd(1, 1) = 1500.0f;  // kg/ha, printed in the t/ha of its header
    s->hru_daily_cn(1) = 72.5f;
    for (int l = 1; l <= 2; ++l) {
      s->sol_solp(l, 1) = 2.0f;
      s->sol_no3(l, 1) = 5.0f;
      s->sol_orgp(l, 1) = 12.0f;
      s->sol_stable_orgn(l, 1) = 100.0f;
      s->sol_org_n_pct(l, 1) = 0.5f;
      s->sol_HSN(l, 1) = 30.0f;
      s->sol_HPN(l, 1) = 40.0f;
    }
    write_daily_soil_nutrients(*s);
    const auto out = lines(*s, FileRole::output_snu);
    ASSERT_EQ(out.size(), 1u);
    // Over two layers: 2 x 2 = 4 soluble P, 2 x 5 = 10 nitrate, 2 x 12 = 24 organic P. Organic N
    // is 2 x 100 for models 0 and 1, 2 x (30 + 40) for model 2, and zero for model 7.
    EXPECT_EQ(out[0], std::string("SNU     45 000020001       1.50      4.00     10.00") + c.orgn +
                          "     24.00     72.50")
        << c.model;
  }
}

}  // namespace
}  // namespace zelm
