/*
 * Computes how much sediment a channel flow can carry by four formulas, along with the bank's
 * share of the shear and the viscosity of water. The functions share no changing state, so each
 * result follows from its arguments. The results differ in basis: molinas_wu_capacity and
 * yang_capacity pass a weight fraction through volume_concentration, brownlie_capacity returns the
 * weight fraction itself, and kodatie_capacity divides by the water volume.
 */
#include "route/sediment_capacities.hpp"

#include <algorithm>
#include <cmath>

namespace zelm::sediment {

namespace {

// Submerged specific gravity of quartz times gravity, m/s2.
constexpr double submerged_g = 1.65 * 9.81;
constexpr double fixed_viscosity = 1.16e-6;

// Fall velocity (m/s) of a particle of `d_mm` millimetres by the settling law of the class
// routing.
double fall_velocity_mm(double d_mm) { return 411.0 * d_mm * d_mm / 3600.0; }

}  // namespace

// Zero bed width gives 100 percent; a bed 10 m wide under 1 m of water with vertical banks gives a
// ratio of 5 and about 12.8 percent. Depth must be above zero.
double bank_shear_percent(double bed_width, double depth, double side_slope) {
  const double ratio = bed_width / (2.0 * depth * std::sqrt(1.0 + side_slope * side_slope));
  return std::pow(10.0, 2.247 - 1.4026 * std::log10(ratio + 1.5));
}

// With grains of 2.65 t/m3 the result is tonnes of sediment per m3 of mixture: 0.1 gives about
// 0.107, and 1 gives 2.65.
double volume_concentration(double weight_fraction) {
  return 2.65 * weight_fraction / ((1.0 - weight_fraction) * 2.65 + weight_fraction);
}

double water_viscosity(double t) {
  return (1.7517 - 0.0469 * t + 0.0006 * t * t - 3e-6 * t * t * t) * 1e-6;
}

double kodatie_capacity(double d50_um, double v, double depth, double slope, double surface_width,
                        double bottom_width, double water_m3) {
  struct Row {
    double a, b, c, e;
  };
  const double dmm = d50_um / 1000.0;
  const Row r = dmm <= 0.05   ? Row{281.4, 2.622, 0.182, 0.0}
                : dmm <= 0.25 ? Row{2829.6, 3.646, 0.406, 0.412}
                : dmm <= 2.0  ? Row{2123.4, 3.3, 0.468, 0.613}
                              : Row{431884.8, 1.0, 1.0, 2.0};
  return r.a * std::pow(v, r.b) * std::pow(depth, r.c) * std::pow(slope, r.e) * (surface_width + bottom_width) /
         2.0 / water_m3;
}

double molinas_wu_capacity(double d50_um, double v, double depth) {
  const double w = fall_velocity_mm(d50_um / 1000.0);
  const double lg = std::log10(depth / (d50_um * 1e-6));
  if (lg == 0.0) return 0.0;
  const double psi = v * v * v / (submerged_g * depth * w * lg * lg);
  // Zero depth or grain size makes psi non-finite, and the capacity is then 0.
  if (!std::isfinite(psi)) return 0.0;
  const double cw = 1430.0 * (0.86 + std::sqrt(psi)) * std::pow(psi, 1.5) / (0.016 + psi) * 1e-6;
  return volume_concentration(cw);
}

double yang_critical_ratio(double re) {
  // A NaN would fail the comparison below and come out as 2.05. The floor of 1.2 keeps the divisor
  // positive, which would reach zero near 1.15.
  if (std::isnan(re)) return re;
  return re < 70.0 ? 2.5 / (std::log10(std::max(re, 1.2)) - 0.06) + 0.66 : 2.05;
}

double yang_log10_concentration(const YangFlow& f, double vc) {
  double g = f.velocity * f.slope / f.fall_velocity - vc * f.slope;
  // The logarithm needs a positive argument, so flow below the critical velocity still yields a
  // finite concentration.
  if (g <= 0.0) g = 1e-6;
  const double lp = std::log10(f.grain_m * f.fall_velocity / f.viscosity);
  const double lq = std::log10(f.shear_velocity / f.fall_velocity);
  const double lg = std::log10(g);
  if (f.gravel) return 6.681 - 0.633 * lp - 4.816 * lq + (2.784 - 0.305 * lp - 0.282 * lq) * lg;
  return 5.435 - 0.286 * lp - 0.457 * lq + (1.799 - 0.409 * lp - 0.314 * lq) * lg;
}

double yang_capacity(double d50_um, double v, double depth, double area, double slope, double bottom_width,
                     double side_slope) {
  const double radius = area / (bottom_width + 2.0 * depth * std::sqrt(1.0 + side_slope * side_slope));
  const double u = std::sqrt(9.81 * radius * slope);
  const double grain = d50_um * 1e-6;
  const double dmm = d50_um / 1000.0;
  const YangFlow f{grain, fall_velocity_mm(dmm), u, fixed_viscosity, v, slope, dmm > 2.0};
  const double vc = yang_critical_ratio(grain * u / fixed_viscosity);
  // The logarithm is of parts per million: 3 means 1000 ppm, a weight fraction of 0.001.
  const double cw = std::pow(10.0, yang_log10_concentration(f, vc)) / 1e6;
  return volume_concentration(cw);
}

double brownlie_capacity(double grain_m, double gsd, double viscosity, double v, double slope,
                         double hydraulic_radius) {
  const double rg = std::sqrt(submerged_g * grain_m * grain_m * grain_m) / viscosity;
  const double y = std::pow(rg, -0.6);
  const double tc = 0.22 * y + 0.06 * std::pow(10.0, -7.7 * y);
  const double f0 = 4.596 * std::pow(tc, 0.5293) * std::pow(slope, -0.1405) * std::pow(gsd, -0.1606);
  const double f = v / std::sqrt(submerged_g * grain_m);
  // The negated test also returns 0 for NaN; below f0 the fractional power would have a negative
  // base.
  if (!(f > f0)) return 0.0;
  const double ppm = 9021.82 * std::pow(f - f0, 1.978) * std::pow(slope, 0.6601) *
                     std::pow(hydraulic_radius / grain_m, -0.3301);
  return ppm * 1e-6;
}

}  // namespace zelm::sediment
