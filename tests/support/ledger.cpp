#include "ledger.hpp"
#include "ledger_nutrients.hpp"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <utility>

#include "ledger_reach.hpp"
#include "route/routing.hpp"
#include "state/state.hpp"

namespace zelm::testing {

namespace {

double sum(const std::vector<Term>& v) {
  double t = 0.0;
  for (const Term& x : v) t += x.value;
  return t;
}

bool finite(const std::vector<Term>& v) {
  for (const Term& x : v)
    if (!std::isfinite(x.value)) return false;
  return true;
}

void put(std::ostringstream& o, const char* what, const std::vector<Term>& v) {
  o << "\n  " << what << ":";
  for (const Term& x : v)
    if (x.value != 0.0) o << " " << x.name << " " << x.value << ";";
}

// The HRU month table's elements of the irrigation drawn from the shallow and the deep aquifer.
constexpr int month_sa_irr = 23, month_da_irr = 24;
// ... and of the infiltrating share of the irrigation laid on.
constexpr int month_irr = 22;

}  // namespace

double Balance::residual() const { return sum(before) + sum(in) - sum(out) - sum(after); }

double Balance::largest_flux() const {
  double m = 0.0;
  for (const auto* v : {&in, &out})
    for (const Term& x : *v) m = std::max(m, std::fabs(x.value));
  // A store's change is a flux within the entity.
  for (const Term& a : after)
    for (const Term& b : before)
      if (a.name == b.name) m = std::max(m, std::fabs(a.value - b.value));
  return m;
}

double Balance::largest_store() const {
  double m = 0.0;
  for (const auto* v : {&before, &after})
    for (const Term& x : *v) m = std::max(m, std::fabs(x.value));
  return m;
}

// Plus 1e-9 of the unit: a store of a few hundred-thousandths rounds at that level.
double Balance::bound() const { return 1e-4 * largest_flux() + 1e-6 * largest_store() + 1e-9; }

bool Balance::closes() const {
  if (!finite(before) || !finite(after) || !finite(in) || !finite(out)) return false;
  return std::fabs(residual()) <= bound();
}

std::string Balance::describe() const {
  std::ostringstream o;
  o.precision(9);
  o << entity << " " << quantity << " (" << unit << "): residual " << residual() << ", bound " << bound()
    << ", largest flux " << largest_flux();
  put(o, "before", before);
  put(o, "in", in);
  put(o, "out", out);
  put(o, "after", after);
  return o.str();
}

std::vector<Term> hru_water_stores(const State& s, int j) {
  std::vector<Term> v;
  const double a10 = s.hru_area_ha(j) * 10.0;
  v.push_back({"canopy", s.hru_canopy_storage_mm(j)});
  v.push_back({"snow", s.hru_sno(j)});
  for (int l = 1; l <= s.hru_layer_count(j); ++l) v.push_back({"soil layer " + std::to_string(l), s.sol_st(l, j)});
  // The delayed recharge r' = (1 - g) in + g r holds g / (1 - g) r of water not yet recharged.
  const double g = s.hru_gw_delay_fact(j);
  v.push_back({"recharge on its way", g < 1.0 ? g / (1.0 - g) * s.hru_gw_rchg(j) : 0.0});
  v.push_back({"run-on waiting for the recharge", s.hru_gw_runon(j)});
  v.push_back({"shallow aquifer", s.hru_sa_st(j)});
  v.push_back({"deep aquifer", s.hru_da_st(j)});
  const bool steps = s.bsn_rain_runoff_route_option >= 2 && s.dim.steps_per_day >= 1;
  v.push_back({"surface lag", steps ? s.hru_surq_lag_store_step(1, s.dim.steps_per_day, j)
                                    : s.hru_surq_lag_store(1, j)});
  v.push_back({"lateral lag", s.hru_subsurf_lag_store(1, j)});
  v.push_back({"tile lag", s.hru_subsurf_lag_store(3, j)});
  v.push_back({"pothole", s.pot_volume_mm(j)});
  v.push_back({"pothole seepage waiting", s.hru_pot_seep_mm(j)});
  v.push_back({"pond", a10 > 0.0 ? s.pnd_vol_m3(j) / a10 : 0.0});
  v.push_back({"wetland", a10 > 0.0 ? s.wet_vol_m3(j) / a10 : 0.0});
  v.push_back({"irrigation waiting to infiltrate", s.hru_irr_mm(j)});
  v.push_back({"irrigation waiting for the next percolation", s.hru_irr_carry_mm(j)});
  v.push_back({"irrigation waiting to run off", s.hru_irr_runoff(j)});
  return v;
}

struct Ledger::Impl {
  State& s;
  std::string mode;
  LedgerChecks c;
  std::map<std::string, std::string> failures;
  std::map<std::string, long> checks;
  std::map<std::string, double> worst;
  std::map<std::string, std::map<std::string, double>> totals;
  std::function<void(const State&, int)> watcher;

