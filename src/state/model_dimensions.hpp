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

// The smallest store a run can have: one subbasin, HRU, reach, reservoir, group, hydrograph,
// gauge, record of every kind and database record; no dated files and no septic database;
// two extra year slots, the step slots 0..1, a one-layer profile + 4, two plantings a
// rotation. Tests and benchmarks start from it and raise what they need.
inline ModelDimensions smallest_dimensions() {
  ModelDimensions d;
  d.subbasin_count = d.hru_count = d.reach_count = d.reservoir_count = 1;
  d.hru_group_count = d.hydrograph_count = 1;
  d.subdaily_record_count = d.monthly_record_count = d.annual_record_count = 1;
  d.daily_record_count = d.constant_record_count = 1;
  d.dated_file_count = 0;
  d.year_slots = 3;
  d.steps_per_day = 2;
  d.max_gauges = 1;
  d.plant_max_id = d.tillage_max_id = d.pesticide_max_id = d.fertilizer_max_id = d.urban_max_id = 1;
  d.septic_type_max_id = 0;
  d.layer_slots = 5;
  d.max_mgt_ops = 1;
  d.max_rotation_plantings = 2;
  d.pesticide_use_count = 1;
  return d;
}

}  // namespace zelm
