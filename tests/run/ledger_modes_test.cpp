// The example basin through a table of modes, each a copy with its switches set, under the
// shared ledger: every HRU-day, every HRU between its days, every subbasin slot and every
// routing command must close within the noise of its day's largest flux.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "run/main_program.hpp"
#include "state/state.hpp"
#include "../support/example_basin.hpp"
#include "../support/ledger.hpp"
#include "../support/text_lines.hpp"
#include "../support/test_directory.hpp"

namespace zelm {
namespace {

namespace fs = std::filesystem;

// A leak known and being mended elsewhere: the quantity it breaks, and what it is.
struct Wait {
  std::string quantity;
  std::string leak;
};

struct Mode {
  std::string name;
  std::function<void(const fs::path&)> set;
  std::vector<Wait> waits_for;
};

// ctest lists a case by its mode's name, not by its bytes.
void PrintTo(const Mode& m, std::ostream* os) { *os << m.name; }

// Sets line `n` of the basin parameter file.
std::function<void(const fs::path&)> basin(int n, std::string label, std::string value) {
  return [=](const fs::path& d) { testing::set_input_value(d / "basin.bsn", n, label, value); };
}

// Sets the channel sediment method of every reach.
std::function<void(const fs::path&)> sediment_method(std::string value) {
  return [=](const fs::path& d) {
    for (const char* r : {"000010000.rte", "000020000.rte", "000030000.rte"})
      testing::set_input_value(d / r, 25, "channel sediment routing method", value);
  };
}

std::function<void(const fs::path&)> reservoir_method(std::string value) {
  return [=](const fs::path& d) { testing::set_input_value(d / "000030000.res", 14, "outflow method", value); };
}

// Rain, runoff and routing by the hour, from an hourly gauge built from the daily one.
void subdaily(const fs::path& dir) {
  testing::set_input_value(dir / "basin.bsn", 18, "sub-daily", "3");
  testing::write_hourly_gauge_from_daily(dir);
}

// Inserts `lines` into the routing configuration after the extra line of the command that
// begins with `after`.
void add_commands(const fs::path& dir, const std::string& after, const std::vector<std::string>& lines) {
  std::vector<std::string> fig = testing::lines_of(dir / "basin.fig");
  for (std::size_t i = 0; i + 1 < fig.size(); ++i)
    if (fig[i].rfind(after, 0) == 0) {
      fig.insert(fig.begin() + static_cast<long>(i) + 2, lines.begin(), lines.end());
      testing::write_lines(dir / "basin.fig", fig);
      return;
    }
  ADD_FAILURE() << "no command " << after;
}

// 5,000 m3 a day of reach 2's outflow to reach 3, beside the example's share of reach 1's.
void transfer_between_reaches(const fs::path& dir) {
  add_commands(dir, " route         2     6     2",
               {" transfer      4     1     2     0     3 5000.        3  2", "             1  12   6"});
}

// A twentieth of the reservoir's water to reach 2, which receives it the next day.
void transfer_from_reservoir(const fs::path& dir) {
  add_commands(dir, " reservoir     3    10     1",
               {" transfer      4     2     1     0     2 0.050        1  2", "             1  12  10"});
}

// The land phase's leaks under sub-daily routing, mended apart from the routing.
std::vector<Wait> subdaily_land_waits() {
  return {{"HRU water", "sub-daily routing: HRU 2 with its pond loses 0.0019 mm of 1.3 mm on day 8"},
          {"subbasin slot water by step",
           "the subbasin's step hydrograph leaves out the deep-aquifer return flow (slot 1, day 2: 58.6 m3 of 2,810)"},
          {"subbasin slot sediment by step", "the subbasin's steps carry less sediment than its day (slot 1, day 3: 0.0061 t of 0.29)"}};
}

// HRU 2 irrigated from reach 1 instead of its aquifer, up to 25 mm a day of all the flow.
void irrigation_from_reach_1(const fs::path& dir) {
  const fs::path mgt = dir / "000010002.mgt";
  testing::set_input_value(mgt, 19, "irrigation source", "1");
  testing::set_input_value(mgt, 20, "irrigation source location", "1");
  testing::set_input_value(mgt, 22, "largest daily irrigation from the reach", "25.0");
  testing::set_input_value(mgt, 23, "share of the flow above the minimum", "1.0");
  // And its automatic and scheduled irrigation operations name the reach as their source.
  std::vector<std::string> lines = testing::lines_of(mgt);
  for (std::string& l : lines)
    if (l.size() > 30 && (l.substr(16, 12) == "10    2   3 " || l.substr(16, 12) == " 2    0   3 ")) l[26] = '1';
  testing::write_lines(mgt, lines);
}

const std::vector<Mode>& modes() {
  static const std::vector<Mode> m = {
      {"as_shipped", [](const fs::path&) {}, {}},
      {"pet_priestley_taylor", basin(11, "potential ET", "0"),
       {{"HRU water", "saturation excess above the top layer booked after the runoff lag (HRU 6, day 2: the day's canopy release of 0.507 mm never reaches the soil or the slot)"}}},
      {"pet_penman_monteith", basin(11, "potential ET", "1"),
       {{"HRU water", "saturation excess above the top layer booked after the runoff lag (HRU 6, day 2: the day's canopy release of 0.507 mm never reaches the soil or the slot)"}}},
      {"curve_number_plant_et", basin(68, "curve number", "1"), {}},
      {"curve_number_plant_et_capped", basin(68, "curve number", "2"), {}},
      {"muskingum", basin(58, "channel routing", "1"), {}},
      {"crack_flow", basin(19, "crack flow", "1"), {}},
      {"tile_hooghoudt_kirkham", basin(123, "tile drainage", "1"), {}},
      {"depression_storage_from_roughness", basin(130, "depression storage", "1"), {}},
      {"carbon_model_1", basin(103, "soil carbon model", "1"), {}},
      {"carbon_model_2", basin(103, "soil carbon model", "2"), {}},
      {"sediment_bagnold", sediment_method("1"), {}},
      {"sediment_kodatie", sediment_method("2"), {}},
      {"sediment_molinas_wu", sediment_method("3"), {}},
      {"sediment_yang", sediment_method("4"), {}},
      {"reservoir_target_storage", reservoir_method("2"), {}},
      {"reservoir_principal_share", reservoir_method("4"), {}},
      {"two_passes",
       [](const fs::path& d) { testing::set_input_value(d / "file.cio", 55, "variant", "1"); }, {}},
      {"subdaily_option_3", subdaily, subdaily_land_waits()},
      {"transfer_between_reaches", transfer_between_reaches, {}},
      {"transfer_from_reservoir", transfer_from_reservoir, {}},
      {"subdaily_irrigation_from_reach",
       [](const fs::path& d) {
         subdaily(d);
         irrigation_from_reach_1(d);
       },
       subdaily_land_waits()},
      {"subdaily_instream_method_2",
       [](const fs::path& d) {
         subdaily(d);
         testing::set_input_value(d / "basin.bsn", 63, "in-stream water quality", "2");
       },
       subdaily_land_waits()},
      {"subdaily_transfer_between_reaches",
       [](const fs::path& d) {
         subdaily(d);
         transfer_between_reaches(d);
       },
       subdaily_land_waits()},
      {"subdaily_transfer_from_reservoir",
       [](const fs::path& d) {
         subdaily(d);
         transfer_from_reservoir(d);
       },
       subdaily_land_waits()},
  };
  return m;
}

class LedgerModes : public ::testing::TestWithParam<Mode> {};

TEST_P(LedgerModes, EveryStoreClosesDailyUnderTheMode) {
  const Mode& mode = GetParam();
  testing::TestDirectory dir("ledger_" + mode.name);
  testing::copy_example_basin(dir.path());
  testing::one_counted_year(dir.path());  // the ledger reads the HRU month table
  mode.set(dir.path());
  if (HasFatalFailure()) return;
  auto s = std::make_unique<State>();
  s->files.capture_console();
  testing::Ledger ledger(*s, mode.name);
  const auto home = fs::current_path();
  fs::current_path(dir.path());
  const int rc = run_program(*s);
  fs::current_path(home);
  ASSERT_EQ(rc, 0) << s->files.console().text();
  s->files.close_all();
  std::set<std::string> waiting;
  for (const Wait& w : mode.waits_for) waiting.insert(w.quantity);
  // Every row checks the land, its slots, the reaches and the reservoir, daily.
  for (const char* q : {"HRU water", "HRU water between days", "subbasin slot water", "reach water", "reservoir water",
                        "reach sediment", "reach pesticide", "reach N", "reach P", "reservoir sediment",
                        "reservoir sediment by class", "reservoir pesticide", "reservoir N", "reservoir P",
                        "transfer sediment", "transfer N", "transfer P", "transfer pesticide", "hydrograph store loads"})
    EXPECT_GE(ledger.checks().count(q) ? ledger.checks().at(q) : 0, 300) << q;
  // Routed step by step, every reach's steps are checked too.
  if (s->bsn_rain_runoff_route_option >= 3) {
    for (const char* q : {"reach water by step", "reach sediment by step", "slot water by step", "slot sediment by step",
                          "slot loads by step"})
      EXPECT_GE(ledger.checks().count(q) ? ledger.checks().at(q) : 0, 300) << q;
  }
  std::cout << "[ LEDGER    ] " << mode.name << " routing over the run: irrigation from reaches "
            << ledger.total("reach water", "irrigation taken") << " m3, reach withdrawals "
            << ledger.total("reach water", "withdrawal") << " m3, reservoir sediment settled "
            << ledger.total("reservoir sediment", "settled") << " t, reach pesticide reacted "
            << ledger.total("reach pesticide", "reaction in the water") << " mg, reach pesticide in "
            << ledger.total("reach pesticide", "inflow and transfers in") << " mg, carried off by reach water not "
            << "in the outflow: pesticide "
            << ledger.total("reach pesticide", "with the water evaporated, lost to the banks or withdrawn") << " mg, N "
            << ledger.total("reach N", "with the water evaporated, lost to the banks or withdrawn") << " kg, P "
            << ledger.total("reach P", "with the water evaporated, lost to the banks or withdrawn") << " kg\n";
  for (const auto& [quantity, n] : ledger.checks()) {
    std::cout << "[ LEDGER    ] " << mode.name << " " << quantity << ": " << n << " checks, largest residual "
              << ledger.worst(quantity) << "\n";
    const auto f = ledger.failures().find(quantity);
    if (f == ledger.failures().end()) continue;
    if (waiting.count(quantity)) {
      std::string why;
      for (const Wait& w : mode.waits_for)
        if (w.quantity == quantity) why += " [" + w.leak + "]";
      std::cout << "[ WAITS FOR ] " << mode.name << " " << quantity << ":" << why << "\n  " << f->second << "\n";
      continue;
    }
    ADD_FAILURE() << f->second;
  }
  // A row that waits for a mend still fails once the mend makes it close: delete the entry.
  for (const Wait& w : mode.waits_for)
    EXPECT_TRUE(ledger.failures().count(w.quantity)) << mode.name << " closes " << w.quantity << " now: delete its wait for " << w.leak;
}

INSTANTIATE_TEST_SUITE_P(ExampleBasin, LedgerModes, ::testing::ValuesIn(modes()),
                         [](const ::testing::TestParamInfo<Mode>& i) { return i.param.name; });

}  // namespace
}  // namespace zelm
