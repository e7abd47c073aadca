// Extents of the arrays that are not indexed by HRU or soil layer, as the allocation creates
// them from hand-set dimensions.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "../support/small_store.hpp"
#include "state/allocation.hpp"
#include "state/state.hpp"

namespace zelm {
namespace {

using Bounds = std::vector<std::pair<int, int>>;  // lower and upper index per dimension

// A copy of one array's bounds and flags without its element type, so arrays of different types
// can sit in one map. A default Shape has no dimensions, which no allocated array in these tables
// matches.
struct Shape {
  Bounds bounds;
  std::size_t size = 0;
  bool kept = false;
};

// The visitor is a generic lambda because the arrays passed to it differ in element type and rank.
// The transparent comparator std::less<> lets shape() search with a string_view without building a
// string.
std::map<std::string, Shape, std::less<>> shapes_of(State& s) {
  std::map<std::string, Shape, std::less<>> out;
  s.for_each_array([&](std::string_view name, auto& array, bool kept) {
    Shape sh;
    // Dimensions are numbered from 1 to rank, so the pairs in bounds stand in index order, first
    // dimension first.
    for (int d = 1; d <= array.rank; ++d) sh.bounds.emplace_back(array.lower(d), array.upper(d));
    sh.size = array.size();
    sh.kept = kept;
    // The key is a string of its own, so the map does not depend on the storage behind the view.
    // With a repeated name emplace would keep the first entry.
    out.emplace(std::string(name), sh);
  });
  return out;
}

// Every count differs from the others, so an array sized by the wrong member shows.
ModelDimensions distinct_dimensions() {
  // The tests below spell out extents worked from these numbers, so changing one here means
  // changing the tables too. For example, steps_per_day = 9 gives the upper bounds 9, 10, 18 and
  // 28 in different step arrays.
  ModelDimensions d;
  d.subbasin_count = 3;
  d.hru_count = 5;
  d.reach_count = 6;
  d.reservoir_count = 2;
  d.hru_group_count = 4;
  d.hydrograph_count = 11;
  d.subdaily_record_count = 2;
  d.monthly_record_count = 3;
  d.annual_record_count = 4;
  d.daily_record_count = 5;
  d.constant_record_count = 6;
  d.dated_file_count = 2;
  d.year_slots = 7;
  d.steps_per_day = 9;
  d.max_gauges = 12;
  d.plant_max_id = 8;
  d.tillage_max_id = 7;
  d.pesticide_max_id = 9;
  d.fertilizer_max_id = 10;
  d.urban_max_id = 11;
  d.septic_type_max_id = 0;
  d.layer_slots = 6;
  d.max_mgt_ops = 3;
  d.max_rotation_plantings = 2;
  d.pesticide_use_count = 3;
  return d;
}

// SetUp runs before each test, so a test may write into the store without affecting the next one.
// The shapes are read once, straight after allocation.
class BasinArrays : public ::testing::Test {
 protected:
  void SetUp() override {
    state = testing::allocated_store(distinct_dimensions());
    shapes = shapes_of(*state);
  }
  // An unknown name is recorded as a failure and answered with an empty Shape, so a loop over many
  // names carries on. The failure matters for the flag tests: the empty Shape has kept == false,
  // and a misspelt name would otherwise pass as not kept.
  const Shape& shape(std::string_view name) {
    auto it = shapes.find(name);
    if (it == shapes.end()) ADD_FAILURE() << "no array " << name;
    // Static, because the function returns a reference that has to outlive the call.
    static const Shape none;
    return it == shapes.end() ? none : it->second;
  }
  std::unique_ptr<State> state;
  std::map<std::string, Shape, std::less<>> shapes;
};

// Both ends of a pair are inclusive: {{1, 3}, {1, 10}} describes 3 x 10 = 30 elements.
struct ExtentCase {
  const char* name;
  Bounds bounds;
};

TEST_F(BasinArrays, EachIndexSpaceHasItsExtents) {
  // channel_slots = max(3 subbasins, 6 reaches) + 1 = 7; 9 step slots.
  const std::vector<ExtentCase> cases = {
      {"sub_area_km2", {{1, 3}}},
      {"bmp_sf_porosity", {{1, 3}, {1, 10}}},
      {"sub_band_frac", {{1, 10}, {1, 3}}},
      {"wgn_tmp_mx_mean", {{1, 12}, {1, 3}}},
      {"wgn_wet_probs", {{1, 3}, {1, 12}, {1, 3}}},
      {"wgn_precip_dist", {{1, 12}, {1, 3}, {1, 3}}},
      {"sub_cc_tmp_add", {{1, 3}, {1, 12}}},
      {"sub_rain_no3_mon", {{1, 600}, {1, 3}}},
      {"grp_area_km2", {{1, 3}, {1, 4}}},
      {"bmp_ri_excluded_codes", {{1, 3}, {1, 30}}},
      {"sub_step_surq", {{1, 3}, {1, 9}}},
      {"sub_uh_surq_carry", {{1, 3}, {1, 18}}},
      {"sub_uh", {{1, 3}, {1, 28}}},
      {"rch_length_km", {{1, 7}}},
      {"rch_slope", {{1, 2}, {1, 7}}},
      {"rch_withdrawal", {{1, 12}, {1, 7}}},
      {"acc_rch_month", {{1, 62}, {1, 7}}},
      {"rch_storage_m3", {{1, 6}}},
      {"rch_erodibility_month", {{1, 6}, {1, 12}}},
      {"rch_hydraulics", {{1, 13}, {1, 6}}},
      {"rch_step_output", {{1, 62}, {1, 6}, {1, 9}}},
      {"res_volume_m3", {{1, 2}}},
      {"res_n_settling_rate", {{1, 2}, {1, 2}}},
      {"res_withdrawal_m3", {{1, 12}, {1, 2}}},
      {"acc_res_month", {{1, 41}, {1, 2}}},
      {"res_measured_outflow_m3", {{1, 2}, {1, 12}, {1, 7}}},
      {"icode", {{1, 11}}},
      {"hyd_monthly_file_stem", {{1, 11}}},
      {"bmp_wp_volume_m3", {{1, 11}}},
      {"hyd_day", {{1, 33}, {1, 11}}},
      {"hyd_step", {{1, 33}, {1, 11}, {1, 9}}},
      {"hyd_run_totals", {{1, 8}, {1, 11}}},
      {"rch_step_outflow_m3", {{1, 9}}},
      {"hru_day_step_rain", {{1, 10}}},
      {"bmp_ri_basin_step_pumped_m3", {{1, 10}, {1, 9}}},
      {"plt_rue", {{1, 8}}},
      {"plt_biomass_n_frac", {{1, 3}, {1, 8}}},
      {"til_mix_depth_mm", {{1, 7}}},
      {"pst_koc", {{1, 9}}},
      {"frt_bactp", {{1, 10}}},
      {"urb_impervious_frac", {{1, 11}}},
      {"plt_code", {{1, 5000}}},
      {"til_name", {{1, 550}}},
      {"pst_name", {{1, 300}}},
      {"frt_name", {{1, 200}}},
      {"urb_code", {{1, 1000}}},
      {"pst_used_list", {{1, 3}}},
      {"wshd_day_pest_values", {{1, 3}, {1, 5}}},
      {"rec_const_water", {{1, 6}}},
      {"rec_year_water", {{1, 4}, {1, 7}}},
      {"rec_month_water", {{1, 3}, {1, 7}, {1, 12}}},
      {"rec_daily_first_read", {{1, 5}}},
      {"rec_subdaily_first_read", {{1, 2}}},
      {"rec_dated_water", {{1, 2}}},
      {"gage_precip_elev_m", {{1, 12}}},
      {"gage_tmp_first_read", {{1, 18}}},  // every file the 18 name entries can name
      {"run_sub_print_vars", {{1, 22}}},
      {"acc_sub_month", {{1, 22}, {1, 3}}},
      {"rch_output_starts", {{1, 62}}},
      {"res_output_starts", {{1, 41}}},
      {"run_hru_print_vars", {{1, 78}}},
      {"run_rch_print_vars", {{1, 45}}},
      {"wshd_day_values", {{1, 113}}},
      {"trn_first_month", {{1, 100}}},
      {"bsn_bmp_urban_codes", {{1, 30}}},
      {"wshd_forecast_sums", {{1, 16}}},
      {"month_cum_days", {{1, 13}}},
      {"month_days_counted", {{1, 12}}},
      {"acc_wshd_calendar_month", {{1, 12}, {1, 8}}},
      {"run_saved_codes", {{1, 10}}},
      {"wgn_stream_perm", {{1, 9}}},
      {"run_start_date_time", {{1, 8}}},
      {"lup_update_file", {{1, 100}}},
  };
  // Comparing whole vectors checks the number of dimensions and their order as well as each bound,
  // so an array with swapped dimensions fails.
  for (const ExtentCase& c : cases) EXPECT_EQ(shape(c.name).bounds, c.bounds) << c.name;
}

// The types are checked while compiling, so a changed member type stops the build instead of
// failing a run. Only the two blank() checks need the allocated store.
TEST_F(BasinArrays, ElementKindsFollowTheRecordLayouts) {
  State& s = *state;
  // The start months and years of the two kinds of urban basin are reals; those of the ponds
  // and reservoirs are integers.
  static_assert(std::is_same_v<decltype(s.bmp_sf_start_month)::value_type, float>);
  static_assert(std::is_same_v<decltype(s.bmp_ri_start_year)::value_type, float>);
  static_assert(std::is_same_v<decltype(s.bmp_dp_start_year)::value_type, int>);
  static_assert(std::is_same_v<decltype(s.res_start_month)::value_type, int>);
  static_assert(std::is_same_v<decltype(s.icode)::value_type, int>);
  static_assert(std::is_same_v<decltype(s.cmd_rval)::value_type, float>);
  // size() is called on the type without an object, so it has to stay a static constexpr member of
  // the text element.
  static_assert(decltype(s.pst_name)::value_type::size() == 17);
  static_assert(decltype(s.til_name)::value_type::size() == 8);
  static_assert(decltype(s.plt_code)::value_type::size() == 4);
  static_assert(decltype(s.hyd_constant_file_stem)::value_type::size() == 10);
  static_assert(decltype(s.lup_update_file)::value_type::size() == 17);
  static_assert(decltype(s.bmp_ri_excluded_codes)::value_type::size() == 4);
  // These are the last elements by the extents above, 1..300 and 1..3 by 1..30, so the initial
  // blank reaches the end of both arrays.
  EXPECT_TRUE(s.pst_name(300).blank());
  EXPECT_TRUE(s.bmp_ri_excluded_codes(3, 30).blank());
}

TEST_F(BasinArrays, LastEntriesOfTheNameTablesAreUsable) {
  State& s = *state;
  // Four characters fill this element completely, as its size is 4, whereas the eight of the next
  // name leave part of a 17-character element over. str() must return both without padding.
  s.plt_code(5000) = "WATR";
  s.pst_name(300) = "Atrazine";
  EXPECT_EQ(s.plt_code(5000).str(), "WATR");
  EXPECT_EQ(s.pst_name(300).str(), "Atrazine");
  // The neighbour of the element just written is still blank, so the write stayed within its own
  // element.
  EXPECT_TRUE(s.plt_code(4999).blank());
}

// The flag tested is the one for_each_array hands to its visitor. Both lists are samples: an array
// named in neither is not checked here.
TEST_F(BasinArrays, SnapshotKeepsTheWeatherStatisticsReachBedAndReservoirStores) {
  const std::vector<std::string> kept = {
      "wgn_tmp_mx_mean", "wgn_tmp_mn_mean", "wgn_tmp_mx_sd", "wgn_tmp_mn_sd", "wgn_precip_dist",
      "wgn_wet_probs",   "rch_pst_conc_bed", "res_volume_m3", "res_sed_conc",  "res_pst_conc_water",
      "res_pst_conc_bed", "res_minp_kg",    "res_orgp_kg",   "res_no3_kg",    "res_no2_kg",
      "res_nh3_kg",      "res_orgn_kg",
      // The reservoir's pesticide masses come back with its concentrations.
      "res_pst_water_mg", "res_pst_bed_mg"};
  for (const std::string& name : kept) EXPECT_TRUE(shape(name).kept) << name;
  // Look-alikes that the snapshot leaves alone.
  const std::vector<std::string> not_kept = {
      "wgn_fc_tmp_mx_mean", "wgn_fc_wet_probs", "wgn_fc_precip_dist", "wgn_solar_mean",
      "rch_pst_conc_water", "res_sand_conc",    "res_pst_kd",         "res_chla_kg",
      "rch_storage_m3",     "sub_bmp_dry_hours"};
  for (const std::string& name : not_kept) EXPECT_FALSE(shape(name).kept) << name;
}

TEST(BasinArraySeptic, SepticArraysHoldOneElementMoreThanTheHighestRecord) {
  // Zero is the edge case: with no septic records the arrays still have the bounds 1..1. A highest
  // record of 4 gives 1..5.
  for (int max_id : {0, 4}) {
    ModelDimensions d = distinct_dimensions();
    d.septic_type_max_id = max_id;
    auto s = testing::allocated_store(d);
    int septic_arrays = 0;
    for (const auto& [name, sh] : shapes_of(*s)) {
      // With a start position of 0, rfind can match only at the beginning of the name, so "sep_"
      // further inside a name does not count.
      if (name.rfind("sep_", 0) != 0) continue;
      ++septic_arrays;
      EXPECT_EQ(sh.bounds, (Bounds{{1, max_id + 1}})) << name << " with highest record " << max_id;
    }
    // Without this lower limit the test would pass with nothing checked if the prefix of the names
    // changed.
    EXPECT_GE(septic_arrays, 10);
    s->sep_bod_conc(max_id + 1) = 250.0f;  // the last element is a real one
    EXPECT_FLOAT_EQ(s->sep_bod_conc(max_id + 1), 250.0f);
  }
}

// One row of the test below; slots is the larger of the two counts plus one, so 8 subbasins and 2
// reaches give 9.
struct ChannelCase {
  int subbasins;
  int reaches;
  int slots;
};

TEST(BasinArrayChannels, ChannelSlotsExceedBothSubbasinsAndReaches) {
  // The rows cover more reaches than subbasins, the reverse, a tie and the smallest basin, where 1
  // and 1 give 2 slots.
  const ChannelCase cases[] = {{3, 6, 7}, {8, 2, 9}, {4, 4, 5}, {1, 1, 2}};
  for (const ChannelCase& c : cases) {
    ModelDimensions d = distinct_dimensions();
    d.subbasin_count = c.subbasins;
    d.reach_count = c.reaches;
    auto s = testing::allocated_store(d);
    // The dimensions passed in leave channel_slots unset, so the value read back from the store
    // was worked out on the way to the allocation.
    EXPECT_EQ(s->dim.channel_slots, c.slots);
    EXPECT_EQ(s->rch_length_km.upper(1), c.slots);
    EXPECT_EQ(s->sub_pet.upper(1), c.slots);
    EXPECT_EQ(s->rch_width_m.upper(2), c.slots);
    EXPECT_EQ(s->rch_day_output.upper(2), c.slots);
    // The tributary of the last subbasin and the main channel of the last reach both fit.
    s->rch_width_m(1, c.subbasins) = 2.5f;
    // With 4 subbasins and 4 reaches the two writes differ in the first index alone, so reading
    // both back also shows that they are separate elements.
    s->rch_width_m(2, c.reaches) = 12.0f;
    EXPECT_FLOAT_EQ(s->rch_width_m(1, c.subbasins), 2.5f);
    EXPECT_FLOAT_EQ(s->rch_width_m(2, c.reaches), 12.0f);
    // Arrays that belong strictly to reaches or to subbasins end at their own count and do not get
    // the extra slot.
    EXPECT_EQ(s->rch_storage_m3.upper(1), c.reaches);
    EXPECT_EQ(s->sub_area_km2.upper(1), c.subbasins);
  }
}

TEST_F(BasinArrays, DryHoursRunFromStepZero) {
  State& s = *state;
  const Shape& sh = shape("sub_bmp_dry_hours");
  EXPECT_EQ(sh.bounds, (Bounds{{1, 3}, {0, 9}}));
  // Nine steps and step 0 make ten columns for each of the three subbasins.
  EXPECT_EQ(sh.size, 3u * 10u);
  // Step 0 is a column of its own: it carries the previous day's last step.
  EXPECT_FLOAT_EQ(s.sub_bmp_dry_hours(2, 0), 100.0f);
  // The order matters: column 0 takes 100 + 1 = 101 from step 9 before step 9 is cleared. Clearing
  // first would leave 1 in column 0.
  s.sub_bmp_dry_hours(2, 0) = s.sub_bmp_dry_hours(2, 9) + 1.0f;
  s.sub_bmp_dry_hours(2, 9) = 0.0f;
  EXPECT_FLOAT_EQ(s.sub_bmp_dry_hours(2, 0), 101.0f);
  // The elements read from here on lie next to the written ones in one index or the other, and
  // must still hold the initial 100.
  EXPECT_FLOAT_EQ(s.sub_bmp_dry_hours(2, 1), 100.0f);
  EXPECT_FLOAT_EQ(s.sub_bmp_dry_hours(1, 9), 100.0f);
  EXPECT_FLOAT_EQ(s.sub_bmp_dry_hours(3, 0), 100.0f);
}

// Zero steps make the step extents 1..0, which is a valid empty range and not an error. Arrays
// with a slot beyond the steps keep it: sub_uh falls from 28 columns to 1 and hru_day_step_rain
// from 10 elements to 1.
TEST(BasinArraySteps, NoStepSlotsGiveEmptyStepTablesAndKeepTheLeadingSlots) {
  ModelDimensions d = distinct_dimensions();
  d.steps_per_day = 0;
  std::unique_ptr<State> s;
  // A fatal assertion, because s would stay null after an exception and is dereferenced on the
  // next line. s is declared beforehand since the macro runs the assignment in a scope of its own.
  ASSERT_NO_THROW(s = testing::allocated_store(d));
  const auto shapes = shapes_of(*s);
  struct StepCase {
    const char* name;
    Bounds bounds;
    std::size_t size;
  };
  // The size is listed beside the bounds because one empty dimension empties the whole array: 33 x
  // 11 x 0 is 0, while 3 x 1 is 3.
  const StepCase cases[] = {
      {"sub_step_surq", {{1, 3}, {1, 0}}, 0},
      {"sub_uh_surq_carry", {{1, 3}, {1, 0}}, 0},
      {"hyd_step", {{1, 33}, {1, 11}, {1, 0}}, 0},
      {"rch_step_output", {{1, 62}, {1, 6}, {1, 0}}, 0},
      {"rch_step_outflow_m3", {{1, 0}}, 0},
      {"hru_day_step_surq", {{1, 0}}, 0},
      {"bmp_ri_step_pumped_m3", {{1, 0}}, 0},
      {"sub_uh", {{1, 3}, {1, 1}}, 3},
      {"hru_day_step_rain", {{1, 1}}, 1},
      {"sub_bmp_dry_hours", {{1, 3}, {0, 0}}, 3},
      // Evaporation and seepage of each basin's last step, whatever the step count.
      {"bmp_ri_last_evap_m3", {{1, 3}, {1, 10}}, 30},
      {"bmp_ri_last_seep_m3", {{1, 3}, {1, 10}}, 30},
  };
  for (const StepCase& c : cases) {
    const auto it = shapes.find(c.name);
    // Fatal for the same reason as above: the iterator is dereferenced below, which is undefined
    // at the end of the map.
    ASSERT_NE(it, shapes.end()) << c.name;
    EXPECT_EQ(it->second.bounds, c.bounds) << c.name;
    EXPECT_EQ(it->second.size, c.size) << c.name;
  }
  EXPECT_FLOAT_EQ(s->sub_bmp_dry_hours(3, 0), 100.0f);
  // The last element by both bounds is written and read back, so the array is usable even though
  // the day has no steps.
  s->bmp_ri_last_seep_m3(3, 10) = 4.0f;
  EXPECT_FLOAT_EQ(s->bmp_ri_last_seep_m3(3, 10), 4.0f);
}

}  // namespace
}  // namespace zelm
