// The order of the start-up derivations and the pesticide steps they begin with.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hru_fixture.hpp"
#include "input/derived_parameters.hpp"

namespace zelm {
namespace {

TEST(DerivedParameters, HruSetUpsInHruOrderThenTheWatershedSteps) {
  auto s = testing::reader_state({.subbasins = 2, .hrus = 6});
  s->subbasin_total = 2;
  s->hru_total = 6;
  std::vector<std::string> calls;
  DerivationSteps steps;
  // Notes the HRU number found in day_loop_index at the time of the call, which shows that the
  // index is set before each HRU step. `what` is captured by value because the parameter ends when
  // this lambda returns.
  auto hru_step = [&](const char* what) {
    return [&calls, what](State& st) { calls.push_back(std::string(what) + " " + std::to_string(st.day_loop_index)); };
  };
  auto step = [&](const char* what) { return [&calls, what](State&) { calls.emplace_back(what); }; };
  steps.initialize_soil_nutrient_pools = hru_step("nutrients");
  steps.initialize_soil_physical_properties = hru_step("physical");
  steps.compute_watershed_area_fractions = step("fractions");
  steps.scale_hru_water_use_tables = step("water use");
  steps.initialize_runoff_timing_and_unit_hydrographs = step("timing");
  steps.initialize_pond_wetland_geometry = step("ponds");
  run_derivation_steps(*s, steps);
  const std::vector<std::string> expected = {
      "nutrients 1", "physical 1", "nutrients 2", "physical 2", "nutrients 3", "physical 3",
      "nutrients 4", "physical 4", "nutrients 5", "physical 5", "nutrients 6", "physical 6",
      "fractions",   "water use",  "timing",      "ponds"};
  EXPECT_EQ(calls, expected);
}

TEST(DerivedParameters, PesticidesInUseAndTheRoutedPesticide) {
  // `routed` is the record number given at the start, `position` is what must replace it, and
  // `count` is the number of pesticides in use afterwards.
  struct Case {
    const char* what;
    std::vector<int> flagged;
    int routed, position, count;
  };
  // Records 2 and 4 in use at positions 1 and 2 of the list.
  const Case cases[] = {
      {"no pesticides", {}, 0, 0, 0},
      {"routed and in use", {2, 4}, 4, 2, 2},
      {"routed but used by no HRU", {2, 4}, 3, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto s = testing::reader_state({.subbasins = 1, .hrus = 1});
    // Five records, so that record 3 exists but is not flagged.
    s->pst_referenced_flag.allocate("pst_referenced_flag", {Extent(5)}, 0);
    for (int p = 0; p < static_cast<int>(c.flagged.size()); ++p) {
      s->pst_referenced_flag(c.flagged[p]) = 1;
      s->pst_used_index(c.flagged[p]) = p + 1;
    }
    s->pst_used_count = static_cast<int>(c.flagged.size()) + 1;  // one ahead while reading
    s->bsn_routed_pst = c.routed;
    // A non-zero start value, so the check for 0 below proves that the pool is cleared.
    s->sol_org_c_kgha(1, 1) = 5.0f;
    DerivationSteps none;
    // Every step gets an empty body, so the changes checked below come from run_derivation_steps
    // itself.
    none.initialize_soil_nutrient_pools = none.initialize_soil_physical_properties = [](State&) {};
    none.compute_watershed_area_fractions = none.scale_hru_water_use_tables = [](State&) {};
    none.initialize_runoff_timing_and_unit_hydrographs = none.initialize_pond_wetland_geometry = [](State&) {};
    run_derivation_steps(*s, none);
    EXPECT_EQ(s->pst_used_count, c.count);
    // The record number has become a position in the list of used pesticides: record 4 turns into
    // 2, and record 3, which no HRU uses, into 0.
    EXPECT_EQ(s->bsn_routed_pst, c.position);
    EXPECT_EQ(s->sol_org_c_kgha(1, 1), 0.0f);
  }
}

}  // namespace
}  // namespace zelm
