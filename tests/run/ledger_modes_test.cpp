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

// One year, every year counted in the result tables (the ledger reads the HRU month table).
void one_counted_year(const fs::path& dir) {
  testing::set_input_value(dir / "file.cio", 8, "years simulated", "1");
  testing::set_input_value(dir / "file.cio", 60, "warm-up years not printed", "0");
}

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
  };
  return m;
}

class LedgerModes : public ::testing::TestWithParam<Mode> {};

TEST_P(LedgerModes, EveryStoreClosesDailyUnderTheMode) {
  const Mode& mode = GetParam();
  testing::TestDirectory dir("ledger_" + mode.name);
  testing::copy_example_basin(dir.path());
  one_counted_year(dir.path());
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
  for (const char* q : {"HRU water", "HRU water between days", "HRU N", "HRU P", "subbasin slot water", "reach water",
                        "reservoir water"})
    EXPECT_GE(ledger.checks().count(q) ? ledger.checks().at(q) : 0, 300) << q;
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
