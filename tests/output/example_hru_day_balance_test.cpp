// The example basin's daily HRU records against the run's state, with the state's balance on
// the shared ledger: every HRU-day closes within the noise of its day's largest flux, and the
// record's precipitation, ET, soil water at the start and end of the day, percolation, generated
// surface runoff, lateral and tile flow print the values the ledger saw, within their rounding.
// The lateral flow and the tile drains release all their water the day it forms (so that the
// printed LATQ and QTILE are the day's own), and the drains reach the water table.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "run/main_program.hpp"
#include "state/state.hpp"
#include "../support/example_basin.hpp"
#include "../support/ledger.hpp"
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

// The record's columns of the HRU's water and the state's value of each.
constexpr std::array<int, 8> water_columns = {1, 6, 7, 8, 9, 17, 20, 74};
std::array<double, 8> water_values(const State& t, int j) {
  return {t.hru_precip(j), t.hru_day_et,     t.hru_sw_init(j), t.sol_sw(j),
          t.hru_perc(j),   t.hru_surq_gen(j), t.hru_latq(j),   t.hru_day_tile};
}

TEST(ExampleHruDayBalance, TheDailyRecordsPrintTheWaterTheLedgerBalances) {
  testing::TestDirectory dir("example_hru_day_balance");
  testing::copy_example_basin(dir.path());
  for (const auto& e : fs::directory_iterator(dir.path())) {
    if (e.path().extension().string() != ".hru") continue;
    testing::set_input_value(e.path(), 6, "lateral flow travel time", "0.001");
    testing::set_input_value(e.path(), 9, "maximum canopy storage", "0.0");
  }
  // HRU 1's drains: an hour's lag releases all but 4e-11 of the drained water the same day, and
  // an impervious layer 200 mm below the drains lets the water table reach them.
  testing::set_input_value(dir.path() / "000010001.mgt", 27, "drain tile lag", "1.0");
  testing::set_input_value(dir.path() / "000010001.hru", 24, "depth to the impervious layer", "1200.0");
  testing::set_input_value(dir.path() / "file.cio", 59, "print frequency", "1");
  // Every year printed and counted in the result tables, which the ledger reads.
  testing::set_input_value(dir.path() / "file.cio", 60, "warm-up years not printed", "0");
  if (HasFatalFailure()) return;

  // Each HRU's water values and the lateral flow its pond and wetland took, per printed day in
  // record order.
  std::map<int, std::vector<std::array<double, 8>>> values_of;
  std::map<int, std::vector<double>> diverted_of;
  {
    auto s = std::make_unique<State>();
    s->files.capture_console();
    testing::Ledger ledger(*s, "example basin, daily records");
    ledger.watch([&](const State& t, int j) {
      if (t.year_index <= t.run_skip_years) return;
      values_of[j].push_back(water_values(t, j));
      diverted_of[j].push_back(t.hru_day_latq_to_pnd + t.hru_day_latq_to_wet);
    });
    ASSERT_NO_FATAL_FAILURE(testing::run_basin_in(*s, dir.path()));
    for (const char* q : {"HRU water", "HRU water between days"}) {
      EXPECT_GT(ledger.checks().count(q) ? ledger.checks().at(q) : 0, 7 * 1000) << q;
      const auto f = ledger.failures().find(q);
      if (f != ledger.failures().end()) ADD_FAILURE() << f->second;
    }
  }

  std::ifstream in(dir.path() / "output.hru");
  std::map<int, std::size_t> records_of;
  double latq = 0.0, tile = 0.0, diverted = 0.0;
  for (std::string l; std::getline(in, l);) {
    if (l.size() != 826 || l.substr(10, 9).find_first_not_of("0123456789") != std::string::npos) continue;
    const int hru = std::stoi(l.substr(4, 5));
    const std::size_t record = records_of[hru]++;
    ASSERT_LT(record, values_of[hru].size()) << "HRU " << hru;
    const int day = std::stoi(l.substr(30, 4));
    // LATQCNT: the lateral flow reaching the stream, net of the water bodies' shares once.
    EXPECT_EQ(column(l, 78).value, column(l, 20).value) << "HRU " << hru;
    for (std::size_t c = 0; c < water_columns.size(); ++c) {
      const testing::Printed p = column(l, water_columns[c]);
      const double v = values_of[hru][record][c];
      EXPECT_NEAR(p.value, v, p.half_unit + 1e-6 * std::fabs(v))
          << "HRU " << hru << ", day " << day << ", column " << water_columns[c];
    }
    latq += column(l, 20).value;
    tile += column(l, 74).value;
    diverted += diverted_of[hru][record];
  }
  // Every HRU on each of its 1,095 printed days; lateral and tile flow both take part, and so
  // does the lateral flow the ponds and wetland take.
  EXPECT_EQ(records_of.size(), 7u);
  for (const auto& [hru, days] : records_of) EXPECT_EQ(days, 1095u) << "HRU " << hru;
  EXPECT_GT(latq, 1.0);
  EXPECT_GT(tile, 1.0);
  EXPECT_GT(diverted, 0.5);
}

}  // namespace
}  // namespace zelm
