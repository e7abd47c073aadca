// The counts of the example basin that comes with the program.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "state/count_dimensions.hpp"
#include "state/state.hpp"

namespace zelm {
namespace {

TEST(ExampleBasin, CountsItsEntities) {
  auto s = std::make_unique<State>();
  count_model_dimensions(*s, std::string(ZELM_SOURCE_DIR) + "/examples/basin");
  const ModelDimensions& d = s->dim;
  EXPECT_EQ(d.subbasin_count, 3);
  EXPECT_EQ(d.hru_count, 7);
  EXPECT_EQ(d.reach_count, 4);  // three route commands + 1
  EXPECT_EQ(d.reservoir_count, 1);
  EXPECT_EQ(d.hru_group_count, 1);
  EXPECT_EQ(d.hydrograph_count, 14);  // 14 command records; largest slot 11 + one save + 1 is 13
  EXPECT_EQ(d.constant_record_count, 1);
  EXPECT_EQ(d.subdaily_record_count, 1);
  EXPECT_EQ(d.monthly_record_count, 1);
  EXPECT_EQ(d.annual_record_count, 1);
  EXPECT_EQ(d.daily_record_count, 1);
  EXPECT_EQ(d.dated_file_count, 0);
  EXPECT_EQ(d.year_slots, 5);
  EXPECT_EQ(d.steps_per_day, 25);  // 60-minute steps
  EXPECT_EQ(d.max_gauges, 2);      // two precipitation gauges in one file
  EXPECT_EQ(d.plant_max_id, 5);
  EXPECT_EQ(d.tillage_max_id, 6);
  EXPECT_EQ(d.pesticide_max_id, 3);
  EXPECT_EQ(d.fertilizer_max_id, 5);
  EXPECT_EQ(d.urban_max_id, 2);
  EXPECT_EQ(d.septic_type_max_id, 2);
  EXPECT_EQ(d.layer_slots, 9);              // the clay's five layers + 4
  EXPECT_EQ(d.max_mgt_ops, 15);             // fourteen operation lines of a rotation + 1
  EXPECT_EQ(d.max_rotation_plantings, 4);   // corn, wheat and soybean in one rotation
  EXPECT_EQ(d.pesticide_use_count, 3);      // atrazine sprayed and in a soil, glyphosate in a soil
  EXPECT_EQ(s->pst_referenced_flag(1), 1);
  EXPECT_EQ(s->pst_referenced_flag(2), 1);
  EXPECT_EQ(s->pst_referenced_flag(3), 0);
  EXPECT_EQ(s->landscape_routing_seen, 0);
}

}  // namespace
}  // namespace zelm