  // The HRU-day under way.
  int hru = 0;
  std::vector<Term> day_before;
  double irr_month_before = 0.0, unmet_before = 0.0, drawn_before = 0.0, drawn_month_before = 0.0;
  NutrientDay nutrients;

  // Per HRU: its stores at the end of its last day, and what came or went since.
  std::vector<std::vector<Term>> last_after;
  std::vector<double> laid_between, seeped_between;
  // What HRU-group run-on left in an HRU's stores since the end of its last day, mm.
  std::vector<double> runon_between;
  // An HRU-group apply command's HRU stores at its start (mm), and the water it offers (m3).
  std::vector<std::vector<Term>> group_before;
  double group_offered = 0.0;
  int last_day = 0;

  // The command under way, and what it began with.
  int command_code = 0;
  double command_in = 0.0, command_laid_m3 = 0.0, command_taken_m3 = 0.0;
  std::vector<std::pair<int, double>> command_asked;  // per HRU laid on: what it asked of its source, m3
  std::vector<Term> command_before;
  RouteLedger route;
  double uh_store_before = 0.0;
  int command_num1 = 0, command_slot = 0;  // of the command's row, read after it ran  // a subbasin command's unit-hydrograph store at its start, mm

  explicit Impl(State& st) : s(st) {}

  std::string when() const {
    std::ostringstream o;
    o << "mode " << mode << ", year " << s.year_index << " day " << s.day_of_year << ", ";
    return o.str();
  }

  void check(const std::string& quantity, const Balance& b, bool on) {
    if (!on) return;
    ++checks[quantity];
    for (const auto* v : {&b.in, &b.out})
      for (const Term& x : *v) totals[quantity][x.name] += x.value;
    const double r = std::fabs(b.residual());
    worst[quantity] = std::max(worst[quantity], std::isfinite(r) ? r : 1e30);
    if (!b.closes() && !failures.count(quantity)) failures[quantity] = when() + b.describe();
  }

  void size_hrus() {
    const std::size_t n = static_cast<std::size_t>(s.hru_total) + 1;
    if (last_after.size() == n) return;
    last_after.assign(n, {});
    laid_between.assign(n, 0.0);
    seeped_between.assign(n, 0.0);
    runon_between.assign(n, 0.0);
  }

  // The HRU's stores since the end of its last day: what routing laid on it, what a reservoir
  // seeped into its aquifer, and what another HRU's irrigation drew from its aquifers.
  void between_days(int j) {
    std::vector<Term> now = hru_water_stores(s, j);
    if (!last_after[j].empty()) {
      Balance b{"HRU " + std::to_string(j), "water between its days", "mm", last_after[j], now, {}, {}};
      b.in.push_back({"irrigation laid on", laid_between[j]});
      b.in.push_back({"reservoir seepage", seeped_between[j]});
      b.in.push_back({"run-on from an HRU group", runon_between[j]});
      b.out.push_back({"irrigation drawn from its aquifers", s.hru_sa_irr(j) + s.hru_da_irr(j)});
      check("HRU water between days", b, c.hru_between);
    }
    laid_between[j] = seeped_between[j] = runon_between[j] = 0.0;
  }

