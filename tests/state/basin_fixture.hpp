/*
 * Builds complete input sets for the counting tests as text and runs the count on them. The small
 * functions below each return the text of a line or a file; TempDir puts that text on disk, and
 * count_in passes the directory to count_model_dimensions. Files refer to each other by name, so
 * the default names in MasterFile, HruLine and write_minimal_basin have to agree. A test usually
 * starts from the minimal basin and then overwrites or removes single files before counting.
 */
#pragma once
// Small input files for the tests of the counting pre-pass, written into a directory of
// the test's own, in the fixed layouts the program reads.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "state/count_dimensions.hpp"
#include "state/state.hpp"

namespace zelm::test {

// A directory of the running test's own, removed with the object.
class TempDir {
 public:
  // Needs a running test, because current_test_info() returns null outside one. The process id
  // keeps parallel runs apart, and the counter keeps apart several directories within one test.
  TempDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("zelm_") + info->test_suite_name() + "_" + info->name() + "_" +
                       std::to_string(::getpid()) + "_" + std::to_string(++counter());
    // Names of parameterized tests contain slashes, which would turn the name into nested
    // directories.
    for (char& c : name)
      if (c == '/') c = '_';
    path_ = std::filesystem::temp_directory_path() / name;
    // A directory left by an earlier process that had the same id is emptied first, so no old file
    // is counted.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    // The overload with an error code does not throw on a file system error, which would end the
    // program if it left a destructor.
    std::filesystem::remove_all(path_, ec);
  }
  // A copy would share the path, and whichever object went first would delete the files of the
  // other.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::string path() const { return path_.string(); }
  void write(const std::string& name, const std::string& text) const {
    // Replaces a file of the same name. Binary mode keeps line ends as written, and the temporary
    // stream is closed at the end of the statement, so the file can be read at once.
    std::ofstream(path_ / name, std::ios::binary) << text;
  }
  // Removing a file that does not exist is no error; std::filesystem::remove just returns false.
  void remove(const std::string& name) const { std::filesystem::remove(path_ / name); }

 private:
  static int& counter() {
    static int n = 0;
    return n;
  }
  std::filesystem::path path_;
};

// Text beyond 511 characters is cut off by snprintf. The arguments go through C varargs, so
// strings must be passed with c_str().
inline std::string format(const char* fmt, auto... args) {
  char buf[512];
  std::snprintf(buf, sizeof buf, fmt, args...);
  return buf;
}

// n lines that hold a label and no value.
inline std::string filler_lines(int n, const char* label = "title") {
  std::string s;
  for (int k = 0; k < n; ++k) s += std::string(label) + "\n";
  return s;
}

inline std::string value_line(int value, const char* label = "| value") {
  // The number ends in column 14 and the label starts in column 19.
  return format("%14d    %s\n", value, label);
}

// "file.cio": every line the pre-pass reads, the rest filler; `lines` cuts the file short,
// `raw` replaces whole lines by number.
struct MasterFile {
  std::string configuration = "basin.fig";
  int years = 1;
  int step_minutes = 0;
  int precip_files = 0, precip_gauges = 0, precip_per_file = 0;
  int tmp_files = 0, tmp_gauges = 0, tmp_per_file = 0;
  int solar_gauges = 0, humidity_gauges = 0, wind_gauges = 0;
  std::string basin = "basin.bsn";
  std::string plant = "plant.dat", tillage = "till.dat", pesticide = "pest.dat",
              fertilizer = "fert.dat", urban = "urban.dat";
  std::string septic;
  int lines = 85;
  std::map<int, std::string> raw;

  std::string text() const {
    std::map<int, std::string> line;
    for (int k = 1; k <= 85; ++k) line[k] = "title line";
    line[7] = configuration;
    line[8] = value_line(years, "| NBYR");
    line[15] = value_line(step_minutes, "| IDT");
    line[18] = value_line(precip_files, "| NRGAGE");
    line[19] = value_line(precip_gauges, "| NRTOT");
    line[20] = value_line(precip_per_file, "| NRGFIL");
    line[22] = value_line(tmp_files, "| NTGAGE");
    line[23] = value_line(tmp_gauges, "| NTTOT");
    line[24] = value_line(tmp_per_file, "| NTGFIL");
    line[26] = value_line(solar_gauges, "| NSTOT");
    line[28] = value_line(humidity_gauges, "| NHTOT");
    line[30] = value_line(wind_gauges, "| NWTOT");
    line[47] = basin;
    line[49] = plant;
    line[50] = tillage;
    line[51] = pesticide;
    line[52] = fertilizer;
    line[53] = urban;
    line[78] = septic;
    for (const auto& [k, text] : raw) line[k] = text;
    std::string s;
    for (int k = 1; k <= lines; ++k) {
      std::string t = line[k];
      // value_line ends in a line break while plain names do not. Dropping one here gives each
      // entry exactly one line, so the numbering holds.
      if (!t.empty() && t.back() == '\n') t.pop_back();
      s += t + "\n";
    }
    return s;
  }
};

