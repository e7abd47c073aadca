// The example basin's management log: every kind of application and irrigation its
// management files ask for, with their amounts, day by day.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "run/main_program.hpp"
#include "state/state.hpp"
#include "../support/test_directory.hpp"

namespace zelm {
namespace {

namespace fs = std::filesystem;

struct Record {
  std::string hru;  // subbasin and HRU within it, "00002 0002"
  int year = 0, day = 0;
  std::string label;
  std::string text;  // the record, with the continuous pesticide's 3 extra columns removed
};

std::string trimmed(std::string t) {
  t.erase(0, t.find_first_not_of(' '));
  t.erase(t.find_last_not_of(' ') + 1);
  return t;
}

std::vector<Record> read_log(const fs::path& file) {
  std::vector<Record> out;
  std::ifstream in(file);
  for (std::string l; std::getline(in, l);) {
    if (l.size() < 58 || !std::isdigit(static_cast<unsigned char>(l[0]))) continue;
    // The continuous pesticide writes the HRU number in 7 columns.
    if (l.size() > 61 && trimmed(l.substr(46, 15)) == "CONT PEST") l.erase(6, 3);
    Record r;
    r.hru = l.substr(0, 10);
    r.year = std::stoi(l.substr(10, 6));
    r.day = std::stoi(l.substr(22, 6));
    r.label = trimmed(l.substr(43, 15));
    r.text = l;
    out.push_back(r);
  }
  return out;
}

float value_at(const Record& r, int col) { return std::stof(r.text.substr(static_cast<std::size_t>(col - 1), 10)); }

TEST(ExampleBasinManagement, TheLogHoldsEveryApplicationWithItsAmountInDateOrder) {
  testing::TestDirectory dir("example_management");
  fs::copy(fs::path(ZELM_SOURCE_DIR) / "examples" / "basin", dir.path(),
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  auto s = std::make_unique<State>();
  s->files.capture_console();
  ASSERT_EQ(run_program(*s), 0) << s->files.console().text();
  const std::vector<Record> log = read_log(dir.path() / "output.mgt");
  ASSERT_FALSE(log.empty());

  for (std::size_t k = 1; k < log.size(); ++k) {
    const bool later = log[k].year > log[k - 1].year || (log[k].year == log[k - 1].year && log[k].day >= log[k - 1].day);
    EXPECT_TRUE(later) << log[k - 1].text << "\n" << log[k].text;
  }

  // Per label: the HRUs that write it and the amount each record carries (column, value).
  struct Expected {
    const char* label;
    const char* hru;
    int per_run;
    int col;
    float amount;
  };
  const std::vector<Expected> expected = {
      {"FERT", "00001 0003", 3, 149, 100.0f},        // urea under the forest each spring
      {"PEST", "00002 0001", 2, 149, 1.0f},          // atrazine in the corn years
      {"IRRIGATE", "00001 0002", 3, 139, 25.0f},     // from the shallow aquifer of subbasin 1
      {"AUTOIRR", "00001 0002", -1, 139, 19.0f},     // 20 mm, 5 % of which runs off
      {"GRAZE", "00003 0002", 3, 149, 15.0f},        // the manure amount given
      {"GRAZE", "00002 0002", 3, 149, 28.5f},        // none given: 95 % of the 30 kg/ha eaten
      {"CONT FERT", "00002 0002", 12, 149, 200.0f},  // 4 applications a year, a week apart
      {"CONT PEST", "00002 0001", 6, 149, 0.3f},     // 3 a week apart in the corn years
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(std::string(e.label) + " " + e.hru);
    int n = 0;
    for (const Record& r : log) {
      if (r.label != e.label || r.hru != e.hru) continue;
      ++n;
      EXPECT_FLOAT_EQ(value_at(r, e.col), e.amount) << r.text;
    }
    if (e.per_run >= 0) {
      EXPECT_EQ(n, e.per_run);
    } else {
      EXPECT_GT(n, 0);
    }
  }

  // The irrigation records close with the aquifer source and subbasin they drew on.
  for (const Record& r : log) {
    if (r.label == "IRRIGATE" && r.hru == "00001 0002") {
      EXPECT_EQ(r.text.substr(218), "      3      1");
    }
    if (r.label == "AUTOIRR") {
      EXPECT_EQ(r.text.substr(218), "         3                   1");
    }
  }

  // Automatic fertilisation stops each year at its 120 kg of mineral N.
  std::map<int, float> nitrogen;
  for (const Record& r : log)
    if (r.label == "AUTOFERT" && r.hru == "00002 0002") nitrogen[r.year] += value_at(r, 169) + value_at(r, 179);
  ASSERT_EQ(nitrogen.size(), 3u);
  for (const auto& [year, n] : nitrogen) EXPECT_NEAR(n, 120.0f, 0.05f) << year;
}

}  // namespace
}  // namespace zelm