  void before_hru_day(int j) {
    size_hrus();
    // A new pass restores the initial state: the HRUs start afresh.
    const int today = s.year_index * 1000 + s.day_of_year;
    if (today < last_day)
      for (auto& v : last_after) v.clear();
    last_day = today;
    between_days(j);
    hru = j;
    day_before = hru_water_stores(s, j);
    irr_month_before = s.acc_hru_month(month_irr, j);
    unmet_before = s.hru_wuse_unmet_m3(j);
    drawn_before = s.hru_sa_irr(j) + s.hru_da_irr(j);
    drawn_month_before = static_cast<double>(s.acc_hru_month(month_sa_irr, j)) + s.acc_hru_month(month_da_irr, j);
    nutrients.before(s, j);
  }

  void after_hru_day(int j) {
    const double a10 = s.hru_area_ha(j) * 10.0;
    Balance b{"HRU " + std::to_string(j), "water", "mm", day_before, hru_water_stores(s, j), {}, {}};
    b.in.push_back({"precipitation", s.hru_precip(j)});
    if (a10 > 0.0) {
      b.in.push_back({"precipitation on the pond", s.pnd_day_precip_m3 / a10});
      b.in.push_back({"precipitation on the wetland", s.wet_day_precip_m3 / a10});
    }
    const int bz = s.hru_sep_bz_layer(j);
    const bool septic = s.hru_sep_status(j) != 0 && s.calendar_year >= s.hru_sep_start_year(j) && bz >= 1 &&
                        bz <= s.sol_tmp.upper(1) && s.sol_tmp(bz, j) > 0.0f;
    b.in.push_back({"septic effluent", septic ? s.hru_sep_hlr_mm(j) : 0.0});
    // Laid on during the day: its infiltrating share went to the month table, its runoff share
    // waits for tomorrow's runoff (what waited this morning ran off with today's).
    b.in.push_back({"irrigation laid on", s.acc_hru_month(month_irr, j) - irr_month_before + s.hru_irr_runoff(j)});
    double ri = 0.0;
    for (int k = 1; k <= s.hru_day_step_ri_irr_mm.upper(1); ++k) ri += s.hru_day_step_ri_irr_mm(k);
    b.in.push_back({"retention irrigation", ri});
    const int m = s.month;
    if (s.hru_withdrawal_shallow(m, j) < 0.0f) b.in.push_back({"water use brought in", s.hru_wuse_shallow_mm(j)});

    b.out.push_back({"water yield to the slot", s.hru_wyld(j)});
    b.out.push_back({"plant transpiration", s.hru_day_plant_et});
    b.out.push_back({"soil evaporation and snow sublimation", s.hru_day_soil_et});
    b.out.push_back({"canopy evaporation", s.hru_day_canopy_evap_mm});
    b.out.push_back({"revap", s.hru_day_revap});
    if (a10 > 0.0) {
      b.out.push_back({"pond evaporation", s.pnd_day_evap_m3 / a10});
      // Sub-daily, the pond's rain stands for the runoff of its own surface.
      b.out.push_back({"runoff of the pond's own surface", s.pnd_day_own_surface_m3 / a10});
      b.out.push_back({"wetland evaporation", s.wet_day_evap_m3 / a10});
      const double asked = (std::max(0.0f, s.hru_withdrawal_pond(m, j)) + std::max(0.0f, s.hru_withdrawal_shallow(m, j)) +
                            std::max(0.0f, s.hru_withdrawal_deep(m, j))) *
                           1e4;
      b.out.push_back({"water use", (asked - (s.hru_wuse_unmet_m3(j) - unmet_before)) / a10});
    }
    b.out.push_back({"pothole evaporation", s.pot_day_evap_mm});
    // The day's draws on this HRU's aquifers were summed into its month table, and cleared.
    const double drawn_month =
        static_cast<double>(s.acc_hru_month(month_sa_irr, j)) + s.acc_hru_month(month_da_irr, j);
    b.out.push_back({"irrigation drawn from its aquifers", drawn_month - drawn_month_before - drawn_before});
    if (s.hru_plant_id(j) > 0 && s.hru_plant_id(j) <= s.plt_code.upper(1) && s.plt_code(s.hru_plant_id(j)) == "WATR")
      b.out.push_back({"open-water evaporation", s.hru_day_et});
    check("HRU water", b, c.hru_water);
    last_after[j] = b.after;
    // The warm-up years book no watershed sums, which hold some of the nutrient fluxes.
    Balance n, p;
    nutrients.after(s, j, n, p);
    const bool counted = s.year_index > s.run_skip_years;
    check("HRU N", n, c.hru_n && counted);
    check("HRU P", p, c.hru_p && counted);
    hru = 0;
    if (watcher) watcher(s, j);
  }

