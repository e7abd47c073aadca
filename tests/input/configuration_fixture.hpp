#pragma once
// A state store and a run directory for the tests of the watershed configuration and the
// reach, reservoir, point-source and HRU group files, with builders of their lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "../support/reading.hpp"
#include "cio_fixture.hpp"
#include "input/startup_readers.hpp"
#include "io/errors.hpp"
#include "state/allocation.hpp"
#include "state/state.hpp"

namespace zelm::testing {

struct ConfigDims {
  int subbasins = 2;
  int hrus = 4;
  int reaches = 3;
  int reservoirs = 2;
  int groups = 3;
  int hydrographs = 12;
  int records = 2;  // of every record kind
  int years = 1;    // simulated years; two more year slots
  int steps = 24;
};

inline std::unique_ptr<State> config_state(const RunDir& dir, const ConfigDims& c = {}) {
  ModelDimensions d = unit_dimensions();
  d.subbasin_count = c.subbasins;
  d.hru_count = c.hrus;
  d.reach_count = c.reaches;
  d.reservoir_count = c.reservoirs;
  d.hru_group_count = c.groups;
  d.hydrograph_count = c.hydrographs;
  d.subdaily_record_count = d.monthly_record_count = d.annual_record_count = c.records;
  d.daily_record_count = d.constant_record_count = d.dated_file_count = c.records;
  d.year_slots = c.years + 2;
  d.steps_per_day = c.steps + 1;  // step slots; the run's step count is set after the allocation
  auto s = allocated_store(d, dir.path());
  s->dim.steps_per_day = c.steps;
  s->run_years = c.years;
  s->calendar_year = 2001;
  s->run_title = "Configuration test basin";
  s->run_precip_dist_code = 1;  // the subbasins' generators draw no skewed-normal amounts
  return s;
}

inline std::string printf_line(const char* fmt, auto... args) {
  char buf[256];
  std::snprintf(buf, sizeof buf, fmt, args...);
  return std::string(buf) + "\n";
}

// A command line of the standard layout; `rval` is the text of columns 41-46 and `flags` of 59-67.
struct Command {
  const char* name = "command";
  int icode = 0, ic = 0, inum1 = 0, inum2 = 0, inum3 = 0;
  const char* rval = "";
  int aux_code = 0, aux_number = 0;
  const char* flags = "";

  std::string line() const {
    return printf_line(" %-9s%6d%6d%6d%6d%6d%6s%9d%3d%s", name, icode, ic, inum1, inum2, inum3, rval, aux_code,
                       aux_number, flags);
  }
  // The alternate layout: inum3 in 5 columns, the real in 8 (no implied decimals), the code in 8.
  std::string alternate_line() const {
    return printf_line(" %-9s%6d%6d%6d%6d%5d%8s%8d", name, icode, ic, inum1, inum2, inum3, rval, aux_code);
  }
};

inline std::string names_line(const std::string& first, const std::string& second = "") {
  return printf_line("          %-13s%-13s", first.c_str(), second.c_str());
}

inline const std::string end_line = Command{"finish"}.line();

// A subbasin file without HRUs, with a weather-generator file of its own.
inline void write_subbasin(const RunDir& dir, const std::string& name, double area_km2, const std::string& wgn) {
  std::string t = "Subbasin of a configuration test\n";
  t += printf_line("%16.3f    | area, km2", area_km2);
  t += "climate\ngauges:\n";
  t += "           40.00    | latitude\n           200.0    | elevation\n";
  for (int k = 0; k < 5; ++k) t += "               1    | gauge\n";
  t += printf_line("%-13s   | generator file", wgn.c_str());
  t += "               1    | forecast region\nbands:\nelevations:\n\nfractions:\n\nsnow:\n\n";
  t += "             0.0    | lapse\n             0.0    | lapse\n             0.0    | snow\ntributary:\n";
  t += "             2.0    | length\n           0.010    | slope\n             3.0    | width\n";
  t += "             1.0    | conductivity\n           0.050    | roughness\nponds:\n\nwater use:\n\n";
  t += "Climate Change\n           330.0    | CO2\n";
  for (int k = 0; k < 8; ++k) t += "  adjustment:\n     0.0     0.0     0.0     0.0     0.0     0.0\n";
  t += "HRUs:\n               0    | number of HRUs\n";
  for (int k = 0; k < 8; ++k) t += "  header\n";
  dir.write(name, t);
  std::string g = "Generator statistics\n";
  for (int k = 0; k < 17; ++k) g += "\n";
  dir.write(wgn, g);
}

inline bool ends_with(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Writes the configuration and reads it.
inline void read_configuration(State& s, const RunDir& dir, const std::string& text) {
  dir.write("fig.fig", text);
  s.files.open_named_input(FileRole::configuration, 0, "fig.fig", {"file.cio", 7});
  read_watershed_configuration(s);
}

}  // namespace zelm::testing
