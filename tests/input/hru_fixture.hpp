#pragma once
// A state store sized for the tests of the subbasin and HRU readers, and small builders of
// their files.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "../support/reading.hpp"
#include "../support/small_store.hpp"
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
  ModelDimensions d = unit_dimensions();
  d.subbasin_count = r.subbasins;
  d.hru_count = r.hrus;
  d.reach_count = r.subbasins + 1;
  d.hru_group_count = r.groups;
  d.hydrograph_count = r.hydrographs;
  d.plant_max_id = d.tillage_max_id = d.pesticide_max_id = d.fertilizer_max_id = d.urban_max_id = r.records;
  d.septic_type_max_id = 2;
  d.layer_slots = r.layer_slots;
  d.max_mgt_ops = r.operations;
  d.max_rotation_plantings = r.plantings;
  d.pesticide_use_count = r.pesticides_in_use;
  auto s = allocated_store(d);
  s->files.capture_console();
  s->current_subbasin = 1;
  s->current_hru = 1;
  return s;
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

// A soil file; every row holds one value per depth unless a test gives the row itself.
struct SoilFile {
  std::string group = "B";
  std::string root = "1600.00";
  std::vector<std::string> depths = {"300.00", "1000.00"};
  std::vector<std::string> rows[8];  // bulk density, AWC, Ksat, carbon, clay, silt, sand, rock
  std::string albedo = "0.14";
  int optional_rows = 3;

  std::string text() const {
    static const char* const fill[8] = {"1.40", "0.20", "10.00", "1.10", "20.00", "40.00", "40.00", "0.00"};
    std::string t = " Soil profile of a test\n";
    t += " Soil Name: TESTSOIL\n";
    t += " Soil Hydrologic Group: " + group + "\n";
    t += " Maximum rooting depth(mm):" + fields({root}, 13) + "\n";
    t += " Porosity fraction from which anions are excluded: 0.500\n";
    t += " Crack volume potential of soil: 0.250\n";
    t += " Texture\n";
    t += layer_row(depths);
    for (int r = 0; r < 8; ++r)
      t += layer_row(rows[r].empty() ? std::vector<std::string>(depths.size(), fill[r]) : rows[r]);
    t += layer_row({albedo});
    t += layer_row({"0.30"});
    for (int r = 0; r < optional_rows; ++r) t += layer_row(std::vector<std::string>(depths.size(), "0.00"));
    return t;
  }
};

// The 30 header lines of a management file.
struct ManagementHeader {
  std::string growing = "0", plant = "0", cn2 = "70.0", usle_p = "1.0", filter = "0.0";
  std::string urban_method = "0", urban_type = "0", irrsc = "0", irrno = "0";
  std::string drain_depth = "0.0", drain_time = "0.0", drain_lag = "0.0";

  std::string text() const {
    const std::vector<std::string> lines = {
        "7", "", growing, plant, "1.5", "900.0", "1500.0", "", "0.2", cn2, usle_p, "0.0", filter, "",
        urban_method, urban_type, "", irrsc, irrno, "0.0", "0.0", "0.0", "", drain_depth, drain_time, drain_lag,
        "", "", ""};
    return value_file(lines);
  }
};

using Months = std::array<float, 12>;

inline Months all_months(float v) {
  Months m;
  m.fill(v);
  return m;
}

// The 18 lines of a weather-generator station; each monthly row can be replaced.
struct Station {
  float lat = 40.0f, elev = 300.0f, years = 20.0f;
  Months rows[14] = {all_months(25),   all_months(10),  all_months(4),    all_months(3),   all_months(60),
                     all_months(8),    all_months(1.5f), all_months(0.2f), all_months(0.6f), all_months(8),
                     all_months(12),   all_months(15),  all_months(0.7f), all_months(3)};
  enum Row { tmx, tmn, tmx_sd, tmn_sd, precip, precip_sd, skew, p_wet_dry, p_wet_wet, wet_days, halfhr, solar, humidity, wind };

  std::string text() const {
    char buf[64];
    std::string t = "Station of a test\n";
    for (float v : {lat, elev, years}) {
      std::snprintf(buf, sizeof buf, "  value  = %7.2f\n", v);
      t += buf;
    }
    for (const Months& row : rows) {
      for (float v : row) {
        std::snprintf(buf, sizeof buf, "%6.2f", v);
        t += buf;
      }
      t += "\n";
    }
    return t;
  }
};

}  // namespace zelm::testing