  // Irrigation laid on HRU j and not yet taken in: on the soil, to run off, or in its pothole.
  double waiting(int j) const {
    return s.hru_irr_mm(j) + s.hru_irr_carry_mm(j) + s.hru_irr_runoff(j) + s.pot_volume_mm(j);
  }

  // What a command laid on the HRUs, from the change of what waits on them.
  std::vector<double> waiting_before;
  void laid_by_command() {
    for (int j = 1; j <= s.hru_total; ++j) {
      const double d = waiting(j) - waiting_before[j];
      if (d == 0.0) continue;
      laid_between[j] += d;
      // A source loses what it delivers divided by the HRU's efficiency (1 when none is set).
      const double m3 = d * s.hru_area_ha(j) * 10.0;
      command_laid_m3 += m3;
      const double asked = s.hru_auto_irr_eff(j) > 0.0f ? m3 / s.hru_auto_irr_eff(j) : m3;
      command_taken_m3 += asked;
      command_asked.push_back({j, asked});
    }
  }

  // What a reach gave its irrigated HRUs: each asks for what it gets divided by its efficiency,
  // but may take no more than its share of the reach's water above its minimum flow. `left` is
  // the reach's outflow and storage after the last HRU took its water; the HRUs drew in rising
  // order, so the water before each is found from the last back.
  double reach_irrigation_given(double left) const {
    double given = 0.0;
    for (auto it = command_asked.rbegin(); it != command_asked.rend(); ++it) {
      const int j = it->first;
      const double asked = it->second, f = s.hru_irr_flow_frac(j), floor = s.hru_irr_min_flow_m3s(j) * 86400.0;
      // T = min(asked, (left + T - floor) x f): the share binds when it is below what is asked.
      double t = asked;
      if (f < 1.0 && (left + asked - floor) * f < asked) t = std::max(0.0, (left - floor) * f / (1.0 - f));
      given += t;
      left += t;
    }
    return given;
  }

  double pending_water() const {
    double v = 0.0;
    for (int k = 1; k <= s.hyd_pending_transfer.upper(2); ++k) v += s.hyd_pending_transfer(hyd::water, k);
    return v;
  }

  std::vector<Term> reach_stores(int j) const {
    // The ponds at the reach's outlet are stores of their own (checked with the reach's loads).
    return {{"reach storage", s.rch_storage_m3(j)}, {"bank storage", s.rch_bank_storage_m3(j)}};
  }

  // The stores of HRU j that HRU-group run-on changed since `before`, in m3, into `b`; what
  // they gained waits for the HRU's next day.
  void took_in(Balance& b, int j, const std::vector<Term>& before) {
    const std::vector<Term> now = hru_water_stores(s, j);
    const double m3 = s.hru_area_ha(j) * 10.0;
    for (std::size_t k = 0; k < now.size() && k < before.size(); ++k) {
      if (now[k].value == before[k].value) continue;
      runon_between[j] += now[k].value - before[k].value;
      const std::string name = "HRU " + std::to_string(j) + " " + now[k].name;
      b.before.push_back({name, before[k].value * m3});
      b.after.push_back({name, now[k].value * m3});
    }
  }

