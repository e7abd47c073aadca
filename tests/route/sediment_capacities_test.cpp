// Transport capacities of channel flow and the bank share of the boundary shear. Where a
// value is checked against a published equation, the expected numbers were evaluated by hand
// from the equation as its source writes it (constants (s - 1) g = 1.65 x 9.81 m/s2, the
// source's own variable names), independently of this code.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "route/sediment_capacities.hpp"

namespace zelm {
namespace {

using namespace sediment;

// Knight, Demetriou and Hamed (1984), boundary shear in smooth channels:
// log10 %SF = -1.4026 log10(Pb / Pw + 1.5) + 2.247. A bed as long as the two walls together
// (Pb / Pw = 1) leaves the walls 48.85 %; a section without a bed puts all of it on the walls.
TEST(BankShear, KnightsPartitionAtEqualPerimetersAndWithoutABed) {
  // Side slope 0: the walls are the depth high, so Pb / Pw = b / (2 d).
  EXPECT_NEAR(bank_shear_percent(2.0, 1.0, 0.0), 48.85, 0.005);
  // Side slope 2: the same ratio with the sloping walls' length d x sqrt(5).
  EXPECT_NEAR(bank_shear_percent(2.0 * std::sqrt(5.0), 1.0, 2.0), 48.85, 0.005);
  EXPECT_NEAR(bank_shear_percent(0.0, 1.5, 2.0), 100.0, 0.005);
  // 2 m deep vertical walls beside a 4 m bed: Pb / Pw = 4 / (2 x 2) = 1 again.
  EXPECT_NEAR(bank_shear_percent(4.0, 2.0, 0.0), 48.85, 0.005);
}

// Molinas and Wu (2001), transport of sediment in large sand-bed rivers:
// Cw = 1430 (0.86 + sqrt(Psi)) Psi^1.5 / (0.016 + Psi) ppm, Psi = V^3 / ((s - 1) g h w log10^2(h / d50)).
// A river 5 m deep at 1.5 m/s over 0.25 mm sand, w = 411 x 0.25^2 / 3600 = 0.0071354 m/s:
// Psi = 0.31593, Cw = 1087.92 ppm, 0.00108865 t/m3.
TEST(MolinasWu, LargeSandBedRiverByHand) {
  EXPECT_NEAR(molinas_wu_capacity(250.0, 1.5, 5.0), 0.00108865, 2e-8);
  // Psi grows with the cube of the velocity: at 0.75 m/s it is an eighth.
  const double psi = 0.31593 / 8.0;
  const double cw = 1430.0 * (0.86 + std::sqrt(psi)) * std::pow(psi, 1.5) / (0.016 + psi) * 1e-6;
  const double eighth = 2.65 * cw / ((1.0 - cw) * 2.65 + cw);
  EXPECT_NEAR(molinas_wu_capacity(250.0, 0.75, 5.0), eighth, eighth * 1e-4);
}

TEST(MolinasWu, ADepthOfOneGrainCarriesNothingInsteadOfAnInfiniteLoad) {
  for (double d50 : {250.0, 500.0, 2000.0}) {
    SCOPED_TRACE(d50);
    const double c = molinas_wu_capacity(d50, 1.0, d50 * 1e-6);
    EXPECT_TRUE(std::isfinite(c));
    EXPECT_EQ(c, 0.0);
  }
}

// Yang (1973), incipient motion and sediment transport (sand), and Yang (1984), unit stream
// power equation for gravel: log10 C (ppm) from w d / nu, U* / w and V S / w - (Vcr / w) S.
// Sand: 0.3 mm, V = 1.2 m/s, a trapezoid 20 m wide at the bottom, side slope 2, 2 m deep,
// S = 0.0005, nu = 1.16e-6: R = 1.65836 m, U* = 0.090190 m/s, w = 0.010275 m/s, Re* = 23.325,
// Vcr / w = 2.57158, log10 C = 3.22991, C = 1697.91 ppm, 0.0016997 t/m3.
// Gravel: 2.5 mm, V = 2.5 m/s, bottom 15 m, side slope 1, 1.5 m deep, S = 0.005:
// R = 1.28621 m, U* = 0.25117 m/s, w = 0.71354 m/s, Re* = 541 (Vcr / w = 2.05),
// log10 C = 2.69894, C = 499.97 ppm, 0.00050012 t/m3.
TEST(Yang, SandAndGravelFormsByHand) {
  EXPECT_NEAR(yang_capacity(300.0, 1.2, 2.0, 20.0 * 2.0 + 2.0 * 4.0, 0.0005, 20.0, 2.0), 0.0016997, 2e-7);
  EXPECT_NEAR(yang_capacity(2500.0, 2.5, 1.5, 15.0 * 1.5 + 1.5 * 1.5, 0.005, 15.0, 1.0), 0.00050012, 5e-8);
}

TEST(Yang, CriticalRatioFloorsTheReynoldsNumberAndIsConstantFrom70) {
  EXPECT_EQ(yang_critical_ratio(0.3), yang_critical_ratio(1.2));
  EXPECT_EQ(yang_critical_ratio(1.0), yang_critical_ratio(1.2));
  EXPECT_NEAR(yang_critical_ratio(1.2), 2.5 / (std::log10(1.2) - 0.06) + 0.66, 1e-9);
  EXPECT_NEAR(yang_critical_ratio(69.9), 2.5 / (std::log10(69.9) - 0.06) + 0.66, 1e-9);
  EXPECT_EQ(yang_critical_ratio(70.0), 2.05);
  EXPECT_EQ(yang_critical_ratio(5000.0), 2.05);
  EXPECT_TRUE(std::isnan(yang_critical_ratio(NAN)));
}

TEST(Yang, NoStreamPowerAboveTheCriticalTakesTheSmallestExcess) {
  // V S / w at or below Vcr S: the excess counts as 1e-6, whatever the velocity.
  const double w = 0.010275, slope = 0.0005, vc = 2.5;
  const auto log_c = [&](double v) { return yang_log10_concentration({0.0003, w, 0.09, 1.16e-6, v, slope, false}, vc); };
  const double at_floor = (1e-6 + vc * slope) * w / slope;  // the velocity whose excess is 1e-6
  EXPECT_NEAR(log_c(0.0), log_c(at_floor), 1e-9);
  EXPECT_NEAR(log_c(vc * w), log_c(at_floor), 1e-9);
  EXPECT_GT(log_c(2.0 * at_floor), log_c(at_floor));
}

// 2000 um is still sand; anything coarser takes the gravel form. By hand from Yang's forms
// for V = 2 m/s, a 15 m bottom, side slope 1, 1.5 m deep (area 25 m2), S = 0.004:
// R = 1.29920 m, U* = 0.22579 m/s, Re* = 389 (Vcr / w = 2.05); at 2000 um w = 0.45667 m/s,
// log10 C = 3.30367 (sand form), 0.0020147 t/m3; at 2001 um the gravel form gives
// log10 C = 2.28634, 0.00019337 t/m3.
TEST(Yang, TheGravelFormStartsAbove2000Micrometres) {
  const auto capacity = [](double d50) { return yang_capacity(d50, 2.0, 1.5, 25.0, 0.004, 15.0, 1.0); };
  EXPECT_NEAR(capacity(2000.0), 0.0020147, 2e-7);
  EXPECT_NEAR(capacity(2001.0), 0.00019337, 2e-8);
}

// Kodatie's rows: the first whose upper bound the D50 does not pass.
TEST(Kodatie, MedianSizesAtTheBoundsTakeTheirOwnRow) {
  struct Row {
    double a, b, c, e;
  };
  const Row rows[] = {{281.4, 2.622, 0.182, 0.0}, {2829.6, 3.646, 0.406, 0.412}, {2123.4, 3.3, 0.468, 0.613},
                      {431884.8, 1.0, 1.0, 2.0}};
  struct Case {
    double d50_um;
    int row;
  };
  const double v = 1.3, d = 1.2, slope = 0.002, top = 14.0, bottom = 9.0, water = 2.0e5;
  for (const Case& c : {Case{10.0, 0}, {50.0, 0}, {50.5, 1}, {250.0, 1}, {251.0, 2}, {2000.0, 2}, {2001.0, 3}}) {
    SCOPED_TRACE(c.d50_um);
    const Row& r = rows[c.row];
    const double expected =
        r.a * std::pow(v, r.b) * std::pow(d, r.c) * std::pow(slope, r.e) * (top + bottom) / 2.0 / water;
    EXPECT_NEAR(kodatie_capacity(c.d50_um, v, d, slope, top, bottom, water), expected, expected * 1e-12);
  }
  // The four rows by hand: a v^b d^c S^e x 11.5 / 200000.
  const struct {
    double d50_um, capacity;
  } by_hand[] = {{10.0, 0.0332784}, {100.0, 0.0352373}, {1000.0, 0.00700327}, {5000.0, 0.000154960}};
  for (const auto& c : by_hand)
    EXPECT_NEAR(kodatie_capacity(c.d50_um, v, d, slope, top, bottom, water), c.capacity, 2e-6 * c.capacity) << c.d50_um;
  // Fine sediment: the slope does not enter.
  EXPECT_EQ(kodatie_capacity(40.0, v, d, 0.0001, top, bottom, water), kodatie_capacity(40.0, v, d, 0.01, top, bottom, water));
}

// The viscosity polynomial (1.7517 - 0.0469 T + 0.0006 T^2 - 3e-6 T^3) x 1e-6 m2/s by hand.
TEST(WaterViscosity, PolynomialByHand) {
  const struct {
    double t, nu;
  } cases[] = {{0.0, 1.7517e-6}, {20.0, 1.0297e-6}, {35.0, 0.716575e-6}};
  for (const auto& c : cases) EXPECT_NEAR(water_viscosity(c.t), c.nu, 1e-12) << c.t;
}

// Brownlie (1981), prediction of flow depth and sediment discharge in open channels, for
// 0.5 mm sand of geometric deviation 1.5, S = 0.001, R = 1.2 m, nu = 1e-6 m2/s:
// Rg = 44.981, Y = 0.10190, tau*c = 0.032270, Fg0 = 1.84632. At 0.2 m/s Fg = 2.22315 and
// C = 1.04906 ppm; at 0.1 m/s Fg = 1.1116 is below Fg0 and nothing is carried.
TEST(Brownlie, ConcentrationByHandAndNoneBelowTheCriticalGrainFroudeNumber) {
  EXPECT_NEAR(brownlie_capacity(0.0005, 1.5, 1.0e-6, 0.2, 0.001, 1.2), 1.04906e-6, 2e-11);
  EXPECT_NEAR(brownlie_capacity(0.0005, 1.5, 1.0e-6, 1.0, 0.001, 1.2), 591.584e-6, 2e-9);
  EXPECT_EQ(brownlie_capacity(0.0005, 1.5, 1.0e-6, 0.1, 0.001, 1.2), 0.0);
  // Exactly at the critical number: still nothing.
  const double f0_velocity = 1.84632 * std::sqrt(1.65 * 9.81 * 0.0005);
  EXPECT_LT(brownlie_capacity(0.0005, 1.5, 1.0e-6, f0_velocity, 0.001, 1.2), 1e-12);
}

}  // namespace
}  // namespace zelm
