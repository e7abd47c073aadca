// The example basin's land water over its three years: what falls on the land and on its
// ponds and wetlands, what the septic system brings in, what irrigation lays on a field and
// what the reservoir seeps into the aquifers under it either leaves as evaporation (of the
// land and of its water bodies), water use, irrigation drawn from an aquifer or subbasin
// outflow, or is still held in one of the land's stores at the end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "route/routing.hpp"
#include "run/main_program.hpp"
#include "run/year_day_loop.hpp"
#include "state/state.hpp"
#include "../support/test_directory.hpp"

namespace zelm {
namespace {

namespace fs = std::filesystem;

// Every store of the land phase, m3: canopy, snow, soil, the recharge on its way down, the
// shallow and deep aquifers, the runoff, lateral and tile lags, ponds, wetlands, potholes, and
// the runoff the unit hydrograph carries into the next day, and irrigation laid on a field that
// its land phase has not yet taken in.
struct LandStores {
  double canopy = 0, snow = 0, soil = 0, recharge = 0, shallow = 0, deep = 0, lags = 0, impounded = 0,
         irrigation = 0;
  double total() const { return canopy + snow + soil + recharge + shallow + deep + lags + impounded + irrigation; }
};

// The stores of HRU j alone, or of every HRU and the subbasins' unit hydrographs (j = 0).
LandStores land_stores(const State& s, int only = 0) {
  LandStores v;
  const bool steps = s.bsn_rain_runoff_route_option >= 2 && s.dim.steps_per_day >= 1;
  for (int j = 1; j <= s.hru_total; ++j) {
    if (only != 0 && j != only) continue;
    const double m3 = s.hru_area_ha(j) * 10.0;  // m3 per mm over the HRU
    v.canopy += s.hru_canopy_storage_mm(j) * m3;
    v.snow += s.hru_sno(j) * m3;
    for (int l = 1; l <= s.hru_layer_count(j); ++l) v.soil += s.sol_st(l, j) * m3;
    // The delayed recharge r' = (1 - g) perc + g r holds g / (1 - g) r of water not yet recharged.
    const double g = s.hru_gw_delay_fact(j);
    if (g < 1.0) v.recharge += g / (1.0 - g) * s.hru_gw_rchg(j) * m3;
    v.shallow += s.hru_sa_st(j) * m3;
    v.deep += s.hru_da_st(j) * m3;
    const double surface =
        steps ? s.hru_surq_lag_store_step(1, s.dim.steps_per_day, j) : s.hru_surq_lag_store(1, j);
    v.lags += (surface + s.hru_subsurf_lag_store(1, j) + s.hru_subsurf_lag_store(3, j)) * m3;
    // A pothole's seepage reaches the soil in the HRU's next percolation.
    v.impounded += s.pnd_vol_m3(j) + s.wet_vol_m3(j) + (s.pot_volume_mm(j) + s.hru_pot_seep_mm(j)) * m3;
    v.irrigation += (s.hru_irr_mm(j) + s.hru_irr_carry_mm(j) + s.hru_irr_runoff(j)) * m3;
  }
  if (steps && only == 0)
    for (int k = 1; k <= s.subbasin_total; ++k)
      for (int m = 1; m <= s.sub_uh_surq_carry.upper(2); ++m)
        v.lags += s.sub_uh_surq_carry(k, m) * s.wshd_area_ha * s.sub_wshd_frac(k) * 10.0;
  return v;
}

// The run's flows, m3.
struct LandFlows {
  double precip = 0, septic = 0, et = 0, revap = 0, water_use = 0, outflow = 0;
  double irrigated = 0, irrigation_drawn = 0, seepage = 0, water_body_precip = 0, water_body_evap = 0;
};

// The HRU month table's elements of the day's evapotranspiration, revap, infiltrating
// irrigation and irrigation drawn from the shallow and deep aquifers; the reservoir month
// table's element of the seepage.
constexpr int month_et = 12, month_revap = 7, month_irr = 22, month_sa_irr = 23, month_da_irr = 24;
constexpr int res_month_seepage = 18;
// The water-body month table's elements (mm over the HRU) of the precipitation on the pond and
// on the wetland, and of the evaporation from the pond, the wetland and the pothole.
constexpr int wtr_pond_precip = 3, wtr_wetland_precip = 8, wtr_pond_evap = 1, wtr_wetland_evap = 11,
              wtr_pothole_evap = 16;
double water_body_precip_mm(const State& s, int j) {
  return static_cast<double>(s.acc_wtr_month(wtr_pond_precip, j)) + s.acc_wtr_month(wtr_wetland_precip, j);
}
double water_body_evap_mm(const State& s, int j) {
  return static_cast<double>(s.acc_wtr_month(wtr_pond_evap, j)) + s.acc_wtr_month(wtr_wetland_evap, j) +
         s.acc_wtr_month(wtr_pothole_evap, j);
}

// The example basin with every year counted in the result tables, whose day values the test
// reads.
void copy_example_counting_every_year(const fs::path& to) {
  fs::copy(fs::path(ZELM_SOURCE_DIR) / "examples" / "basin", to,
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  std::ifstream in(to / "file.cio");
  std::stringstream text;
  text << in.rdbuf();
  in.close();
  std::string cio = text.str();
  const std::string skip = "               1    | warm-up years not printed";
  const auto at = cio.find(skip);
  ASSERT_NE(at, std::string::npos);
  cio.replace(at, skip.size(), "               0    | warm-up years not printed");
  std::ofstream(to / "file.cio") << cio;
}

std::string terms(const LandFlows& f, const LandStores& a, const LandStores& b) {
  std::ostringstream o;
  o << "precipitation " << f.precip << " on water bodies " << f.water_body_precip << " septic " << f.septic
    << " irrigated " << f.irrigated << " reservoir seepage " << f.seepage << " ET " << f.et
    << " water-body evaporation " << f.water_body_evap << " revap " << f.revap << " water use " << f.water_use
    << " irrigation drawn " << f.irrigation_drawn << " outflow " << f.outflow
    << "; change: canopy " << b.canopy - a.canopy
    << " snow " << b.snow - a.snow << " soil " << b.soil - a.soil << " recharge " << b.recharge - a.recharge
    << " shallow " << b.shallow - a.shallow << " deep " << b.deep - a.deep << " lags " << b.lags - a.lags
    << " impounded " << b.impounded - a.impounded << " irrigation " << b.irrigation - a.irrigation << " (m3)";
  return o.str();
}

double residual(const LandFlows& f, const LandStores& a, const LandStores& b) {
  return f.precip + f.water_body_precip + f.septic + f.irrigated + f.seepage - f.et - f.water_body_evap -
         f.revap - f.water_use - f.irrigation_drawn - f.outflow - (b.total() - a.total());
}

// The whole basin, with the water the subbasin commands hand to routing, and each HRU alone
// with the water it yields, so that a fault in one kind of HRU cannot hide behind the others.
TEST(ExampleBasinWaterBalance, ThreeYearsOfLandWaterCloseWithinHalfAPercentOfPrecipitation) {
  testing::TestDirectory dir("example_water_balance");
  copy_example_counting_every_year(dir.path());
  auto s = std::make_unique<State>();
  s->files.capture_console();
  LandStores start, end;
  LandFlows basin;
  std::vector<LandStores> hru_start, hru_end;
  std::vector<LandFlows> hru;
  bool started = false;
  int days = 0;
  std::vector<float> et_before, revap_before, unmet_before, irr_before, drawn_before, seepage_before;
  std::vector<double> wb_precip_before, wb_evap_before;
  // Water an irrigation drew from an HRU's aquifer after that HRU's day was summed, which its
  // next day sums, m3.
  std::vector<double> drawn_unsummed_start;
  auto drawn_unsummed = [](const State& t, int j) {
    return (t.hru_sa_irr(j) + t.hru_da_irr(j)) * t.hru_area_ha(j) * 10.0;
  };
  RunOperations ops;
  ops.step_through_years_and_days = [&](State& run) {
    LoopServices sv;
    sv.execute_routing_commands = [&](State& t) {
      const int n = t.hru_total;
      if (!started) {
        start = land_stores(t);
        hru.assign(n + 1, LandFlows{});
        hru_start.assign(n + 1, LandStores{});
        drawn_unsummed_start.assign(n + 1, 0.0);
        for (int j = 1; j <= n; ++j) {
          hru_start[j] = land_stores(t, j);
          drawn_unsummed_start[j] = drawn_unsummed(t, j);
        }
        started = true;
      }
      et_before.assign(n + 1, 0.0f);
      revap_before.assign(n + 1, 0.0f);
      unmet_before.assign(n + 1, 0.0f);
      irr_before.assign(n + 1, 0.0f);
      drawn_before.assign(n + 1, 0.0f);
      wb_precip_before.assign(n + 1, 0.0);
      wb_evap_before.assign(n + 1, 0.0);
      for (int j = 1; j <= n; ++j) {
        et_before[j] = t.acc_hru_month(month_et, j);
        revap_before[j] = t.acc_hru_month(month_revap, j);
        unmet_before[j] = t.hru_wuse_unmet_m3(j);
        irr_before[j] = t.acc_hru_month(month_irr, j);
        drawn_before[j] = t.acc_hru_month(month_sa_irr, j) + t.acc_hru_month(month_da_irr, j);
        wb_precip_before[j] = water_body_precip_mm(t, j);
        wb_evap_before[j] = water_body_evap_mm(t, j);
      }
      const int reservoirs = t.acc_res_month.upper(2);
      seepage_before.assign(static_cast<std::size_t>(reservoirs) + 1, 0.0f);
      for (int r = 1; r <= reservoirs; ++r) seepage_before[r] = t.acc_res_month(res_month_seepage, r);
      execute_routing_commands(t);
      ++days;
      for (int j = 1; j <= n; ++j) {
        LandFlows& f = hru[j];
        const double m3 = t.hru_area_ha(j) * 10.0;
        f.precip += t.hru_precip(j) * m3;
        f.et += (t.acc_hru_month(month_et, j) - et_before[j]) * m3;
        f.revap += (t.acc_hru_month(month_revap, j) - revap_before[j]) * m3;
        f.water_body_precip += (water_body_precip_mm(t, j) - wb_precip_before[j]) * m3;
        f.water_body_evap += (water_body_evap_mm(t, j) - wb_evap_before[j]) * m3;
        // Irrigation laid on the HRU: the infiltrating share as applied, and the share that runs
        // off, which waits for the HRU's next day (the irrigation comes after its runoff).
        f.irrigated += (t.acc_hru_month(month_irr, j) - irr_before[j] + t.hru_irr_runoff(j)) * m3;
        // Drawn from this HRU's aquifers for any HRU's irrigation, efficiency losses included.
        f.irrigation_drawn +=
            (t.acc_hru_month(month_sa_irr, j) + t.acc_hru_month(month_da_irr, j) - drawn_before[j]) * m3;
        // A reservoir's seepage recharges the shallow aquifers of its subbasin, the same depth
        // under each HRU.
        for (int r = 1; r <= reservoirs; ++r) {
          const int sub = t.res_subbasin(r);
          if (t.hru_subbasin(j) != sub) continue;
          const double seeped = t.acc_res_month(res_month_seepage, r) - seepage_before[r];
          f.seepage += seeped / (t.wshd_area_ha * t.sub_wshd_frac(sub) * 10.0) * m3;
        }
        // The septic effluent enters its biozone on the days that layer is not frozen.
        const int bz = t.hru_sep_bz_layer(j);
        if (t.hru_sep_status(j) != 0 && bz >= 1 && t.sol_tmp(bz, j) > 0.0f) f.septic += t.hru_sep_hlr_mm(j) * m3;
        // Withdrawals asked of the pond and the aquifers (10^4 m3 a day) less what they could not give.
        const int m = t.month;
        const double asked =
            (t.hru_withdrawal_pond(m, j) + t.hru_withdrawal_shallow(m, j) + t.hru_withdrawal_deep(m, j)) * 1e4;
        f.water_use += asked - (t.hru_wuse_unmet_m3(j) - unmet_before[j]);
        f.outflow += t.hru_wyld(j) * m3;
      }
      for (int c = 1; c <= t.cmd_count; ++c)
        if (t.icode(c) == 1) basin.outflow += t.hyd_day(hyd::water, t.ic(c));
    };
    step_through_years_and_days(run, sv);
    end = land_stores(run);
    hru_end.assign(run.hru_total + 1, LandStores{});
    for (int j = 1; j <= run.hru_total; ++j) {
      hru_end[j] = land_stores(run, j);
      hru[j].irrigation_drawn += drawn_unsummed(run, j) - drawn_unsummed_start[j];
    }
  };
  ASSERT_EQ(run_program(*s, ops), 0) << s->files.console().text();
  ASSERT_EQ(days, 3 * 365);
  double yielded = 0.0;
  for (int j = 1; j <= s->hru_total; ++j) {
    const LandFlows& f = hru[j];
    basin.precip += f.precip;
    basin.septic += f.septic;
    basin.et += f.et;
    basin.revap += f.revap;
    basin.water_use += f.water_use;
    basin.irrigated += f.irrigated;
    basin.irrigation_drawn += f.irrigation_drawn;
    basin.seepage += f.seepage;
    basin.water_body_precip += f.water_body_precip;
    basin.water_body_evap += f.water_body_evap;
    yielded += f.outflow;
    // An HRU closes far tighter than the basin's mark: its water moves in 4-byte reals, whose
    // rounding stays near 1e-6 of what passes; a fault of a few mm in three years does not.
    EXPECT_NEAR(residual(f, hru_start[j], hru_end[j]), 0.0, 1e-4 * (f.precip + f.septic))
        << "HRU " << j << ": " << terms(f, hru_start[j], hru_end[j]);
  }
  // Every term the example basin exercises is there to be lost.
  EXPECT_GT(basin.precip, 0.0);
  EXPECT_GT(basin.septic, 0.0);
  EXPECT_GT(basin.revap, 0.0);
  EXPECT_GT(basin.water_use, 0.0);
  EXPECT_GT(basin.irrigated, 0.0);
  EXPECT_GT(basin.irrigation_drawn, 0.0);
  EXPECT_GT(basin.seepage, 0.0);
  EXPECT_GT(basin.water_body_precip, 0.0);
  EXPECT_GT(basin.water_body_evap, 0.0);
  EXPECT_GT(basin.outflow, 0.1 * basin.precip);
  EXPECT_GT(start.snow + end.snow, 0.0);
  EXPECT_GT(end.deep, 0.0);
  EXPECT_GT(start.impounded, 0.0);
  // The subbasins hand on exactly what their HRUs yield.
  EXPECT_NEAR(basin.outflow, yielded, 1e-4 * yielded);
  EXPECT_NEAR(residual(basin, start, end), 0.0, 0.005 * basin.precip) << terms(basin, start, end);
}

}  // namespace
}  // namespace zelm