  void before_command(int) {
    size_hrus();
    command_code = s.cmd_cur_icode;
    if (command_code == 18) {
      group_before.assign(static_cast<std::size_t>(s.hru_total) + 1, {});
      for (int j = 1; j <= s.hru_total; ++j) group_before[j] = hru_water_stores(s, j);
      const int in = s.cmd_cur_inum2;
      const double f = s.cmd_cur_rval;
      // Its flow parts: what the HRUs do not take in, or a switch keeps off them, passes on.
      group_offered = 0.0;
      for (int p : {hyd::surq, hyd::latq, hyd::tile, hyd::gw}) group_offered += s.hyd_day(p, in) * f;
    }
    command_laid_m3 = command_taken_m3 = 0.0;
    command_asked.clear();
    waiting_before.assign(static_cast<std::size_t>(s.hru_total) + 1, 0.0);
    if (command_code != 1)
      for (int j = 1; j <= s.hru_total; ++j) waiting_before[j] = waiting(j);
    command_before.clear();
    route.before(s);
    const int n = s.cmd_cur_inum1, in = s.cmd_cur_inum2;
    if (command_code == 1) uh_store_before = uh_store(n);
    switch (command_code) {
      case 2:
        command_before = reach_stores(n);
        command_in = routed_inflow(s, hyd::water, in, n, false);
        break;
      case 3:
        command_before = {{"reservoir", s.res_volume_m3(n)}};
        command_in = routed_inflow(s, hyd::water, in, n, true);
        break;
      case 4: {
        const int t = s.cmd_cur_aux_number;
        const double source = s.cmd_cur_ic == 2 ? s.res_volume_m3(n) : s.hyd_day(hyd::water, s.trn_source_slot(t));
        command_before = {{"source", source}, {"transfers pending", pending_water()}};
        break;
      }
      default: break;
    }
  }

  // What a withdrawal took: all it asked for while water is left, else what balances, up to
  // what it asked for (a dry reach or reservoir gives what it has).
  static double withdrawn(Balance& b, double asked, bool dry) {
    if (!dry || asked <= 0.0) return asked;
    return std::clamp(b.residual(), 0.0, asked);
  }

  void reach_command() {
    const int j = s.cmd_cur_inum1, out = s.cmd_cur_ic;
    Balance b{"reach " + std::to_string(j), "water", "m3", command_before, reach_stores(j), {}, {}};
    b.in.push_back({"inflow and transfers in", command_in});
    // What the reach sent on, before its ponds kept their share.
    b.out.push_back({"outflow", s.hyd_day(hyd::water, out) + ponds_kept(s, j, hyd::water)});
    b.out.push_back({"evaporation", s.rch_day_evap_m3});
    b.out.push_back({"transmission loss to the deep aquifer", s.bsn_rch_loss_deep_frac * s.rch_day_tloss_m3});
    b.out.push_back({"bank revap", s.hru_day_revap});
    // The source gives what it delivers divided by the efficiency, but never more than it has:
    // a reach that irrigation leaves without water (to the rounding of what it took) gave what
    // it had.
    const double left = static_cast<double>(s.rch_day_outflow_m3) + s.rch_storage_m3(j);
    const double asked = s.rch_withdrawal(s.month, j) * 1e4;
    const double given = reach_irrigation_given(left + (s.rch_day_outflow_m3 > 0.0f ? asked : 0.0));
    b.out.push_back({"irrigation taken", withdrawn(b, given, left <= 1e-4 * given + 1e-3)});
    b.out.push_back({"withdrawal", withdrawn(b, asked, s.rch_day_outflow_m3 <= 0.0f)});
    check("reach water", b, c.reach_water);
    // The deep share of the transmission loss recharges the deep aquifers of the reach's subbasin.
    if (s.rch_day_tloss_m3 > 0.0f && s.wshd_area_ha > 1e-9f && j <= s.subbasin_total && s.sub_wshd_frac(j) > 0.0f) {
      const double depth = s.bsn_rch_loss_deep_frac * s.rch_day_tloss_m3 / (s.wshd_area_ha * s.sub_wshd_frac(j) * 10.0);
      for (int h = 1; h <= s.hru_total; ++h)
        if (s.hru_subbasin(h) == j) seeped_between[h] += depth;
    }
  }