// The basin parameter file up to line 18 and a little beyond.
inline std::string basin_file(const std::string& option_line) {
  return filler_lines(17) + option_line + "\n" + filler_lines(5, "      0.000    | more values");
}
inline std::string basin_file(int option) { return basin_file(value_line(option, "| IEVENT")); }

struct Command {
  Command(int c, int s, int n = 0, std::string f = "") : code(c), slot(s), inum1(n), file(std::move(f)) {}
  int code;
  int slot;
  int inum1;
  std::string file;  // the name on the line that follows, when the code has one
};

inline std::string command_record(int code, int slot, int inum1, int inum2 = 0) {
  // After ten columns of text come five numbers of six columns each: code in 11-16, slot in 17-22,
  // inum1 in 23-28, inum2 in 29-34.
  return format(" %-9s%6d%6d%6d%6d%6d\n", "command", code, slot, inum1, inum2, 0);
}

// The configuration file; codes that take a further line get one, naming `file`.
inline std::string configuration_file(const std::vector<Command>& commands, bool closed = true) {
  std::string s = "* configuration of the test basin\n";
  for (const Command& c : commands) {
    s += command_record(c.code, c.slot, c.inum1);
    // The listed codes get the further line even when `file` is empty, so the records after it
    // stay in step.
    switch (c.code) {
      case 1: case 2: case 3: case 4: case 6: case 7: case 8: case 9: case 10: case 11: case 13:
      case 14: case 17:
        s += format("          %-13s%-13s\n", c.file.c_str(), "");
        break;
      default:
        break;
    }
  }
  // A record with code 0 ends the list; closed = false leaves it out, giving a file that simply
  // stops.
  if (closed) s += command_record(0, 0, 0);
  return s;
}

struct HruLine {
  std::string management = "h1.mgt";
  std::string soil = "h1.sol";
  std::string chemistry = "h1.chm";
  int routing = 0;
  std::string practices = "";  // columns 66-78
};

inline std::string hru_line(const HruLine& h) {
  // Six names of 13 columns fill columns 1 to 78: soil is in 27-39, for instance, and practices in
  // 66-78. A longer name is not cut and shifts the fields after it.
  std::string s = format("%-13s%-13s%-13s%-13s%-13s%-13s", "h1.hru", h.management.c_str(), h.soil.c_str(),
                         h.chemistry.c_str(), "h1.gw", h.practices.c_str());
  // Pads to column 104 so that routing lands in 105-110. The names must not exceed 104 characters
  // together, since the subtraction is unsigned.
  s += std::string(104 - s.size(), ' ');
  s += format("%6d\n", h.routing);
  return s;
}

inline std::string subbasin_file(int hru_count, const std::vector<HruLine>& hrus) {
  std::string s = filler_lines(52, "      0.000    | subbasin value");
  s += value_line(hru_count, "| HRUTOT");
  s += filler_lines(8, "HRU: General");
  for (const HruLine& h : hrus) s += hru_line(h);
  return s;
}

// The soil file's depth row after seven lines, then the other layer rows.
inline std::string soil_file(const std::vector<double>& depths) {
  std::string s = filler_lines(7, " soil header");
  std::string row = format("%-27s", " Depth                [mm]:");
  // Each depth takes 12 columns after the 27 of the label, so the first is in 28-39 and the second
  // in 40-51.
  for (double z : depths) row += format("%12.3f", z);
  s += row + "\n";
  for (int k = 9; k <= 18; ++k) s += format("%-27s%12.2f\n", " layer row", 1.0);
  return s;
}

