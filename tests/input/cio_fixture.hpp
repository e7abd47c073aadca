/*
 * Builds the text of a control file in memory and gives each test a directory on disk to put it
 * in. A default CioFile starts from a full set of lines; a test replaces some by number or cuts
 * the list short, then takes the joined result from text(). Nothing here saves that text, so the
 * test passes it to RunDir::write under the name it needs. small_state makes a store over the same
 * directory, which therefore has to exist first and outlast the store.
 */
#pragma once
// A "file.cio" for tests, built line by line in its 85-line layout, and a run directory.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../support/small_store.hpp"
#include "state/allocation.hpp"
#include "state/state.hpp"

namespace zelm::testing {

namespace fs = std::filesystem;

// Every line holds a valid value; a test changes the lines it is about.
class CioFile {
 public:
  CioFile() {
    lines_ = {
        "Master control file of a test basin",                 // 1
        "Run title:",                                          // 2
        "Title line one",                                      // 3
        "Title line two",                                      // 4
        "Title line three",                                    // 5
        "Configuration:",                                      // 6
        "fig.fig",                                             // 7
        "       1    | years simulated",                       // 8
        "    2000    | first calendar year",                   // 9
        "       0    | first day",                             // 10
        "       0    | last day",                              // 11
        "Weather:",                                            // 12
        "       0    | seed code",                             // 13
        "       2    | precipitation source",                  // 14
        "       0    | step minutes",                          // 15
        "       0    | rain distribution",                     // 16
        "   1.300    | exponent",                              // 17
        "       0    | precipitation files",                   // 18
        "       0    | precipitation gauges",                  // 19
        "       0    | gauges per file",                       // 20
        "       2    | temperature source",                    // 21
        "       0    | temperature files",                     // 22
        "       0    | temperature gauges",                    // 23
        "       0    | gauges per file",                       // 24
        "       2    | solar source",                          // 25
        "       0    | solar gauges",                          // 26
        "       2    | humidity source",                       // 27
        "       0    | humidity gauges",                       // 28
        "       2    | wind source",                           // 29
        "       0    | wind gauges",                           // 30
        "       0    | forecast year",                         // 31
        "       0    | forecast day",                          // 32
        "       0    | forecast passes",                       // 33
        "Precipitation files:",                                // 34
        "", "", "",                                            // 35-37
        "Temperature files:",                                  // 38
        "", "", "",                                            // 39-41
        "", "", "", "",                                        // 42-45
        "Basin:",                                              // 46
        "basins.bsn",                                          // 47
        "Databases:",                                          // 48
        "plant.dat", "till.dat", "pest.dat", "fert.dat", "urban.dat",  // 49-53
        "Special runs:",                                       // 54
        "       0    | variant",                               // 55
        "       0    | set-up only code",                      // 56
        "",                                                    // 57
        "Printing:",                                           // 58
        "       1    | print code",                            // 59
        "       0    | warm-up years",                         // 60
        "       0    | log flows",                             // 61
        "       0    | pesticide output",                      // 62
        "Selections:",                                         // 63
        "Reach columns:",                                      // 64
        zeros(20),                                             // 65
        "Subbasin columns:",                                   // 66
        zeros(15),                                             // 67
        "HRU columns:",                                        // 68
        zeros(20),                                             // 69
        "Printed HRUs:",                                       // 70
        zeros(20),                                             // 71
        "Optional settings:",                                  // 72
        "",                                                    // 73
        "       0    | sub-daily flows",                       // 74
        "       0    | soil water",                            // 75
        "       0    | soil nutrients",                        // 76
        "       0    | headwater sediment routing",            // 77
        "",                                                    // 78
        "       0    | binary",                                // 79
        "       0    | water quality",                         // 80
        "       0    | velocity and depth",                    // 81
        "       0    | snow bands",                            // 82
        "       0    | management log",                        // 83
        "       0    | ponds and potholes",                    // 84
        "       0    | calendar dates",                        // 85
    };
  }

  // Builds a row of n fields, each four characters wide with the digit in the last column and no
  // label behind them: zeros(20) gives 80 characters, zeros(15) gives 60.
  static std::string zeros(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "   0";
    return s;
  }
  // Puts the value ahead of a bar and a label, like the numeric default lines, but without lining
  // it up to their column: "5" becomes four spaces, 5, four spaces and the label.
  static std::string value(const std::string& v) { return "    " + v + "    | set by the test"; }

  // Takes the line number counted from 1 and returns the object, so changes can be chained on one
  // CioFile.
  CioFile& line(int number, std::string text) {
    // at() throws std::out_of_range for a number past the end, including lines already cut by
    // truncate(). Number 0 throws too, because -1 becomes a huge index in the cast.
    lines_.at(static_cast<std::size_t>(number - 1)) = std::move(text);
    return *this;
  }
  CioFile& set(int number, int v) { return line(number, value(std::to_string(v))); }
  // Keeps the first `n` lines only.
  CioFile& truncate(int n) {
    // An n above the current count would make resize append empty lines instead of cutting.
    lines_.resize(static_cast<std::size_t>(n));
    return *this;
  }

  // Ends every line with a newline, the last one too, so an empty entry becomes a blank line and
  // the line count of the file equals the size of the list.
  std::string text() const {
    std::string t;
    for (const auto& l : lines_) t += l + "\n";
    return t;
  }

 private:
  std::vector<std::string> lines_;
};

// A fresh directory that is removed with the object.
class RunDir {
 public:
  explicit RunDir(const std::string& tag) {
    // One counter shared by all RunDir objects of the process, so two with the same tag still get
    // different paths.
    static int serial = 0;
    // For tag "cio" in process 4321 the first directory is zelm_cio_4321_1. The process number
    // keeps test programs running at the same time apart.
    path_ = fs::temp_directory_path() /
            ("zelm_" + tag + "_" + std::to_string(::getpid()) + "_" + std::to_string(++serial));
    // Process numbers get reused, so a directory of this name may remain from a run that ended
    // before its destructor; clearing it makes sure the test starts empty.
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  // The object owns the directory with all its contents. Pass it by reference: a copy would hold
  // the same path and delete the directory when it goes out of scope.
  ~RunDir() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

  void write(const std::string& name, const std::string& text) const {
    // Replaces a file of the same name. The temporary stream closes at the end of this statement,
    // so the content can be read back as soon as write() returns. Binary mode keeps newlines as
    // given.
    std::ofstream(path_ / name, std::ios::binary) << text;
  }
  // Returns the whole file byte for byte. A missing file also gives an empty string, so use
  // exists() to tell it from an empty one.
  std::string read(const std::string& name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  bool exists(const std::string& name) const { return fs::exists(path_ / name); }
  // Lists the names directly inside the directory, without descending into subdirectories. The set
  // sorts them, since directory iteration has no fixed order, so a test can compare against a
  // literal set.
  std::set<std::string> files() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(path_)) names.insert(e.path().filename().string());
    return names;
  }

 private:
  fs::path path_;
};

// A state store sized for a small basin, reading and writing in `dir`.
inline std::unique_ptr<State> small_state(const RunDir& dir, int hrus = 3) {
  // The sizes must be final before allocated_store receives them; those not set here keep the
  // values from unit_dimensions().
  ModelDimensions d = unit_dimensions();
  d.hru_count = hrus;
  d.max_gauges = 40;
  return allocated_store(d, dir.path());
}

}  // namespace zelm::testing
