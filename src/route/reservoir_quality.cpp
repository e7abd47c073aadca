// Nutrients and pesticide of the reservoir being routed, after its water balance: the
// nutrients settle at seasonal rates and leave with the outflow, chlorophyll-a and the Secchi
// depth follow the total phosphorus; the pesticide moves between a mixed water layer and an
// active bed layer.
#include <algorithm>
#include <cmath>

#include "route/reservoir.hpp"
#include "route/routing.hpp"
#include "state/state.hpp"

namespace zelm {

namespace {

// One nutrient: its store, its inflow part and where its release goes.
struct Nutrient {
  Array1<float> State::*mass;
  int part;
  float State::*release;
  bool phosphorus;
};

constexpr Nutrient nutrients[] = {
    {&State::res_orgn_kg, hyd::orgn, &State::res_day_orgn_out_kg, false},
    {&State::res_orgp_kg, hyd::orgp, &State::res_day_orgp_out_kg, true},
    {&State::res_no3_kg, hyd::no3, &State::res_day_no3_out_kg, false},
    {&State::res_nh3_kg, hyd::nh4, &State::res_day_nh3_out_kg, false},
    {&State::res_no2_kg, hyd::no2, &State::res_day_no2_out_kg, false},
    {&State::res_minp_kg, hyd::minp, &State::res_day_minp_out_kg, true},
};

// A loss limited to what the compartment holds; the holding is reduced by it.
double take(double& holding, double loss) {
  // A loss of 8 against a holding of 5 returns 5 and leaves 0; callers record the returned amount,
  // not the one they asked for.
  loss = std::min(loss, holding);
  holding -= loss;
  return loss;
}

}  // namespace

// Needs the day's water balance first: end volume and outflow together are the water the nutrients
// mix into, and the surface area scales the settling. Settling comes first, then algae from the
// phosphorus left, the clearing of traces, and the release last.
void route_reservoir_nutrients(State& s) {
  const int res = s.cmd_cur_inum1, in = s.cmd_cur_inum2;
  const double v = s.res_volume_m3(res), o = s.res_day_outflow_m3;
  const double a = s.res_surface_area_ha;

  s.res_chla_kg(res) = 0.0f;
  s.res_secchi_depth_m(res) = 0.0f;
  if (v < 1.0) {
    // Too little water to settle or grow algae in: the store and the day's inflow leave in the
    // outflow's share of the water, the rest stays.
    const double released = v + o > 0.0 ? o / (v + o) : 0.0;
    for (const Nutrient& n : nutrients) {
      const double m = (s.*n.mass)(res) + s.hyd_day(n.part, in);
      s.*n.release = static_cast<float>(m * released);
      (s.*n.mass)(res) = static_cast<float>(m - m * released);
    }
    s.res_day_chla_out_kg = 0.0f;
    return;
  }

  const int season = s.month >= s.res_nut_season_begin_month(res) && s.month <= s.res_nut_season_end_month(res) ? 1 : 2;
  // Rate times surface in m2 over the water gives the share that settles: 0.02 on 10 ha with
  // 200000 m3 gives 0.01. The cap at 1 keeps settling from taking more than a store holds.
  const double sp = std::min(s.res_p_settling_rate(season, res) * a * 10000.0 / (v + o), 1.0);
  const double sn = std::min(s.res_n_settling_rate(season, res) * a * 10000.0 / (v + o), 1.0);
  double n_settled = 0.0, p_settled = 0.0;
  for (const Nutrient& n : nutrients) {
    const double held = static_cast<double>((s.*n.mass)(res)) + s.hyd_day(n.part, in);
    const double m = ((s.*n.mass)(res) + s.hyd_day(n.part, in)) * (1.0 - (n.phosphorus ? sp : sn));
    (s.*n.mass)(res) = static_cast<float>(m);
    (n.phosphorus ? p_settled : n_settled) += held * (n.phosphorus ? sp : sn);
  }
  s.res_day_n_settled_kg = static_cast<float>(n_settled);
  s.res_day_p_settled_kg = static_cast<float>(p_settled);

  // kg per m3 times 1e6 is micrograms per litre, so 20 kg in 200000 m3 gives 100; with a
  // coefficient of 1 that makes about 18.2 of chlorophyll-a, or 3.65 kg.
  const double tp = (static_cast<double>(s.res_minp_kg(res)) + s.res_orgp_kg(res)) * 1e6 / (v + o);
  double chl = 0.0;
  if (tp > 0.0001) {
    chl = s.res_chla_coef(res) * 0.551 * std::pow(tp, 0.76);
    s.res_chla_kg(res) = static_cast<float>((v + o) * chl * 1e-6);
  }
  // The negative power grows without bound as chlorophyll nears zero, so at or below the threshold
  // the depth stays at the 0 set above.
  if (chl > 0.0001) s.res_secchi_depth_m(res) = static_cast<float>(s.res_secchi_coef(res) * 6.35 * std::pow(chl, -0.473));

  double n_floored = 0.0, p_floored = 0.0;
  // What is cleared is recorded with its sign, so a store below zero lowers the sum. This comes
  // before the release, which then draws on the cleared stores.
  for (const Nutrient& n : nutrients)
    if ((s.*n.mass)(res) < 0.0001f) {
      (n.phosphorus ? p_floored : n_floored) += (s.*n.mass)(res);
      (s.*n.mass)(res) = 0.0f;
    }
  s.res_day_n_floored_kg = static_cast<float>(n_floored);
  s.res_day_p_floored_kg = static_cast<float>(p_floored);
  if (s.res_chla_kg(res) < 0.0001f) s.res_chla_kg(res) = 0.0f;

  // The outflow carries the same concentration as the water that stays: with 150000 m3 left and
  // 50000 m3 sent out, a quarter of each store leaves.
  const double released = o / (v + o);
  for (const Nutrient& n : nutrients) {
    const double m = (s.*n.mass)(res);
    s.*n.release = static_cast<float>(m * released);
    (s.*n.mass)(res) = static_cast<float>(m - m * released);
  }
  const double chla = s.res_chla_kg(res);
  s.res_day_chla_out_kg = static_cast<float>(chla * released);
  s.res_chla_kg(res) = static_cast<float>(chla - chla * released);
}

void route_reservoir_pesticide(State& s) {
  const int res = s.cmd_cur_inum1;
  const double v = s.res_volume_m3(res), o = s.res_day_outflow_m3;
  const double a = s.res_surface_area_ha;
  s.res_day_pst_in_mg = s.res_day_pst_sol_in_mg + s.res_day_pst_sorb_in_mg;
  // Sediment in t/m3 times 1e6 is g/m3; a coefficient of 0.001 with 100 g/m3 gives 1 / 1.1, about
  // 0.91 dissolved. Without sediment the dissolved share is 1.
  const double fd = 1.0 / (s.res_pst_kd(res) * s.res_sed_conc(res) * 1e6 + 1.0);
  double w = static_cast<double>(s.res_pst_water_mg(res)) + s.res_day_pst_in_mg;

  if (v <= 1.0) {
    // As for the nutrients: the water's pesticide leaves in the outflow's share of the water.
    const double released = v + o > 0.0 ? w * o / (v + o) : 0.0;
    s.res_day_pst_sol_out_mg = static_cast<float>(fd * released);
    s.res_day_pst_sorb_out_mg = static_cast<float>((1.0 - fd) * released);
    s.res_pst_water_mg(res) = static_cast<float>(w - released);
    return;
  }

  const double depth = v / (a * 10000.0);
  const double fb = 1.0 / (s.res_pst_kd(res) * 520000.0 + 0.8);
  const double bed_depth = s.res_pst_bed_depth_m(res);

  // Order matters from here on: each loss is worked out from what the one before left, settled
  // pesticide reaches the bed before resuspension, and resuspended pesticide is back in the water
  // before diffusion.
  const double react = take(w, s.res_pst_react_coef(res) * w);
  const double volat = take(w, s.res_pst_volat_coef(res) * fd * w / depth);
  const double settle = take(w, s.res_pst_settling_velocity(res) * (1.0 - fd) * w / depth);
  double b = static_cast<double>(s.res_pst_bed_mg(res)) + settle;
  const double resusp = take(b, s.res_pst_resusp_velocity(res) * b / bed_depth);
  w += resusp;
  // Positive runs from bed to water, negative from water to bed. A computed -5 with 3 in the water
  // is cut to -3, and subtracting that adds 3 to the bed.
  double diffuse = (fb * b / bed_depth - fd * w / depth) * s.res_pst_mixing_velocity(res);
  if (diffuse <= 0.0) {
    diffuse = -take(w, -diffuse);
    b -= diffuse;
  } else {
    diffuse = take(b, diffuse);
    w += diffuse;
  }
  const double bed_react = take(b, s.res_pst_bed_react_coef(res) * b);
  const double burial = take(b, s.res_pst_burial_velocity(res) * b / bed_depth);
  // The soluble part goes first and the sorbed part is taken from the rest: 100 mg with fd 0.8 and
  // o / v of 0.5 sends out 40, then 6 from the remaining 60.
  const double sol_out = take(w, fd * o * w / v);
  const double sorb_out = take(w, o * (1.0 - fd) * w / v);

  if (w < 1e-10) w = 0.0;
  if (b < 1e-10) b = 0.0;
  s.res_pst_water_mg(res) = static_cast<float>(w);
  s.res_pst_conc_water(res) = static_cast<float>(w / v);
  s.res_pst_bed_mg(res) = static_cast<float>(b);
  s.res_pst_conc_bed(res) = static_cast<float>(b / (bed_depth * a * 10000.0 + 1.0));

  s.res_day_pst_react_mg = static_cast<float>(react);
  s.res_day_pst_volat_mg = static_cast<float>(volat);
  s.res_day_pst_settle_mg = static_cast<float>(settle);
  s.res_day_pst_resusp_mg = static_cast<float>(resusp);
  s.res_day_pst_diffuse_mg = static_cast<float>(diffuse);
  s.res_day_pst_bed_react_mg = static_cast<float>(bed_react);
  s.res_day_pst_burial_mg = static_cast<float>(burial);
  s.res_day_pst_sol_out_mg = static_cast<float>(sol_out);
  s.res_day_pst_sorb_out_mg = static_cast<float>(sorb_out);
}

}  // namespace zelm
