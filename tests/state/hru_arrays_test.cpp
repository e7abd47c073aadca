// Extents of the HRU and soil-layer arrays as the allocation creates them.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../support/small_store.hpp"
#include "state/allocation.hpp"
#include "state/state.hpp"

namespace zelm {
namespace {

struct Shape {
  std::vector<int> counts;
  std::vector<int> lowers;
  bool kept = false;
};

std::map<std::string, Shape, std::less<>> shapes_of(State& s) {
  std::map<std::string, Shape, std::less<>> out;
  s.for_each_array([&](std::string_view name, auto& array, bool kept) {
    Shape sh;
    for (int d = 1; d <= array.rank; ++d) {
      sh.counts.push_back(array.count(d));
      sh.lowers.push_back(array.lower(d));
    }
    sh.kept = kept;
    out.emplace(std::string(name), sh);
  });
  return out;
}

std::unique_ptr<State> allocated(int hrus, int reaches, int ops) {
  ModelDimensions d;
  d.subbasin_count = 2;
  d.hru_count = hrus;
  d.reach_count = reaches;
  d.hru_group_count = 2;
  d.layer_slots = 7;
  d.max_mgt_ops = ops;
  d.max_rotation_plantings = 2;
  d.pesticide_use_count = 2;
  d.steps_per_day = 4;
  d.year_slots = 3;
  d.max_gauges = 1;
  return testing::allocated_store(d);
}

class HruArrays : public ::testing::Test {
 protected:
  void SetUp() override {
    state = allocated(3, 5, 5);
    shapes = shapes_of(*state);
  }
  std::unique_ptr<State> state;
  std::map<std::string, Shape, std::less<>> shapes;
};

// One array per index space: 3 HRUs, 7 layer slots, 5 operation lines, 2 plantings,
// 2 pesticides in use, 4 steps, 5 reaches, 2 HRU groups.
TEST_F(HruArrays, ExtentsOfEachIndexSpace) {
  struct Case {
    const char* name;
    std::vector<int> counts;
    bool kept;
  };
  const std::vector<Case> cases = {
      {"hru_sno", {3}, true},
      {"hru_wet_state", {3}, false},
      {"hru_sep_status", {3}, true},  // every pass starts with the septic systems of the start-up
      {"pot_volume_mm", {3}, true},
      {"sol_no3", {7, 3}, true},
      {"sol_p_sorb_days", {7, 3}, false},
      {"sol_pst_kgha", {2, 7, 3}, true},
      {"hru_pst_on_plant", {2, 3}, true},
      {"hru_pest_yield", {2, 4, 3}, false},
      {"ops_code", {5, 3}, false},
      {"ops_param10", {5, 3}, false},
      {"ops_practice_day", {20, 3}, false},  // practice lines: at least 20
      {"ops_terrace_cn2", {20, 3}, false},
      {"hru_crop_slot_plant", {2, 3}, false},
      {"hru_band_sno", {10, 3}, true},
      {"hru_rand_seeds", {10, 3}, false},
      {"hru_step_precip", {4, 3}, false},
      {"hru_surq_lag_store", {17, 3}, false},
      {"hru_subsurf_lag_store", {4, 3}, false},
      {"hru_pst_lag_store", {2, 3, 3}, false},
      {"hru_surq_lag_store_step", {2, 4, 3}, false},
      {"pnd_n_settle_mday", {2, 3}, false},
      {"hru_wgn_residual", {3, 3}, false},
      {"hru_withdrawal_pond", {12, 3}, true},  // the land use of the start-up, for every pass
      {"hru_waterway_rating", {13, 3}, true},  // a waterway practice rebuilds it; a pass starts without
      {"hru_ring_pet_mm", {30, 3}, false},
      {"acc_hru_month", {73, 3}, false},
      {"acc_wtr_avg", {40, 3}, false},
      {"grp_hru_frac", {2, 3}, false},
      {"run_hru_print_list", {20}, false},
      {"hru_tmp_av", {5}, false},
      {"root_layer_frac", {7}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto it = shapes.find(c.name);
    ASSERT_NE(it, shapes.end());
    EXPECT_EQ(it->second.counts, c.counts);
    EXPECT_EQ(it->second.lowers, std::vector<int>(c.counts.size(), 1));
    EXPECT_EQ(it->second.kept, c.kept);
  }
}

TEST_F(HruArrays, FirstIndexRunsFastest) {
  // The layers of one HRU lie together, so one column is the whole profile.
  state->sol_no3(7, 2) = 5.0f;
  state->sol_no3(1, 3) = 6.0f;
  auto profile = state->sol_no3.column(2);
  ASSERT_EQ(profile.size(), 7u);
  EXPECT_EQ(profile[6], 5.0f);
  EXPECT_EQ(&state->sol_no3(7, 2) + 1, &state->sol_no3(1, 3));
}

TEST(HruArraysEdges, SizesThatDependOnOtherCounts) {
  struct Case {
    int hrus, reaches;
    int print_entries, tmp_av, per_hru;
  };
  const std::vector<Case> cases = {
      {1, 1, 20, 1, 1},     // one HRU: the print list keeps its 20 entries
      {3, 5, 20, 5, 3},     // more reaches than HRUs: the reaches size the temperature
      {25, 3, 25, 25, 25},  // more than 20 HRUs: the list holds every HRU
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hrus);
    auto s = allocated(c.hrus, c.reaches, 5);
    EXPECT_EQ(s->run_hru_print_list.count(1), c.print_entries);
    EXPECT_EQ(s->hru_tmp_av.count(1), c.tmp_av);
    EXPECT_EQ(s->hru_sno.count(1), c.per_hru);
    EXPECT_EQ(s->sol_no3.count(2), c.per_hru);
  }
}

TEST(HruArraysEdges, NoOperationLinesGiveEmptyOperationArrays) {
  auto s = allocated(3, 2, 0);
  EXPECT_TRUE(s->ops_code.allocated());
  EXPECT_EQ(s->ops_code.size(), 0u);
  EXPECT_EQ(s->ops_param4.size(), 0u);
  // The practice tables do not follow the operation lines: they keep at least 20.
  EXPECT_EQ(s->ops_practice_code.size(), 60u);
  EXPECT_EQ(s->ops_terrace_cn2.size(), 60u);
  EXPECT_EQ(s->hru_next_op.size(), 3u);
}

#ifdef ZELM_BOUNDS_CHECK
TEST_F(HruArrays, IndexOnePastAnExtentAborts) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  State& s = *state;
  EXPECT_DEATH((void)s.hru_sno(4), "hru_sno");
  EXPECT_DEATH((void)s.hru_sno(0), "hru_sno");
  EXPECT_DEATH((void)s.sol_no3(8, 1), "sol_no3");
  EXPECT_DEATH((void)s.sol_no3(1, 4), "sol_no3");
  EXPECT_DEATH((void)s.sol_pst_kgha(1, 8, 1), "sol_pst_kgha");
  EXPECT_DEATH((void)s.hru_pest_yield(1, 5, 1), "hru_pest_yield");
  EXPECT_DEATH((void)s.ops_code(6, 1), "ops_code");
  EXPECT_DEATH((void)s.ops_terrace_cn2(21, 1), "ops_terrace_cn2");
  EXPECT_DEATH((void)s.hru_surq_lag_store_step(1, 5, 1), "hru_surq_lag_store_step");
  EXPECT_DEATH((void)s.run_hru_print_list(21), "run_hru_print_list");
  EXPECT_DEATH((void)s.hru_tmp_av(6), "hru_tmp_av");
}
#endif

}  // namespace
}  // namespace zelm
