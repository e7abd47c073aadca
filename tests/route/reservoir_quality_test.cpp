#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "reservoir_fixture.hpp"
#include "route/reservoir.hpp"
#include "route/routing.hpp"
#include "state/state.hpp"

namespace zelm {
namespace {

using testing::reservoir_store;

// After a balance that leaves 9 x 10^5 m3 and released 10^5 m3 from 10 ha: V + O = 10^6 m3.
std::unique_ptr<State> balanced_store() {
  auto s = reservoir_store();
  s->res_day_outflow_m3 = 1.0e5f;
  s->res_surface_area_ha = 10.0f;
  return s;
}

double nitrogen(const State& s) {
  return static_cast<double>(s.res_orgn_kg(1)) + s.res_no3_kg(1) + s.res_nh3_kg(1) + s.res_no2_kg(1);
}
double phosphorus(const State& s) { return static_cast<double>(s.res_orgp_kg(1)) + s.res_minp_kg(1); }
double nitrogen_out(const State& s) {
  return static_cast<double>(s.res_day_orgn_out_kg) + s.res_day_no3_out_kg + s.res_day_nh3_out_kg + s.res_day_no2_out_kg;
}
double phosphorus_out(const State& s) { return static_cast<double>(s.res_day_orgp_out_kg) + s.res_day_minp_out_kg; }

void fill_nutrients(State& s, float stored, float inflow) {
  for (Array1<float> State::*m : {&State::res_orgn_kg, &State::res_no3_kg, &State::res_nh3_kg, &State::res_no2_kg,
                                  &State::res_orgp_kg, &State::res_minp_kg})
    (s.*m)(1) = stored;
  for (int p : {hyd::orgn, hyd::no3, hyd::nh4, hyd::no2, hyd::orgp, hyd::minp}) s.hyd_day(p, 1) = inflow;
}

struct SettlingCase {
  const char* name;
  int month, season_begin, season_end;
  float n_share_kept, p_share_kept;  // of store + inflow after settling
};

// Settling rates (m/day) 1 in season, 2 out of it: N 10 and 0, P 0 and 0.05. Over 10 ha,
// 10 m/day settles 10^6 m3 a day, everything in V + O; 0.05 m/day settles 0.5 %.
TEST(ReservoirNutrients, SettlingByTheSeasonsRate) {
  const SettlingCase cases[] = {
      {"in the season", 6, 4, 9, 0.0f, 1.0f},
      {"out of the season", 11, 4, 9, 1.0f, 0.995f},
      {"a season from 10 to 3 never applies", 11, 10, 3, 1.0f, 0.995f},
      {"nor in January", 1, 10, 3, 1.0f, 0.995f},
  };
  for (const SettlingCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = balanced_store();
    s->month = c.month;
    s->res_nut_season_begin_month(1) = c.season_begin;
    s->res_nut_season_end_month(1) = c.season_end;
    s->res_n_settling_rate(1, 1) = 10.0f;
    s->res_p_settling_rate(2, 1) = 0.05f;
    fill_nutrients(*s, 100.0f, 20.0f);
    route_reservoir_nutrients(*s);
    // What stays and what leaves is the kept share of store + inflow, a tenth of it leaving.
    EXPECT_NEAR(nitrogen(*s) + nitrogen_out(*s), 4 * 120.0 * c.n_share_kept, 1e-2);
    EXPECT_NEAR(phosphorus(*s) + phosphorus_out(*s), 2 * 120.0 * c.p_share_kept, 1e-2);
    EXPECT_NEAR(nitrogen_out(*s), 0.1 * 4 * 120.0 * c.n_share_kept, 1e-3);
    EXPECT_NEAR(phosphorus_out(*s), 0.1 * 2 * 120.0 * c.p_share_kept, 1e-3);
    // The day records what settled.
    EXPECT_NEAR(s->res_day_n_settled_kg, 4 * 120.0 * (1.0 - c.n_share_kept), 1e-2);
    EXPECT_NEAR(s->res_day_p_settled_kg, 2 * 120.0 * (1.0 - c.p_share_kept), 1e-2);
  }
}

// Masses below 1e-4 kg after settling are cleared, and the day records what the floor took:
// out of the season N settles at 0.5 m/day over 10 ha, 5 % of V + O = 10^6 m3; of 9e-5 kg of
// ammonium and 8e-5 kg of mineral P (with no inflow) 8.55e-5 and 8e-5 kg are left, and cleared.
TEST(ReservoirNutrients, MassesBelowTheirFloorAreClearedAndRecorded) {
  auto s = balanced_store();
  s->month = 11;
  s->res_nut_season_begin_month(1) = 4;
  s->res_nut_season_end_month(1) = 9;
  s->res_n_settling_rate(2, 1) = 0.5f;
  fill_nutrients(*s, 0.0f, 0.0f);
  s->res_nh3_kg(1) = 9e-5f;
  s->res_no3_kg(1) = 50.0f;
  s->res_minp_kg(1) = 8e-5f;
  route_reservoir_nutrients(*s);
  EXPECT_EQ(s->res_nh3_kg(1) + s->res_day_nh3_out_kg, 0.0f);
  EXPECT_EQ(s->res_minp_kg(1) + s->res_day_minp_out_kg, 0.0f);
  EXPECT_NEAR(s->res_day_n_floored_kg, 8.55e-5, 1e-10);
  EXPECT_NEAR(s->res_day_p_floored_kg, 8e-5, 1e-10);
  EXPECT_NEAR(s->res_day_n_settled_kg, 0.05 * (50.0 + 9e-5), 1e-5);
  EXPECT_NEAR(nitrogen(*s) + nitrogen_out(*s), 0.95 * 50.0, 1e-4);
}

// Partial settling in the season's last month: N at 0.03 m/day and P at 0.02 m/day over 10 ha
// settle 0.03 x 10^5 / 10^6 = 0.3 % and 0.2 % of store + inflow.
TEST(ReservoirNutrients, PartialSettlingInTheSeasonsLastMonth) {
  auto s = balanced_store();
  s->month = 9;
  s->res_nut_season_begin_month(1) = 4;
  s->res_nut_season_end_month(1) = 9;
  s->res_n_settling_rate(1, 1) = 0.03f;
  s->res_p_settling_rate(1, 1) = 0.02f;
  s->res_n_settling_rate(2, 1) = 5.0f;  // out of season: would settle everything
  s->res_p_settling_rate(2, 1) = 5.0f;
  fill_nutrients(*s, 100.0f, 20.0f);
  route_reservoir_nutrients(*s);
  EXPECT_NEAR(nitrogen(*s) + nitrogen_out(*s), 4 * 120.0 * 0.997, 1e-3);
  EXPECT_NEAR(phosphorus(*s) + phosphorus_out(*s), 2 * 120.0 * 0.998, 1e-3);
  EXPECT_NEAR(s->res_day_no3_out_kg, 0.1 * 120.0 * 0.997, 1e-4);
  EXPECT_NEAR(s->res_day_minp_out_kg, 0.1 * 120.0 * 0.998, 1e-4);
}

TEST(ReservoirNutrients, ChlorophyllAndSecchiDepthFollowTheTotalPhosphorus) {
  struct Case {
    float p_kg;  // organic and mineral P each, over V + O = 10^6 m3
    double chl_mg_m3, secchi_m;
  };
  // 1 kg in 10^6 m3 is 1 mg/m3. TP 0.5 mg/m3: chl = 0.551 x 0.5^0.76 = 0.32536 mg/m3 and
  // Secchi = 6.35 x 0.32536^-0.473 = 10.800 m (worked by hand). TP at 0.0001 mg/m3 or below
  // gives neither.
  for (const Case& c : {Case{0.25f, 0.32536, 10.800}, Case{0.00005f, 0.0, 0.0}, Case{0.0f, 0.0, 0.0}}) {
    SCOPED_TRACE(c.p_kg);
    auto s = balanced_store();
    s->res_orgp_kg(1) = s->res_minp_kg(1) = c.p_kg;
    s->res_chla_kg(1) = 3.0f;  // yesterday's, and the inflow's, play no part
    s->hyd_day(hyd::chla, 1) = 2.0f;
    route_reservoir_nutrients(*s);
    const double chl_kg = s->res_chla_kg(1) + s->res_day_chla_out_kg;
    EXPECT_NEAR(chl_kg, c.chl_mg_m3, 1e-4);  // mg/m3 over 10^6 m3 is kg
    EXPECT_NEAR(s->res_day_chla_out_kg, 0.1 * c.chl_mg_m3, 1e-4);
    EXPECT_NEAR(s->res_secchi_depth_m(1), c.secchi_m, 1e-3);
  }
}

// With less than 1 m3 left the store and the day's inflow leave in the outflow's share of the
// water, the rest stays: nothing is lost, and no algae grow.
TEST(ReservoirNutrients, ANearlyEmptyReservoirPassesItsNutrientsOn) {
  for (float outflow : {3.0f, 0.0f}) {
    SCOPED_TRACE(outflow);
    auto s = reservoir_store();
    s->res_volume_m3(1) = 0.5f;
    s->res_day_outflow_m3 = outflow;
    s->res_secchi_depth_m(1) = 2.0f;
    fill_nutrients(*s, 10.0f, 4.0f);
    route_reservoir_nutrients(*s);
    const double share = outflow / (outflow + 0.5);
    EXPECT_NEAR(nitrogen_out(*s), 4 * 14.0 * share, 1e-4);
    EXPECT_NEAR(nitrogen(*s) + nitrogen_out(*s), 4 * 14.0, 1e-4);
    EXPECT_NEAR(phosphorus(*s) + phosphorus_out(*s), 2 * 14.0, 1e-4);
    EXPECT_EQ(s->res_secchi_depth_m(1), 0.0f);
    EXPECT_EQ(s->res_day_chla_out_kg, 0.0f);
  }
}

void set_pesticide(State& s, float kd) {
  s.res_pst_kd(1) = kd;
  s.res_sed_conc(1) = 5e-4f;  // 500 mg/L
  s.res_pst_water_mg(1) = 4000.0f;
  s.res_pst_bed_mg(1) = 1500.0f;
  s.res_day_pst_sol_in_mg = 600.0f;
  s.res_day_pst_sorb_in_mg = 400.0f;
  s.res_pst_react_coef(1) = 0.007f;
  s.res_pst_volat_coef(1) = 0.01f;
  s.res_pst_settling_velocity(1) = 1.0f;
  s.res_pst_resusp_velocity(1) = 0.002f;
  s.res_pst_mixing_velocity(1) = 0.001f;
  s.res_pst_bed_react_coef(1) = 0.05f;
  s.res_pst_burial_velocity(1) = 0.002f;
}

// Water + bed + losses + releases = store + inflow, whatever the partition.
TEST(ReservoirPesticide, MassBalanceAndPartition) {
  for (float kd : {0.0f, 0.002f, 0.5f}) {
    SCOPED_TRACE(kd);
    auto s = balanced_store();
    set_pesticide(*s, kd);
    route_reservoir_pesticide(*s);
    const double after = static_cast<double>(s->res_pst_water_mg(1)) + s->res_pst_bed_mg(1) + s->res_day_pst_react_mg +
                         s->res_day_pst_volat_mg + s->res_day_pst_bed_react_mg + s->res_day_pst_burial_mg +
                         s->res_day_pst_sol_out_mg + s->res_day_pst_sorb_out_mg;
    EXPECT_NEAR(after, 4000.0 + 1500.0 + 1000.0, 1e-2);
    EXPECT_FLOAT_EQ(s->res_day_pst_in_mg, 1000.0f);
    EXPECT_NEAR(s->res_pst_conc_water(1), s->res_pst_water_mg(1) / 9.0e5, 1e-9);
    const double fd = 1.0 / (kd * 500.0 + 1.0);
    if (kd == 0.0f) {
      // All dissolved: nothing settles and nothing leaves sorbed.
      EXPECT_EQ(s->res_day_pst_settle_mg, 0.0f);
      EXPECT_EQ(s->res_day_pst_sorb_out_mg, 0.0f);
    } else {
      // The sorbed release is taken from the water the soluble release left.
      const double w_before = s->res_pst_water_mg(1) + s->res_day_pst_sol_out_mg + s->res_day_pst_sorb_out_mg;
      EXPECT_NEAR(s->res_day_pst_sol_out_mg, fd * 1.0e5 * w_before / 9.0e5, 1e-3 * s->res_day_pst_sol_out_mg + 1e-4);
      EXPECT_NEAR(s->res_day_pst_sorb_out_mg, (1.0 - fd) * 1.0e5 * (w_before - s->res_day_pst_sol_out_mg) / 9.0e5,
                  1e-3 * s->res_day_pst_sorb_out_mg + 1e-4);
      EXPECT_GT(s->res_day_pst_settle_mg, 0.0f);
    }
  }
}

// Each flux of a day worked by hand from the water-and-bed model: depth 9 x 10^5 / 10^5 = 9 m,
// bed 0.03 m, fd = 1 / (Kd x 500 + 1), fb = 1 / (Kd x 520000 + 0.8), W = 5000 mg:
// - Kd 0.002 (fd 0.5, fb 0.00096): volatilisation 0.01 x 0.5 x 4965 / 9 = 2.75833, settling
//   1 x 0.5 x 4962.24 / 9 = 275.680, resuspension 0.002 x 1775.68 / 0.03 = 118.379;
// - Kd 0.5 (fd 1 / 251): almost all settles and leaves sorbed;
// - Kd 0 (fb 1.25): nothing settles and the bed diffuses 57.771 mg into the water.
TEST(ReservoirPesticide, EachFluxOfTheDayByHand) {
  const struct {
    float kd;
    double volat, settle, resusp, diffuse, bed_react, burial, sol_out, sorb_out, bed;
  } cases[] = {
      {0.002f, 2.758333, 275.6801, 118.3787, -0.2138633, 82.87576, 104.9760, 266.9292, 252.0998, 1469.664},
      {0.5f, 0.02197875, 549.4664, 136.6311, -0.001769880, 95.64185, 121.1463, 2.015113, 503.5553, 1696.049},
      {0.0f, 5.516667, 0.0, 100.0, 57.77117, 67.11144, 85.00783, 568.5838, 0.0, 1190.110},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kd);
    auto s = balanced_store();
    set_pesticide(*s, c.kd);
    route_reservoir_pesticide(*s);
    const auto near = [](double got, double want) { EXPECT_NEAR(got, want, 1e-5 * std::fabs(want) + 1e-5); };
    near(s->res_day_pst_react_mg, 35.0);  // 0.007 x 5000
    near(s->res_day_pst_volat_mg, c.volat);
    near(s->res_day_pst_settle_mg, c.settle);
    near(s->res_day_pst_resusp_mg, c.resusp);
    near(s->res_day_pst_diffuse_mg, c.diffuse);
    near(s->res_day_pst_bed_react_mg, c.bed_react);
    near(s->res_day_pst_burial_mg, c.burial);
    near(s->res_day_pst_sol_out_mg, c.sol_out);
    near(s->res_day_pst_sorb_out_mg, c.sorb_out);
    near(s->res_pst_bed_mg(1), c.bed);
    near(s->res_pst_conc_bed(1), c.bed / 3001.0);  // over 0.03 m x 10 ha, plus 1
  }
}

TEST(ReservoirPesticide, ANearlyEmptyReservoirPassesItsPesticideOnAndKeepsItsBed) {
  auto s = reservoir_store();
  s->res_volume_m3(1) = 1.0f;
  s->res_day_outflow_m3 = 3.0f;
  set_pesticide(*s, 0.0f);
  route_reservoir_pesticide(*s);
  EXPECT_NEAR(s->res_day_pst_sol_out_mg, 5000.0 * 0.75, 1e-2);
  EXPECT_EQ(s->res_day_pst_sorb_out_mg, 0.0f);
  EXPECT_NEAR(s->res_pst_water_mg(1), 5000.0 * 0.25, 1e-2);
  EXPECT_FLOAT_EQ(s->res_pst_bed_mg(1), 1500.0f);
  // Half sorbed (Kd 0.002 on 500 mg/L): the release of 3750 mg splits evenly.
  auto t = reservoir_store();
  t->res_volume_m3(1) = 1.0f;
  t->res_day_outflow_m3 = 3.0f;
  set_pesticide(*t, 0.002f);
  route_reservoir_pesticide(*t);
  EXPECT_NEAR(t->res_day_pst_sol_out_mg, 1875.0, 1e-2);
  EXPECT_NEAR(t->res_day_pst_sorb_out_mg, 1875.0, 1e-2);
}

}  // namespace
}  // namespace zelm
