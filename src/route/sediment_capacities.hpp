#pragma once
// Transport capacities of channel flow (t of sediment per m3 of water) and the share of the
// boundary shear that the banks take. Pure functions of the flow, shared by the daily
// particle-class routing and the sub-daily routing.

namespace zelm::sediment {

// Percentage of the boundary shear acting on the banks of a trapezoidal section with bed
// width `bed_width`, flow depth `depth` and side slope `side_slope` (run over rise).
double bank_shear_percent(double bed_width, double depth, double side_slope);

// A concentration by weight (a fraction) as t of sediment per m3, the sediment's specific
// gravity 2.65.
double volume_concentration(double weight_fraction);

// Kinematic viscosity of water (m2/s) at `temperature_c`.
double water_viscosity(double temperature_c);

// Kodatie's regression by the median bed particle size `d50_um`: velocity `v`, depth, slope,
// water-surface and bottom width (m) and the day's water `water_m3`.
double kodatie_capacity(double d50_um, double v, double depth, double slope, double surface_width,
                        double bottom_width, double water_m3);

// Molinas and Wu's stream-power capacity. A depth that equals the grain size leaves the
// stream-power parameter undefined: such a flow is given no capacity.
double molinas_wu_capacity(double d50_um, double v, double depth);

// Yang's critical velocity ratio for the particle Reynolds number `re` (a NaN stays NaN).
double yang_critical_ratio(double re);

// One flow for Yang's unit-stream-power equations, everything in SI units.
struct YangFlow {
  double grain_m;         // median particle diameter
  double fall_velocity;   // of that particle
  double shear_velocity;  // sqrt(g R S)
  double viscosity;       // kinematic, m2/s
  double velocity;        // mean flow velocity
  double slope;
  bool gravel;            // the gravel form (particles above 2 mm), else the sand form
};

// log10 of the total sediment concentration (ppm by weight) at critical ratio `vc`.
double yang_log10_concentration(const YangFlow& f, double vc);

// The daily Yang capacity of a reach: bed D50 (um), velocity, depth, flow area, slope,
// bottom width and side slope, at a viscosity of 1.16e-6 m2/s.
double yang_capacity(double d50_um, double v, double depth, double area, double slope, double bottom_width,
                     double side_slope);

// Brownlie's capacity for grains of `grain_m` (m) and geometric deviation `gsd`.
double brownlie_capacity(double grain_m, double gsd, double viscosity, double v, double slope,
                         double hydraulic_radius);

}  // namespace zelm::sediment
