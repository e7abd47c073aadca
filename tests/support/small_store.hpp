#pragma once
// The small state stores the tests build: one of everything unless a test asks for more.
#include <filesystem>
#include <memory>

#include "state/allocation.hpp"
#include "state/model_dimensions.hpp"
#include "state/state.hpp"

namespace zelm::testing {

// One subbasin, HRU, reach, reservoir, group, hydrograph, gauge, record of every kind and
// database record; no dated files and no septic database. The members with a floor keep
// the smallest store a run can have: two extra year slots, the step slots 0..1, a
// one-layer profile + 4, and two plantings a rotation.
inline ModelDimensions unit_dimensions() {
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

// A store with every array created for `d`.
inline std::unique_ptr<State> allocated_store(const ModelDimensions& d) {
  auto s = std::make_unique<State>();
  s->dim = d;
  allocate_model_arrays(*s);
  return s;
}

// The same, its files found in `run_dir` and its console kept for the test to read.
inline std::unique_ptr<State> allocated_store(const ModelDimensions& d,
                                             const std::filesystem::path& run_dir) {
  auto s = allocated_store(d);
  s->files.set_directory(run_dir.string());
  s->files.capture_console();
  return s;
}

}  // namespace zelm::testing