// An operation line with its code in columns 17-18 and integer parameter 1 in columns 20-23.
inline std::string operation_line(int code, int number = 0, int month = 5, int day = 1) {
  return format(" %2d %2d %8.3f %2d %4d\n", month, day, 0.0, code, number);
}

// A practice file: its title, then one dated line per practice code.
inline std::string practice_file(const std::vector<int>& codes) {
  std::string s = "Conservation practices\n";
  for (int code : codes) s += format(" %2d %2d     %4d %2d\n", 5, 1, 2001, code);
  return s;
}

// The operations follow 30 header lines and must bring their own line breaks, as operation_line
// does.
inline std::string management_file(const std::vector<std::string>& operations) {
  std::string s = filler_lines(30, "      0    | header");
  for (const std::string& op : operations) s += op;
  return s;
}

inline std::string chemistry_file(const std::vector<int>& pesticides) {
  std::string s = filler_lines(3, " chemistry title");
  for (int k = 4; k <= 8; ++k) s += format("%-27s%12.2f\n", " layer row", 0.0);
  s += filler_lines(3, " pesticide title");
  for (int p : pesticides) s += format("%5d%10.2f%10.2f%10.2f\n", p, 0.0, 1.0, 0.0);
  return s;
}

// One-line databases: the record number right-aligned in `width` columns, then text.
inline std::string one_line_database(const std::vector<int>& numbers, int width) {
  std::string s;
  // The asterisk takes the field width from the argument before the number: width 4 and record 1
  // give three blanks and a 1.
  for (int n : numbers) s += format("%*d %s\n", width, n, "record");
  return s;
}

inline std::string plant_database(const std::vector<int>& numbers) {
  std::string s;
  for (int n : numbers) {
    // Each plant record takes five lines, with the number in the first four columns of the first.
    s += format("%4d  PLNT  5\n", n);
    s += "  30.00  0.50  3.00  0.15  0.05  0.50  0.95  0.70  2.00  1.50\n";
    s += "  25.00  8.00  0.02  0.003 0.05  0.02  0.01  0.006 0.003 0.002\n";
    s += "   0.20  0.20  0.006 4.00  0.75  8.00 660.0 40.00  0.05  0.75\n";
    s += "   0.000    0   0.000   0.000   0.000   0.000   0.000\n";
  }
  return s;
}

inline std::string urban_database(const std::vector<int>& numbers) {
  std::string s;
  for (int n : numbers) {
    s += format("%3d URBN %-56s%8.3f%8.3f\n", n, "urban land", 0.5, 0.4);
    s += format("    %8.3f%8.3f%8.3f%8.3f\n", 0.2, 0.18, 200.0, 1.0);
  }
  return s;
}

inline std::string septic_database(const std::vector<int>& numbers) {
  std::string s = filler_lines(4, " septic title");
  for (int n : numbers) {
    s += format("%3d SEPT %-70s%4d\n", n, "septic effluent", 0);
    s += format("    %8.3f%8.3f\n", 0.2, 100.0);
    s += format("    %8.3f%11.1f\n", 1.0, 0.0);
  }
  return s;
}

// A complete small basin: one subbasin with one HRU, every database with record 1.
inline void write_minimal_basin(const TempDir& dir, const MasterFile& master = MasterFile()) {
  // Even if master names other files, the ones below keep the default names. The HRU line also
  // mentions h1.hru and h1.gw, which are not written here.
  dir.write("file.cio", master.text());
  dir.write("basin.bsn", basin_file(0));
  dir.write("plant.dat", plant_database({1}));
  dir.write("till.dat", one_line_database({1}, 4));
  dir.write("pest.dat", one_line_database({1}, 3));
  dir.write("fert.dat", one_line_database({1}, 4));
  dir.write("urban.dat", urban_database({1}));
  dir.write("basin.fig", configuration_file({{1, 1, 1, "sub1.sub"}}));
  dir.write("sub1.sub", subbasin_file(1, {HruLine()}));
  dir.write("h1.sol", soil_file({300.0, 1000.0}));
  dir.write("h1.mgt", management_file({}));
  dir.write("h1.chm", chemistry_file({}));
}

// The directory must be filled before the call. An exception from the count passes through to the
// test, and the returned store has been counted but not allocated here.
inline std::unique_ptr<State> count_in(const TempDir& dir) {
  auto s = std::make_unique<State>();
  count_model_dimensions(*s, dir.path());
  return s;
}

}  // namespace zelm::test
