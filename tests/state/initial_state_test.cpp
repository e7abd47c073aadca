#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "io/errors.hpp"
#include "run/main_program.hpp"
#include "state/allocation.hpp"
#include "state/state.hpp"

// Allocations the system refuses must come back as a refusal in the sanitized build too,
// instead of ending the test binary.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

namespace zelm {
namespace {

// Counts as the pre-pass of a small basin leaves them: every count differs, so an array
// sized by the wrong member shows up in its extents.
ModelDimensions small_basin() {
  ModelDimensions d;
  d.subbasin_count = 2;
  d.hru_count = 3;
  d.reach_count = 4;
  d.reservoir_count = 2;
  d.hru_group_count = 2;
  d.hydrograph_count = 6;
  d.subdaily_record_count = 2;
  d.monthly_record_count = 1;
  d.annual_record_count = 2;
  d.daily_record_count = 3;
  d.constant_record_count = 1;
  d.dated_file_count = 2;
  d.year_slots = 4;
  d.steps_per_day = 25;
  d.max_gauges = 3;
  d.plant_max_id = 5;
  d.tillage_max_id = 2;
  d.pesticide_max_id = 4;
  d.fertilizer_max_id = 3;
  d.urban_max_id = 2;
  d.septic_type_max_id = 0;
  d.layer_slots = 7;
  d.max_mgt_ops = 6;
  d.max_rotation_plantings = 3;
  d.pesticide_use_count = 2;
  return d;
}

template <class T>
T junk() {
  if constexpr (std::is_arithmetic_v<T>) {
    return T(7);
  } else {
    return T("junk");
  }
}

// A state as the counting pre-pass leaves it: the counts set and every scalar holding
// something other than its start value, as a reader or the pre-pass might have left it.
std::unique_ptr<State> allocated_state(const ModelDimensions& d) {
  auto s = std::make_unique<State>();
#define ZELM_SCALAR(T, name, init) s->name = junk<T>();
#include "state/decl/scalars.def"
#undef ZELM_SCALAR
  s->dim = d;
  allocate_model_arrays(*s);
  return s;
}

// "" when the array has elements and every one of them equals `want`.
template <class A, class V>
std::string every_element(const A& a, const V& want) {
  if (!a.allocated()) return "is not created";
  if (a.size() == 0) return "has no elements";
  std::size_t k = 0;
  for (const auto& v : a.all()) {
    if (!(v == typename A::value_type(want))) return "differs at storage position " + std::to_string(k);
    ++k;
  }
  return "";
}

template <class V, class W>
std::string equals(const V& got, const W& want) {
  if (got == V(want)) return "";
  if constexpr (std::is_arithmetic_v<V>) {
    return "is " + std::to_string(got) + ", not " + std::to_string(want);
  } else {
    return "is \"" + std::string(got.view()) + "\"";
  }
}

struct StartValue {
  const char* name;
  std::function<std::string(const State&)> check;
};

#define ARRAY_ROW(type, name, value)                                                    \
  StartValue {                                                                          \
    #name, [](const State& s) {                                                         \
      static_assert(std::is_same_v<std::decay_t<decltype(s.name)>::value_type, type>); \
      return every_element(s.name, value);                                              \
    }                                                                                   \
  }
#define SCALAR_ROW(type, name, value)                                   \
  StartValue {                                                          \
    #name, [](const State& s) {                                         \
      static_assert(std::is_same_v<std::decay_t<decltype(s.name)>, type>); \
      return equals(s.name, value);                                     \
    }                                                                   \
  }
