// The urban stormwater basins of a subbasin: the retention-irrigation pumping plan, and the
// sub-daily routing of the sedimentation-filtration and retention-irrigation basins with
// their step records.
#include "land/urban_bmps.hpp"

#include <algorithm>
#include <cmath>

#include "land/edge_of_field.hpp"
#include "route/sediment_capacities.hpp"
#include "io/format.hpp"
#include "io/text_output.hpp"
#include "state/state.hpp"

namespace zelm {

namespace {

double subbasin_area_ha(const State& s, int sb) {
  return static_cast<double>(s.wshd_area_ha) * static_cast<double>(s.sub_wshd_frac(sb));
}

// Depth over the subbasin less a structure of `structure_m2` <-> volume, m3.
double to_m3(double depth_mm, double area_ha, double structure_m2) {
  // One millimetre over a hectare is 10 m3, and the structure's own footprint is taken off the
  // area. For example, 5 mm over 2 ha with a 1000 m2 structure gives 5 x 10 x 1.9 = 95 m3.
  return depth_mm * 10.0 * (area_ha - structure_m2 / 10000.0);
}
// Inverse of to_m3 for the same area and structure. A structure that covers the whole subbasin
// gives 0 instead of a division by zero or a negative depth.
double to_mm(double volume_m3, double area_ha, double structure_m2) {
  const double a = area_ha * 10000.0 - structure_m2;
  return a > 0.0 ? volume_m3 / a * 1000.0 : 0.0;
}

// True from the first day of the start month onwards. With a start of month 4 in 2005, March 2005
// is false, April 2005 is true, and January 2006 is true through the year test alone.
bool basin_operates(const State& s, float start_year, float start_month) {
  const auto year = static_cast<float>(s.calendar_year);
  return year > start_year || (year == start_year && static_cast<float>(s.month) >= start_month);
}

double step_rain(const State& s, int k) { return s.hru_day_step_rain(k + 1); }

// Water viscosity, g/(cm s), at T deg C: the kinematic one (m2/s) of the same fit, scaled.
double viscosity(double t) { return sediment::water_viscosity(t) * 1e4; }

}  // namespace

// Orifice equation with a coefficient of 0.6 and 19.6 as twice gravity; both inputs are turned
// from mm into m. A 100 mm opening under 1000 mm of head passes about 0.021 m3/s, which callers
// multiply by the seconds of a step. No head gives no flow and keeps the root real.
double orifice_discharge(double diameter_mm, double head_mm) {
  if (head_mm <= 0.0) return 0.0;
  const double d = diameter_mm / 1000.0;
  return 0.6 * (3.14159 / 4.0) * d * d * std::sqrt(19.6 * head_mm / 1000.0);
}

// Plans the day's pumping and must run before simulate_subbasin_urban_bmps, which reads both the
// dry hours and the step plan set here. The plan works on a copy of the storage; the routing takes
// the water out of the basins, except on days without routing, when the last loop here does so.
void pump_retention_irrigation(State& s) {
  // The running subbasin command's subbasin; a subbasin without HRUs has no step rain.
  const int sb = s.cmd_cur_inum1;
  const int j0 = s.current_hru;
  const bool has_hru = j0 >= 1 && j0 <= s.hru_step_precip.upper(2) && s.sub_hru_count(sb) > 0;
  const int n = s.dim.steps_per_day;
  const float dt = static_cast<float>(s.run_step_minutes);
  s.bmp_ri_basin_step_pumped_m3.fill(0.0f);
  s.bmp_ri_step_pumped_m3.fill(0.0f);
  if (n <= 0 || dt <= 0.0f) return;
  // Step 0 carries yesterday's closing dry hours over, so a dry spell keeps counting across
  // midnight.
  s.sub_bmp_dry_hours(sb, 0) = s.sub_bmp_dry_hours(sb, n);
  for (int k = 1; k <= n; ++k) {
    const float p = has_hru ? s.hru_step_precip(k, j0) : 0.0f;
    // More than 0.017 mm a minute counts as rain and resets the count. With 60-minute steps, 1.1
    // mm resets it to 0, while 1.0 mm adds another hour.
    s.sub_bmp_dry_hours(sb, k) = p / dt > 0.017f ? 0.0f : s.sub_bmp_dry_hours(sb, k - 1) + dt / 60.0f;
    s.bsn_imp_abstraction_mm =
        abstraction_after_step(s.bsn_imp_abstraction_mm, p, dt, s.bsn_imp_abstraction_max_mm, s.hru_day_pet, n);
  }

  float fractions = 0.0f;
  for (int j = 1; j <= s.bmp_ri_drain_frac.upper(2); ++j) fractions += s.bmp_ri_drain_frac(sb, j);
  if (fractions <= 0.0f) return;
  const int basins = std::min(s.bmp_ri_count(sb), s.bmp_ri_storage_m3.upper(2));
  float stored[16] = {};
  // The plan draws on this copy, because the stored volume must still be whole when the routing
  // subtracts the pumped water.
  for (int j = 1; j <= basins; ++j) stored[j] = s.bmp_ri_storage_m3(sb, j);
  for (int k = 1; k <= n; ++k)
    for (int j = 1; j <= basins; ++j) {
      // A basin that takes no runoff or is not yet built is not routed today: it has
      // nothing to give up.
      if (s.bmp_ri_drain_frac(sb, j) == 0.0f ||
          !basin_operates(s, s.bmp_ri_start_year(sb, j), s.bmp_ri_start_month(sb, j)))
        continue;
      // Today's losses are not known yet, so those of the last step the basin was routed stand in
      // for every step.
      const float losses = s.bmp_ri_last_evap_m3(sb, j) + s.bmp_ri_last_seep_m3(sb, j);
      float q = 0.0f;
      // Pumping waits for more than 12 dry hours and then takes at most the pump's volume per
      // step. With 100 m3 stored, a pump volume of 30 and losses of 2, three steps take 30 each
      // and leave 68, 36 and 4; the fourth takes the last 4.
      if (s.sub_bmp_dry_hours(sb, k) > 12.0f) {
        q = std::min(stored[j], s.bmp_ri_pump_m3(sb, j));
        s.bmp_ri_basin_step_pumped_m3(j, k) = q;
        s.bmp_ri_step_pumped_m3(k) += q;
      }
      stored[j] = std::max(0.0f, stored[j] - q - losses);
    }
  // On a day the basins are not routed (too long dry, or no sub-daily routing) the water the
  // HRUs receive from the plan still leaves the basins.
  if (s.bsn_rain_runoff_route_option < 2 || s.sub_bmp_dry_hours(sb, n) >= 96.0f)
    for (int j = 1; j <= basins; ++j) {
      float planned = 0.0f;
      for (int k = 1; k <= n; ++k) planned += s.bmp_ri_basin_step_pumped_m3(j, k);
      s.bmp_ri_storage_m3(sb, j) = std::max(0.0f, s.bmp_ri_storage_m3(sb, j) - planned);
    }
}

// Steps the pond through inflow, weir overflow, seepage, evaporation and pipe outflow in that
// order, each limited to the water the one before it left. The sediment is then settled for the
// same step. Inflow comes from value 1 of the step tables; pipe outflow goes to value 2 and
// overflow to value 3.
void route_sedfil_basin_simple(State& s, int j) {
  const int sb = s.cmd_cur_inum1;
  const int n = s.dim.steps_per_day;
  const double dt = s.run_step_minutes;
  const double area = subbasin_area_ha(s, sb);
  const double ap = s.bmp_sf_pond_area_m2(sb, j);
  const double vc = s.bmp_sf_pond_capacity_m3(sb, j);
  const double pipe = s.bmp_sf_pond_pipe_mm(sb, j);
  const double ceq = s.bmp_sf_equilibrium_sed_conc(sb, j);
  double v = s.bmp_sf_pond_storage_m3(sb, j);
  double c = s.bmp_sf_pond_sed_conc_mgl(sb, j);
  // The factor turns m3 times mg/l into tonnes: 200 m3 at 500 mg/l hold 0.1 t. Only volume and
  // concentration are kept between days, so the mass is rebuilt here.
  double m = v * c * 1e-6;
  const double dc = ap > 0.0 ? vc / ap : 0.0;
  auto water = [&](int i, int k) -> float& { return s.bmp_step_water_mm(i, k); };
  auto sed = [&](int i, int k) -> float& { return s.bmp_step_sed_t(i, k); };
  for (int k = 1; k <= n; ++k) {
    water(2, k) = 0.0f;
    sed(2, k) = 0.0f;
  }
  for (int k = 1; k <= n; ++k) {
    const double rain = step_rain(s, k) * ap / 1000.0;
    const double q = to_m3(water(1, k), area, ap) + rain;
    const double v1 = v + q;
    double weir = 0.0, out = 0.0, v3 = v;
    if (q < 0.001 && v1 < 0.001) {
      water(2, k) = 0.0f;
      water(3, k) = 0.0f;
    } else {
      double v2 = v1;
      if (ap > 0.0 && v1 / ap > dc) {
        // A sharp-crested weir in metres: 1.84, the SI form of the 3.33 feet-based constant.
        const double head = v1 / ap - dc;
        // The weir cannot draw the pond below its crest, so the discharge is capped at the volume
        // above capacity, however long the step is.
        weir = std::min(1.84 * s.bmp_sf_weir_length_m(sb, j) * std::pow(head, 1.5) * dt * 60.0, std::max(0.0, v1 - vc));
        v2 = std::max(0.0, v1 - weir);
      }
      // The rate in mm/h over the pond area becomes m3 per step: 10 mm/h over 600 m2 in 15 minutes
      // is 1.5 m3.
      const double seep = s.bmp_sf_pond_seep_mmhr(sb, j) * ap / 1000.0 / 60.0 * dt;
      v2 = std::max(0.0, v2 - seep);
      double evap = s.sub_et(sb) * ap / 1000.0 / 1440.0 * dt;
      if (evap < 1e-6) evap = 0.0;
      v3 = std::max(0.0, v2 - evap);
      // The head counts from the middle of the pipe. With 600 m3 over 400 m2 the water stands 1500
      // mm deep, and a 200 mm pipe sees 1400 mm.
      const double head = ap > 0.0 ? std::max(0.0, 1000.0 * v3 / ap - pipe / 2.0) : 0.0;
      out = std::min(orifice_discharge(pipe, head) * dt * 60.0, v3);
      v = v3 - out;
      // The inflow is written back with the rain on the pond included, so the basin's record shows
      // all the water it received.
      water(1, k) = static_cast<float>(to_mm(q, area, ap));
      water(2, k) = static_cast<float>(to_mm(out, area, ap));
      water(3, k) = static_cast<float>(to_mm(weir, area, ap));
    }
    const double sin = sed(1, k);
    double sover = 0.0, cm = 0.0;
    if (weir > 0.001) {
      // Overflow carries the concentration of the incoming water, not of the pond. With hardly any
      // inflow to divide by, the stored concentration is used.
      const double conc = q > 0.001 ? sin / q : c * 1e-6;
      sover = conc * weir;
      m = m + sin - sover;
      cm = m / v1;
    } else if (v1 > 0.001) {
      m += sin;
      cm = m / v1;
    } else {
      m = 0.0;
    }
    c = cm * 1e6;
    if (out > 0.0 && v <= 0.0) {
      // The pipe emptied the pond: nothing stays behind to settle, the sediment leaves with
      // the water.
      sed(2, k) = static_cast<float>(m);
      sed(3, k) = static_cast<float>(sover);
      m = 0.0;
      continue;
    }
    // Settling only brings the concentration down towards the equilibrium value; water already at
    // or below it is left as it is.
    if (c > ceq) {
      if (out > 0.0) {
        const double depth = ap > 0.0 ? v3 / ap : 0.0;
        // The daily settling rate falls with depth and is capped at 134.8, which takes effect
        // below about 0.3 m. At 1.5 m it is about 27.4.
        const double rate = depth > 0.0 ? std::min(134.8, 41.1 * std::pow(depth, -0.999)) : 134.8;
        // Volume over outflow per step gives the residence in steps, and dividing by n turns it
        // into days. With 30 m3 left, 10 m3 leaving and 96 steps, that is 0.031 day; at a rate of
        // 27.4, 500 mg/l with an equilibrium of 12 falls to about 219.
        const double residence = v / out / n;
        c = ceq + (c - ceq) * std::exp(-rate * residence);
      } else {
        c = ceq;  // no outflow: the water stays and settles fully
      }
    }
    // Rebuilding the mass from the settled concentration drops the deposited sediment from the
    // balance.
    m = v * c * 1e-6;
    sed(2, k) = static_cast<float>(out * c * 1e-6);
    sed(3, k) = static_cast<float>(sover);
  }
  s.bmp_sf_pond_storage_m3(sb, j) = static_cast<float>(v);
  s.bmp_sf_pond_sed_conc_mgl(sb, j) = static_cast<float>(c);
}

// Routes the sand filter as two stores, ponded water p above the medium and pore water g within
// it, both in m3. Each step takes one of three paths: empty, draining pores only, or ponded.
// Ponded steps infiltrate by Green and Ampt, or by Darcy flow once the medium is nearly full. The
// drained water then carries out the sediment that the medium fails to hold.
void route_sedfil_basin_full(State& s, int j) {
  const int sb = s.cmd_cur_inum1;
  const int n = s.dim.steps_per_day;
  const double dt = s.run_step_minutes, dh = dt / 60.0;
  const double area = subbasin_area_ha(s, sb);
  const double af = s.bmp_sf_filter_area_m2(sb, j), ff = s.bmp_sf_filter_frac(sb, j);
  const double hmax = s.bmp_sf_max_ponding_mm(sb, j), lf = s.bmp_sf_filter_depth_mm(sb, j);
  const double ks = s.bmp_sf_filter_ksat_mmhr(sb, j), phi = s.bmp_sf_porosity(sb, j);
  const double df = s.bmp_sf_filter_pipe_mm(sb, j);
  const bool pipe_limit = s.bmp_sf_orifice_flag(sb, j) == 1;
  const double vp = lf / 1000.0 * af * ff * phi;
  const double pmax = hmax / 1000.0 * af;
  // The suction head depends on porosity alone, so one value serves the whole day. It is in mm, as
  // it is added to the ponding depth below.
  const double psi = 10.0 * std::exp(6.5309 - 7.32561 * phi + 3.809479 * phi * phi - 0.049837 * 100.0 * phi +
                                     0.001608 * 100.0 * 100.0 * phi * phi - 7.99 * phi);
  const double filter_area = af * ff;
  // Besides the two stores, the last drainage and the cumulative infiltration carry over, because
  // the next step's Green and Ampt solution and drainage limit start from them.
  double p = s.bmp_sf_filter_ponded_m3(sb, j), g = s.bmp_sf_filter_pore_water_m3(sb, j);
  double d = s.bmp_sf_filter_drain_m3(sb, j), f = s.bmp_sf_filter_cum_inf_mm(sb, j);
  double m = s.bmp_sf_filter_sed_t(sb, j);
  double wc = p + g;
  auto water = [&](int i, int k) -> float& { return s.bmp_step_water_mm(i, k); };
  auto sed = [&](int i, int k) -> float& { return s.bmp_step_sed_t(i, k); };
  for (int k = 1; k <= n; ++k) {
    water(2, k) = 0.0f;
    sed(2, k) = 0.0f;
  }
  // What the drain pipe passes in a step for a pore water g and a ponding p, m3.
  const auto pipe_capacity = [&](double pore, double ponded) {
    // The head over the pipe is the water depth within the medium plus the ponding depth. Both
    // divide by areas and porosity, so a filter without them passes nothing.
    if (filter_area <= 0.0 || phi <= 0.0 || af <= 0.0) return 0.0;
    return orifice_discharge(df, (pore / filter_area / phi + ponded / af) * 1000.0) * dh * 3600.0;
  };
  for (int k = 1; k <= n; ++k) {
    const double p0 = p, g0 = g, d0 = d, f0 = f;
    const double q = to_m3(water(1, k), area, af) + step_rain(s, k) * af / 1000.0;
    double x = 0.0;
    // Only the Green and Ampt path sets this again; any other path leaves it at 0, so the next
    // infiltration starts afresh.
    f = 0.0;
    bool drained = false;
    if (q < 0.001 && p0 < 0.001 && g0 < 0.001) {
      d = d0;
      p = 0.0;
      g = 0.0;
      water(2, k) = 0.0f;
      water(3, k) = 0.0f;
    } else if (q < 0.001 && p0 < 0.001) {
      // With nothing ponded, drainage is the saturated flow scaled by how full the pores are. At
      // 100 mm/h over 40 m2 for a quarter hour the full flow is 1 m3, so half-full pores give 0.5
      // m3.
      d = vp > 0.0 ? ks * dh / 1000.0 * filter_area * g0 / vp : g0;
      if (pipe_limit) d = std::min(d, pipe_capacity(g0, 0.0));
      d = std::min(d, g0);
      g = g0 - d;
      p = 0.0;
      water(2, k) = static_cast<float>(to_mm(d, area, af));
      water(3, k) = 0.0f;
      drained = true;
    } else {
      p = p0 + q;
      double h0;
      // Water above the permitted ponding overflows before any of it can infiltrate. With 50 m2
      // and a limit of 500 mm the surface holds 25 m3, so 30 m3 sends 5 over.
      if (af > 0.0 && p / af * 1000.0 > hmax) {
        x = std::max(0.0, p - pmax);
        p = std::max(0.0, p - x);
        h0 = hmax;
      } else {
        h0 = af > 0.0 ? p / af * 1000.0 : 0.0;
      }
      wc = p + g0;
      g = g0;
      if (g0 < 0.99 * vp) {
        // Green and Ampt over the step, by successive substitution from the trial value K.
        const double sf = h0 + psi;
        double fn = ks;
        for (int it = 0; it < 1000; ++it) {
          const double next = f0 + ks * dh + sf * std::log((fn + sf) / (f0 + sf));
          const bool done = std::fabs(next - fn) < 0.001;
          // The floor keeps the cumulative infiltration positive, since the rate below divides by
          // it.
          fn = std::max(next, 1e-9);
          if (done) break;
        }
        f = fn;
        // The rate follows from the cumulative depth at the end of the step: 10 mm/h of
        // conductivity, 200 mm of suction and ponding, and 50 mm infiltrated give 50 mm/h. The
        // volume is limited to the water ponded.
        const double rate = ks * (sf / f + 1.0);
        const double infil = std::min(rate * dh / 1000.0 * filter_area, p);
        p -= infil;
        g = g0 + infil;
        // Overfilled pores drain at the rate their water gives. Otherwise a filter that was not
        // draining and whose ponding has not fallen stays shut, and in the remaining cases
        // drainage may not exceed that of the step before.
        if (g > vp) {
          d = vp > 0.0 ? g / vp * ks * dh / 1000.0 * filter_area : g;
        } else if (p >= p0 && d0 < 0.001) {
          d = 0.0;
        } else {
          d = std::min(vp > 0.0 ? g / vp * ks * dh / 1000.0 * filter_area : g, d0);
        }
        d = std::min(d, g);
        g -= d;
      } else {
        // Saturated medium: Darcy flow drains it, and the ponded water refills its pores.
        d = lf > 0.0 ? (h0 + lf) / lf * ks * dh / 1000.0 * filter_area : 0.0;
        d = std::min(d, g0 + p);
        g = g0 - d;
        // Drainage beyond the pore water comes out of the ponding. With g0 = 10, p = 5 and d = 12,
        // the pores end at 0 and 3 m3 stay ponded, which then refill the pores.
        if (g < 0.0) {
          p += g;
          g = 0.0;
        }
        const double refill = std::min(p, std::max(0.0, vp - g));
        g += refill;
        p -= refill;
      }
      double evap = s.sub_et(sb) * af / 1000.0 / 1440.0 * dt;
      if (evap < 1e-6) evap = 0.0;
      p = std::max(0.0, p - evap);
      if (pipe_limit) {
        const double cap = pipe_capacity(g, p);
        // Suppose 4 m3 would drain, the pipe passes 3, and the pores hold 9.5 of 10. The extra 1
        // m3 fills the pores and puts 0.5 m3 back on the surface, where anything above the ponding
        // limit joins the overflow.
        if (d > cap) {
          // What the pipe cannot pass stays in the medium, and beyond its pores on the surface.
          g += d - cap;
          d = cap;
          if (g > vp) {
            p += g - vp;
            g = vp;
          }
          const double over = std::max(0.0, p - pmax);
          x += over;
          p -= over;
        }
      }
      water(1, k) = static_cast<float>(to_mm(q, area, af));
      water(2, k) = static_cast<float>(to_mm(d, area, af));
      water(3, k) = static_cast<float>(to_mm(x, area, af));
      drained = true;
    }
    const double sin = sed(1, k);
    m += sin;
    if (x > 0.0 && q > 0.0) {
      // Overflow takes sediment at the concentration of the step's inflow; without inflow it takes
      // none.
      const double over = sin / q * x;
      m -= over;
      sed(3, k) = static_cast<float>(over);
    } else {
      sed(3, k) = 0.0f;
    }
    const double conc = wc > 0.001 ? m / wc : 0.0;
    if (drained && d >= 0.001) {
      const double t = 0.75 * s.sub_step_tmp(sb, k) + 5.0;
      const double mu = viscosity(t);
      // Filtration velocity in cm/s. The capture terms below work in centimetres, grams and
      // seconds, hence also the diameters divided by 10.
      const double v = filter_area > 0.0 ? d / filter_area * 100.0 / (dh * 3600.0) : 0.0;
      const double dpt = s.bmp_sf_particle_dia_mm(sb, j) / 10.0, dg = s.bmp_sf_grain_dia_mm(sb, j) / 10.0;
      double eta_g = 0.999, eta_d = 0.999;
      // The settling and diffusion terms divide by the velocity, so very slow flow keeps the
      // preset near-complete capture.
      if (v > 0.001) {
        eta_g = std::max(0.001, (s.bmp_sf_particle_density(sb, j) - 1.0) * 981.0 * dpt * dpt / (18.0 * mu * v));
        eta_d = 0.905 * std::pow(1.38e-16 * (t + 273.0) / (mu * dpt * dg * v), 0.6667);
      }
      double eta_i = 1.5 * (dpt / dg) * (dpt / dg);
      for (double* e : {&eta_i, &eta_g, &eta_d})
        if (*e > 0.999) *e = 0.99;
      double eta = eta_i + eta_g + eta_d;
      if (eta > 0.999) eta = 0.99;
      // Removal grows exponentially with the medium's depth in grain diameters. With porosity 0.4,
      // attachment times capture 0.002, and 500 mm of 0.5 mm grains, the exponent is 1.8 and about
      // 83% is held back.
      const double removal =
          1.0 - std::exp(-1.5 * (1.0 - phi) * s.bmp_sf_attach_eff(sb, j) * eta * lf / s.bmp_sf_grain_dia_mm(sb, j));
      sed(2, k) = static_cast<float>(conc * d * (1.0 - removal));
      // The full load of the drained water leaves the balance, not just the part that passes, so
      // sediment caught by the medium is not released later.
      m = std::max(0.0, m - conc * d);
    } else {
      sed(2, k) = 0.0f;
    }
  }
  s.bmp_sf_filter_ponded_m3(sb, j) = static_cast<float>(p);
  s.bmp_sf_filter_pore_water_m3(sb, j) = static_cast<float>(g);
  s.bmp_sf_filter_drain_m3(sb, j) = static_cast<float>(d);
  s.bmp_sf_filter_cum_inf_mm(sb, j) = static_cast<float>(f);
  s.bmp_sf_filter_sed_t(sb, j) = static_cast<float>(m);
}

// Routes one retention basin against the plan of pump_retention_irrigation: inflow, overflow above
// capacity, planned pumping, seepage, evaporation, then settling. Here value 2 of the step tables
// is the overflow and value 3 the pumped water, unlike the sedimentation-filtration routines,
// where value 3 is the overflow.
void route_retention_irrigation_basin(State& s, int j) {
  const int sb = s.cmd_cur_inum1;
  const int n = s.dim.steps_per_day;
  const double dt = s.run_step_minutes;
  const double area = subbasin_area_ha(s, sb);
  const double ab = s.bmp_ri_area_m2(sb, j), vc = s.bmp_ri_capacity_m3(sb, j), db = s.bmp_ri_depth_m(sb, j);
  double v = s.bmp_ri_storage_m3(sb, j), m = s.bmp_ri_sed_t(sb, j);
  double evap = 0.0, seep = 0.0;
  // The plan's water has irrigated the HRUs already; the basin keeps back what its later
  // steps still owe, so the losses never eat into it.
  double owed = 0.0;
  for (int k = 1; k <= n; ++k) owed += std::max(0.0f, s.bmp_ri_basin_step_pumped_m3(j, k));
  auto water = [&](int i, int k) -> float& { return s.bmp_step_water_mm(i, k); };
  auto sed = [&](int i, int k) -> float& { return s.bmp_step_sed_t(i, k); };
  for (int k = 1; k <= n; ++k) {
    const double q = to_m3(water(1, k), area, ab) + step_rain(s, k) * ab / 1000.0;
    const double sin = sed(1, k);
    v += q;
    double over = 0.0, sover = 0.0;
    if (v > vc) {
      over = v - vc;
      sover = q > 0.0 ? sin * over / q : 0.0;
      v = vc;
    }
    m = m + sin - sover;
    double c = v > 0.0 ? m / v * 1e6 : 0.0;
    // The HRUs have had the planned water: it leaves first, and the losses take what remains.
    const double pumped = std::min(v, static_cast<double>(std::max(0.0f, s.bmp_ri_basin_step_pumped_m3(j, k))));
    v -= pumped;
    owed = std::max(0.0, owed - pumped);
    // Losses may use only what later pumping does not need. With 50 m3 left and 45 still owed, 5
    // are spare; if seepage takes 3, evaporation gets at most 2.
    const double spare = std::max(0.0, v - owed);
    seep = std::min(spare, s.bmp_ri_seep_mmhr(sb, j) * ab / 1000.0 / 60.0 * dt);
    v -= seep;
    evap = std::min(spare - seep, s.bmp_ri_evap_coef(sb, j) * ab * s.hru_day_pet / 1000.0 / 1440.0 * dt);
    v -= evap;
    const double depth = vc > 0.0 && db > 0.0 ? v / (vc / db) : 0.0;
    if (c > 12.0) {
      const double rate = depth > 0.0 ? std::min(134.8, 41.1 * std::pow(depth, -0.999)) : 134.8;
      // Settling runs for one step, 1/n of a day, towards a floor of 12 mg/l.
      c = 12.0 + (c - 12.0) * std::exp(-rate / n);
    }
    const double pumped_sed = pumped * c * 1e-6;
    m = c * v * 1e-6;
    water(1, k) = static_cast<float>(to_mm(q, area, ab));
    water(2, k) = static_cast<float>(to_mm(over, area, ab));
    water(3, k) = static_cast<float>(to_mm(pumped, area, ab));
    sed(2, k) = static_cast<float>(sover);
    sed(3, k) = static_cast<float>(pumped_sed);
  }
  // Only the losses of the day's last step are kept, as the per-step estimate for the next pumping
  // plan.
  s.bmp_ri_last_evap_m3(sb, j) = static_cast<float>(evap);
  s.bmp_ri_last_seep_m3(sb, j) = static_cast<float>(seep);
  s.bmp_ri_storage_m3(sb, j) = static_cast<float>(v);
  s.bmp_ri_sed_t(sb, j) = static_cast<float>(m);
}

// Routes the subbasin's basins one after another through shared step tables. Each basin loads its
// share, runs its routines, fills its record and books the difference it made, which reaches the
// subbasin's runoff and sediment only at the end. The tables are reused by every basin, so results
// must be read before the next one loads.
void simulate_subbasin_urban_bmps(State& s) {
  const int sb = s.cmd_cur_inum1;
  const int n = s.dim.steps_per_day;
  if (n <= 0 || s.sub_bmp_dry_hours(sb, n) >= 96.0f) return;  // too long dry: no basin is routed
  const double area = subbasin_area_ha(s, sb);
  auto water = [&](int i, int k) -> float& { return s.bmp_step_water_mm(i, k); };
  auto sed = [&](int i, int k) -> float& { return s.bmp_step_sed_t(i, k); };
  auto rec = [&](int v, int k) -> float& { return s.bmp_step_record(v, k); };
  TextOutput* sf_out = s.files.find_output(FileRole::bmp_sedfil_out);
  TextOutput* ri_out = s.files.find_output(FileRole::bmp_ri_out);
  static const Format sf_line("(5I6,12F12.3)");
  static const Format ri_line("(5I6,6F12.3)");

  // Every basin takes its share of the runoff as it was before any basin ran; the changes
  // the basins make are summed and applied once all have run.
  for (int k = 1; k <= n; ++k) s.bmp_step_taken(1, k) = s.bmp_step_taken(2, k) = 0.0f;
  // Value 1 of the step tables: the basin's share of the treated runoff.
  const auto take_in = [&](float f) {
    for (int k = 1; k <= n; ++k) {
      water(1, k) = s.sub_bmp_step_surq(sb, k) * f;
      sed(1, k) = s.sub_bmp_step_sed_t(sb, k) * f;
      for (int v = 1; v <= 12; ++v) rec(v, k) = 0.0f;
    }
  };
  // The share `f` the basin took is replaced by what leaves it (m3 and t).
  const auto hand_back = [&](int k, float f, double out_m3, double out_t) {
    // The volume is spread over the whole subbasin, as the runoff depth is. In a 10 ha subbasin
    // with 4 mm of runoff, a basin with share 0.25 takes 1 mm; if it releases 60 m3, or 0.6 mm,
    // the booked change is -0.4 mm.
    const double out_mm = area > 0.0 ? out_m3 / (area * 10.0) : 0.0;
    s.bmp_step_taken(1, k) += static_cast<float>(out_mm - s.sub_bmp_step_surq(sb, k) * f);
    s.bmp_step_taken(2, k) += static_cast<float>(out_t - s.sub_bmp_step_sed_t(sb, k) * f);
  };
  // The record of a chamber: water of the step tables in m3, sediment in kg, at `first`.
  const auto record_chamber = [&](int first, double structure_m2) {
    for (int k = 1; k <= n; ++k)
      for (int i = 1; i <= 3; ++i) {
        // Three water values come first and three sediment values follow, so a chamber fills six
        // slots: the pond 1 to 6 and the filter 7 to 12.
        rec(first + i - 1, k) = static_cast<float>(to_m3(water(i, k), area, structure_m2));
        rec(first + i + 2, k) = sed(i, k) * 1000.0f;
      }
  };

  for (int j = 1; j <= std::min(s.bmp_sf_count(sb), s.bmp_sf_type.upper(2)); ++j) {
    take_in(s.bmp_sf_drain_frac(sb, j));
    const double ap = s.bmp_sf_pond_area_m2(sb, j), af = s.bmp_sf_filter_area_m2(sb, j);
    const int type = s.bmp_sf_type(sb, j);
    if (basin_operates(s, s.bmp_sf_start_year(sb, j), s.bmp_sf_start_month(sb, j))) {
      // Type 1 has a pond followed by a filter, type 2 a filter alone, and any other type a pond
      // alone.
      const bool pond = type != 2, filter = type == 1 || type == 2;
      for (int k = 1; k <= n; ++k) s.bmp_step_out(1, k) = s.bmp_step_out(2, k) = 0.0f;
      if (pond) {
        route_sedfil_basin_simple(s, j);
        // The pond must be recorded before the loop below puts the filter's inflow over value 1,
        // and before the filter's routing replaces values 2 and 3.
        record_chamber(1, ap);
        for (int k = 1; k <= n; ++k) {
          // The overflow leaves; without a filter the drained water leaves too.
          const int last = filter ? 3 : 2;
          for (int i = last; i <= 3; ++i) {
            s.bmp_step_out(1, k) += static_cast<float>(to_m3(water(i, k), area, ap));
            s.bmp_step_out(2, k) += sed(i, k);
          }
          if (filter) {  // the pond's drained water is the filter's inflow
            // Depths in the tables exclude the structure's own area, so the pond's depth goes
            // through m3 to become one for the filter's area. The volume stays the same.
            water(1, k) = static_cast<float>(to_mm(to_m3(water(2, k), area, ap), area, af));
            sed(1, k) = sed(2, k);
          }
        }
      }
      if (filter) {
        route_sedfil_basin_full(s, j);
        record_chamber(7, af);
        for (int k = 1; k <= n; ++k)
          for (int i = 2; i <= 3; ++i) {
            s.bmp_step_out(1, k) += static_cast<float>(to_m3(water(i, k), area, af));
            s.bmp_step_out(2, k) += sed(i, k);
          }
      }
      for (int k = 1; k <= n; ++k) hand_back(k, s.bmp_sf_drain_frac(sb, j), s.bmp_step_out(1, k), s.bmp_step_out(2, k));
    }
    // A basin not yet in operation passes its share on untreated and records zeros.
    if (sf_out != nullptr)
      for (int k = 1; k <= n; ++k)
        sf_out->write(sf_line, {s.calendar_year, s.day_of_year, k, sb, j,
                                std::span<const float>(&rec(1, k), 12)});
  }

  for (int j = 1; j <= std::min(s.bmp_ri_count(sb), s.bmp_ri_area_m2.upper(2)); ++j) {
    const float f = s.bmp_ri_drain_frac(sb, j);
    if (f == 0.0f) continue;
    take_in(f);
    const double ab = s.bmp_ri_area_m2(sb, j);
    if (basin_operates(s, s.bmp_ri_start_year(sb, j), s.bmp_ri_start_month(sb, j))) {
      route_retention_irrigation_basin(s, j);
      record_chamber(1, ab);
      // Only the overflow returns to the runoff; pumped water went to irrigation and must not be
      // counted again.
      for (int k = 1; k <= n; ++k) hand_back(k, f, to_m3(water(2, k), area, ab), sed(2, k));
    } else {
      // An idle basin passes its sediment through, so the record shows the same kilograms entering
      // and leaving.
      for (int k = 1; k <= n; ++k) rec(4, k) = rec(5, k) = sed(1, k) * 1000.0f;
    }
    if (ri_out != nullptr)
      for (int k = 1; k <= n; ++k)
        ri_out->write(ri_line, {s.calendar_year, s.day_of_year, k, sb, j, std::span<const float>(&rec(1, k), 6)});
  }
  // Adding differences leaves the runoff that no basin took untouched, and a step in which nothing
  // changed adds 0.
  for (int k = 1; k <= n; ++k) {
    s.sub_bmp_step_surq(sb, k) += s.bmp_step_taken(1, k);
    s.sub_bmp_step_sed_t(sb, k) += s.bmp_step_taken(2, k);
  }
}

}  // namespace zelm
