// The routed pesticide of one reach: the balance of water and bed over a day and over sub-daily
// steps, still water, the dissolved share, the limits of diffusion and the solubility.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "route/reach_stages.hpp"
#include "route/routing.hpp"
#include "routing_fixture.hpp"
#include "state/state.hpp"

namespace zelm {
namespace {

constexpr int j = 2;  // the reach, routing slot 1 into slot 4
constexpr int in = 1;
constexpr float bed_m3 = 10.0f * 5.0f * 1000.0f * 0.1f;

// Reach 2: 10 m wide and 5 km long over a 0.1 m active bed, 1 m deep, with every process on.
std::unique_ptr<State> pesticide_store(int steps = 0) {
  auto s = testing::routing_store(steps);
  testing::set_current(*s, {.icode = 2, .ic = 4, .inum1 = j, .inum2 = in, .rval = 0.1f});
  s->rch_width_m(2, j) = 10.0f;
  s->rch_length_km(j) = 5.0f;
  s->rch_pst_bed_depth_m(j) = 0.1f;
  s->rch_pst_kd(j) = 0.01f;
  s->rch_pst_react_coef(j) = 0.05f;
  s->rch_pst_volat_coef(j) = 0.02f;
  s->rch_pst_settling_velocity(j) = 0.5f;
  s->rch_pst_resusp_velocity(j) = 0.002f;
  s->rch_pst_mixing_velocity(j) = 0.001f;
  s->rch_pst_bed_react_coef(j) = 0.01f;
  s->rch_pst_burial_velocity(j) = 0.0005f;
  s->pst_routed_solubility_mgm3 = 1e6f;
  s->rch_pst_conc_water(j) = 2.0f;
  s->rch_pst_conc_bed(j) = 5.0f;
  s->hyd_day(hyd::water, in) = 50000.0f;
  s->hyd_day(hyd::solpst, in) = 3000.0f;
  s->hyd_day(hyd::sorpst, in) = 1000.0f;
  s->rch_day_start_storage_m3 = 20000.0f;
  s->rch_day_outflow_m3 = 40000.0f;
  s->rch_day_flow_depth = 1.0f;
  s->rch_day_sed_out_t = 20.0f;
  return s;
}

double fluxes(const State& s) {
  return static_cast<double>(s.rch_day_pst_reacted) + s.rch_day_pst_volatilized + s.rch_day_pst_buried +
         s.rch_day_pst_bed_reacted;
}

// The return flow from bank storage joins the outflow as water that never held pesticide: 1000
// mg in 1000 m3 of inflow, with 1000 m3 of bank return, leave at 0.5 mg/m3 in the 2000 m3 of
// outflow, 1000 mg (at 1 mg/m3 the outflow would carry 2000 mg of the 1000 there were).
TEST(ReachPesticide, BankReturnFlowJoinsTheOutflowWithoutPesticide) {
  auto s = pesticide_store();
  testing::set_current(*s, {.icode = 2, .ic = 4, .inum1 = j, .inum2 = in, .rval = 0.0f});
  for (auto* a : {&s->rch_pst_kd, &s->rch_pst_react_coef, &s->rch_pst_volat_coef, &s->rch_pst_settling_velocity,
                  &s->rch_pst_resusp_velocity, &s->rch_pst_mixing_velocity, &s->rch_pst_bed_react_coef,
                  &s->rch_pst_burial_velocity})
    (*a)(j) = 0.0f;
  s->rch_pst_conc_water(j) = s->rch_pst_conc_bed(j) = 0.0f;
  s->hyd_day(hyd::water, in) = 1000.0f;
  s->hyd_day(hyd::solpst, in) = 1000.0f;
  s->hyd_day(hyd::sorpst, in) = 0.0f;
  s->rch_day_start_storage_m3 = 0.0f;
  s->rch_day_bank_return_m3 = 1000.0f;
  s->rch_day_outflow_m3 = 2000.0f;
  route_pesticide_in_reach(*s);
  EXPECT_NEAR((s->rch_day_solpst_conc + s->rch_day_sorpst_conc) * s->rch_day_outflow_m3, 1000.0, 1e-3);
}

// in + water + bed at the start = water + bed at the end + reactions, volatilisation and
// burial; the water's pesticide leaves with the outflow (or with evaporated and lost water) at
// the reach's concentration. Tolerance 1e-5 of the start.
TEST(ReachPesticide, DailyBalanceOfWaterAndBed) {
  const struct {
    const char* name;
    std::function<void(State&)> set;
  } cases[] = {
      {"every process", [](State&) {}},
      {"no partition coefficient", [](State& s) { s.rch_pst_kd(j) = 0.0f; }},
      {"still water", [](State& s) { s.rch_day_outflow_m3 = 100.0f; }},
      {"fast diffusion to the bed", [](State& s) { s.rch_pst_mixing_velocity(j) = 50.0f; }},
      {"fast diffusion from the bed",
       [](State& s) {
         s.rch_pst_mixing_velocity(j) = 50.0f;
         s.rch_pst_conc_bed(j) = 5000.0f;
       }},
      {"above the solubility", [](State& s) { s.pst_routed_solubility_mgm3 = 0.01f; }},
      {"strong decay everywhere",
       [](State& s) {
         s.rch_pst_react_coef(j) = 5.0f;
         s.rch_pst_bed_react_coef(j) = 2.0f;
         s.rch_pst_burial_velocity(j) = 1.0f;
       }},
      {"no water at all",
       [](State& s) {
         s.hyd_day(hyd::water, in) = 0.0f;
         s.rch_day_start_storage_m3 = 0.0f;
       }},
  };
  for (const auto& c : cases) {
    auto s = pesticide_store();
    c.set(*s);
    const float share = 0.9f;
    const float w = share * s->hyd_day(hyd::water, in), storage = s->rch_day_start_storage_m3;
    const double before = share * (s->hyd_day(hyd::solpst, in) + s->hyd_day(hyd::sorpst, in)) +
                          s->rch_pst_conc_water(j) * storage + s->rch_pst_conc_bed(j) * bed_m3;
    route_pesticide_in_reach(*s);
    const double water_after = static_cast<double>(s->rch_pst_conc_water(j)) * (w + storage);
    const double after = water_after + s->rch_pst_conc_bed(j) * bed_m3 + fluxes(*s);
    EXPECT_NEAR(after, before, 1e-5 * before) << c.name;
    const double outflow = (s->rch_day_solpst_conc + s->rch_day_sorpst_conc) * s->rch_day_outflow_m3;
    if (s->rch_day_outflow_m3 / 86400.0f > 0.002f) {
      EXPECT_NEAR(outflow, s->rch_pst_conc_water(j) * s->rch_day_outflow_m3, 1e-5 * before) << c.name;
      EXPECT_LE(outflow, water_after * (1.0 + 1e-6)) << c.name;
    }
  }
}

TEST(ReachPesticide, StillWaterSendsAllItsPesticideToTheBed) {
  // Just above the day's limit of 0.002 m3/s the water keeps its pesticide and reacts.
  {
    auto s = pesticide_store();
    s->rch_day_outflow_m3 = 0.0025f * 86400.0f;
    route_pesticide_in_reach(*s);
    EXPECT_GT(s->rch_pst_conc_water(j), 0.0f);
    EXPECT_GT(s->rch_day_solpst_conc, 0.0f);
    EXPECT_GT(s->rch_day_pst_reacted, 0.0f);
  }
  for (float rate : {0.0f, 0.001f, 0.0019f}) {
    auto s = pesticide_store();
    s->rch_day_outflow_m3 = rate * 86400.0f;
    const double total = 0.9 * 4000.0 + 2.0 * 20000.0 + 5.0 * bed_m3;
    route_pesticide_in_reach(*s);
    EXPECT_EQ(s->rch_pst_conc_water(j), 0.0f) << rate;
    EXPECT_EQ(s->rch_day_solpst_conc, 0.0f) << rate;
    EXPECT_EQ(s->rch_day_sorpst_conc, 0.0f) << rate;
    EXPECT_EQ(s->rch_day_pst_reacted + s->rch_day_pst_volatilized + s->rch_day_pst_settled, 0.0f) << rate;
    EXPECT_EQ(s->rch_day_pst_buried + s->rch_day_pst_diffused + s->rch_day_pst_resuspended, 0.0f) << rate;
    // Only the bed reaction acts.
    EXPECT_NEAR(s->rch_day_pst_bed_reacted, 0.01 * total, 1e-5 * total) << rate;
    EXPECT_NEAR(s->rch_pst_conc_bed(j) * bed_m3, 0.99 * total, 1e-5 * total) << rate;
  }
}

TEST(ReachPesticide, DissolvedShareOfTheOutflow) {
  const struct {
    float kd, sed_t, dissolved_in, sorbed_in, expected;
  } cases[] = {
      {0.0f, 20.0f, 3000.0f, 1000.0f, 0.75f},           // the inflow's own share
      {0.0f, 20.0f, 3000.0f, 0.0f, 1.0f},               // nothing sorbed comes in
      {0.01f, 40.0f, 3000.0f, 1000.0f, 1.0f / 11.0f},   // 40 t in 40000 m3 is 1000 g/m3
      {0.01f, 40.0f, 0.0f, 0.0f, 1.0f},                 // no inflow: all dissolved
  };
  for (const auto& c : cases) {
    auto s = pesticide_store();
    s->rch_pst_kd(j) = c.kd;
    s->rch_day_sed_out_t = c.sed_t;
    s->hyd_day(hyd::solpst, in) = c.dissolved_in;
    s->hyd_day(hyd::sorpst, in) = c.sorbed_in;
    route_pesticide_in_reach(*s);
    const float total = s->rch_day_solpst_conc + s->rch_day_sorpst_conc;
    ASSERT_GT(total, 0.0f);
    EXPECT_NEAR(s->rch_day_solpst_conc / total, c.expected, 1e-5f) << c.kd << " " << c.sorbed_in;
    EXPECT_NEAR(total, s->rch_pst_conc_water(j), 1e-5f * total);
  }
}

// Diffusion runs towards the bed when the water's dissolved pesticide exceeds the bed's pore
// value M_b / (0.5 + Kd), and never moves more than the giving side holds.
TEST(ReachPesticide, DiffusionNeverTakesMoreThanEitherSideHolds) {
  const struct {
    const char* name;
    float bed_conc, mixing;
    int sign;
    bool limited;
    bool clean_water = false;  // no pesticide in the inflow or the water held
  } cases[] = {
      {"slow to the bed", 0.0f, 0.001f, -1, false},
      {"fast to the bed", 0.0f, 1000.0f, -1, true},
      {"slow from the bed", 5000.0f, 0.001f, 1, false},
      {"fast from the bed", 5000.0f, 1000.0f, 1, true},
      // 0.05 mg in the bed, F = 5 x 0.05 / 0.5 = 0.5 mg: less than 1 mg, still capped at 0.05.
      {"fast from a bed of traces into clean water", 1e-5f, 5.0f, 1, true, true},
  };
  for (const auto& c : cases) {
    auto s = pesticide_store();
    // All dissolved, so that nothing settles.
    s->rch_pst_kd(j) = 0.0f;
    s->hyd_day(hyd::sorpst, in) = 0.0f;
    if (c.clean_water) {
      s->hyd_day(hyd::solpst, in) = 0.0f;
      s->rch_pst_conc_water(j) = 0.0f;
    }
    s->rch_pst_conc_bed(j) = c.bed_conc;
    s->rch_pst_mixing_velocity(j) = c.mixing;
    s->rch_pst_burial_velocity(j) = 0.0f;
    s->rch_pst_bed_react_coef(j) = 0.0f;
    route_pesticide_in_reach(*s);
    const float d = s->rch_day_pst_diffused;
    EXPECT_EQ(d > 0.0f ? 1 : -1, c.sign) << c.name;
    const double water_after = s->rch_pst_conc_water(j) * (0.9 * 50000.0 + 20000.0);
    const double bed_after = s->rch_pst_conc_bed(j) * bed_m3;
    if (c.limited) {
      // The giving side is empty.
      EXPECT_NEAR(c.sign < 0 ? water_after : bed_after, 0.0, 1e-3) << c.name;
      if (c.clean_water) {
        EXPECT_NEAR(water_after, 0.05, 1e-7) << c.name;  // the whole bed
      }
    } else {
      EXPECT_GT(water_after, 0.0) << c.name;
      EXPECT_GT(bed_after, 0.0) << c.name;
    }
  }
}

TEST(ReachPesticide, DissolvedPesticideAboveTheSolubilitySettles) {
  auto s = pesticide_store();
  s->rch_pst_kd(j) = 0.0f;
  s->hyd_day(hyd::sorpst, in) = 0.0f;
  s->rch_pst_settling_velocity(j) = 0.0f;
  s->pst_routed_solubility_mgm3 = 0.5f;
  route_pesticide_in_reach(*s);
  const float water = 0.9f * 50000.0f + 20000.0f;
  EXPECT_NEAR(s->rch_pst_conc_water(j) * water, 0.5f * water, 1e-4f * water);
  EXPECT_GT(s->rch_pst_conc_bed(j), 5.0f);
}

// Sub-daily: `steps` steps share a day of 45000 m3 of inflow; the reach passes its inflow on.
std::unique_ptr<State> subdaily_pesticide(int steps) {
  auto s = pesticide_store(steps);
  const float n = static_cast<float>(steps);
  for (int i = 1; i <= steps; ++i) {
    s->hyd_step(hyd::water, in, i) = 50000.0f / n;
    s->hyd_step(hyd::solpst, in, i) = 3000.0f / n;
    s->hyd_step(hyd::sorpst, in, i) = 1000.0f / n;
    s->rch_step_start_storage_m3(i) = 20000.0f;
    s->rch_step_outflow_m3(i) = 0.9f * 50000.0f / n;
    s->rch_step_depth(i) = 1.0f;
    s->rch_step_sed_out_t(i) = 20.0f / n;
  }
  return s;
}

// Over the steps: in + water + bed at the start = what left with each step's outflow + the
// water and bed at the end + the day's amounts, which are the sums of the steps.
TEST(ReachPesticide, SubdailyBalanceSumsItsSteps) {
  for (int steps : {24, 48}) {
    auto s = subdaily_pesticide(steps);
    const double before = 0.9 * 4000.0 + 2.0 * 20000.0 + 5.0 * bed_m3;
    route_pesticide_in_reach_subdaily(*s);
    double out = 0.0;
    for (int i = 1; i <= steps; ++i)
      out += (s->rch_step_solpst_conc(i) + s->rch_step_sorpst_conc(i)) * s->rch_step_outflow_m3(i);
    const double left = s->rch_pst_conc_water(j) * 20000.0 + s->rch_pst_conc_bed(j) * bed_m3;
    EXPECT_NEAR(out + left + fluxes(*s), before, 1e-4 * before) << steps;
  }
}

// Each step's processes act for its own length: a day of half-hour steps reacts, volatilises
// and buries as much as a day of hourly steps, and the day reports all of it. The two ways of
// cutting the day differ by a few per cent; a step taken for an hour would double them.
TEST(ReachPesticide, SubdailyProcessesScaleWithTheStepLength) {
  auto hourly = subdaily_pesticide(24);
  auto half_hourly = subdaily_pesticide(48);
  route_pesticide_in_reach_subdaily(*hourly);
  route_pesticide_in_reach_subdaily(*half_hourly);
  // A day of 5% decay of the pesticide in the water, most of which settles early in the day.
  EXPECT_GT(hourly->rch_day_pst_reacted, 500.0f);
  for (auto f : {&State::rch_day_pst_reacted, &State::rch_day_pst_volatilized, &State::rch_day_pst_settled,
                 &State::rch_day_pst_buried, &State::rch_day_pst_bed_reacted})
    EXPECT_NEAR((*half_hourly).*f, (*hourly).*f, 0.1f * std::abs((*hourly).*f));
}

}  // namespace
}  // namespace zelm

