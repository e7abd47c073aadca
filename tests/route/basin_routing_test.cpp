#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "route/channel_hydraulics.hpp"
#include "route/reach_record.hpp"
#include "route/routing.hpp"
#include "routing_fixture.hpp"
#include "state/state.hpp"

namespace zelm {
namespace {

// Two point sources, three reaches in series with an add between the first two, and a
// transfer that takes 30 % of reach 2's outflow back to reach 1 (it arrives the next day).
std::unique_ptr<State> basin(int method, int steps) {
  auto s = testing::routing_store(steps);
  s->bsn_rain_runoff_route_option = steps > 0 ? 3 : 0;
  s->bsn_ch_routing_method = method;
  s->bsn_msk_x = 0.2f;
  s->bsn_msk_k_bankfull_weight = 0.75f;
  s->bsn_msk_k_lowflow_weight = 0.25f;
  s->bsn_rch_evap_coef = 0.8f;
  s->bsn_rch_loss_deep_frac = 0.4f;
  s->wshd_area_ha = 10000.0f;
  for (int j = 1; j <= 3; ++j) {
    s->rch_length_km(j) = 4.0f * j;
    s->rch_width_m(2, j) = 8.0f + 2.0f * j;
    s->rch_depth_m(j) = 1.0f;
    s->rch_side_slope(j) = 2.0f;
    s->rch_manning_n(2, j) = 0.045f;
    s->rch_slope(2, j) = 0.0008f;
    s->rch_eff_cond(2, j) = 0.5f;
    s->rch_bank_recession_factor(j) = 0.95f;
    s->rch_storage_m3(j) = 2000.0f * j;
    s->rch_bank_storage_m3(j) = 500.0f;
    s->sub_pet(j) = 4.0f;
    s->sub_first_hru(j) = j;
    s->sub_hru_count(j) = 1;
    s->hru_sub_frac(j) = 1.0f;
    s->sub_wshd_frac(j) = 1.0f / 3.0f;
    update_channel_hydraulics(*s, j);
  }
  s->trn_first_month(1) = s->trn_last_month(1) = 1;  // all year
  s->trn_source_slot(1) = 5;
  s->year_first_day = 1;
  testing::set_commands(*s, {{11, 1, 1},
                             {2, 2, 1, 1, 1},
                             {11, 3, 2},
                             {5, 4, 2, 3},
                             {2, 5, 2, 4, 2},
                             {4, 1, 2, 0, 1, 0.3f, 1, 1},
                             {2, 6, 3, 5, 3},
                             {0}});
  return s;
}

// Over three years: the outlet's water = the point sources - evaporation - the deep share of
// the losses - the change in reach and bank storage - the transfer still pending.
TEST(BasinRouting, OutletWaterBalancesOverThreeYears) {
  for (int method : {0, 1}) {
    for (int steps : {0, 24}) {
      SCOPED_TRACE("method " + std::to_string(method) + ", steps " + std::to_string(steps));
      auto s = basin(method, steps);
      const auto stored = [&] {
        double v = 0.0;
        for (int j = 1; j <= 3; ++j) v += s->rch_storage_m3(j) + s->rch_bank_storage_m3(j);
        return v;
      };
      const double start = stored();
      double sources = 0.0, outlet = 0.0, evap = 0.0, deep = 0.0;
      for (int d = 0; d < 3 * 365; ++d) {
        s->year_index = d / 365 + 1;
        s->day_loop_index = s->day_of_year = d % 365 + 1;
        s->month = std::min(12, (d % 365) / 31 + 1);
        s->rch_day_output.fill(0.0f);  // the daily reset
        // A dry spell, then storms: the reaches fill above bankfull and empty again.
        const float storm = (d / 20) % 4 == 3 ? 900000.0f : 0.0f;
        s->rec_const_water(1) = (d / 50) % 3 == 1 ? 0.0f : 30000.0f + storm;
        s->rec_const_water(2) = 5000.0f;
        sources += static_cast<double>(s->rec_const_water(1)) + s->rec_const_water(2);
        execute_routing_commands(*s);
        outlet += s->hyd_day(hyd::water, 6);
        for (int j = 1; j <= 3; ++j) {
          evap += s->rch_day_output(reach_record::evap, j) * 86400.0;
          deep += s->bsn_rch_loss_deep_frac * s->rch_day_output(reach_record::tloss, j) * 86400.0;
        }
      }
      const double pending = s->hyd_pending_transfer(hyd::water, 1);
      EXPECT_GT(evap, 0.0);
      EXPECT_GT(deep, 0.0);
      EXPECT_GT(pending, 0.0);
      const double expected = sources + start - stored() - evap - deep - pending;
      EXPECT_NEAR(outlet, expected, 1e-4 * sources) << "outlet " << outlet;
      EXPECT_NEAR(s->hyd_run_totals(1, 6), outlet, 1e-4 * outlet);
    }
  }
}

}  // namespace
}  // namespace zelm
