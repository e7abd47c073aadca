#include "core/water_quality_rates.hpp"

#include <gtest/gtest.h>

namespace zelm {
namespace {

// The saturation equation of Benson and Krause, as published with its table of oxygen
// solubility in fresh water at one atmosphere in Standard Methods for the Examination of
// Water and Wastewater (APHA, method 4500-O, table 4500-O:I).
TEST(WaterQualityRates, OxygenSaturationMatchesTheFreshWaterTable) {
  const struct {
    double temperature_c, table_mg_l;
  } rows[] = {{0.0, 14.621}, {10.0, 11.288}, {20.0, 9.092}, {25.0, 8.263}, {30.0, 7.559}};
  for (const auto& r : rows)
    EXPECT_NEAR(oxygen_saturation_mg_l(r.temperature_c), r.table_mg_l, 0.001) << r.temperature_c << " deg C";
}

TEST(WaterQualityRates, OxygenSaturationFallsAsTheWaterWarms) {
  double last = oxygen_saturation_mg_l(0.1);
  for (double t = 1.0; t <= 40.0; t += 1.0) {
    const double cs = oxygen_saturation_mg_l(t);
    EXPECT_LT(cs, last) << t;
    EXPECT_GT(cs, 0.0) << t;
    last = cs;
  }
}

// The theta^(T - 20) correction of first-order rates in the QUAL2E documentation (Brown and
// Barnwell 1987, EPA/600/3-87/007): a rate is unchanged at 20 deg C, and with theta 1.07 it
// is 1.07^10 = 1.967 times larger at 30 deg C and 1 / 1.967 at 10 deg C.
TEST(WaterQualityRates, TemperatureCorrectionOfARate) {
  const struct {
    float rate, theta, temperature_c;
    float expected;
  } cases[] = {
      {1.0f, 1.07f, 20.0f, 1.0f},     {1.0f, 1.07f, 30.0f, 1.967f},  {2.0f, 1.07f, 30.0f, 3.934f},
      {1.0f, 1.07f, 10.0f, 0.5083f},  {0.5f, 1.047f, 20.0f, 0.5f},   {-0.2f, 1.07f, 30.0f, -0.3934f},
      {1.0f, 1.0f, 35.0f, 1.0f},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(correct_rate_for_temperature(c.rate, c.theta, c.temperature_c), c.expected, 0.001f)
        << c.rate << " " << c.theta << " " << c.temperature_c;
}

}  // namespace
}  // namespace zelm