  void reservoir_command() {
    const int r = s.cmd_cur_inum1, out = s.cmd_cur_ic;
    Balance b{"reservoir " + std::to_string(r), "water", "m3", command_before, {{"reservoir", s.res_volume_m3(r)}}, {}, {}};
    b.in.push_back({"inflow and transfers in", command_in});
    b.in.push_back({"precipitation", s.res_day_precip_m3});
    b.out.push_back({"outflow", s.hyd_day(hyd::water, out)});
    b.out.push_back({"evaporation", s.res_day_evap_m3});
    b.out.push_back({"seepage to the shallow aquifers", s.res_day_seepage_m3});
    b.out.push_back({"irrigation taken", command_taken_m3});
    const double asked = s.res_withdrawal_m3(s.month, r) * (1.0 - s.res_withdrawal_return_frac(r));
    b.out.push_back({"withdrawal less its return", withdrawn(b, asked, s.res_volume_m3(r) <= 0.0f)});
    check("reservoir water", b, c.reservoir_water);
    const int sub = s.res_subbasin(r);
    const double area_ha = s.wshd_area_ha * s.sub_wshd_frac(sub);
    if (s.res_day_seepage_m3 > 0.0f && area_ha > 0.0)
      for (int h = 1; h <= s.hru_total; ++h)
        if (s.hru_subbasin(h) == sub) seeped_between[h] += s.res_day_seepage_m3 / (area_ha * 10.0);
  }

  void transfer_command() {
    const int n = s.cmd_cur_inum1, t = s.cmd_cur_aux_number;
    const double source = s.cmd_cur_ic == 2 ? s.res_volume_m3(n) : s.hyd_day(hyd::water, s.trn_source_slot(t));
    Balance b{"transfer " + std::to_string(t), "water", "m3", command_before,
              {{"source", source}, {"transfers pending", pending_water()}}, {}, {}};
    check("transfer water", b, c.reach_water);
  }

  double uh_store(int sub) const {
    if (sub < 1 || sub > s.sub_uh_surq_carry.upper(1)) return 0.0;
    double v = 0.0;
    for (int m = 1; m <= s.sub_uh_surq_carry.upper(2); ++m) v += s.sub_uh_surq_carry(sub, m);
    return v;
  }

  // A slot's steps carry what its day carries. A subbasin's steps are its day's yield less what
  // its unit hydrograph holds back for the next day, and changed by its urban basins.
  void slot_steps(int slot) {
    if (s.bsn_rain_runoff_route_option < 3 || slot < 1 || slot > s.hyd_day.upper(2)) return;
    Balance b{"slot " + std::to_string(slot), "water by step", "m3", {}, {}, {{"day", s.hyd_day(hyd::water, slot)}}, {}};
    const int sub = command_num1, n = s.dim.steps_per_day;
    if (command_code == 1 && sub >= 1 && sub <= s.subbasin_total) {
      const double a10 = static_cast<double>(s.wshd_area_ha) * s.sub_wshd_frac(sub) * 10.0;
      b.before.push_back({"unit hydrograph store", uh_store_before * a10});
      b.after.push_back({"unit hydrograph store", uh_store(sub) * a10});
      const bool basins = (s.bmp_ri_count(sub) > 0 || s.bmp_sf_count(sub) > 0) && s.sub_bmp_dry_hours(sub, n) < 96.0f;
      double urban = 0.0;
      for (int k = 1; basins && k <= n; ++k) urban += s.bmp_step_taken(1, k);
      b.in.push_back({"urban basins' outflow less their inflow", urban * a10});
    }
    for (int k = 1; k <= s.dim.steps_per_day; ++k) b.out.push_back({"step " + std::to_string(k), s.hyd_step(hyd::water, slot, k)});
    check(command_code == 1 ? "subbasin slot water by step" : "slot water by step", b, c.reach_water);
  }

