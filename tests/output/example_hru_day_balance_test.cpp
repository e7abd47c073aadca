// The soil water of the example basin's daily HRU records: with the lateral flow and the tile
// drains releasing all their water the day it forms (so that the printed LATQ and QTILE are the
// day's own) and no canopy storage, the soil profile of an HRU gains what infiltrates and loses
// what leaves it, day by day, within the rounding of the printed values.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "run/main_program.hpp"
#include "state/state.hpp"
#include "../support/example_basin.hpp"
#include "../support/printed_number.hpp"
#include "../support/test_directory.hpp"

namespace zelm {
namespace {

namespace fs = std::filesystem;

// HRU column k (from 1) of a daily record with all 78 columns.
testing::Printed column(const std::string& l, int k) {
  std::size_t at = 44 + 10 * static_cast<std::size_t>(k - 1);
  if (k > 66) at = k <= 68 ? 705 + 11 * static_cast<std::size_t>(k - 67) : 726 + 10 * static_cast<std::size_t>(k - 69);
  return testing::parse_printed(l.substr(at, 10));
}

TEST(ExampleHruDayBalance, SoilWaterChangeIsInfiltrationLessWhatLeavesTheProfile) {
  testing::TestDirectory dir("example_hru_day_balance");
  testing::copy_example_basin(dir.path());
  std::set<std::string> septic;  // GIS labels of the HRUs with a septic system, which adds effluent
  for (const auto& e : fs::directory_iterator(dir.path())) {
    const std::string ext = e.path().extension().string();
    if (ext == ".hru") {
      testing::set_input_value(e.path(), 6, "lateral flow travel time", "0.001");
      testing::set_input_value(e.path(), 9, "maximum canopy storage", "0.0");
    }
    if (ext == ".sep") septic.insert(e.path().stem().string());
  }
  // HRU 1's drains: an hour's lag releases all but 4e-11 of the drained water the same day, and
  // an impervious layer 200 mm below the drains lets the water table reach them.
  testing::set_input_value(dir.path() / "000010001.mgt", 27, "drain tile lag", "1.0");
  testing::set_input_value(dir.path() / "000010001.hru", 24, "depth to the impervious layer", "1200.0");
  testing::set_input_value(dir.path() / "file.cio", 59, "print frequency", "1");
  if (HasFatalFailure()) return;
  ASSERT_FALSE(septic.empty());

  // The lateral flow each HRU's pond and wetland take on each printed day, in record order.
  std::map<int, std::vector<double>> diverted_of;
  {
    auto s = std::make_unique<State>();
    s->files.capture_console();
    s->probes.after_hru_day = [&](State& t, int j) {
      if (t.year_index > t.run_skip_years) diverted_of[j].push_back(t.hru_day_latq_to_pnd + t.hru_day_latq_to_wet);
    };
    const auto home = fs::current_path();
    fs::current_path(dir.path());
    const int rc = run_program(*s);
    fs::current_path(home);
    ASSERT_EQ(rc, 0) << s->files.console().text();
    s->files.close_all();
  }

  std::ifstream in(dir.path() / "output.hru");
  std::map<int, int> checked;
  double latq = 0.0, tile = 0.0, diverted = 0.0;
  std::map<int, bool> irrigated_yesterday;
  std::map<int, std::size_t> records_of;
  for (std::string l; std::getline(in, l);) {
    if (l.size() != 826 || l.substr(10, 9).find_first_not_of("0123456789") != std::string::npos) continue;
    const int hru = std::stoi(l.substr(4, 5));
    const std::size_t record = records_of[hru]++;
    ASSERT_LT(record, diverted_of[hru].size()) << "HRU " << hru;
    const double diverted_today = diverted_of[hru][record];
    // LATQCNT: the lateral flow reaching the stream, net of the water bodies' shares once.
    EXPECT_EQ(column(l, 78).value, column(l, 20).value) << "HRU " << hru;
    if (septic.count(l.substr(10, 9))) continue;
    const int day = std::stoi(l.substr(30, 4));
    bool snow_or_irrigation = false;
    for (int k : {2, 3, 4, 71}) snow_or_irrigation = snow_or_irrigation || column(l, k).value != 0.0;
    // The runoff share of an irrigation runs off with the next day's runoff, never having
    // entered the profile: the day after an irrigation is left out too.
    const bool after_irrigation = irrigated_yesterday[hru];
    irrigated_yesterday[hru] = column(l, 4).value != 0.0;
    if (snow_or_irrigation || after_irrigation) continue;
    // SW_END - SW_INIT = PRECIP - SURQ_GEN - LATQ - DIVERTED - PERC - ET - QTILE, within the
    // rounding of the printed values and the single-precision sum of a profile of some 300 mm.
    // LATQ is what reaches the stream; DIVERTED, the share of the profile's lateral flow that
    // the HRU's pond or wetland took, is in no column and comes from the run's state.
    double change = diverted_today, tolerance = 1e-3;
    for (const auto& [k, sign] :
         {std::pair{8, 1}, {7, -1}, {1, -1}, {17, 1}, {20, 1}, {9, 1}, {6, 1}, {74, 1}}) {
      const testing::Printed p = column(l, k);
      change += sign * p.value;
      tolerance += p.half_unit;
    }
    EXPECT_NEAR(change, 0.0, tolerance) << "HRU " << hru << ", day " << day;
    const double lat = column(l, 20).value, qtile = column(l, 74).value;
    ++checked[hru];
    latq += lat;
    tile += qtile;
    diverted += diverted_today;
  }
  // Every HRU without a septic system, on most of its 730 printed days; lateral and tile flow
  // both take part, and so does the lateral flow the ponds and wetland take.
  EXPECT_EQ(checked.size(), 6u);
  for (const auto& [hru, days] : checked) EXPECT_GT(days, 500) << "HRU " << hru;
  EXPECT_GT(latq, 1.0);
  EXPECT_GT(tile, 1.0);
  EXPECT_GT(diverted, 0.5);
}

}  // namespace
}  // namespace zelm