#define SIZE_ROW(member, value) \
  StartValue { "dim." #member, [](const State& s) { return equals(s.dim.member, value); } }

// Every start value other than zero or blank, as the run relies on it before the first reader.
const std::vector<StartValue>& nonzero_start_values() {
  static const std::vector<StartValue> rows = {
      // Per HRU.
      ARRAY_ROW(float, hru_wtab_cli, 0.8F),
      ARRAY_ROW(float, hru_random_roughness, 20.0F),
      ARRAY_ROW(float, hru_auto_n_stress_threshold, -1.0F),
      ARRAY_ROW(int, hru_crop_slot_plant, 1),
      ARRAY_ROW(int, hru_next_practice, 1),
      ARRAY_ROW(float, hru_irr_op_source_factor, 1.0F),
      ARRAY_ROW(int, hru_wet_state, 1),
      ARRAY_ROW(float, hru_water_stress_factor, 1.0F),
      ARRAY_ROW(int, hru_next_op, 1),
      ARRAY_ROW(float, pot_ksat_mmhr, -1.0F),
      ARRAY_ROW(int, pot_released, 1),
      // First reads of the measured weather, record and dated inflow files.
      ARRAY_ROW(int, gage_precip_first_read, 1),
      ARRAY_ROW(int, gage_tmp_first_read, 1),
      ARRAY_ROW(int, rec_daily_first_read, 1),
      ARRAY_ROW(int, rec_subdaily_first_read, 1),
      ARRAY_ROW(int, rec_dated_first_read, 1),
      // Subbasins, commands and structures.
      ARRAY_ROW(int, wgn_humidity_is_rh, 1),
      ARRAY_ROW(int, sub_precip_region, 1),
      ARRAY_ROW(float, wgn_precip_adj, 1.0F),
      ARRAY_ROW(int, cmd_tile_apart_flag, 1),
      ARRAY_ROW(float, bmp_sf_porosity, 0.4F),
      ARRAY_ROW(float, bmp_dp_stage_coef, 1.0F),
      ARRAY_ROW(float, sub_bmp_dry_hours, 100.0F),
      StartValue{"sub_bmp_dry_hours from step 0",
                 [](const State& s) { return equals(s.sub_bmp_dry_hours.lower(2), 0); }},
      StartValue{"month_cum_days",
                 [](const State& s) {
                   const int starts[13] = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366};
                   if (s.month_cum_days.count(1) != 13) return std::string("has not 13 entries");
                   for (int m = 1; m <= 13; ++m)
                     if (s.month_cum_days(m) != starts[m - 1]) return "entry " + std::to_string(m);
                   return std::string();
                 }},
      // Scalars.
      SCALAR_ROW(int, atmo_index_pending, 1),
      SCALAR_ROW(int, lup_next_update, 1),
      SCALAR_ROW(float, bsn_dormancy_threshold_hr, -1.0F),
      SCALAR_ROW(float, bsn_cn_retention_factor, 1.0F),
      SCALAR_ROW(int, bsn_uh_type, 1),
      SCALAR_ROW(float, bsn_uh_gamma_alpha, 1.0F),
      SCALAR_ROW(int, pst_used_count, 1),
      SCALAR_ROW(int, run_humidity_first_read, 1),
      SCALAR_ROW(int, run_solar_first_read, 1),
      SCALAR_ROW(int, run_wind_first_read, 1),
      SCALAR_ROW(int, run_pet_first_read, 1),
      // Sizes the allocation sets, and those the initialisers set back.
      SIZE_ROW(hydrograph_var_count, 33),
      SIZE_ROW(hru_output_var_count, 78),
      SIZE_ROW(reach_output_var_count, 62),
      SIZE_ROW(subbasin_output_var_count, 22),
      SIZE_ROW(basin_summary_var_count, 113),
      SIZE_ROW(channel_slots, 5),
      SIZE_ROW(max_mgt_ops, 1),
      SIZE_ROW(max_rotation_plantings, 1),
      SIZE_ROW(steps_per_day, 0),
  };
  return rows;
}

