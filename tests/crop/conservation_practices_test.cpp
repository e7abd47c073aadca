// The dated conservation practices of an HRU and the grassed-waterway rating.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../land/land_fixture.hpp"
#include "../support/reading.hpp"
#include "crop/plant_day.hpp"
#include "input/subbasin_readers.hpp"
#include "io/file_table.hpp"
#include "route/channel_hydraulics.hpp"

namespace zelm {
namespace {

using testing::land_store;

struct Practices {
  std::unique_ptr<State> s = land_store();
  int lines = 0;

  Practices() {
    s->current_hru = 1;
    s->calendar_year = 2001;
    s->day_of_year = 100;
    s->hru_slope(1) = 0.05f;
    s->hru_usle_k(1) = 0.3f;
    s->hru_usle_p(1) = 1.0f;
    s->hru_usle_ls(1) = 1.0f;
    s->sol_rock_pct(1, 1) = 1.0f;  // the coarse-fragment factor
    s->hru_usle_mult(1) = 0.3f * 1.0f * 1.0f * 11.8f;
    s->hru_area_km2(1) = 0.5f;
    s->hru_tc_ovrlnd_hr(1) = 0.5f;
    s->hru_cn2(1) = 75.0f;
    s->hru_fc_mm(1) = 100.0f;
    s->hru_ul_mm(1) = 200.0f;
  }
  // Adds a line of `code` dated `year`, day `day`; returns its index.
  int add(int code, int year = 2001, int day = 100) {
    ++lines;
    s->ops_practice_code(lines, 1) = code;
    s->ops_practice_year(lines, 1) = year;
    s->ops_practice_day(lines, 1) = day;
    return lines;
  }
  void run() { apply_scheduled_conservation_practices(*s); }
};

TEST(ConservationPractices, TheTerraceOnFivePercentAtThirtyMetres) {
  Practices p;
  const int k = p.add(1);
  p.s->ops_terrace_slope_len_m(k, 1) = 30.0f;
  p.s->ops_terrace_usle_p(k, 1) = 0.6f;
  p.run();
  EXPECT_NEAR(p.s->hru_usle_ls(1), 0.531f, 0.001f);
  EXPECT_NEAR(p.s->hru_usle_mult(1), 0.3f * 0.6f * p.s->hru_usle_ls(1) * 11.8f, 1e-5f);
  EXPECT_FLOAT_EQ(p.s->hru_cn2(1), 75.0f);  // no curve number on the line
}

TEST(ConservationPractices, TerraceSlopeLengthFactorMatchesThePublishedTable) {
  // Wischmeier and Smith (1978), Agriculture Handbook 537, Table 3: LS = 0.54 for a 5 %
  // slope 100 ft (30.48 m) long.
  Practices p;
  const int k = p.add(1);
  p.s->ops_terrace_slope_len_m(k, 1) = 30.48f;
  p.run();
  EXPECT_NEAR(p.s->hru_usle_ls(1), 0.54f, 0.006f);  // the table rounds to two decimals
}

TEST(ConservationPractices, PracticesOfOneDayApplyInFileOrder) {
  Practices p;
  const int fire = p.add(6);
  p.s->ops_fire_cn2(fire, 1) = 70.0f;
  const int contour = p.add(3);
  p.s->ops_contour_cn2(contour, 1) = 80.0f;
  p.s->ops_contour_usle_p(contour, 1) = 0.5f;
  p.run();
  EXPECT_FLOAT_EQ(p.s->hru_cn2(1), 80.0f);
  EXPECT_FLOAT_EQ(p.s->hru_usle_p(1), 0.5f);
}

TEST(ConservationPractices, ALineFromAPastYearDoesNotHoldBackTheNext) {
  Practices p;
  const int old = p.add(6, 1999, 100);
  p.s->ops_fire_cn2(old, 1) = 60.0f;
  const int now = p.add(6, 2001, 100);
  p.s->ops_fire_cn2(now, 1) = 70.0f;
  const int later = p.add(6, 2002, 50);
  p.s->ops_fire_cn2(later, 1) = 90.0f;
  p.run();
  EXPECT_FLOAT_EQ(p.s->hru_cn2(1), 70.0f);
  EXPECT_EQ(p.s->hru_next_practice(1), 3);  // waits for 2002
  p.s->calendar_year = 2002;
  p.s->day_of_year = 49;
  p.run();
  EXPECT_FLOAT_EQ(p.s->hru_cn2(1), 70.0f);
  p.s->day_of_year = 50;
  p.run();
  EXPECT_FLOAT_EQ(p.s->hru_cn2(1), 90.0f);
}

TEST(ConservationPractices, SupportPracticesReplaceTheFactorInsteadOfCompounding) {
  Practices p;
  for (int i = 0; i < 2; ++i) {
    const int k = p.add(3);
    p.s->ops_contour_cn2(k, 1) = 75.0f;
    p.s->ops_contour_usle_p(k, 1) = 0.5f;
  }
  const float before = p.s->hru_usle_mult(1);
  p.run();
  EXPECT_NEAR(p.s->hru_usle_mult(1), before * 0.5f, 1e-6f);

  // From a factor of 0 the product is rebuilt.
  Practices q;
  q.s->hru_usle_p(1) = 0.0f;
  q.s->hru_usle_mult(1) = 0.0f;
  const int k = q.add(5);
  q.s->ops_strip_cn2(k, 1) = 75.0f;
  q.s->ops_strip_usle_p(k, 1) = 0.4f;
  q.run();
  EXPECT_NEAR(q.s->hru_usle_mult(1), 0.3f * 0.4f * 11.8f, 1e-5f);
}

TEST(ConservationPractices, FilterStripSettingsAreBounded) {
  const struct {
    float ratio, conc, chan, want_ratio, want_conc, want_chan;
  } cases[] = {{500.0f, 0.0f, -1.0f, 300.0f, 0.5f, 0.0f},
               {-2.0f, 0.05f, 0.99f, 0.0f, 0.1f, 0.95f},
               {40.0f, 0.99f, 0.3f, 40.0f, 0.95f, 0.3f}};
  for (const auto& c : cases) {
    Practices p;
    const int k = p.add(4);
    p.s->ops_filter_on(k, 1) = 1.0f;
    p.s->ops_filter_area_ratio(k, 1) = c.ratio;
    p.s->ops_filter_conc_frac(k, 1) = c.conc;
    p.s->ops_filter_chan_frac(k, 1) = c.chan;
    p.run();
    EXPECT_FLOAT_EQ(p.s->hru_filter_on(1), 1.0f);
    EXPECT_FLOAT_EQ(p.s->hru_filter_area_ratio(1), c.want_ratio);
    EXPECT_FLOAT_EQ(p.s->hru_filter_conc_frac(1), c.want_conc);
    EXPECT_FLOAT_EQ(p.s->hru_filter_chan_frac(1), c.want_chan);
  }
}

TEST(ConservationPractices, AShallowWideWaterwayAndItsRating) {
  Practices p;
  const int k = p.add(7);
  p.s->ops_waterway_on(k, 1) = 1.0f;
  p.s->ops_waterway_n(k, 1) = 0.35f;
  p.s->ops_waterway_sed_coef(k, 1) = 0.005f;
  p.s->ops_waterway_depth_m(k, 1) = 1.0f;
  p.s->ops_waterway_width_m(k, 1) = 10.0f;
  p.s->ops_waterway_length_km(k, 1) = 0.7f;
  p.s->ops_waterway_slope(k, 1) = 0.01f;
  p.run();
  const State& s = *p.s;
  EXPECT_FLOAT_EQ(s.hru_waterway_depth(1), 0.46875f);
  EXPECT_NEAR(s.hru_waterway_rating(6, 1), 2.5f, 1e-5f);
  EXPECT_EQ(s.hru_waterway_count(1), 1);
  // Manning's formula in SI units, Q = A R^(2/3) S^(1/2) / n (Chow, Open-Channel Hydraulics,
  // 1959), for the trapezoid of bottom 2.5 m, side slope 8 and depth 0.46875 m.
  const double d = 0.46875, b = 2.5, z = 8.0;
  const double area = b * d + z * d * d;
  const double radius = area / (b + 2.0 * d * std::sqrt(1.0 + z * z));
  const double q = area * std::pow(radius, 2.0 / 3.0) * std::sqrt(0.01) / 0.35;
  EXPECT_NEAR(s.hru_waterway_rating(1, 1), area, 1e-5);
  EXPECT_NEAR(s.hru_waterway_rating(5, 1), q, q * 1e-3);
  EXPECT_NEAR(s.hru_waterway_rating(9, 1), 5.0 / 3.0 * q / area, q / area * 2e-3);
  EXPECT_NEAR(s.hru_waterway_rating(10, 1), 0.7f / s.hru_waterway_rating(9, 1) / 3.6f, 1e-5f);
  EXPECT_GT(s.hru_waterway_tc(1), s.hru_tc_ovrlnd_hr(1));
}

TEST(ConservationPractices, PlantResidueAndRemovalSettings) {
  Practices p;
  const int plant = p.add(8);
  p.s->ops_plant_update_id(plant, 1) = 2.0f;
  p.s->ops_plant_update_hi(plant, 1) = 0.45f;
  p.s->ops_plant_update_lai_max(plant, 1) = 4.5f;
  const int residue = p.add(9);
  p.s->ops_residue_flag(residue, 1) = 1;
  p.s->ops_residue_min_kgha(residue, 1) = 1500.0f;
  const int removal = p.add(10);
  p.s->ops_removal_on(removal, 1) = 1;
  p.s->ops_removal_sed_pct(removal, 1) = 30.0f;
  p.s->ops_removal_bact_pct(removal, 1) = 10.0f;
  const int off = p.add(10, 2001, 101);
  p.s->ops_removal_on(off, 1) = 0;
  p.s->ops_removal_sed_pct(off, 1) = 50.0f;
  p.run();
  EXPECT_FLOAT_EQ(p.s->plt_harvest_index(2), 0.45f);
  EXPECT_FLOAT_EQ(p.s->plt_max_lai(2), 4.5f);
  EXPECT_FLOAT_EQ(p.s->hru_min_residue_kgha(1), 1500.0f);
  EXPECT_FLOAT_EQ(p.s->hru_practice_on(1), 1.0f);
  EXPECT_FLOAT_EQ(p.s->hru_practice_sed_pct(1), 30.0f);
  p.s->day_of_year = 101;
  p.run();
  EXPECT_FLOAT_EQ(p.s->hru_practice_on(1), 0.0f);
  EXPECT_FLOAT_EQ(p.s->hru_practice_sed_pct(1), 0.0f);
  EXPECT_FLOAT_EQ(p.s->hru_practice_bact_pct(1), 0.0f);
}

TEST(ConservationPractices, APlantUpdateReachesEveryRecordAndOnlyThose) {
  const int last = land_store()->plt_harvest_index.upper(1);
  for (int id : {1, last, 0, last + 1}) {
    SCOPED_TRACE(id);
    Practices p;
    const int k = p.add(8);
    p.s->ops_plant_update_id(k, 1) = static_cast<float>(id);
    p.s->ops_plant_update_hi(k, 1) = 0.45f;
    p.s->ops_plant_update_lai_max(k, 1) = 4.5f;
    p.run();
    const bool record = id >= 1 && id <= last;
    for (int r = 1; r <= last; ++r) {
      EXPECT_FLOAT_EQ(p.s->plt_harvest_index(r), record && r == id ? 0.45f : 0.0f) << r;
      EXPECT_FLOAT_EQ(p.s->plt_max_lai(r), record && r == id ? 4.5f : 0.0f) << r;
    }
  }
}

TEST(ConservationPractices, TileDrainFindsItsLayer) {
  Practices p;
  p.s->hru_layer_count(1) = 1;
  p.s->sol_depth_mm(1, 1) = 1500.0f;
  const int k = p.add(2);
  p.s->ops_tile_depth_mm(k, 1) = 1000.0f;
  p.s->ops_tile_drain_time_hr(k, 1) = 24.0f;
  p.s->ops_tile_lag_hr(k, 1) = 48.0f;
  p.s->ops_tile_imperv_depth_mm(k, 1) = 6000.0f;
  p.run();
  EXPECT_EQ(p.s->hru_drain_layer(1), 1);
  EXPECT_NEAR(p.s->hru_tile_lag_frac(1), 1.0f - std::exp(-0.5f), 1e-6f);
}

TEST(ConservationPractices, TimesOfConcentrationOfStripCroppingAndAWaterway) {
  // Strip cropping on 5 %, 60 m long, Manning n 0.15: 0.0556 x 9^0.6 / 0.05^0.3 = 0.51042 h
  // of overland time replaces the 0.5 h the HRU had.
  Practices p;
  p.s->hru_slope_len_m(1) = 60.0f;
  p.s->hru_tc_hr(1) = 2.0f;
  const int k = p.add(5);
  p.s->ops_strip_cn2(k, 1) = 75.0f;
  p.s->ops_strip_usle_p(k, 1) = 0.4f;
  p.s->ops_strip_manning_n(k, 1) = 0.15f;
  p.run();
  EXPECT_NEAR(p.s->hru_tc_hr(1), 2.0104219f, 1e-5f);  // 2.0 + 0.5104219 - 0.5
  EXPECT_FLOAT_EQ(p.s->hru_tc_ovrlnd_hr(1), 0.5f);

  // A waterway 0.7 km long, n 0.35, slope 0.01, on 0.5 km2:
  // 0.62 x 0.7 x 0.35^0.6 / (0.5^0.125 x 0.01^0.375) + 0.5 = 1.91762 h.
  Practices q;
  const int w = q.add(7);
  q.s->ops_waterway_n(w, 1) = 0.35f;
  q.s->ops_waterway_depth_m(w, 1) = 0.2f;
  q.s->ops_waterway_width_m(w, 1) = 10.0f;
  q.s->ops_waterway_length_km(w, 1) = 0.7f;
  q.s->ops_waterway_slope(w, 1) = 0.01f;
  q.run();
  EXPECT_NEAR(q.s->hru_waterway_tc(1), 1.9176183f, 1e-5f);
  EXPECT_FLOAT_EQ(q.s->hru_waterway_depth(1), 0.2f);  // 10 - 16 x 0.2 > 0: the depth stays

  // Without a slope the waterway adds no channel time and carries nothing.
  Practices f;
  const int flat = f.add(7);
  f.s->ops_waterway_n(flat, 1) = 0.35f;
  f.s->ops_waterway_depth_m(flat, 1) = 0.2f;
  f.s->ops_waterway_width_m(flat, 1) = 10.0f;
  f.s->ops_waterway_length_km(flat, 1) = 0.7f;
  f.run();
  EXPECT_FLOAT_EQ(f.s->hru_waterway_tc(1), 0.5f);
  EXPECT_EQ(f.s->hru_waterway_rating(5, 1), 0.0f);
}

TEST(ConservationPractices, TileDrainTakesTheFirstLayerReachingBelowItAndItsLag) {
  struct Case {
    float depth, lag;
    int layer;
    float lag_frac;
  };
  // Layers end at 300, 1000 and 1500 mm; 1 - exp(-24 / 48) = 0.3934693, 1 - exp(-24 / 6) = 0.9816844.
  const Case cases[] = {
      {1000.0f, 48.0f, 3, 0.3934693f},  // a bottom at the drain depth itself does not count
      {999.0f, 6.0f, 2, 0.9816844f},
      {200.0f, 0.01f, 1, 0.0f},         // a lag of 0.01 h or less gives no lag factor
      {200.0f, 0.012f, 1, 1.0f},        // 1 - exp(-2000)
      {0.5f, 48.0f, 1, 0.3934693f},     // a drain half a millimetre down is a drain
      {0.0f, 48.0f, 0, 0.0f},           // no drain
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    Practices p;
    p.s->hru_layer_count(1) = 3;
    const float bottoms[] = {300.0f, 1000.0f, 1500.0f};
    for (int l = 1; l <= 3; ++l) p.s->sol_depth_mm(l, 1) = bottoms[l - 1];
    const int k = p.add(2);
    p.s->ops_tile_depth_mm(k, 1) = c.depth;
    p.s->ops_tile_lag_hr(k, 1) = c.lag;
    p.run();
    EXPECT_EQ(p.s->hru_drain_layer(1), c.layer);
    EXPECT_NEAR(p.s->hru_tile_lag_frac(1), c.lag_frac, 1e-6f);
  }
}

TEST(ConservationPractices, WaterwayRatingAtBankfullAndAtATenthOfTheDepth) {
  // Manning's formula in SI units, V = R^(2/3) S^(1/2) / n (Chow, Open-Channel Hydraulics,
  // 1959), for n 0.35, slope 0.01 and 0.7 km of waterway; the celerity is 5/3 V and the
  // travel time 0.7 / c / 3.6 h. A section too narrow for side slopes of 8 gets a bottom of
  // half its width and the side slope that fills the rest: (10 - 5) / (2 x 1) = 2.5.
  struct Case {
    float width, depth;
    float bottom, area, flow, velocity, celerity, hours, velocity_low, celerity_low, hours_low;
  };
  const Case cases[] = {
      {10.0f, 0.46875f, 2.5f, 2.9296875f, 0.3678035f, 0.1255436f, 0.2092393f, 0.9292922f, 0.03418821f, 0.05698034f,
       3.412483f},
      {10.0f, 1.0f, 5.0f, 7.5f, 1.724878f, 0.2299838f, 0.3833063f, 0.5072822f, 0.05939855f, 0.09899759f, 1.964133f},
      // A bottom of 0.4 m is narrow but keeps the side slopes of 8.
      {10.0f, 0.6f, 0.4f, 3.12f, 0.4080386f, 0.1307816f, 0.2179693f, 0.8920724f, 0.03263943f, 0.05439904f, 3.574409f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    Practices p;
    State& s = *p.s;
    s.hru_waterway_width(1) = c.width;
    s.hru_waterway_depth(1) = c.depth;
    s.hru_waterway_n(1) = 0.35f;
    s.hru_waterway_slope(1) = 0.01f;
    s.hru_waterway_length(1) = 0.7f;
    build_waterway_rating(s);
    const auto near = [](float got, float want) { EXPECT_NEAR(got, want, 1e-3f * want); };
    near(s.hru_waterway_rating(1, 1), c.area);
    near(s.hru_waterway_rating(5, 1), c.flow);
    near(s.hru_waterway_rating(6, 1), c.bottom);
    near(s.hru_waterway_rating(7, 1), c.depth);
    near(s.hru_waterway_rating(8, 1), c.velocity);
    near(s.hru_waterway_rating(9, 1), c.celerity);
    near(s.hru_waterway_rating(10, 1), c.hours);
    near(s.hru_waterway_rating(11, 1), c.velocity_low);
    near(s.hru_waterway_rating(12, 1), c.celerity_low);
    near(s.hru_waterway_rating(13, 1), c.hours_low);
    for (int v : {2, 3, 4}) EXPECT_EQ(s.hru_waterway_rating(v, 1), 0.0f);
    // A waterway that loses its section keeps no value of the old rating.
    s.hru_waterway_width(1) = 0.0f;
    build_waterway_rating(s);
    for (int v = 1; v <= 13; ++v) EXPECT_EQ(s.hru_waterway_rating(v, 1), 0.0f) << v;
  }
}

TEST(PracticeFileLines, ResidueLineAndFlatWaterway) {
  auto s = land_store();
  s->current_hru = 1;
  s->hru_area_km2(1) = 0.04f;
  s->hru_slope(1) = 0.08f;
  // Residue management: flag 1 and 1200 kg/ha in the first real.
  testing::read_text(*s, FileRole::practice_file, read_practice_schedule_file,
                     "title\n  4 15     2001  9    1     1200.0\n");
  EXPECT_EQ(s->ops_practice_code(1, 1), 9);
  EXPECT_EQ(s->ops_residue_flag(1, 1), 1);
  EXPECT_FLOAT_EQ(s->ops_residue_min_kgha(1, 1), 1200.0f);

  // A waterway line with only its code loads on a sloping HRU, and is refused on a flat one.
  testing::read_text(*s, FileRole::practice_file, read_practice_schedule_file, "title\n  4 15     2001  7\n");
  EXPECT_NEAR(s->ops_waterway_slope(1, 1), 0.06f, 1e-6f);
  s->hru_slope(1) = 0.0f;
  const auto e = testing::input_error_of([&] {
    testing::read_text(*s, FileRole::practice_file, read_practice_schedule_file, "title\n  4 15     2001  7\n",
                       "flat.ops");
  });
  EXPECT_EQ(e.line(), 2);
  EXPECT_EQ(e.file(), "flat.ops");
}

}  // namespace
}  // namespace zelm
