#pragma once
// The entity counts that size every array of the state store.

namespace zelm {

struct ModelDimensions {
  int subbasin_count = 0;
  int hru_count = 0;
  int reach_count = 0;          // route commands + 1
  int reservoir_count = 0;
  int hru_group_count = 0;
  int hydrograph_count = 0;     // hydrograph slots
  int subdaily_record_count = 0;
  int monthly_record_count = 0;
  int annual_record_count = 0;
  int daily_record_count = 0;
  int constant_record_count = 0;
  int dated_file_count = 0;
  int year_slots = 0;           // simulated years + 2
  int steps_per_day = 0;        // sub-daily step slots while sizing; the run's step count after the settings
  int max_gauges = 0;
  int plant_max_id = 0;
  int tillage_max_id = 0;
  int pesticide_max_id = 0;
  int fertilizer_max_id = 0;
  int urban_max_id = 0;
  int septic_type_max_id = 0;   // 0 when no septic database is named
  int layer_slots = 0;          // deepest profile + 4
  int max_mgt_ops = 0;
  int max_rotation_plantings = 0;
  int max_practice_lines = 0;   // practice lines of the longest practice file; the tables hold at least 20
  int pesticide_use_count = 0;  // pesticides flagged + 1
  // Fixed sizes, set when the allocation begins.
  int hydrograph_var_count = 0;       // 33
  int hru_output_var_count = 0;       // 78
  int reach_output_var_count = 0;     // 62
  int subbasin_output_var_count = 0;  // 22
  int basin_summary_var_count = 0;    // 113
  // Derived when the allocation begins.
  int channel_slots = 0;  // larger of subbasin_count and reach_count, + 1
};

}  // namespace zelm
