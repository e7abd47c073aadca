// The example basin through a table of modes, each a copy with its switches set, under the
// shared ledger: every HRU-day, every HRU between its days, every subbasin slot and every
// routing command must close within the noise of its day's largest flux.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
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
#include "../support/text_lines.hpp"

namespace zelm {
namespace {

namespace fs = std::filesystem;

// A leak known and being mended elsewhere: the quantity it breaks, and what it is.
struct Wait {
  std::string quantity;
  std::string leak;
};

// A flux of the ledger that a row's mode moves: its sum over the run must be above 0.
struct Shows {
  std::string quantity;
  std::string flux;
};

struct Mode {
  std::string name;
  std::function<void(const fs::path&)> set;
  std::vector<Wait> waits_for;
  std::vector<Shows> shows = {};
  // What else the mode must have done, read from the state after the run.
  std::function<void(const State&)> check = nullptr;
  // A quantity of each HRU-day that the mode moves: its sum over the run must be above 0.
  std::function<double(const State&, int)> daily = nullptr;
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

// Sub-daily rain from an hourly gauge built from the daily one, under a rain, runoff and routing
// option.
std::function<void(const fs::path&)> hourly_rain(std::string option) {
  return [=](const fs::path& d) {
    testing::write_hourly_gauge_from_daily(d);
    testing::set_input_value(d / "basin.bsn", 18, "sub-daily", option);
  };
}

// The rain of an HRU-day's steps.
double step_rain(const State& s, int j) {
  double r = 0.0;
  for (int k = 1; k <= s.dim.steps_per_day; ++k) r += s.hru_step_precip(k, j);
  return r;
}

// A potential ET file for 2001: a seasonal series from 0.5 mm in winter to 5.5 mm in July.
void pet_from_file(const fs::path& d) {
  std::ofstream f(d / "pet.pet");
  f << "Potential ET, mm\n";
  char line[32];
  for (int day = 1; day <= 365; ++day) {
    const double pet = 3.0 - 2.5 * std::cos(2.0 * 3.14159265 * (day - 15) / 365.0);
    std::snprintf(line, sizeof line, "2001%3d%5.1f\n", day, pet);
    f << line;
  }
  f.close();
  testing::set_input_value(d / "basin.bsn", 11, "potential ET", "3");
  std::vector<std::string> lines = testing::lines_of(d / "basin.bsn");
  lines.at(11) = "pet.pet         | potential ET file (method 3)";
  testing::write_lines(d / "basin.bsn", lines);
}

// HRU 7's pothole drains up to 2 mm a day through a tile outlet.
void pothole_tiles(const fs::path& d) {
  testing::set_input_value(d / "000030002.hru", 19, "pothole tile outflow", "2.0");
}

// HRU 2 irrigated, scheduled and automatically, from source `code` (1 reach 1, 2 reservoir 1,
// 4 the deep aquifer of subbasin 1, 5 outside the basin) instead of its shallow aquifer.
std::function<void(const fs::path&)> irrigation_from(int code) {
  return [=](const fs::path& d) {
    const fs::path mgt = d / "000010002.mgt";
    testing::set_input_value(mgt, 19, "irrigation source", std::to_string(code));
    if (code == 1) {
      testing::set_input_value(mgt, 22, "largest daily irrigation from the reach", "30.0");
      testing::set_input_value(mgt, 23, "share of the flow above the minimum", "0.5");
    }
    std::vector<std::string> lines = testing::lines_of(mgt);
    char field[8];
    std::snprintf(field, sizeof field, "%3d", code);
    for (const int n : {31, 34}) {
      ASSERT_TRUE(lines.at(n - 1).substr(24, 3) == "  3") << lines.at(n - 1);
      lines.at(n - 1).replace(24, 3, field);
    }
    testing::write_lines(mgt, lines);
  };
}

// From 10 April on, two forecast passes with the statistics of one forecast region.
void forecast(const fs::path& d) { testing::switch_on_forecast(d, 2001, 100, 2); }

// Under sub-daily routing, subbasin 1 (HRU 2 urban) sends its urban runoff to a
// retention-irrigation basin and a sedimentation-filtration basin, each sized by the program
// from its drainage share.
void urban_structures(const fs::path& d) {
  hourly_rain("3")(d);
  std::vector<std::string> pnd = testing::lines_of(d / "000010000.pnd");
  pnd.at(54) = "basins.ri";
  pnd.at(56) = "basins.sf";
  testing::write_lines(d / "000010000.pnd", pnd);
  // Title, count, excluded land uses, title, then one value per row: drainage share, geometry
  // (0: sized), start month and year, area, capacity, storage, seepage, drawdown, evaporation.
  std::ofstream(d / "basins.ri") << "Retention-irrigation basins\n1 | basins\n\nRows\n0.4\n0\n0\n0\n0\n0\n0\n0.5\n0\n0\nend\n";
  // Title, count, title, then the rows: drainage share, type (1 full), geometry (0 sized), then
  // every further value 0 (defaults).
  std::string sf = "Sedimentation-filtration basins\n1 | basins\nRows\n0.4\n1\n";
  for (int k = 0; k < 27; ++k) sf += "0\n";
  std::ofstream(d / "basins.sf") << sf << "end\n";
}

// Subbasin 2 routes its landscape: HRU 4 upslope (group 1) runs on to HRU 5 (group 2).
void landscape_routing(const fs::path& d) {
  std::vector<std::string> sub = testing::lines_of(d / "000020000.sub");
  ASSERT_EQ(sub.at(62).size(), 110u);
  sub.at(62).replace(104, 6, "     1");
  testing::write_lines(d / "000020000.sub", sub);
}

// Half of what subbasin 1's HRUs yield (an HRU group of all three at their shares) runs on to
// the whole of subbasin 3.
void hru_group_run_on(const fs::path& d) {
  std::vector<std::string> fig = testing::lines_of(d / "basin.fig");
  ASSERT_EQ(fig.at(8), "          000030000.sub");
  fig.insert(fig.begin() + 9, {" hrusum       17    12     1     1     0", "          group1.grp",
                               " hruapply     18    13     0    12     3 0.500"});
  testing::write_lines(d / "basin.fig", fig);
  std::ofstream(d / "group1.grp") << "Subbasin 1, all HRUs\n50.0\n12.5\n50.0\n0.05\n0\n0\n0\n0\n0\n0\n"
                                     "1 0.55\n2 0.30\n3 0.15\n";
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


// Under sub-daily routing, reach 1 runs subbasin 1's detention pond: one weir stage 0.5 m high
// and 1 m wide, its crest 0.3 m above the floor so that the pond keeps a pool, over a 5 m
// spillway, in a bowl of shape coefficient 0.2.
void reach_pond_weir(const fs::path& d) {
  hourly_rain("3")(d);
  std::vector<std::string> pnd = testing::lines_of(d / "000010000.pnd");
  pnd.at(50) = "pond.dp";
  testing::write_lines(d / "000010000.pnd", pnd);
  // Title, switch, start month and year, evaporation coefficient, outlets, stages, shape,
  // spillway, rating flag and type, five rating values, then one row per stage value: type,
  // geometry (1 given), width ratio, height, orifice diameter, offset, design flow,
  // coefficient, an unused row, design rain.
  std::ofstream(d / "pond.dp") << "Detention pond\n1\n0\n0\n0.5\n1\n1\n0.2\n5.0\n0\n0\n0\n0\n0\n0\n0\n"
                                  "1\n1\n2.0\n0.5\n0\n0.3\n0\n1.0\n0\n0\n";
}

// Under sub-daily routing, reach 1 runs subbasin 1's wet pond, sized from its drainage area.
void reach_pond_pipe(const fs::path& d) {
  hourly_rain("3")(d);
  std::vector<std::string> pnd = testing::lines_of(d / "000010000.pnd");
  pnd.at(52) = "pond.wp";
  testing::write_lines(d / "000010000.pnd", pnd);
  // Title, switch, start month and year, bottom conductivity, evaporation coefficient, trap
  // exponent, particle size, water, sediment and equilibrium sediment concentration, geometry
  // (0 sized), pool volume, depth, side slope, length ratio, rating flag and type, five rating
  // values, storage depth, pipe diameter, length, n and entrance loss.
  std::string wp = "Wet pond\n1\n0\n0\n0.5\n0.5\n1.0\n10\n0\n0\n10\n0\n";
  for (int k = 0; k < 16; ++k) wp += "0\n";
  std::ofstream(d / "pond.wp") << wp;
}

const std::vector<Mode>& modes() {
  static const std::vector<Mode> m = {
      {"as_shipped", [](const fs::path&) {}, {}},
      {"pet_priestley_taylor", basin(11, "potential ET", "0"), {}},
      {"pet_penman_monteith", basin(11, "potential ET", "1"), {}},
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
      // Option 1 spreads the daily gauge over the steps; 2 and 3 read the hourly one.
      {"green_ampt_daily_routing", basin(18, "sub-daily", "1"), {}, {}, nullptr, step_rain},
      {"subdaily_runoff_daily_routing", hourly_rain("2"), {}, {}, nullptr, step_rain},
      {"subdaily_routing", hourly_rain("3"), {},
       {{"HRU water", "runoff of the pond's own surface"}}, nullptr, step_rain},
      {"pet_from_file", pet_from_file, {}, {}, nullptr, [](const State& s, int) -> double { return s.pet_file_day_mm; }},
      {"pothole_with_tiles", pothole_tiles, {}, {{"HRU water", "water yield to the slot"}}, nullptr,
       [](const State& s, int j) -> double { return j == 7 ? s.pot_tile_mm(j) : 0.0; }},
      {"irrigation_from_reach", irrigation_from(1), {},
       {{"HRU water between days", "irrigation laid on"}, {"reach water", "irrigation taken"}}},
      {"irrigation_from_reservoir", irrigation_from(2), {},
       {{"HRU water between days", "irrigation laid on"}, {"reservoir water", "irrigation taken"}}},
      {"irrigation_from_deep_aquifer", irrigation_from(4), {},
       {{"HRU water", "irrigation laid on"}, {"HRU water", "irrigation drawn from its aquifers"}}},
      {"irrigation_from_outside", irrigation_from(5), {}, {{"HRU water", "irrigation laid on"}}},
      {"urban_structures", urban_structures, {},
       {}, [](const State& s) { EXPECT_GT(s.bmp_sf_pond_area_m2(1, 1), 0.0f) << "no sedimentation pond sized"; },
       [](const State& s, int j) -> double {
         double ri = 0.0;
         for (int k = 1; k <= s.hru_day_step_ri_irr_mm.upper(1); ++k) ri += j == 2 ? s.hru_day_step_ri_irr_mm(k) : 0.0f;
         return ri;
       }},
      {"landscape_routing", landscape_routing, {}, {}, nullptr,
       [](const State& s, int j) -> double { return j == 5 ? s.hru_gw_runon(j) + s.hru_day_infil : 0.0; }},
      {"hru_group_run_on", hru_group_run_on, {}, {{"HRU group water", "run-on offered"}}},
      {"forecast", forecast, {}, {}, [](const State& s) { EXPECT_GE(s.run_forecast_passes, 1); }},
      {"two_passes",
       [](const fs::path& d) { testing::set_input_value(d / "file.cio", 55, "variant", "1"); }, {}},
      {"transfer_between_reaches", transfer_between_reaches, {}},
      {"transfer_from_reservoir", transfer_from_reservoir, {}},
      {"subdaily_irrigation_from_reach",
       [](const fs::path& d) {
         hourly_rain("3")(d);
         irrigation_from(1)(d);
       },
       {}},
      {"subdaily_instream_method_2",
       [](const fs::path& d) {
         hourly_rain("3")(d);
         testing::set_input_value(d / "basin.bsn", 63, "in-stream water quality", "2");
       },
       {}},
      {"subdaily_transfer_between_reaches",
       [](const fs::path& d) {
         hourly_rain("3")(d);
         transfer_between_reaches(d);
       },
       {}},
      {"subdaily_transfer_from_reservoir",
       [](const fs::path& d) {
         hourly_rain("3")(d);
         transfer_from_reservoir(d);
       },
       {}},
      // Each pond holds water through the year and moves water and sediment of its own.
      {"reach_pond_weir", reach_pond_weir, {},
       {{"reach pond water", "rain on the pond"}, {"reach pond water", "evaporation"},
        {"reach pond water", "seepage"}, {"reach pond water", "sent on"}},
       [](const State& s) { EXPECT_EQ(s.bmp_dp_flag(1), 1); },
       [](const State& s, int j) -> double { return j == 1 ? s.bmp_dp_volume_m3(1) : 0.0f; }},
      {"reach_pond_pipe", reach_pond_pipe, {},
       {{"reach pond water", "rain on the pond"}, {"reach pond water", "evaporation"},
        {"reach pond water", "seepage"}, {"reach pond water", "sent on"}, {"reach pond sediment", "settled"}},
       [](const State& s) { EXPECT_EQ(s.bmp_wp_flag(1), 1); },
       [](const State& s, int j) -> double { return j == 1 ? s.bmp_wp_volume_m3(1) : 0.0f; }},
      // The in-stream kinetics settle N, P and algae and take N and P from the bed.
      {"instream_kinetics", basin(63, "in-stream water quality", "1"), {},
       {{"reach N", "organic N settled"}, {"reach N", "algal N settled"}, {"reach N", "ammonium from the bed"},
        {"reach P", "organic P settled"}, {"reach P", "algal P settled"}, {"reach P", "dissolved P from the bed"}}},
      // Only the water held overnight reacts on the stream-temperature clock: Muskingum routing
      // keeps some.
      {"instream_stream_temperature",
       [](const fs::path& d) {
         testing::set_input_value(d / "basin.bsn", 58, "channel routing", "1");
         testing::set_input_value(d / "basin.bsn", 63, "in-stream water quality", "2");
       },
       {},
       {{"reach N", "organic N settled"}, {"reach N", "ammonium from the bed"}, {"reach P", "organic P settled"},
        {"reach P", "dissolved P from the bed"}}},
      {"subdaily_instream_kinetics",
       [](const fs::path& d) {
         hourly_rain("3")(d);
         testing::set_input_value(d / "basin.bsn", 63, "in-stream water quality", "1");
       },
       {},
       {{"reach N", "organic N settled"}, {"reach N", "ammonium from the bed"}, {"reach P", "organic P settled"},
        {"reach P", "dissolved P from the bed"}}},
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
  double daily = 0.0;
  if (mode.daily) ledger.watch([&](const State& st, int j) { daily += mode.daily(st, j); });
  ASSERT_NO_FATAL_FAILURE(testing::run_basin_in(*s, dir.path()));
  std::set<std::string> waiting;
  for (const Wait& w : mode.waits_for) waiting.insert(w.quantity);
  // Every row checks the land, its slots, the reaches and the reservoir, daily.
  for (const char* q : {"HRU water", "HRU water between days", "HRU N", "HRU P", "subbasin slot water", "reach water", "reservoir water",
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
  // A pond at a reach's outlet is a store of its own, checked by day and by step.
  if (s->bmp_dp_flag(1) == 1 || s->bmp_wp_flag(1) == 1) {
    for (const char* q : {"reach pond water", "reach pond sediment", "reach pond water by step",
                          "reach pond sediment by step", "reach pond slot water", "reach pond slot sediment",
                          "reach pond slot loads", "reach pond slot pesticide"})
      EXPECT_GE(ledger.checks().count(q) ? ledger.checks().at(q) : 0, 300) << q;
    std::cout << "[ LEDGER    ] " << mode.name << " pond over the run: water taken in "
              << ledger.total("reach pond water", "inflow from the reach") << " m3, rain "
              << ledger.total("reach pond water", "rain on the pond") << " m3, evaporation "
              << ledger.total("reach pond water", "evaporation") << " m3, seepage "
              << ledger.total("reach pond water", "seepage") << " m3, sent on "
              << ledger.total("reach pond water", "sent on") << " m3; sediment taken in "
              << ledger.total("reach pond sediment", "inflow from the reach") << " t, sent on "
              << ledger.total("reach pond sediment", "sent on") << " t, settled "
              << ledger.total("reach pond sediment", "settled") << " t, added by the floor "
              << ledger.total("reach pond sediment", "floor at the equilibrium concentration")
              << " t, with the water seeped and evaporated less the rain "
              << ledger.total("reach pond sediment", "with the water seeped and evaporated less the rain") << " t\n";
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
  for (const Shows& w : mode.shows)
    EXPECT_GT(ledger.total(w.quantity, w.flux), 0.0) << mode.name << " moves no " << w.quantity << ": " << w.flux;
  if (mode.check) mode.check(*s);
  if (mode.daily) {
    EXPECT_GT(daily, 0.0) << mode.name << " never does what it is meant to";
  }
  // A row that waits for a mend still fails once the mend makes it close: delete the entry.
  for (const Wait& w : mode.waits_for)
    EXPECT_TRUE(ledger.failures().count(w.quantity)) << mode.name << " closes " << w.quantity << " now: delete its wait for " << w.leak;
}

INSTANTIATE_TEST_SUITE_P(ExampleBasin, LedgerModes, ::testing::ValuesIn(modes()),
                         [](const ::testing::TestParamInfo<Mode>& i) { return i.param.name; });

}  // namespace
}  // namespace zelm
