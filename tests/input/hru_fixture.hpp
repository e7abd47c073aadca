#pragma once
// A state store sized for the tests of the subbasin and HRU readers, and small builders of
// their files.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "io/errors.hpp"
#include "state/allocation.hpp"
#include "state/state.hpp"

namespace zelm::testing {

struct ReaderDims {
  int subbasins = 2;
  int hrus = 3;
  int layer_slots = 9;
  int operations = 12;
  int plantings = 4;
  int pesticides_in_use = 3;  // list positions, one more than the pesticides flagged
  int records = 5;            // highest record of every database
  int groups = 1;
  int hydrographs = 6;
};

inline std::unique_ptr<State> reader_state(const ReaderDims& r = {}) {
  auto s = std::make_unique<State>();
  ModelDimensions& d = s->dim;
  d.subbasin_count = r.subbasins;
  d.hru_count = r.hrus;
  d.reach_count = r.subbasins + 1;
  d.reservoir_count = 1;
  d.hru_group_count = r.groups;
  d.hydrograph_count = r.hydrographs;
  d.subdaily_record_count = d.monthly_record_count = d.annual_record_count = 1;
  d.daily_record_count = d.constant_record_count = 1;
  d.year_slots = 3;
  d.steps_per_day = 2;
  d.max_gauges = 1;
  d.plant_max_id = d.tillage_max_id = d.pesticide_max_id = d.fertilizer_max_id = d.urban_max_id = r.records;
  d.septic_type_max_id = 2;
  d.layer_slots = r.layer_slots;
  d.max_mgt_ops = r.operations;
  d.max_rotation_plantings = r.plantings;
  d.pesticide_use_count = r.pesticides_in_use;
  allocate_model_arrays(*s);
  s->files.capture_console();
  s->current_subbasin = 1;
  s->current_hru = 1;
  return s;
}

// Opens `text` in memory under the role and runs the reader on it.
inline void read_text(State& s, FileRole role, void (*reader)(State&), const std::string& text,
                      const char* name = "test.dat") {
  s.files.open_text_input(role, 0, name, text);
  reader(s);
}

// A free-format value line: the value, then a label.
inline std::string value(const std::string& v) { return "          " + v + "    | value\n"; }

// A file of value lines: a title, then one line per value (an empty entry is a text line).
inline std::string value_file(const std::vector<std::string>& values) {
  std::string t = "Title of the test file\n";
  for (const std::string& v : values) t += v.empty() ? std::string("Label line\n") : value(v);
  return t;
}

// Fields of `width` characters, right-aligned.
inline std::string fields(const std::vector<std::string>& values, int width) {
  std::string t;
  for (const std::string& v : values) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%*s", width, v.c_str());
    t += buf;
  }
  return t;
}

// A layer row: 27 columns of label, then 12 columns per layer.
inline std::string layer_row(const std::vector<std::string>& values) {
  return std::string(" Layer value row          :") + fields(values, 12) + "\n";
}

// The input error a call raises, or an empty error when it raises none.
template <class F>
InputError input_error_of(F&& call) {
  try {
    call();
  } catch (const InputError& e) {
    return e;
  }
  return InputError("", -1, "no error");
}

}  // namespace zelm::testing