TEST(InitialState, EveryValueIsZeroOrBlankExceptTheListedStartValues) {
  const auto s = allocated_state(small_basin());

  std::set<std::string_view> listed;
  for (const StartValue& row : nonzero_start_values()) {
    listed.insert(row.name);
    EXPECT_EQ(row.check(*s), "") << row.name;
  }

  // The rule for everything else, arrays and scalars alike, whatever the pre-pass left.
  int arrays = 0;
  s->for_each_array([&](std::string_view name, const auto& a, bool) {
    ++arrays;
    if (listed.count(name) || !a.allocated() || a.size() == 0) return;
    EXPECT_EQ(every_element(a, typename std::decay_t<decltype(a)>::value_type()), "") << name;
  });
  EXPECT_GT(arrays, 0);
#define ZELM_SCALAR(T, name, init) \
  if (!listed.count(#name)) {            \
    EXPECT_EQ(equals(s->name, T()), "") << #name; \
  }
#include "state/decl/scalars.def"
#undef ZELM_SCALAR
}

TEST(InitialState, ArraysKeepTheExtentsTheCountsGaveThemWhenTheSizesAreSetBack) {
  const struct {
    const char* what;
    int max_mgt_ops, max_rotation_plantings, steps_per_day;
  } cases[] = {
      {"no HRU line read", 0, 1, 2},
      {"no sub-daily step", 4, 2, 2},
      {"hourly steps", 9, 3, 25},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ModelDimensions d = small_basin();
    d.max_mgt_ops = c.max_mgt_ops;
    d.max_rotation_plantings = c.max_rotation_plantings;
    d.steps_per_day = c.steps_per_day;
    const auto s = allocated_state(d);

    // The run itself sees one operation and one planting maximum, and no sub-daily step
    // until the master control file sets one.
    EXPECT_EQ(s->dim.max_mgt_ops, 1);
    EXPECT_EQ(s->dim.max_rotation_plantings, 1);
    EXPECT_EQ(s->dim.steps_per_day, 0);

    EXPECT_EQ(s->ops_code.count(1), c.max_mgt_ops);
    EXPECT_EQ(s->ops_code.count(2), 3);
    EXPECT_EQ(s->ops_code.size(), static_cast<std::size_t>(c.max_mgt_ops * 3));
    EXPECT_EQ(s->hru_crop_slot_plant.count(1), c.max_rotation_plantings);
    EXPECT_EQ(every_element(s->hru_crop_slot_plant, 1), "");
    EXPECT_EQ(s->hru_step_precip.count(1), c.steps_per_day);
    EXPECT_EQ(s->sub_bmp_dry_hours.upper(2), c.steps_per_day);
    EXPECT_EQ(every_element(s->sub_bmp_dry_hours, 100.0F), "");
  }
}

// Dimensions far beyond any memory: every HRU array alone is 8 GB, every layer array 800 GB.
ModelDimensions huge_basin() {
  ModelDimensions d = small_basin();
  d.hru_count = 2000000000;
  d.layer_slots = 100;
  return d;
}

TEST(InitialState, AStoreThatCannotBeHadEndsInOutOfMemoryBeforeAnyArrayExists) {
  auto s = std::make_unique<State>();
  s->dim = huge_basin();
  EXPECT_THROW(allocate_model_arrays(*s), OutOfMemory);
  bool any = false;
  s->for_each_array([&](std::string_view, const auto& a, bool) { any = any || a.allocated(); });
  EXPECT_FALSE(any);
}

TEST(InitialState, AnArrayWhoseSizeInBytesCannotBeRepresentedIsOutOfMemory) {
  Array<float, 3> reals;
  EXPECT_THROW(reals.allocate("reals", {Extent(2000000000), Extent(2000000000), Extent(2000000000)}),
               OutOfMemory);
  // Elements that fit in a size_t while their bytes do not.
  Array<Text240, 2> names;
  EXPECT_THROW(names.allocate("names", {Extent(2000000000), Extent(2000000000)}), OutOfMemory);
  // An empty dimension makes the product 0, however large the others are.
  Array<float, 3> empty;
  empty.allocate("empty", {Extent(2000000000), Extent(0), Extent(2000000000)});
  EXPECT_EQ(empty.size(), 0u);
}

TEST(InitialState, TheRunPrintsTheOutOfMemoryErrorAndEndsWithANonZeroStatus) {
  auto s = std::make_unique<State>();
  RunOperations ops;
  ops.count_model_dimensions = [](State& st) { st.dim = huge_basin(); };
  bool master_read = false;
  ops.read_master_control_file = [&](State&) { master_read = true; };
  s->files.capture_console();
  EXPECT_NE(run_program(*s, ops), 0);
  const std::string& out = s->files.console().text();
  EXPECT_NE(out.find("Out of memory"), std::string::npos) << out;
  EXPECT_EQ(out.find("Execution successfully completed"), std::string::npos);
  EXPECT_FALSE(master_read);
}

}  // namespace
}  // namespace zelm