namespace zelm {
namespace {

// Every process at work on a 2 m deep flow, so that each one's division by the depth counts:
// the day's and one hourly step's amounts (mg) and concentrations (mg/m3) worked out in double
// precision from the water-bed model (settling, resuspension, diffusion towards the pore value
// M_b / (0.5 + Kd), burial). fd = 1 / (0.01 x 500 g/m3 + 1) = 1/6; the step acts for 1/24 day
// with a linear reaction.
TEST(ReachPesticide, EachProcessMovesItsWorkedAmount) {
  const struct {
    const char* name;
    bool step;
    float reacted, volatilized, settled, resuspended, diffused, buried, bed_reacted, water_conc, bed_conc;
  } cases[] = {
      {"day", false, 2126.397f, 69.12267f, 8625.933f, 33.62593f, 30.19929f, 167.8105f, 333.943f, 0.5052673f, 6.612071f},
      {"hourly step", true, 90.83333f, 3.02147f, 377.6575f, 1.057402f, 0.8868705f, 5.286607f, 10.57101f, 0.6635451f,
       5.071971f},
  };
  for (const auto& c : cases) {
    auto s = pesticide_store(c.step ? 1 : 0);
    if (c.step) {
      s->run_step_minutes = 60;
      s->hyd_step(hyd::water, in, 1) = 50000.0f;
      s->hyd_step(hyd::solpst, in, 1) = 3000.0f;
      s->hyd_step(hyd::sorpst, in, 1) = 1000.0f;
      s->rch_step_start_storage_m3(1) = 20000.0f;
      s->rch_step_outflow_m3(1) = 40000.0f;
      s->rch_step_depth(1) = 2.0f;
      s->rch_step_sed_out_t(1) = 20.0f;
      route_pesticide_in_reach_subdaily(*s);
    } else {
      s->rch_day_flow_depth = 2.0f;
      route_pesticide_in_reach(*s);
    }
    const auto near = [&](float got, float want, const char* what) {
      EXPECT_NEAR(got, want, 2e-6f * want + 1e-6f) << c.name << " " << what;
    };
    near(s->rch_day_pst_reacted, c.reacted, "reacted");
    near(s->rch_day_pst_volatilized, c.volatilized, "volatilized");
    near(s->rch_day_pst_settled, c.settled, "settled");
    near(s->rch_day_pst_resuspended, c.resuspended, "resuspended");
    near(s->rch_day_pst_diffused, c.diffused, "diffused");
    near(s->rch_day_pst_buried, c.buried, "buried");
    near(s->rch_day_pst_bed_reacted, c.bed_reacted, "bed reacted");
    near(s->rch_pst_conc_water(j), c.water_conc, "water");
    near(s->rch_pst_conc_bed(j), c.bed_conc, "bed");
    const float sol = c.step ? s->rch_step_solpst_conc(1) : s->rch_day_solpst_conc;
    near(sol, c.water_conc / 6.0f, "dissolved out");
  }
}

}  // namespace
}  // namespace zelm
