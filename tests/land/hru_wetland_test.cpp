// The HRU's wetland: what it takes from the HRU, its release above the normal and maximum
// levels, its water, sediment and nutrient balances, and a wetland that falls dry.
#include <gtest/gtest.h>

#include "land/edge_of_field.hpp"
#include "land_fixture.hpp"

namespace zelm {
namespace {

float wetland_sediment(const State& s) { return s.wet_sed_conc(1) * s.wet_vol_m3(1); }
float wetland_nutrients(const State& s) {
  return s.wet_orgn_kg(1) + s.wet_no3_surq_kg(1) + s.wet_no3_latq_kg(1) + s.wet_no3_gw_kg(1) + s.wet_orgp_kg(1) +
         s.wet_minp_sta_kg(1) + s.wet_minp_surq_kg(1) + s.wet_minp_gw_kg(1);
}
using testing::hru_nutrients;

class Wetland : public ::testing::Test {
 protected:
  void SetUp() override {
    s = testing::land_store();
    s->hru_area_ha(1) = 100.0f;
    s->wet_drain_frac(1) = 0.1f;
    s->wet_area_coef(1) = 1e-4f;  // 1 ha per 10^4 m3
    s->wet_area_exp(1) = 1.0f;
    s->wet_vol_m3(1) = 10000.0f;
    s->wet_normal_vol_m3(1) = 12000.0f;
    s->wet_max_vol_m3(1) = 20000.0f;
    s->wet_ksat_mmhr(1) = 0.5f;
    s->wet_evap_coef(1) = 0.6f;
    s->wet_chla_coef(1) = 1.0f;
    s->wet_secchi_coef(1) = 1.0f;
    s->hru_day_pet = 4.0f;
    s->hru_precip(1) = 10.0f;
    s->hru_day_surq_cnt = 8.0f;
    s->hru_latq(1) = 2.0f;
    s->hru_wyld(1) = 12.0f;
    s->hru_sed_settle_frac(1) = 0.5f;
    s->wet_sed_conc(1) = s->wet_silt_conc(1) = 1e-4f;
    s->wet_sed_eq_conc(1) = 2e-5f;
    s->hru_sed_yield(1) = 40.0f;
    s->hru_sed_silt(1) = 30.0f;
    s->hru_sed_clay(1) = 10.0f;
    for (float* x : {&s->hru_orgn(1), &s->hru_no3_surq(1), &s->hru_no3_latq(1), &s->hru_no3_gw(1), &s->hru_orgp(1),
                     &s->hru_sed_minp_sta(1), &s->hru_sed_minp_act(1), &s->hru_solp_surq(1), &s->hru_solp_gw(1)})
      *x = 0.2f;
    s->wet_no3_surq_kg(1) = 10.0f;
  }
  void day() {
    s->current_hru = 1;
    route_hru_wetland(*s);
  }
  std::unique_ptr<State> s;
};

TEST_F(Wetland, AnyPositiveShareRunsTheWetland) {
  struct Case {
    float f;
    bool wetland;
  };
  for (const Case c : {Case{0.0f, false}, {-0.1f, false}, {0.001f, true}}) {
    SCOPED_TRACE(c.f);
    SetUp();
    s->wet_drain_frac(1) = c.f;
    day();
    EXPECT_EQ(s->wet_vol_m3(1) != 10000.0f, c.wetland);
    EXPECT_EQ(s->wet_day_precip_m3 != 0.0f, c.wetland);
  }
}

TEST_F(Wetland, ReleaseAboveTheNormalAndTheMaximumLevel) {
  // The balance before the release: 10000 - 120 seepage - 24 evaporation + 100 rain + 1000
  // inflow (10 mm from 10 ha) = 10956 m3.
  struct Case {
    const char* name;
    float normal, maximum, outflow, left;
  };
  for (const Case c : {Case{"1000 m3 above the normal level", 9956.0f, 20000.0f, 100.0f, 10856.0f},
                       {"above the maximum level", 9000.0f, 10000.0f, 956.0f, 10000.0f},
                       {"at the normal level", 10956.0f, 20000.0f, 0.0f, 10956.0f},
                       {"below it", 12000.0f, 20000.0f, 0.0f, 10956.0f}}) {
    SCOPED_TRACE(c.name);
    SetUp();
    s->wet_normal_vol_m3(1) = c.normal;
    s->wet_max_vol_m3(1) = c.maximum;
    day();
    EXPECT_NEAR(s->wet_day_outflow_m3, c.outflow, 0.01f);
    EXPECT_NEAR(s->wet_vol_m3(1), c.left, 0.01f);
    // The outflow joins the HRU's surface runoff: 8 x 0.9 mm kept plus the release.
    EXPECT_NEAR(s->hru_day_surq_cnt, 7.2f + c.outflow / 1000.0f, 1e-5f);
  }
}

// A day worked by hand (short script of the same equations): 10956 m3 before the release, a
// tenth of the 1000 m3 above the normal level out; half of the excess sediment concentration
// over 2e-5 t/m3 settles, from the silt; nitrogen and phosphorus settle by 0.05 and 0.02 m/day
// x 1 ha / 10856 m3 (June, in the pond's settling months); algae 0.8 x 0.551 Pc^0.76 and secchi
// 1.2 x 6.35 ch^-0.473; then 100 / 10956 of every pool returns to the HRU.
TEST_F(Wetland, ADayWorkedByHand) {
  s->wet_normal_vol_m3(1) = 9956.0f;
  s->month = 6;
  s->pnd_settle_first_month(1) = 5;
  s->pnd_settle_last_month(1) = 9;
  s->wet_n_settle_mday(1, 1) = 0.05f;
  s->wet_n_settle_mday(2, 1) = 0.5f;
  s->wet_p_settle_mday(1, 1) = 0.02f;
  s->wet_p_settle_mday(2, 1) = 0.3f;
  s->wet_chla_coef(1) = 0.8f;
  s->wet_secchi_coef(1) = 1.2f;
  day();
  EXPECT_NEAR(s->wet_day_outflow_m3, 100.0f, 0.01f);
  EXPECT_NEAR(s->wet_vol_m3(1), 10856.0f, 0.01f);
  EXPECT_NEAR(s->wet_sed_conc(1), 2.199306e-4f, 1e-9f);
  EXPECT_NEAR(s->wet_silt_conc(1), 1.377839e-4f, 1e-9f);
  EXPECT_NEAR(s->wet_clay_conc(1), 8.214677e-5f, 1e-9f);
  EXPECT_NEAR(s->wet_day_sed_out_t, 0.02199306f, 1e-6f);
  EXPECT_NEAR(s->wet_day_sed_settled_t, 2.19044f, 1e-3f);
  EXPECT_NEAR(s->hru_sed_yield(1), 36.021993f, 1e-4f);
  EXPECT_NEAR(s->hru_sed_silt(1), 27.013778f, 1e-4f);
  EXPECT_NEAR(s->hru_day_surq_cnt, 7.3f, 1e-5f);
  EXPECT_NEAR(s->hru_wyld(1), 11.1f, 1e-5f);
  struct Pool {
    const char* name;
    Array1<float> State::*pool;
    Array1<float> State::*load;
    float kg, hru_kgha;
  };
  // Pools after settling and keeping 1 - r; the HRU load 0.18 kg/ha left after the take gains
  // r x pool / 100 ha.
  for (const Pool& p : {Pool{"no3 surq", &State::wet_no3_surq_kg, &State::hru_no3_surq, 11.342826f, 0.1810448f},
                        Pool{"no3 latq", &State::wet_no3_latq_kg, &State::hru_no3_latq, 1.890471f, 0.1801741f},
                        Pool{"no3 gw", &State::wet_no3_gw_kg, &State::hru_no3_gw, 1.890471f, 0.1801741f},
                        Pool{"orgn", &State::wet_orgn_kg, &State::hru_orgn, 1.890471f, 0.1801741f},
                        Pool{"orgp", &State::wet_orgp_kg, &State::hru_orgp, 1.945235f, 0.1801792f},
                        Pool{"minp surq", &State::wet_minp_surq_kg, &State::hru_solp_surq, 3.890471f, 0.1803584f},
                        Pool{"minp sta", &State::wet_minp_sta_kg, &State::hru_sed_minp_sta, 1.945235f, 0.1801792f},
                        Pool{"minp gw", &State::wet_minp_gw_kg, &State::hru_solp_gw, 1.945235f, 0.1801792f}}) {
    SCOPED_TRACE(p.name);
    EXPECT_NEAR((s.get()->*p.pool)(1), p.kg, 1e-4f);
    EXPECT_NEAR((s.get()->*p.load)(1), p.hru_kgha, 1e-6f);
  }
  // Pc = 895.9264 mg/m3: ch = 77.26247 mg/m3 over 10956 m3, less the share returned.
  EXPECT_NEAR(s->wet_chla_kg(1), 0.838761f, 1e-4f);
  EXPECT_NEAR(s->wet_secchi_m(1), 0.974868f, 1e-5f);
}

// A wetland of 2 ha (2e-4 ha per m3): 200 m3 of rain, 240 of seepage and 48 of evaporation;
// below its normal level it keeps the 10912 m3. Its nitrogen and phosphorus settle by 0.05 and
// 0.02 m/day x 2 ha / 10912 m3.
TEST_F(Wetland, AWiderWetlandGainsMoreRainAndSettlesMore) {
  s->wet_area_coef(1) = 2e-4f;
  s->month = 6;
  s->pnd_settle_first_month(1) = 5;
  s->pnd_settle_last_month(1) = 9;
  s->wet_n_settle_mday(1, 1) = 0.05f;
  s->wet_p_settle_mday(1, 1) = 0.02f;
  day();
  EXPECT_NEAR(s->wet_day_precip_m3, 200.0f, 1e-3f);
  EXPECT_NEAR(s->wet_day_seep_m3, 240.0f, 1e-3f);
  EXPECT_NEAR(s->wet_day_evap_m3, 48.0f, 1e-3f);
  EXPECT_NEAR(s->wet_vol_m3(1), 10912.0f, 0.01f);
  EXPECT_NEAR(s->wet_no3_surq_kg(1), 10.90029f, 1e-4f);  // (10 + 2) x (1 - 0.0916422)
  EXPECT_NEAR(s->wet_orgp_kg(1), 1.926686f, 1e-5f);      // 2 x (1 - 0.0366569)
}

TEST_F(Wetland, Balances) {
  // Water: V0 + inflow + rain - seepage - evaporation - outflow = V, and the HRU lost its
  // share of runoff and lateral flow, 10 mm x 0.1 x 100 ha: the inflow. Sediment: the HRU's and the wetland's together lose what settled and what the
  // wetland's own surface did not yield. Nutrients, with no settling: their sum is kept. The
  // seepage reaches the shallow aquifer.
  struct Case {
    const char* name;
    float normal, maximum;
    int month;
  };
  for (const Case c : {Case{"held", 12000.0f, 20000.0f, 4}, {"released", 9000.0f, 20000.0f, 7},
                       {"spilled", 8000.0f, 9000.0f, 11}}) {
    SCOPED_TRACE(c.name);
    SetUp();
    s->wet_normal_vol_m3(1) = c.normal;
    s->wet_max_vol_m3(1) = c.maximum;
    s->month = c.month;
    const float v0 = s->wet_vol_m3(1);
    const float sed0 = wetland_sediment(*s);
    const float nut0 = wetland_nutrients(*s) + hru_nutrients(*s) * 100.0f;
    const float sa0 = s->hru_sa_st(1);
    day();
    const float out = s->wet_day_outflow_m3;
    EXPECT_NEAR(v0 + s->wet_day_inflow_m3 + s->wet_day_precip_m3 - s->wet_day_seep_m3 - s->wet_day_evap_m3 - out,
                s->wet_vol_m3(1), 0.05f);
    EXPECT_NEAR((12.0f - s->hru_wyld(1)) * 1000.0f + out, s->wet_day_inflow_m3, 0.05f);
    EXPECT_NEAR(s->wet_day_inflow_m3, 1000.0f, 0.05f);
    EXPECT_NEAR(s->hru_day_latq_to_wet, 0.2f, 1e-6f);
    EXPECT_NEAR(40.0f + sed0,
                s->hru_sed_yield(1) + wetland_sediment(*s) + s->wet_day_sed_settled_t + 0.01f * 40.0f, 1e-4f);
    EXPECT_GE(s->wet_day_sed_settled_t, -1e-5f);
    EXPECT_NEAR(wetland_nutrients(*s) + hru_nutrients(*s) * 100.0f, nut0, 1e-3f);
    EXPECT_NEAR(s->hru_sa_st(1) - sa0, s->wet_day_seep_mm, 1e-6f);
    EXPECT_NEAR(s->wet_day_seep_mm, s->wet_day_seep_m3 / 1000.0f, 1e-6f);
  }
}

TEST_F(Wetland, AWetlandThatFallsDryPassesOnWhatItHeld) {
  s->wet_vol_m3(1) = 200.0f;  // 0.02 ha
  s->wet_ksat_mmhr(1) = 200.0f;
  s->hru_precip(1) = 0.0f;
  s->hru_day_surq_cnt = 0.0f;
  s->hru_latq(1) = 0.0f;
  s->wet_chla_kg(1) = 0.5f;
  s->wet_secchi_m(1) = 1.5f;
  const float sed0 = wetland_sediment(*s);
  const float nut0 = wetland_nutrients(*s) + hru_nutrients(*s) * 100.0f;
  day();
  EXPECT_EQ(s->wet_vol_m3(1), 0.0f);
  EXPECT_EQ(s->wet_chla_kg(1), 0.0f);
  EXPECT_EQ(s->wet_secchi_m(1), 0.0f);
  EXPECT_EQ(s->wet_sed_conc(1), 0.0f);
  EXPECT_NEAR(s->wet_day_evap_m3, 10.0f * 0.6f * 4.0f * 0.02f, 1e-4f);
  EXPECT_NEAR(s->wet_day_seep_m3, 200.0f - s->wet_day_evap_m3, 1e-3f);
  EXPECT_EQ(s->wet_day_outflow_m3, 0.0f);
  EXPECT_EQ(wetland_nutrients(*s), 0.0f);
  EXPECT_NEAR(hru_nutrients(*s) * 100.0f, nut0, 1e-3f);
  EXPECT_NEAR(s->hru_sed_yield(1), 40.0f * 0.9f + s->wet_day_sed_in_t + sed0, 1e-4f);
}

TEST_F(Wetland, ThePondsNutrientSeasonDoesNotRunOverTheYearsEnd) {
  for (int month : {1, 3, 11}) {
    SCOPED_TRACE(month);
    SetUp();
    s->month = month;
    s->pnd_settle_first_month(1) = 10;
    s->pnd_settle_last_month(1) = 3;
    s->wet_n_settle_mday(2, 1) = 1e3f;
    day();
    EXPECT_EQ(s->wet_no3_surq_kg(1), 0.0f);
  }
}

TEST_F(Wetland, AWetlandAsWideAsItsShareKeepsTheWaterTheHruGivesUp) {
  // 40 000 m3 spread over 10 ha, the whole of its share 0.1 x 100 ha: the HRU still gives up
  // 10 mm over 10 ha, 1000 m3, and the wetland holds it.
  s->wet_vol_m3(1) = 40000.0f;
  s->wet_normal_vol_m3(1) = 50000.0f;
  s->wet_max_vol_m3(1) = 60000.0f;
  s->wet_area_coef(1) = 2.5e-4f;  // 10 ha at 40 000 m3
  const float v0 = s->wet_vol_m3(1);
  day();
  EXPECT_NEAR((12.0f - s->hru_wyld(1)) * 1000.0f, 1000.0f, 0.05f);
  EXPECT_NEAR(s->wet_day_inflow_m3, 1000.0f, 0.05f);
  EXPECT_NEAR(v0 + 1000.0f + s->wet_day_precip_m3 - s->wet_day_seep_m3 - s->wet_day_evap_m3 - s->wet_day_outflow_m3,
              s->wet_vol_m3(1), 0.05f);
}

}  // namespace
}  // namespace zelm
