// The quality routines inside the route command: what the reach held and received leaves with
// its outflow slot, stays in its water and bed, leaves with evaporated and lost water, or is
// reported as reacted, daily and by sub-daily steps.
#include <gtest/gtest.h>

#include <string>

#include "route/channel_hydraulics.hpp"
#include "route/reach_stages.hpp"
#include "route/routing.hpp"
#include "routing_fixture.hpp"
#include "state/state.hpp"

namespace zelm {
namespace {

constexpr int j = 2;  // the reach, routing slot 1 into slot 4
constexpr int in = 1, out = 4;
constexpr float bed_m3 = 10.0f * 5.0f * 1000.0f * 0.05f;

// Reach 2, 10 m wide and 5 km long, losing water through its bed and to evaporation; its banks
// return nothing today. It holds 20000 m3 of water with nitrate and pesticide.
std::unique_ptr<State> routed_reach(int steps) {
  auto s = testing::routing_store(steps);
  s->rch_length_km(j) = 5.0f;
  s->rch_width_m(2, j) = 10.0f;
  s->rch_depth_m(j) = 1.0f;
  s->rch_side_slope(j) = 2.0f;
  s->rch_manning_n(2, j) = 0.04f;
  s->rch_slope(2, j) = 0.001f;
  update_channel_hydraulics(*s, j);
  s->rch_eff_cond(2, j) = 2.0f;
  s->rch_bank_recession_factor(j) = 1.0f;
  s->bsn_rch_evap_coef = 1.0f;
  s->sub_pet(j) = 5.0f;
  s->sub_first_hru(j) = 2;
  s->sub_hru_count(j) = 1;
  s->hru_sub_frac(2) = 1.0f;
  s->hru_tmp_av(2) = 15.0f;
  s->year_index = s->year_first_day = s->day_loop_index = 1;
  s->month = 6;
  s->bsn_rain_runoff_route_option = steps > 0 ? 3 : 0;
  s->bsn_instream_wq_method = 0;
  s->wq_chla_algae_ratio = 50.0f;
  s->run_headwater_sed_routing = 1;
  s->rch_sed_method(j) = 9;  // no sediment routing
  testing::set_current(*s, {2, out, j, in, j, 0.1f});
  s->rch_storage_m3(j) = 20000.0f;
  s->rch_no3_conc(j) = 2.0f;
  s->rch_pst_conc_water(j) = 3.0f;
  s->rch_pst_conc_bed(j) = 4.0f;
  s->rch_pst_bed_depth_m(j) = 0.05f;
  s->rch_pst_react_coef(j) = 0.1f;
  s->rch_pst_volat_coef(j) = 0.05f;
  s->rch_pst_resusp_velocity(j) = 0.01f;
  s->rch_pst_mixing_velocity(j) = 0.01f;
  s->rch_pst_bed_react_coef(j) = 0.02f;
  s->rch_pst_burial_velocity(j) = 0.001f;
  s->pst_routed_solubility_mgm3 = 1e6f;
  const float n = steps > 0 ? static_cast<float>(steps) : 1.0f;
  s->hyd_day(hyd::water, in) = 60000.0f;
  s->hyd_day(hyd::no3, in) = 240.0f;  // kg: 4 mg/L
  s->hyd_day(hyd::solpst, in) = 5000.0f;
  for (int k = 1; k <= steps; ++k) {
    s->hyd_step(hyd::water, in, k) = 60000.0f / n;
    s->hyd_step(hyd::no3, in, k) = 240.0f / n;
    s->hyd_step(hyd::solpst, in, k) = 5000.0f / n;
  }
  return s;
}

// Nitrate (kg) and pesticide (mg) before and after one route command, with a tolerance of 1e-4
// of what there was.
TEST(ReachQualityRouting, NitrateAndPesticideBalanceOverTheRouteCommand) {
  for (int steps : {0, 24}) {
    auto s = routed_reach(steps);
    const double no3_before = 0.9 * 240.0 + 2.0 * 20000.0 / 1000.0;
    const double pst_before = 0.9 * 5000.0 + 3.0 * 20000.0 + 4.0 * bed_m3;
    route_reach(*s);
    const double lost_m3 = static_cast<double>(s->rch_day_evap_m3) + s->rch_day_tloss_m3;
    ASSERT_GT(s->rch_day_outflow_m3, 1000.0f) << steps;
    ASSERT_GT(lost_m3, 100.0) << steps;
    const double kept_m3 = s->rch_storage_m3(j);
    double no3_lost = 0.0;
    double pst_lost = 0.0;
    if (steps == 0) {
      no3_lost = s->rch_no3_conc(j) * lost_m3 / 1000.0;
      pst_lost = s->rch_pst_conc_water(j) * lost_m3;
    } else {
      // Each step loses water at the concentration it ends with.
      for (int k = 1; k <= steps; ++k) {
        const double lost_k = static_cast<double>(s->rch_step_evap_m3(k)) + s->rch_step_tloss_m3(k);
        no3_lost += s->rch_step_no3_conc(k) * lost_k / 1000.0;
        pst_lost += (s->rch_step_solpst_conc(k) + s->rch_step_sorpst_conc(k)) * lost_k;
      }
    }
    const double no3_after = s->hyd_day(hyd::no3, out) + s->rch_no3_conc(j) * kept_m3 / 1000.0 + no3_lost;
    EXPECT_NEAR(no3_after, no3_before, 1e-4 * no3_before) << steps;
    const double pst_after = s->hyd_day(hyd::solpst, out) + s->hyd_day(hyd::sorpst, out) +
                             s->rch_pst_conc_water(j) * kept_m3 + s->rch_pst_conc_bed(j) * bed_m3 + pst_lost +
                             s->rch_day_pst_reacted + s->rch_day_pst_volatilized + s->rch_day_pst_buried +
                             s->rch_day_pst_bed_reacted;
    EXPECT_NEAR(pst_after, pst_before, 1e-4 * pst_before) << steps;
    // The reach record reports the day's amounts.
    EXPECT_EQ(s->rch_day_output(30, j), s->rch_day_pst_reacted) << steps;
    EXPECT_EQ(s->rch_day_output(13, j), s->hyd_day(hyd::no3, out)) << steps;
  }
}


// Nitrate, ammonium, CBOD and oxygen (kg) before and after one route command whose in-stream
// switch runs no reactions: the sub-daily routing with switch 2 and any routing with a switch
// outside 0 to 2 mix the inflow into the water held, as switch 0 does, and send it on.
TEST(ReachQualityRouting, WithoutReactionsEveryLoadIsMixedAndSentDownstream) {
  struct Case {
    int steps, method;
  };
  const Case cases[] = {{0, 0}, {0, 3}, {0, -1}, {24, 0}, {24, 2}, {24, 3}};
  struct Load {
    int part;
    Array1<float> State::*reach;
    Array1<float> State::*step;
    float stored_mg_l, inflow_kg;
  };
  const Load loads[] = {{hyd::no3, &State::rch_no3_conc, &State::rch_step_no3_conc, 2.0f, 240.0f},
                        {hyd::nh4, &State::rch_nh3_conc, &State::rch_step_nh3_conc, 0.5f, 30.0f},
                        {hyd::cbod, &State::rch_cbod_conc, &State::rch_step_cbod_conc, 3.0f, 120.0f},
                        {hyd::disox, &State::rch_disox_conc, &State::rch_step_disox_conc, 8.0f, 540.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.steps) + " steps, switch " + std::to_string(c.method));
    auto s = routed_reach(c.steps);
    s->bsn_instream_wq_method = c.method;
    for (const Load& l : loads) {
      ((*s).*l.reach)(j) = l.stored_mg_l;
      s->hyd_day(l.part, in) = l.inflow_kg;
      for (int k = 1; k <= c.steps; ++k) s->hyd_step(l.part, in, k) = l.inflow_kg / c.steps;
    }
    route_reach(*s);
    const double kept_m3 = s->rch_storage_m3(j);
    for (const Load& l : loads) {
      SCOPED_TRACE(l.part);
      const double before = 0.9 * l.inflow_kg + l.stored_mg_l * 20000.0 / 1000.0;
      double lost = 0.0;
      if (c.steps == 0) {
        lost = ((*s).*l.reach)(j) * (static_cast<double>(s->rch_day_evap_m3) + s->rch_day_tloss_m3) / 1000.0;
      } else {
        for (int k = 1; k <= c.steps; ++k)
          lost += ((*s).*l.step)(k) * (static_cast<double>(s->rch_step_evap_m3(k)) + s->rch_step_tloss_m3(k)) / 1000.0;
      }
      const double after = s->hyd_day(l.part, out) + ((*s).*l.reach)(j) * kept_m3 / 1000.0 + lost;
      EXPECT_GT(s->hyd_day(l.part, out), 0.1 * before);
      EXPECT_NEAR(after, before, 1e-4 * before);
    }
  }
}

// Water returning from bank storage joins the outflow without nitrate or pesticide: what the
// reach sends, keeps and loses with its evaporated and lost water is what it held and received,
// daily and step by step (the return used to leave at the reach's concentrations, sending more
// than there was). Tolerance 1e-4 of what there was.
TEST(ReachQualityRouting, BankReturnFlowJoinsTheOutflowWithoutLoads) {
  for (int steps : {0, 24}) {
    SCOPED_TRACE(steps);
    auto s = routed_reach(steps);
    s->rch_bank_storage_m3(j) = 40000.0f;
    s->rch_bank_recession_factor(j) = 0.5f;
    const double no3_before = 0.9 * 240.0 + 2.0 * 20000.0 / 1000.0;
    const double pst_water_before = 0.9 * 5000.0 + 3.0 * 20000.0 + 4.0 * bed_m3;
    route_reach(*s);
    ASSERT_GT(s->rch_day_bank_return_m3, 10000.0f);
    double no3_lost = 0.0, pst_lost = 0.0;
    if (steps == 0) {
      const double lost_m3 = static_cast<double>(s->rch_day_evap_m3) + s->rch_day_tloss_m3;
      no3_lost = s->rch_no3_conc(j) * lost_m3 / 1000.0;
      pst_lost = s->rch_pst_conc_water(j) * lost_m3;
    } else {
      for (int k = 1; k <= steps; ++k) {
        const double lost_k = static_cast<double>(s->rch_step_evap_m3(k)) + s->rch_step_tloss_m3(k);
        no3_lost += s->rch_step_no3_conc(k) * lost_k / 1000.0;
        pst_lost += (s->rch_step_solpst_conc(k) + s->rch_step_sorpst_conc(k)) * lost_k;
      }
    }
    const double kept_m3 = s->rch_storage_m3(j);
    const double no3_after = s->hyd_day(hyd::no3, out) + s->rch_no3_conc(j) * kept_m3 / 1000.0 + no3_lost;
    EXPECT_NEAR(no3_after, no3_before, 1e-4 * no3_before);
    const double pst_after = s->hyd_day(hyd::solpst, out) + s->hyd_day(hyd::sorpst, out) +
                             s->rch_pst_conc_water(j) * kept_m3 + s->rch_pst_conc_bed(j) * bed_m3 + pst_lost +
                             s->rch_day_pst_reacted + s->rch_day_pst_volatilized + s->rch_day_pst_buried +
                             s->rch_day_pst_bed_reacted;
    EXPECT_NEAR(pst_after, pst_water_before, 1e-4 * pst_water_before);
  }
}

// Sub-daily: a reach that holds no pesticide in its water or bed and receives none in its first
// steps still routes what arrives later. Balance of pesticide (mg) over the route command.
TEST(ReachQualityRouting, PesticideArrivingAfterEmptyStepsIsRouted) {
  auto s = routed_reach(24);
  s->rch_pst_conc_water(j) = 0.0f;
  s->rch_pst_conc_bed(j) = 0.0f;
  for (int k = 1; k <= 24; ++k) s->hyd_step(hyd::solpst, in, k) = k > 12 ? 2300.0f / 12.0f : 0.0f;
  s->hyd_day(hyd::solpst, in) = 2300.0f;
  route_reach(*s);
  const double before = 0.9 * 2300.0;
  double lost = 0.0;
  for (int k = 1; k <= 24; ++k)
    lost += (s->rch_step_solpst_conc(k) + s->rch_step_sorpst_conc(k)) *
            (static_cast<double>(s->rch_step_evap_m3(k)) + s->rch_step_tloss_m3(k));
  const double after = s->hyd_day(hyd::solpst, out) + s->hyd_day(hyd::sorpst, out) +
                       s->rch_pst_conc_water(j) * s->rch_storage_m3(j) + s->rch_pst_conc_bed(j) * bed_m3 + lost +
                       s->rch_day_pst_reacted + s->rch_day_pst_volatilized + s->rch_day_pst_buried +
                       s->rch_day_pst_bed_reacted;
  EXPECT_GT(s->hyd_day(hyd::solpst, out), 0.1 * before);
  EXPECT_NEAR(after, before, 1e-4 * before);
}

}  // namespace
}  // namespace zelm
