// Irrigation from the aquifers of a subbasin or from outside the watershed: what reaches the
// field and what the supplying aquifers lose.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "crop/management.hpp"
#include "crop/plant_day.hpp"
#include "state/clock.hpp"
#include "../support/small_store.hpp"

namespace zelm {
namespace {

constexpr int field_hru = 3;

// HRUs 1 (10 ha) and 2 (30 ha) in subbasin 1 hold 50 and 20 mm in their shallow aquifers and
// 100 and 40 mm in their deep ones: 11000 and 22000 m3. HRU 3 (20 ha, in subbasin 2) is
// irrigated; its profile holds 120 mm of available water and 70 mm now.
std::unique_ptr<State> farm() {
  ModelDimensions d = testing::unit_dimensions();
  d.hru_count = 3;
  d.subbasin_count = 2;
  d.max_mgt_ops = 2;
  auto s = testing::allocated_store(d);
  fill_month_cum_days(*s);
  s->hru_total = 3;
  s->current_hru = field_hru;
  const float area[] = {10.0f, 30.0f, 20.0f};
  const int sub[] = {1, 1, 2};
  for (int i = 1; i <= 3; ++i) {
    s->hru_area_ha(i) = area[i - 1];
    s->hru_subbasin(i) = sub[i - 1];
  }
  // Numbered by subbasin, as the subbasin reader numbers them.
  s->sub_first_hru(1) = 1;
  s->sub_hru_count(1) = 2;
  s->sub_first_hru(2) = 3;
  s->sub_hru_count(2) = 1;
  s->hru_sa_st(1) = 50.0f;
  s->hru_sa_st(2) = 20.0f;
  s->hru_da_st(1) = 100.0f;
  s->hru_da_st(2) = 40.0f;
  s->hru_sa_st(3) = 500.0f;  // its own aquifer is not the source
  s->hru_fc_mm(field_hru) = 120.0f;
  s->sol_sw(field_hru) = 70.0f;
  s->hru_water_stress_factor(field_hru) = 1.0f;
  s->hru_id_sub_text(field_hru) = std::string("00002");
  s->hru_id_seq_text(field_hru) = std::string("0001");
  s->calendar_year = 2002;
  s->day_of_year = 200;
  set_month_from_day(*s);
  s->year_index = 2;
  s->run_skip_years = 1;
  s->run_print_mgt = 1;
  s->files.open_memory_output(FileRole::output_mgt, 0, "output.mgt");
  return s;
}

std::vector<std::string> log_lines(State& s) {
  std::vector<std::string> lines;
  std::istringstream in(s.files.output(FileRole::output_mgt).text());
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Water withdrawn today from the aquifers of subbasin 1, m3.
float withdrawn_m3(const State& s, bool deep = false) {
  float v = 0.0f;
  for (int i = 1; i <= 2; ++i) v += (deep ? s.hru_da_irr(i) : s.hru_sa_irr(i)) * s.hru_area_ha(i) * 10.0f;
  return v;
}
float stored_m3(const State& s, bool deep = false) {
  float v = 0.0f;
  for (int i = 1; i <= 2; ++i) v += (deep ? s.hru_da_st(i) : s.hru_sa_st(i)) * s.hru_area_ha(i) * 10.0f;
  return v;
}

// A scheduled irrigation (operation 2) from `source` of subbasin 1.
void irrigation_operation(State& s, int source, float amount, float factor, float runoff_share = 0.0f) {
  s.hru_op_count(field_hru) = 2;
  s.hru_next_op(field_hru) = 1;
  s.ops_code(1, field_hru) = 2;
  s.ops_param2(1, field_hru) = source;
  s.ops_param10(1, field_hru) = 1.0f;
  s.ops_param4(1, field_hru) = amount;
  s.ops_param6(1, field_hru) = factor;
  s.ops_param7(1, field_hru) = runoff_share;
  s.ops_code(2, field_hru) = 17;
  perform_scheduled_operation(s);
}

TEST(IrrigationOperation, AppliesWhatTheSourceAllowsAndTakesItOverTheFactor) {
  struct Case {
    const char* what;
    int source;
    float amount, factor, pothole;
    float applied;  // mm over the field
    float taken;    // m3 from the source
  };
  const std::vector<Case> cases = {
      {"the amount asked", 3, 30.0f, 1.0f, 0.0f, 30.0f, 6000.0f},
      {"a factor of 2 halves the water taken", 3, 30.0f, 2.0f, 0.0f, 30.0f, 3000.0f},
      {"a factor of 0.5 allows half the aquifer, all of which is taken", 3, 100.0f, 0.5f, 0.0f, 27.5f, 11000.0f},
      {"the profile's capacity at most", 4, 500.0f, 2.0f, 0.0f, 120.0f, 12000.0f},
      {"no amount fills the profile's capacity", 4, 0.0f, 2.0f, 0.0f, 120.0f, 12000.0f},
      {"no amount, but less water than the capacity", 4, 0.0f, 1.0f, 0.0f, 110.0f, 22000.0f},
      {"a pothole takes the depth itself", 3, 30.0f, 2.0f, 0.5f, 30.0f, 6000.0f},
      {"from outside the watershed, no amount fills the profile", 5, 0.0f, 1.0f, 0.0f, 120.0f, 0.0f},
      {"an unknown source gives nothing", 6, 30.0f, 1.0f, 0.0f, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto s = farm();
    s->pot_drain_frac(field_hru) = c.pothole;
    const bool deep = c.source == 4;
    const float before = stored_m3(*s, deep);
    irrigation_operation(*s, c.source, c.amount, c.factor, 0.25f);
    const float into_pothole = s->pot_volume_mm(field_hru);
    const float on_field = s->hru_irr_mm(field_hru) + s->hru_irr_runoff(field_hru);
    EXPECT_NEAR(into_pothole + on_field, c.applied, 1e-4f);
    if (c.pothole > 0.0f) {
      EXPECT_EQ(on_field, 0.0f);
    } else {
      EXPECT_NEAR(s->hru_irr_runoff(field_hru), 0.25f * c.applied, 1e-4f);
    }
    // What the aquifers lose is what they book as withdrawn, spread by the water each holds.
    EXPECT_NEAR(withdrawn_m3(*s, deep), c.taken, 1e-3f * c.taken + 1e-3f);
    EXPECT_NEAR(before - stored_m3(*s, deep), c.taken, 1e-3f * c.taken + 1e-3f);
    if (c.taken > 0.0f) {
      const float held1 = deep ? 10000.0f : 5000.0f;
      EXPECT_NEAR((deep ? s->hru_da_irr(1) : s->hru_sa_irr(1)) * 100.0f / c.taken, held1 / before, 1e-4f);
    }
    EXPECT_EQ(s->hru_sa_st(3), 500.0f);
    EXPECT_EQ(s->hru_irr_counter(field_hru), c.applied > 0.0f ? 1 : 0);
    EXPECT_EQ(s->irrsc(field_hru), c.source);
    EXPECT_EQ(s->irrno(field_hru), 1);
    const auto lines = log_lines(*s);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].substr(43, 15), "       IRRIGATE");
  }
}

TEST(IrrigationOperation, AnEmptyShallowAquiferAppliesNothing) {
  auto s = farm();
  s->hru_sa_st(1) = 0.0f;
  s->hru_sa_st(2) = 5e-7f;  // counted as empty
  irrigation_operation(*s, 3, 30.0f, 1.0f);
  EXPECT_EQ(s->hru_irr_mm(field_hru), 0.0f);
  EXPECT_EQ(s->hru_irr_counter(field_hru), 0);
  EXPECT_EQ(s->hru_sa_st(2), 0.0f);
  EXPECT_EQ(withdrawn_m3(*s), 0.0f);
}

TEST(IrrigationOperation, ASmallSupplyingHruGivesItsShare) {
  // HRU 1 of 0.05 ha holds 25 m3 and HRU 2 6000 m3: 30 mm over the 20 ha field, 6000 m3, is
  // drawn 25 / 6025 from HRU 1 (49.79253 mm of its 50) and 6000 / 6025 from HRU 2 (19.91701 mm).
  auto s = farm();
  s->hru_area_ha(1) = 0.05f;
  irrigation_operation(*s, 3, 30.0f, 1.0f);
  EXPECT_NEAR(s->hru_irr_mm(field_hru), 30.0f, 1e-4f);
  EXPECT_NEAR(s->hru_sa_irr(1), 49.79253f, 1e-3f);
  EXPECT_NEAR(s->hru_sa_irr(2), 19.91701f, 1e-4f);
  EXPECT_NEAR(withdrawn_m3(*s), 6000.0f, 0.01f);
}

// Automatic irrigation set up by operation 10 from `source` of subbasin 1.
std::unique_ptr<State> auto_irrigated(int source, int type, float trigger) {
  auto s = farm();
  s->irrsc(field_hru) = 3;
  s->hru_auto_irr_source(field_hru) = source;
  s->hru_auto_irr_source_no(field_hru) = 1;
  s->hru_auto_irr_trigger_type(field_hru) = type;
  s->hru_auto_irr_trigger(field_hru) = trigger;
  s->hru_auto_irr_max(field_hru) = 25.4f;
  s->hru_auto_irr_runoff_frac(field_hru) = 0.25f;
  s->hru_auto_irr_eff(field_hru) = 1.0f;
  return s;
}

TEST(AutoIrrigation, IrrigatesOnlyPastItsTrigger) {
  struct Case {
    int type;
    float trigger, stress;
    bool irrigates;
  };
  // The profile misses 50 mm of its capacity.
  for (const Case c : {Case{1, 0.8f, 0.8f, false}, {1, 0.8f, 0.79f, true}, {1, 0.8f, 1.0f, false},
                       {2, 50.0f, 1.0f, false}, {2, 49.9f, 1.0f, true}, {3, 0.9f, 0.0f, false}}) {
    SCOPED_TRACE("type " + std::to_string(c.type) + " trigger " + std::to_string(c.trigger));
    auto s = auto_irrigated(5, c.type, c.trigger);
    s->hru_auto_irr_source_no(field_hru) = 9;
    s->hru_water_stress_factor(field_hru) = c.stress;
    apply_auto_irrigation(*s);
    EXPECT_EQ(s->irrsc(field_hru), 5);  // the settings are taken whether it irrigates or not
    EXPECT_EQ(s->irrno(field_hru), 9);
    EXPECT_FLOAT_EQ(s->hru_irr_mm(field_hru) + s->hru_irr_runoff(field_hru), c.irrigates ? 25.4f : 0.0f);
    EXPECT_EQ(log_lines(*s).size(), c.irrigates ? 1u : 0u);
  }
}

TEST(AutoIrrigation, WithdrawsTheInfiltratingWaterOverEachSuppliersEfficiency) {
  struct Case {
    const char* what;
    int source;
    float eff1, eff2;
  };
  for (const Case& c : {Case{"full efficiency", 3, 1.0f, 1.0f}, {"below 1", 3, 0.8f, 0.8f},
                        {"each its own; never set up counts as 1", 3, 0.5f, 0.0f}, {"deep", 4, 0.6f, 0.9f}}) {
    SCOPED_TRACE(c.what);
    auto s = auto_irrigated(c.source, 1, 0.9f);
    s->hru_water_stress_factor(field_hru) = 0.5f;
    s->hru_auto_irr_eff(1) = c.eff1;
    s->hru_auto_irr_eff(2) = c.eff2;
    const bool deep = c.source == 4;
    const float before = stored_m3(*s, deep);
    apply_auto_irrigation(*s);
    // 25.4 mm, a quarter of which runs off: 19.05 mm infiltrate, 3810 m3.
    EXPECT_FLOAT_EQ(s->hru_irr_mm(field_hru), 19.05f);
    const float v = 19.05f * 200.0f;
    const float held1 = deep ? 1000.0f : 500.0f, held2 = deep ? 1200.0f : 600.0f;
    const float e1 = c.eff1 > 0.0f ? c.eff1 : 1.0f, e2 = c.eff2 > 0.0f ? c.eff2 : 1.0f;
    const float expected = v * held1 / (held1 + held2) / e1 + v * held2 / (held1 + held2) / e2;
    EXPECT_NEAR(withdrawn_m3(*s, deep), expected, 1e-3f * expected);
    EXPECT_NEAR(before - stored_m3(*s, deep), expected, 1e-3f * expected);
    if (c.eff1 < 1.0f) {
      EXPECT_GT(withdrawn_m3(*s, deep), v);
    }
    const auto lines = log_lines(*s);
    ASSERT_EQ(lines.size(), 1u);
    const std::string& r = lines[0];
    EXPECT_EQ(r.substr(43, 15), "        AUTOIRR");
    EXPECT_FLOAT_EQ(std::stof(r.substr(138, 10)), 19.05f);
    EXPECT_EQ(r.substr(148, 70), std::string(70, ' '));
    EXPECT_EQ(r.substr(218), "         " + std::to_string(c.source) + std::string(10, ' ') + "         1");
  }
}

TEST(AutoIrrigation, TheDepthIsLimitedByTheSourceAndAnAquiferGivesAtMostWhatItHolds) {
  // The shallow aquifers hold 55 mm over the field: the whole capacity if the limit allows.
  auto s = auto_irrigated(3, 1, 0.9f);
  s->hru_water_stress_factor(field_hru) = 0.5f;
  s->hru_auto_irr_max(field_hru) = 200.0f;
  s->hru_auto_irr_runoff_frac(field_hru) = 0.0f;
  s->hru_auto_irr_eff(1) = 0.1f;  // would need ten times its share
  s->hru_auto_irr_eff(2) = 1.0f;
  apply_auto_irrigation(*s);
  EXPECT_FLOAT_EQ(s->hru_irr_mm(field_hru), 55.0f);
  EXPECT_EQ(s->hru_sa_st(1), 0.0f);
  EXPECT_FLOAT_EQ(s->hru_sa_irr(1), 50.0f);  // only what it held
  EXPECT_NEAR(s->hru_sa_irr(2), 20.0f, 1e-4f);

  // Empty aquifers: no water, no record; the source is still taken.
  auto e = auto_irrigated(4, 1, 0.9f);
  e->hru_water_stress_factor(field_hru) = 0.5f;
  e->hru_da_st(1) = e->hru_da_st(2) = 0.0f;
  apply_auto_irrigation(*e);
  EXPECT_EQ(e->hru_irr_mm(field_hru), 0.0f);
  EXPECT_TRUE(log_lines(*e).empty());
  EXPECT_EQ(e->irrsc(field_hru), 4);
  EXPECT_EQ(e->hru_irr_counter(field_hru), 0);
}

}  // namespace
}  // namespace zelm
