// The closing balances of a pass: the example basin run without warm-up years, so that its run
// sums cover every day, and the switches that leave a balance alone.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "output/run_summaries.hpp"
#include "run/main_program.hpp"
#include "state/state.hpp"
#include "../support/example_basin.hpp"
#include "../support/small_store.hpp"
#include "../support/test_directory.hpp"

namespace zelm {
namespace {

TEST(BalanceClosure, TheExampleBasinsBalancesCloseOnWhatTheirRecordsShow) {
  testing::TestDirectory dir("balance_closure");
  testing::copy_example_basin(dir.path());
  testing::set_input_value(dir.path() / "file.cio", 60, "warm-up years not printed", "0");
  auto s = std::make_unique<State>();
  s->files.capture_console();
  const auto home = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  const int rc = run_program(*s);
  std::filesystem::current_path(home);
  ASSERT_EQ(rc, 0) << s->files.console().text();
  s->files.close_all();

  // The run sums are per year now; the residuals were formed from the totals.
  const double years = 3.0;
  const auto& w = s->acc_wshd_avg;
  const double received = (w(1) + s->wshd_sep_inflow) * years;
  // Land: what the soil, snow and canopy stores with the lateral and tile lags and the pothole
  // seepage waiting, precipitation, septic effluent, irrigation, pothole seepage and the summed
  // outflows leave, the lateral flow the ponds and wetland take included (0.06 mm of 2,579 in
  // the example, within 1e-4 of it).
  EXPECT_LT(std::abs(s->wshd_water_balance_mm), 1e-4 * received) << s->wshd_water_balance_mm;
  EXPECT_GT(received, 1000.0);

  // The pond of subbasin 1 closes on its own flows to well under a cubic metre.
  EXPECT_GT(w(22) * years, 1e4);
  EXPECT_NEAR(s->wshd_pnd_volume_init_m3, 0.0, 1.0);

  // The reservoir: its net inflow and storage change leave what it lost to evaporation and
  // seepage net of rain, and its sediment leaves the net sediment outflow; both as the monthly
  // records sum them.
  std::ifstream rsv(dir.path() / "output.rsv");
  double lost = 0.0, sed_out_net = 0.0;
  int months = 0;
  for (std::string line; std::getline(rsv, line);) {
    if (line.rfind("RES ", 0) != 0) continue;
    std::istringstream in(line.substr(6));
    int res = 0, mon = 0;
    double vol, flow_in, flow_out, precip, evap, seep, sed_in, sed_out;
    in >> res >> mon >> vol >> flow_in >> flow_out >> precip >> evap >> seep >> sed_in >> sed_out;
    if (mon > 12) continue;
    ++months;
    lost += evap + seep - precip;
    sed_out_net += sed_out - sed_in;
  }
  ASSERT_EQ(months, 36);
  EXPECT_NEAR(s->wshd_res_init_vol_m3, lost, 2e-3 * std::abs(lost));
  EXPECT_NEAR(s->wshd_res_init_sed_t, sed_out_net, 2e-3 * std::abs(sed_out_net));
}

TEST(BalanceClosure, ASmallBalanceAreaLeavesThePondAndReservoirSumsAlone) {
  auto s = testing::allocated_store(testing::unit_dimensions());
  s->wshd_pnd_volume_init_m3 = 500.0f;
  s->wshd_res_init_vol_m3 = 7000.0f;
  s->wshd_res_init_sed_t = 3.0f;
  s->wshd_pnd_balance_area_ha = 1e-4f;
  s->wshd_res_balance_area_ha = 0.0f;
  s->acc_wshd_avg(22) = 100.0f;
  s->acc_wshd_avg(34) = 100.0f;
  s->wshd_water_balance_mm = 200.0f;
  s->acc_wshd_avg(1) = 50.0f;
  s->hru_wshd_frac(1) = 1.0f;
  s->sol_sw(1) = 240.0f;
  check_water_balance_closure(*s);
  EXPECT_EQ(s->wshd_pnd_volume_init_m3, 500.0f);
  EXPECT_EQ(s->wshd_res_init_vol_m3, 7000.0f);
  EXPECT_EQ(s->wshd_res_init_sed_t, 3.0f);
  // The watershed balance always closes: 200 + 50 in, 240 left in the soil.
  EXPECT_FLOAT_EQ(s->wshd_water_balance_mm, 10.0f);
}

// A snowy pass of one HRU, mm: 300 stored at the start (280 soil, 20 snow), 600 of
// precipitation; out 120 surface runoff, 40 lateral, 10 tile, 90 percolation and 350 ET, of
// which 30 sublimated from the snow; 290 left in the soil. The ET holds the sublimation, so
// the balance closes with nothing left over.
TEST(BalanceClosure, SublimationLeavesTheLandOnceWithTheEvapotranspiration) {
  auto s = testing::allocated_store(testing::unit_dimensions());
  s->hru_wshd_frac(1) = 1.0f;
  s->wshd_water_balance_mm = 280.0f;
  s->wshd_init_snow_mm = 20.0f;
  auto& w = s->acc_wshd_avg;
  w(1) = 600.0f;
  w(3) = 120.0f;
  w(4) = 40.0f;
  w(109) = 10.0f;
  w(5) = 90.0f;
  w(7) = 350.0f;
  w(37) = 30.0f;
  s->sol_sw(1) = 290.0f;
  check_water_balance_closure(*s);
  EXPECT_NEAR(s->wshd_water_balance_mm, 0.0f, 1e-4f);
}

// A pass of one HRU with a pothole and a pond, mm: 280 in the soil at the start, 600 of
// precipitation; out 120 generated surface runoff (30 of it caught by the pothole, outside the
// land's stores), 40 lateral flow of which 3 are still in its lag and 5 went to the pond (32
// reached the stream), 10 tile, 90 percolation and 350 ET. The pothole seeped 10 mm back: 8
// reached the soil, which ends at 278, and 2 wait for tomorrow's percolation. Without the
// seepage, the lag and the pond's share the land would seem to have made 8 mm and lost 8.
TEST(BalanceClosure, PotholeSeepageTheLateralLagAndThePondsShareAreLandWater) {
  auto s = testing::allocated_store(testing::unit_dimensions());
  s->hru_wshd_frac(1) = 1.0f;
  s->wshd_water_balance_mm = 280.0f;
  auto& w = s->acc_wshd_avg;
  w(1) = 600.0f;
  w(3) = 120.0f;
  w(4) = 32.0f;
  s->wshd_latq_to_water_bodies = 5.0f;
  w(109) = 10.0f;
  w(5) = 90.0f;
  w(7) = 350.0f;
  s->hru_subsurf_lag_store(1, 1) = 3.0f;
  s->wshd_pot_seep = 10.0f;
  s->wshd_pot_tile = 5.0f;      // pothole water that never was the land's: no term of it
  s->wshd_pot_overflow = 4.0f;
  s->wshd_pot_evap = 3.0f;
  s->pot_volume_mm(1) = 8.0f;
  s->hru_pot_seep_mm(1) = 2.0f;
  s->sol_sw(1) = 278.0f;
  check_water_balance_closure(*s);
  EXPECT_NEAR(s->wshd_water_balance_mm, 0.0f, 1e-4f);
}

}  // namespace
}  // namespace zelm