  // An HRU-group apply command hands on in its slot what its HRUs do not take in.
  void group_command() {
    const int sub = s.cmd_cur_inum3;
    Balance b{"HRU group " + std::to_string(s.cmd_cur_inum1) + " of subbasin " + std::to_string(sub), "water", "m3",
              {}, {}, {{"run-on offered", group_offered}}, {{"left in the slot", s.hyd_day(hyd::water, s.cmd_cur_ic)}}};
    for (int j = 1; j <= s.hru_total; ++j)
      if (s.hru_subbasin(j) == sub) took_in(b, j, group_before[j]);
    check("HRU group water", b, c.slot_water);
  }

  void after_command(int row) {
    size_hrus();
    // The row's numbers: a subbasin that routes its landscape ran internal commands through
    // the current values.
    command_num1 = s.inum1(row);
    command_slot = s.ic(row);
    if (command_code != 1 && command_code != 18) laid_by_command();
    switch (command_code) {
      case 1: subbasin_slot(); break;
      case 18: group_command(); break;
      case 2: reach_command(); break;
      case 3: reservoir_command(); break;
      case 4: transfer_command(); break;
      default: break;
    }
    // An add command's slot holds what its inputs hold, step by step (checked with its loads).
    if (command_code != 4 && command_code != 5 && command_code != 9 && command_code != 14) slot_steps(command_slot);
    for (const auto& [quantity, b] : route.after(s, command_taken_m3)) check(quantity, b, route_check_on(quantity));
  }

  bool route_check_on(const std::string& q) const {
    if (q.find("sediment") != std::string::npos) return c.reach_sediment;
    if (q.find("pesticide") != std::string::npos) return c.reach_pesticide;
    if (q.find("water") != std::string::npos) return c.reach_water;
    return c.reach_nutrients;
  }

  // The subbasin's slot holds what its HRUs yield, and its flow parts add up to it.
  void subbasin_slot() {
    const int sub = command_num1;
    const int slot = command_slot;
    const bool landscape = s.sub_landscape_routing(sub) > 0;
    Balance b{"subbasin " + std::to_string(sub) + " slot " + std::to_string(slot), "water", "m3", {}, {}, {}, {}};
    for (int h = 1; h <= s.hru_total; ++h) {
      if (s.hru_subbasin(h) != sub) continue;
      b.in.push_back({"HRU " + std::to_string(h) + " yield", s.hru_wyld(h) * s.hru_area_ha(h) * 10.0});
      // Under landscape routing the lower HRUs take in some of the upper ones' yield after their day.
      if (landscape && !last_after[h].empty()) took_in(b, h, last_after[h]);
    }
    b.out.push_back({"slot water", s.hyd_day(hyd::water, slot)});
    check("subbasin slot water", b, c.slot_water);
  }
};

Ledger::Ledger(State& s, std::string mode, LedgerChecks checks) : impl_(std::make_unique<Impl>(s)) {
  impl_->mode = std::move(mode);
  impl_->c = checks;
  Impl* p = impl_.get();
  s.probes.before_hru_day = [p](State&, int j) { p->before_hru_day(j); };
  s.probes.after_hru_day = [p](State&, int j) { p->after_hru_day(j); };
  s.probes.before_command = [p](State&, int row) { p->before_command(row); };
  s.probes.after_command = [p](State&, int row) { p->after_command(row); };
}

Ledger::~Ledger() { impl_->s.probes = Probes{}; }

const std::map<std::string, std::string>& Ledger::failures() const { return impl_->failures; }
const std::map<std::string, long>& Ledger::checks() const { return impl_->checks; }
double Ledger::total(const std::string& q, const std::string& f) const {
  auto a = impl_->totals.find(q);
  if (a == impl_->totals.end()) return 0.0;
  auto b = a->second.find(f);
  return b == a->second.end() ? 0.0 : b->second;
}
long Ledger::reservoir_sediment_overdrawn_days() const { return impl_->route.reservoir_sediment_overdrawn_days(); }
void Ledger::watch(std::function<void(const State&, int)> f) { impl_->watcher = std::move(f); }
double Ledger::worst(const std::string& q) const {
  auto a = impl_->worst.find(q);
  return a == impl_->worst.end() ? 0.0 : a->second;
}

}  // namespace zelm::testing
