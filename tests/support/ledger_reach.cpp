/*
 * Sets a routing command's loads against what it held and passed on: sediment and its particle
 * classes, N, P and pesticide, plus water where steps or ponds are checked. `before` reads the
 * current command from the state and stores the reach's, reservoir's or transfer's stores and
 * inflows in members; `after` reads the state the command left and returns named balances in which
 * before plus in should equal after plus out. The two must bracket the same command, since `after`
 * works from the code, entity and inflow slot that `before` kept but reads the output slot afresh.
 * The free functions convert concentrations to masses and undo what ponds at the outlet kept, so
 * both halves count alike.
 */
#include "ledger_reach.hpp"

#include <algorithm>
#include <array>

#include "route/reach_ponds.hpp"
#include "route/routing.hpp"
#include "state/state.hpp"

namespace zelm::testing {

namespace {

// The position here is the class index k used throughout: the names below, the store tables in
// reach_class and reservoir_classes, the bank and bed fractions and the settled amounts follow the
// same order. Reordering one list alone would balance one class against another's stores.
constexpr std::array<int, 6> class_part = {hyd::sand, hyd::silt, hyd::clay, hyd::small_agg, hyd::large_agg, hyd::gravel};
constexpr std::array<const char*, 6> class_name = {"sand", "silt", "clay", "small aggregates", "large aggregates",
                                                   "gravel"};

// Width times length times depth, with the length turned from km to m: 10 m by 2 km by 0.1 m gives
// 2000 m3. The cast on the first factor keeps the whole product in double.
double bed_volume_m3(const State& s, int j) {
  return static_cast<double>(s.rch_width_m(2, j)) * s.rch_length_km(j) * 1000.0 * s.rch_pst_bed_depth_m(j);
}

// A destination outside the table has nothing waiting, so it gives zero instead of being used as
// an index. Callers can therefore pass a command's destination unchecked.
double pending(const State& s, int part, int dest) {
  return dest >= 1 && dest <= s.hyd_pending_transfer.upper(2) ? s.hyd_pending_transfer(part, dest) : 0.0;
}

// Step 0 stands for the whole day; the day's steps count from 1. The step table is not touched for
// step 0, so this also works when routing is daily.
double part_of(const State& s, int part, int slot, int step) {
  return step == 0 ? s.hyd_day(part, slot) : s.hyd_step(part, slot, step);
}

// The deposits count as stores of the reach, so sediment that settles in the channel or on the
// floodplain moves between terms and needs no outflow entry.
std::vector<Term> reach_sediment(const State& s, int j) {
  return {{"in the water", s.rch_sed_stored_t(j)},
          {"channel deposit", s.rch_sed_deposit_t(j)},
          {"floodplain deposit", s.rch_fp_deposit_t(j)}};
}

// The class version of reach_sediment for k from 0 to 5. Silt and clay (k 1 and 2) have a
// floodplain deposit as well; the other four classes have two stores.
std::vector<Term> reach_class(const State& s, int j, int k) {
  const Array1<float>* stored[6] = {&s.rch_sand_stored_t, &s.rch_silt_stored_t, &s.rch_clay_stored_t,
                                    &s.rch_smag_stored_t, &s.rch_lag_stored_t,  &s.rch_gravel_stored_t};
  const Array1<float>* deposit[6] = {&s.rch_sand_deposit_t, &s.rch_silt_deposit_t, &s.rch_clay_deposit_t,
                                     &s.rch_smag_deposit_t, &s.rch_lag_deposit_t,  &s.rch_gravel_deposit_t};
  std::vector<Term> v{{"in the water", (*stored[k])(j)}, {"channel deposit", (*deposit[k])(j)}};
  if (k == 1) v.push_back({"floodplain deposit", s.rch_fp_silt_deposit_t(j)});
  if (k == 2) v.push_back({"floodplain deposit", s.rch_fp_clay_deposit_t(j)});
  return v;
}

// A reach's N and P count its algae with their N and P shares; the hydrograph store carries the
// algae as chlorophyll-a.
double algae_n(const State& s) { return s.wq_algae_n_frac; }
double algae_p(const State& s) { return s.wq_algae_p_frac; }
// Algae per unit of chlorophyll-a: a ratio of 50 gives 1000 / 50 = 20, so 0.5 kg of chlorophyll-a
// stands for 10 kg of algae. A ratio of zero or less gives zero, which avoids the division and
// leaves the chlorophyll-a without N or P.
double algae_per_chla(const State& s) { return s.wq_chla_algae_ratio > 0.0f ? 1000.0 / s.wq_chla_algae_ratio : 0.0; }

// In mg/L, so callers multiply by m3 to get grams and divide by 1000 for kg. The algal share has
// to be in the sum because the kinetics move N between the algae and the dissolved forms.
double reach_n_conc(const State& s, int j) {
  return static_cast<double>(s.rch_orgn_conc(j)) + s.rch_nh3_conc(j) + s.rch_no2_conc(j) + s.rch_no3_conc(j) +
         algae_n(s) * s.rch_algae_conc(j);
}
double reach_p_conc(const State& s, int j) {
  return static_cast<double>(s.rch_orgp_conc(j)) + s.rch_solp_conc(j) + algae_p(s) * s.rch_algae_conc(j);
}

// Reservoirs keep their classes as concentrations, so the mass in tonnes depends on the volume at
// the moment of the call. `before` and `after` each call this with the volume of their own time.
std::vector<Term> reservoir_classes(const State& s, int r, int k) {
  const Array1<float>* conc[6] = {&s.res_sand_conc, &s.res_silt_conc, &s.res_clay_conc,
                                  &s.res_smag_conc, &s.res_lag_conc,  &s.res_gra_conc};
  return {{"in the water", static_cast<double>((*conc[k])(r)) * s.res_volume_m3(r)}};
}

// Reservoir N and P are kept as masses already, so unlike a reach they need no volume. No algal
// term is counted here.
double reservoir_n(const State& s, int r) {
  return static_cast<double>(s.res_orgn_kg(r)) + s.res_no3_kg(r) + s.res_no2_kg(r) + s.res_nh3_kg(r);
}
double reservoir_p(const State& s, int r) { return static_cast<double>(s.res_orgp_kg(r)) + s.res_minp_kg(r); }

// The floors that clear a value below `each` (the routines keep them on purpose), at most
// `count` of them in a command.
void floors(Balance& b, double each, int count) {
  // Takes up the residual within plus or minus each * count and leaves the rest visible. With 1e-6
  // and 4 the limit is 4e-6: a residual of 3e-7 closes fully, one of 1e-5 still shows 6e-6. It
  // reads the residual as it stands, so it must come after the balance's other terms.
  const double r = b.residual();
  b.out.push_back({"values below their floors cleared", std::clamp(r, -each * count, each * count)});
}

}  // namespace

namespace {

// The order of the tests matters: the index is checked against the flag table before the flag is
// read, and against the volume table before a caller reads a volume. A reach beyond either table
// counts as having no pond.
bool has_detention_pond(const State& s, int j) {
  return j >= 1 && j <= s.bmp_dp_flag.upper(1) && s.bmp_dp_flag(j) == 1 && j <= s.bmp_dp_volume_m3.upper(1);
}
bool has_wet_pond(const State& s, int j) {
  return j >= 1 && j <= s.bmp_wp_flag.upper(1) && s.bmp_wp_flag(j) == 1 && j <= s.bmp_wp_volume_m3.upper(1);
}
// The wet pond holds a concentration where the detention pond holds tonnes. mg/L times m3 is
// grams, so 1e6 turns it into tonnes: 200 mg/L in 5000 m3 is 1 t.
double wet_pond_sediment(const State& s, int j) {
  return static_cast<double>(s.bmp_wp_sed_conc(j)) * s.bmp_wp_volume_m3(j) / 1e6;
}

// A pond is a store of its own: its water and sediment by day and by step, from what it
// recorded of its day.
void pond_balances(const State& s, const std::string& who, double water0, double sed0, double water1, double sed1,
                   const Array1<float>& day,
                   const Array2<float>& step, std::vector<std::pair<std::string, Balance>>& r) {
  namespace pr = pond_record;
  // `rec` looks up one item of the pond's record, so the same terms serve the day and a single
  // step; the caller decides which table it reads.
  const auto water = [](const std::string& entity, const std::string& q, double before, double after,
                        const auto& rec) {
    Balance b{entity, q, "m3", {{"pond", before}}, {{"pond", after}}, {}, {}};
    b.in.push_back({"inflow from the reach", rec(pr::inflow)});
    b.in.push_back({"rain on the pond", rec(pr::precip)});
    b.out.push_back({"sent on", rec(pr::outflow)});
    b.out.push_back({"evaporation", rec(pr::evap)});
    b.out.push_back({"seepage", rec(pr::seepage)});
    return b;
  };
  // The equilibrium floor can raise the pond's concentration, which adds sediment no inflow
  // brought, so it is an inflow term. The last outflow term is net of the rain's share.
  const auto sediment = [](const std::string& entity, const std::string& q, double before, double after,
                           const auto& rec) {
    Balance b{entity, q, "t", {{"pond", before}}, {{"pond", after}}, {}, {}};
    b.in.push_back({"inflow from the reach", rec(pr::sed_in)});
    b.in.push_back({"floor at the equilibrium concentration", rec(pr::sed_floor)});
    b.out.push_back({"sent on", rec(pr::sed_out)});
    b.out.push_back({"settled", rec(pr::sed_settled)});
    b.out.push_back({"with the water seeped and evaporated less the rain", rec(pr::sed_with_water)});
    return b;
  };
  // The day's balances run from the volumes the caller saved before the command to those read
  // after it, not from the step records.
  const auto of_day = [&](int item) -> double { return day(item); };
  r.push_back({"reach pond water", water(who, "water", water0, water1, of_day)});
  r.push_back({"reach pond sediment", sediment(who, "sediment", sed0, sed1, of_day)});
  // The step table is used only with a routing option of 3 or more; below that the two day
  // balances are the whole result.
  if (s.bsn_rain_runoff_route_option < 3) return;
  // The steps form a chain: the first starts from the pond's store at the day's start and each
  // later one from the recorded end of the step before. A gap therefore shows in the step where it
  // arises.
  double w = water0, m = sed0;
  for (int k = 1; k <= s.dim.steps_per_day; ++k) {
    const auto of_step = [&](int item) -> double { return step(item, k); };
    const std::string q = " in step " + std::to_string(k);
    r.push_back({"reach pond water by step", water(who, "water" + q, w, step(pr::volume, k), of_step)});
    r.push_back({"reach pond sediment by step", sediment(who, "sediment" + q, m, step(pr::sed_held, k), of_step)});
    w = step(pr::volume, k);
    m = step(pr::sed_held, k);
  }
}

}  // namespace

// What the outlet ponds held back from the slot, inflow less outflow, summed over both kinds. A
// detention pond taking 500 m3 and sending 420, then a wet pond taking 420 and sending 400, keep
// 80 + 20 = 100 m3. Adding this to the slot gives back what the reach itself sent.
double ponds_kept(const State& s, int j, int part, int step) {
  namespace pr = pond_record;
  if (step == 0 && s.bsn_rain_runoff_route_option < 3) return 0.0;  // the ponds leave the day alone
  // Any part other than water is read as sediment, so this must be called with one of those two.
  // The nutrients and pesticide have no pond record to look up.
  const int in = part == hyd::water ? pr::inflow : pr::sed_in, out = part == hyd::water ? pr::outflow : pr::sed_out;
  const auto kept = [&](const Array1<float>& day, const Array2<float>& st) {
    return step == 0 ? static_cast<double>(day(in)) - day(out) : static_cast<double>(st(in, step)) - st(out, step);
  };
  double v = 0.0;
  if (has_detention_pond(s, j)) v += kept(s.bmp_dp_day, s.bmp_dp_step);
  if (has_wet_pond(s, j)) v += kept(s.bmp_wp_day, s.bmp_wp_step);
  return v;
}

// The load a reach or reservoir really receives. Under sub-daily routing a reach gets the sum of
// its steps, while a reservoir gets the larger of day and steps. Transfers waiting for it are
// added once on either path. With 10 in the day, 9 in the steps and 2 waiting, a reach gets 11 and
// a reservoir 12.
double routed_inflow(const State& s, int part, int slot, int dest, bool reservoir) {
  const double day = s.hyd_day(part, slot) + pending(s, part, dest);
  if (s.bsn_rain_runoff_route_option < 3 || s.dim.steps_per_day < 1) return day;
  double steps = pending(s, part, dest);
  for (int k = 1; k <= s.dim.steps_per_day; ++k) steps += s.hyd_step(part, slot, k);
  return reservoir ? std::max(day, steps) : steps;
}

// Lumps a slot's forms into sediment, N, P and pesticide, in that order, for the day (step 0) or
// one step. Chlorophyll-a is left out, so a reach's balance must add the algal N and P itself. A
// slot outside the store gives zeros.
Loads slot_loads(const State& s, int slot, int step) {
  if (slot < 1 || slot > s.hyd_day.upper(2)) return {0, 0, 0, 0};
  const auto p = [&](int part) { return part_of(s, part, slot, step); };
  return {p(hyd::sediment), p(hyd::orgn) + p(hyd::no3) + p(hyd::nh4) + p(hyd::no2), p(hyd::orgp) + p(hyd::minp),
          p(hyd::solpst) + p(hyd::sorpst)};
}

namespace {

// Sums the sediment a subbasin's unit hydrograph still carries over all its entries. An index
// outside the table gives zero, so the term drops out of the balance.
double uh_sediment(const State& s, int sub) {
  if (sub < 1 || sub > s.sub_uh_sed_carry.upper(1)) return 0.0;
  double v = 0.0;
  for (int m = 1; m <= s.sub_uh_sed_carry.upper(2); ++m) v += s.sub_uh_sed_carry(sub, m);
  return v;
}

}  // namespace

// The command's numbers are copied because `after` needs the ones that held when the stores were
// read.
void RouteLedger::before(const State& s) {
  code_ = s.cmd_cur_icode;
  entity_ = s.cmd_cur_inum1;
  in_slot_ = s.cmd_cur_inum2;
  // The same ledger serves one command after another, so everything is emptied first. `after` also
  // relies on it: an empty loads_before_ means no transfer was recorded.
  sed_.clear();
  pst_.clear();
  n_.clear();
  p_.clear();
  classes_.clear();
  class_in_.assign(6, 0.0);
  loads_before_.clear();
  const int j = entity_, in = in_slot_;
  uh_sed_ = code_ == 1 ? uh_sediment(s, j) : 0.0;
  // The entity number doubles as the destination under which transfers wait. Code 3 asks for the
  // reservoir's rule of the larger of day and steps.
  const auto with_pending = [&](int part) { return routed_inflow(s, part, in, j, code_ == 3); };
  switch (code_) {
    case 2:
      // The starting storage is kept because the routing overwrites it, and the concentrations
      // below must be multiplied by the volume they belong to.
      storage_ = s.rch_storage_m3(j);
      if (has_detention_pond(s, j)) {
        dp_water_ = s.bmp_dp_volume_m3(j);
        dp_sed_ = s.bmp_dp_sed_t(j);
      }
      if (has_wet_pond(s, j)) {
        wp_water_ = s.bmp_wp_volume_m3(j);
        wp_sed_ = wet_pond_sediment(s, j);
      }
      // These are copies of the values, not references into the state, so they still hold the
      // day's start when `after` compares them.
      sed_ = reach_sediment(s, j);
      for (int k = 0; k < 6; ++k) {
        classes_.push_back(reach_class(s, j, k));
        class_in_[k] = with_pending(class_part[k]);
      }
      // Pesticide concentrations are per m3 of water or bed, so the products are mg without a
      // further factor, unlike the nutrients below.
      pst_ = {{"in the water", static_cast<double>(s.rch_pst_conc_water(j)) * storage_},
              {"in the bed", s.rch_pst_conc_bed(j) * bed_volume_m3(s, j)}};
      n_ = {{"in the water", reach_n_conc(s, j) * storage_ / 1000.0}};
      p_ = {{"in the water", reach_p_conc(s, j) * storage_ / 1000.0}};
      break;
    case 3:
      storage_ = s.res_volume_m3(j);
      sed_ = {{"in the water", static_cast<double>(s.res_sed_conc(j)) * storage_}};
      // The reservoir takes its class inflows from the day's values, whatever the steps carry.
      for (int k = 0; k < 6; ++k) {
        classes_.push_back(reservoir_classes(s, j, k));
        class_in_[k] = s.hyd_day(class_part[k], in) + pending(s, class_part[k], j);
      }
      // Both pesticide stores of a reservoir are kept in mg, so the volume does not enter.
      pst_ = {{"in the water", s.res_pst_water_mg(j)}, {"in the bed", s.res_pst_bed_mg(j)}};
      n_ = {{"in the water", reservoir_n(s, j)}};
      p_ = {{"in the water", reservoir_p(s, j)}};
      break;
    case 4: {
      const int t = s.cmd_cur_aux_number, dest = s.cmd_cur_inum3;
      Loads src{0, 0, 0, 0};
      // With a cmd_cur_ic of 2 the source is reservoir j itself; otherwise it is the slot that the
      // transfer's table names. `after` makes the same choice, and the two must agree or the
      // balance would compare different sources.
      if (s.cmd_cur_ic == 2) {
        src.sediment = static_cast<double>(s.res_sed_conc(j)) * s.res_volume_m3(j);
        src.n = reservoir_n(s, j);
        src.p = reservoir_p(s, j);
        src.pesticide = s.res_pst_water_mg(j);
      } else {
        src = slot_loads(s, s.trn_source_slot(t));
      }
      // Loads already waiting at the destination are counted first, since earlier transfers may
      // have left some there. Otherwise they would look as if this transfer had made them.
      const Loads wait = {pending(s, hyd::sediment, dest),
                          pending(s, hyd::orgn, dest) + pending(s, hyd::no3, dest) + pending(s, hyd::nh4, dest) +
                              pending(s, hyd::no2, dest),
                          pending(s, hyd::orgp, dest) + pending(s, hyd::minp, dest),
                          pending(s, hyd::solpst, dest) + pending(s, hyd::sorpst, dest)};
      // A transfer moves loads from its source to the waiting list, so the sum of the two should
      // not change. That one sum is all that needs keeping.
      loads_before_ = {src.sediment + wait.sediment, src.n + wait.n, src.p + wait.p, src.pesticide + wait.pesticide};
      break;
    }
    default: break;
  }
  // The inflows must be read now, while the transfers are still on the waiting list; `after` uses
  // these figures and does not rebuild them. Other commands get zero.
  sed_in_ = code_ == 2 || code_ == 3 ? with_pending(hyd::sediment) : 0.0;
  n_in_ = code_ == 2 || code_ == 3
              ? with_pending(hyd::orgn) + with_pending(hyd::no3) + with_pending(hyd::nh4) + with_pending(hyd::no2)
              : 0.0;
  p_in_ = code_ == 2 || code_ == 3 ? with_pending(hyd::orgp) + with_pending(hyd::minp) : 0.0;
  pst_in_ = code_ == 2 || code_ == 3 ? with_pending(hyd::solpst) + with_pending(hyd::sorpst) : 0.0;
  chla_in_ = code_ == 2 ? with_pending(hyd::chla) : 0.0;
  // The reach's day start adds the transfers waiting for it to the slot.
  chla_slot_ = code_ == 2 && in >= 1 && in <= s.hyd_day.upper(2) ? s.hyd_day(hyd::chla, in) + pending(s, hyd::chla, j)
                                                                  : 0.0;
  // The reach counts its algae in N and P, so the inflow has to as well. With 0.5 kg of
  // chlorophyll-a, 20 of algae per unit and an N share of 0.08, this adds 0.5 * 20 * 0.08 = 0.8 kg
  // N.
  if (code_ == 2) {
    n_in_ += algae_n(s) * algae_per_chla(s) * chla_in_;
    p_in_ += algae_p(s) * algae_per_chla(s) * chla_in_;
  }
}

// Call it right after the command, while the state still holds that command's output slot and day
// records. `taken_m3` is the irrigation water taken from the reach or reservoir. The balances come
// back with a key naming the kind of check.
std::vector<std::pair<std::string, Balance>> RouteLedger::after(const State& s, double taken_m3) {
  std::vector<std::pair<std::string, Balance>> r;
  const int j = entity_, in = in_slot_, out = s.cmd_cur_ic;
  const std::string id = std::to_string(j);
  const bool subdaily = s.bsn_rain_runoff_route_option >= 3 && s.dim.steps_per_day >= 1;

  if (code_ == 2) {
    const std::string who = "reach " + id;
    // The fraction of the inflow lost before it reaches the reach: the same fraction is taken off
    // water, sediment, nutrients and pesticide below.
    const double lost = s.cmd_cur_rval;
    const auto& rec = s.rch_day_output;
    // What the reach sent into its slot, before the ponds at its outlet took their share.
    const double sent_water = s.hyd_day(hyd::water, out) + ponds_kept(s, j, hyd::water);
    const double sent_sed = s.hyd_day(hyd::sediment, out) + ponds_kept(s, j, hyd::sediment);
    // The step version of the same correction. The reach's own step balances need its outflow
    // before the ponds, not what the slot holds now.
    const auto sent_step = [&](int k) { return s.hyd_step(hyd::water, out, k) + ponds_kept(s, j, hyd::water, k); };
    if (has_detention_pond(s, j) || has_wet_pond(s, j)) {
      if (has_detention_pond(s, j))
        pond_balances(s, "detention pond of reach " + id, dp_water_, dp_sed_, s.bmp_dp_volume_m3(j), s.bmp_dp_sed_t(j),
                      s.bmp_dp_day, s.bmp_dp_step, r);
      if (has_wet_pond(s, j))
        pond_balances(s, "wet pond of reach " + id, wp_water_, wp_sed_, s.bmp_wp_volume_m3(j), wet_pond_sediment(s, j),
                      s.bmp_wp_day, s.bmp_wp_step, r);
      // The slot after the ponds: the reach's outflow as its record has it, less what the ponds
      // kept; its N, P and pesticide pass the ponds unchanged.
      const std::string slot = "slot " + std::to_string(out) + " after the ponds of reach " + id;
      // The record is a mean flow in m3/s, and 86400 seconds make it the day's volume: 0.5 m3/s is
      // 43200 m3.
      r.push_back({"reach pond slot water",
                   Balance{slot, "water", "m3", {}, {}, {{"reach outflow as recorded", rec(2, j) * 86400.0}},
                           {{"slot", s.hyd_day(hyd::water, out)}, {"kept by the ponds", ponds_kept(s, j, hyd::water)}}}});
      r.push_back({"reach pond slot sediment",
                   Balance{slot, "sediment", "t", {}, {}, {{"reach outflow as recorded", rec(6, j)}},
                           {{"slot", s.hyd_day(hyd::sediment, out)},
                            {"kept by the ponds", ponds_kept(s, j, hyd::sediment)}}}});
      const Loads l = slot_loads(s, out);
      // Summed to the same N, P and pesticide groups as slot_loads, so a total is compared with a
      // total and not form by form.
      const double recorded[3] = {static_cast<double>(rec(9, j)) + rec(13, j) + rec(15, j) + rec(17, j),
                                  static_cast<double>(rec(11, j)) + rec(19, j),
                                  static_cast<double>(rec(27, j)) + rec(29, j)};
      const double now[3] = {l.n, l.p, l.pesticide};
      const char* what[3] = {"N", "P", "pesticide"};
      const char* unit[3] = {"kg", "kg", "mg"};
      // N and P share one key, and pesticide has its own. There is no term for the ponds, so a
      // change in these loads shows as a residual.
      for (int q = 0; q < 3; ++q)
        r.push_back({std::string("reach pond slot ") + (q == 2 ? "pesticide" : "loads"),
                     Balance{slot, what[q], unit[q], {}, {}, {{"reach outflow as recorded", recorded[q]}},
                             {{"slot", now[q]}}}});
    }
    // Both erosion terms are inflows from outside, because the bed and banks are not among the
    // stores that reach_sediment lists.
    Balance sed{who, "sediment", "t", sed_, reach_sediment(s, j), {}, {}};
    sed.in.push_back({"inflow and transfers in", sed_in_});
    sed.in.push_back({"bank erosion", rec(55, j)});
    sed.in.push_back({"bed erosion", rec(56, j)});
    sed.out.push_back({"outflow", sent_sed});
    // Charged on the gross inflow in sed_in_, which still includes the lost part.
    sed.out.push_back({"inflow loss", lost * sed_in_});
    // Water withdrawn or irrigated from the outflow takes its share of the outflow's
    // sediment. While the reach keeps water, irrigation came from its storage and the
    // withdrawal took all it asked; else the share is what the balance leaves.
    const double asked = s.rch_withdrawal(s.month, j) * 1e4;
    const double o_final = sent_water;
    const bool taking = asked > 0.0 || taken_m3 > 0.0;
    const bool known = o_final > 0.0 && s.rch_storage_m3(j) > 0.0f;
    // The withdrawal is asked in units of 1e4 m3. With 5000 m3 asked of an outflow of 20000 m3 the
    // share is 0.25, so 8 t of outflow sediment lose 2 t. `known` requires an outflow above zero,
    // which also guards the division.
    const double taken_share = taking && known ? asked / o_final : 0.0;
    double taken_sed = sent_sed * taken_share;
    // The residual is read here because the inflows, erosion, outflow and loss are already in. The
    // lower bound of zero keeps a negative residual visible instead of passing it off as a
    // withdrawal.
    if (taking && !known) taken_sed = std::max(sed.residual(), 0.0);
    sed.out.push_back({"with the water withdrawn or irrigated", taken_sed});
    // Each step may clear its sediment below the floor, and what it carries.
    floors(sed, 1e-6, subdaily ? 4 + 2 * s.dim.steps_per_day : 4);
    r.push_back({"reach sediment", sed});
    // The particle classes: routed by class only by the daily methods 1 to 4.
    if (!subdaily && s.rch_sed_method(j) >= 1 && s.rch_sed_method(j) <= 4 &&
        !(s.run_headwater_sed_routing == 0 && j == in)) {
      // The eroded totals are split by the bank's and bed's own make-up. The aggregate classes get
      // zero, so erosion feeds sand, silt, clay and gravel and the aggregates change by transport
      // and deposition.
      const double bank_frac[6] = {s.rch_bank_sand_frac(j), s.rch_bank_silt_frac(j), s.rch_bank_clay_frac(j), 0.0, 0.0,
                                   s.rch_bank_gravel_frac(j)};
      const double bed_frac[6] = {s.rch_bed_sand_frac(j), s.rch_bed_silt_frac(j), s.rch_bed_clay_frac(j), 0.0, 0.0,
                                  s.rch_bed_gravel_frac(j)};
      for (int k = 0; k < 6; ++k) {
        Balance c{who, std::string("sediment ") + class_name[k], "t", classes_[k], reach_class(s, j, k), {}, {}};
        c.in.push_back({"inflow and transfers in", class_in_[k]});
        c.in.push_back({"bank erosion", bank_frac[k] * rec(55, j)});
        c.in.push_back({"bed erosion", bed_frac[k] * rec(56, j)});
        // The slot is used without adding back the ponds' share, as this check runs under daily
        // routing.
        c.out.push_back({"outflow", s.hyd_day(class_part[k], out)});
        c.out.push_back({"inflow loss", lost * class_in_[k]});
        // The same two cases as for total sediment: a known share of the class's outflow, or what
        // the terms entered so far leave over. It must stay behind the outflow and the loss.
        c.out.push_back({"with the water withdrawn or irrigated",
                         taking && !known ? std::max(c.residual(), 0.0)
                                          : s.hyd_day(class_part[k], out) * taken_share});
        floors(c, 1e-6, 4);
        r.push_back({"reach sediment by class", c});
      }
    }
    // Pesticide and the nutrients leave with any water at the reach's concentration; the
    // water that leaves other than by the outflow (evaporation, the banks, withdrawals) is
    // named, since the concentration is held by the water that stays.
    const double v_end = s.rch_storage_m3(j);
    const double o = sent_water;
    // The bank return joins the outflow as clean water; what leaves otherwise never carries
    // less than nothing.
    const double ret_m3 = s.rch_day_bank_return_m3;
    // Water that left by no named route. From 1000 m3 stored and 5000 m3 in with a tenth lost, no
    // bank return, 900 m3 left and 4400 m3 sent on: 1000 + 4500 - 900 - 4400 = 200 m3. The slot is
    // read after the command, when waiting transfers have been added to it.
    const double other_water = std::max(storage_ + (1.0 - lost) * s.hyd_day(hyd::water, in) + ret_m3 - v_end - o, 0.0);
    // Under sub-daily routing each step's water leaves at that step's concentration.
    const auto other_load = [&](auto step_conc, double day_conc) {
      // Under daily routing the whole of that water leaves at the day's final concentration, and
      // step_conc is not called.
      if (!subdaily) return day_conc * other_water;
      double load = 0.0, last = storage_;
      // Each step repeats the water balance above from the last step's end storage, with the bank
      // return spread evenly. The bound of zero applies per step, so a step that gains water
      // cannot offset another's loss.
      for (int k = 1; k <= s.dim.steps_per_day; ++k) {
        const double end = s.rch_step_end_storage_m3(k);
        load += step_conc(k) * std::max(last + (1.0 - lost) * s.hyd_step(hyd::water, in, k) + ret_m3 / s.dim.steps_per_day -
                                            end - sent_step(k),
                                        0.0);
        last = end;
      }
      // Storage that goes between the last step and the day's end, as when water is taken after
      // routing, leaves at the day's concentration. If the last step ends at 1000 m3 and the day
      // at 950, that is 50 m3.
      return load + day_conc * (last - v_end);
    };
    // The floors act in each step, so the allowances below grow with the number of routings in the
    // day.
    const int steps = subdaily ? s.dim.steps_per_day : 1;
    // The water in which a traces-only concentration may have been cleared. 1e-6 mg/L is 1e-9 kg
    // per m3, so 1e6 m3 allows 0.001 kg for each clearing.
    const double water_seen = storage_ + s.hyd_day(hyd::water, in) + ret_m3;
    Balance pst{who, "pesticide", "mg", pst_,
                {{"in the water", static_cast<double>(s.rch_pst_conc_water(j)) * v_end},
                 {"in the bed", s.rch_pst_conc_bed(j) * bed_volume_m3(s, j)}},
                {},
                {}};
    pst.in.push_back({"inflow and transfers in", pst_in_});
    // Read straight from the slot with no pond correction, since the ponds pass pesticide on
    // unchanged.
    pst.out.push_back({"outflow", s.hyd_day(hyd::solpst, out) + s.hyd_day(hyd::sorpst, out)});
    pst.out.push_back({"inflow loss", lost * pst_in_});
    pst.out.push_back({"reaction in the water", s.rch_day_pst_reacted});
    pst.out.push_back({"volatilisation", s.rch_day_pst_volatilized});
    pst.out.push_back({"reaction in the bed", s.rch_day_pst_bed_reacted});
    pst.out.push_back({"burial", s.rch_day_pst_buried});
    // Dissolved and sorbed pesticide are added, as the day's concentration counts both. The result
    // is already in mg.
    pst.out.push_back({"with the water evaporated, lost to the banks or withdrawn",
                       other_load([&](int k) { return static_cast<double>(s.rch_step_solpst_conc(k)) + s.rch_step_sorpst_conc(k); },
                                  s.rch_pst_conc_water(j))});
    floors(pst, 1e-6, steps);
    r.push_back({"reach pesticide", pst});
    // N and P: the kinetics settle organic forms and algae, the bed releases ammonium and
    // dissolved P, and their floors and caps add or remove what the day's bounds need; mixing
    // alone moves nothing of these. The daily mixing clears traces of chlorophyll-a from the
    // inflow slot itself.
    const double to_algae = algae_per_chla(s);
    // `before` counted the slot's chlorophyll-a in full, so what the routing then wiped from the
    // slot must leave again as algal N and P. Both figures include the transfers that were
    // waiting. A slot that did not fall gives zero.
    const double chla_cleared = std::max(chla_slot_ - s.hyd_day(hyd::chla, in), 0.0) * to_algae;
    Balance n{who, "N", "kg", n_, {{"in the water", reach_n_conc(s, j) * v_end / 1000.0}}, {}, {}};
    n.in.push_back({"inflow and transfers in", n_in_});
    n.in.push_back({"organic N of the eroded channel", s.rch_sed_orgn_kg(j)});
    n.in.push_back({"ammonium from the bed", s.rch_day_nh4_benthic_kg});
    // A net amount: the bounds can take N away as well as add it, so this inflow may be negative.
    n.in.push_back({"added by the kinetics' bounds", s.rch_day_n_bounds_kg});
    // slot_loads gives the four N forms, and the algal N is rebuilt from the slot's chlorophyll-a
    // with the same factors used for the inflow.
    n.out.push_back({"outflow", slot_loads(s, out).n + algae_n(s) * to_algae * s.hyd_day(hyd::chla, out)});
    n.out.push_back({"inflow loss", lost * n_in_});
    n.out.push_back({"organic N settled", s.rch_day_orgn_settled_kg});
    n.out.push_back({"algal N settled", s.rch_day_algae_n_settled_kg});
    n.out.push_back({"algal N of the chlorophyll-a traces cleared from the inflow", algae_n(s) * chla_cleared});
    // The factor of 1000 is applied inside both concentrations, since other_load multiplies them
    // by m3 and the balance is in kg.
    n.out.push_back({"with the water evaporated, lost to the banks or withdrawn",
                     other_load([&](int k) {
                       return (static_cast<double>(s.rch_step_orgn_conc(k)) + s.rch_step_nh3_conc(k) +
                               s.rch_step_no2_conc(k) + s.rch_step_no3_conc(k) +
                               algae_n(s) * s.rch_step_algae_conc(k)) / 1000.0;
                     }, reach_n_conc(s, j) / 1000.0)});
    // Concentrations below 1e-6 mg/L cleared in the inflow and the mix: four forms and the algae.
    floors(n, std::max(1e-9 * water_seen, 1e-8), 10 * steps);
    r.push_back({"reach N", n});
    // Built term by term like N, with organic and dissolved P and the algal share in place of the
    // four N forms.
    Balance p{who, "P", "kg", p_, {{"in the water", reach_p_conc(s, j) * v_end / 1000.0}}, {}, {}};
    p.in.push_back({"inflow and transfers in", p_in_});
    p.in.push_back({"organic P of the eroded channel", s.rch_sed_orgp_kg(j)});
    p.in.push_back({"dissolved P from the bed", s.rch_day_solp_benthic_kg});
    p.in.push_back({"added by the kinetics' bounds", s.rch_day_p_bounds_kg});
    p.out.push_back({"outflow", slot_loads(s, out).p + algae_p(s) * to_algae * s.hyd_day(hyd::chla, out)});
    p.out.push_back({"inflow loss", lost * p_in_});
    p.out.push_back({"organic P settled", s.rch_day_orgp_settled_kg});
    p.out.push_back({"algal P settled", s.rch_day_algae_p_settled_kg});
    p.out.push_back({"algal P of the chlorophyll-a traces cleared from the inflow", algae_p(s) * chla_cleared});
    p.out.push_back({"with the water evaporated, lost to the banks or withdrawn",
                     other_load([&](int k) {
                       return (static_cast<double>(s.rch_step_orgp_conc(k)) + s.rch_step_solp_conc(k) +
                               algae_p(s) * s.rch_step_algae_conc(k)) / 1000.0;
                     }, reach_p_conc(s, j) / 1000.0)});
    // Two P forms and the algae, each cleared in the inflow or the mix, make 6 per routing where N
    // has 10. With 24 steps that is 144 allowances.
    floors(p, std::max(1e-9 * water_seen, 1e-8), 6 * steps);
    r.push_back({"reach P", p});
    // Step by step: each step starts with what the last one left, and on a day when nothing
    // is taken from the reach the last step leaves the day's storage.
    if (subdaily) {
      const int steps = s.dim.steps_per_day;
      const double ret = s.rch_day_bank_return_m3 / steps;
      // The step check needs a day on which nothing changes the storage outside the steps.
      // Irrigation, a withdrawal or a hold flag of 1 rules the day out, and the loop then does not
      // run.
      const bool untouched = taken_m3 <= 0.0 && s.rch_withdrawal(s.month, j) <= 0.0f && s.rch_hold_outflow_flag(j) != 1;
      double last = storage_;
      for (int k = 1; k <= steps && untouched; ++k) {
        Balance b{who, "water in step " + std::to_string(k), "m3", {{"storage", last}},
                  {{"storage", s.rch_step_end_storage_m3(k)}}, {}, {}};
        // Only the share of the inflow that reaches the channel is entered, so there is no
        // separate loss term. Transmission loss below is the channel's own.
        b.in.push_back({"inflow", (1.0 - lost) * s.hyd_step(hyd::water, in, k)});
        b.in.push_back({"bank return", ret});
        b.out.push_back({"outflow", sent_step(k)});
        b.out.push_back({"evaporation", s.rch_step_evap_m3(k)});
        b.out.push_back({"transmission loss", s.rch_step_tloss_m3(k)});
        r.push_back({"reach water by step", b});
        last = s.rch_step_end_storage_m3(k);
      }
      if (untouched) {
        // Ties the chain to the day: after the loop `last` is the final step's storage, and
        // nothing may lie between it and the reach's storage.
        Balance b{who, "water of the last step and the day", "m3", {{"storage", last}}, {{"storage", v_end}}, {}, {}};
        r.push_back({"reach water by step", b});
      }
      // The sediment the last step leaves in the water is the day's, and the steps send what
      // the day sends.
      if (!(s.run_headwater_sed_routing == 0 && j == in)) {
        // Compares two pairs in one balance: the last step's sediment with the day's store, and
        // the steps' summed outflow with the day's outflow before the ponds.
        double sent = 0.0;
        for (int k = 1; k <= steps; ++k) sent += s.rch_step_sed_out_t(k);
        Balance b{who, "sediment of the steps and the day", "t", {{"in the water", s.rch_step_sed_stored_t(steps)}},
                  {{"in the water", s.rch_sed_stored_t(j)}}, {{"sent by the steps", sent}},
                  {{"sent by the day", sent_sed}}};
        r.push_back({"reach sediment by step", b});
      }
    }
  }

  if (code_ == 3) {
    const std::string who = "reservoir " + id;
    const double v_end = s.res_volume_m3(j);
    // The concentration at the day's start, which the irrigation water is charged with. An empty
    // reservoir gives zero and avoids the division.
    const double c0 = storage_ > 0.0 ? sed_.front().value / storage_ : 0.0;
    Balance sed{who, "sediment", "t", sed_, {{"in the water", static_cast<double>(s.res_sed_conc(j)) * v_end}}, {}, {}};
    // For a reservoir this inflow is the larger of day and steps, as routed_inflow works out. The
    // class balances below start from the day's values instead.
    sed.in.push_back({"inflow and transfers in", sed_in_});
    sed.out.push_back({"outflow", s.hyd_day(hyd::sediment, out)});
    sed.out.push_back({"settled", s.res_day_sed_settled_t});
    sed.out.push_back({"with the irrigation water", c0 * taken_m3});
    r.push_back({"reservoir sediment", sed});
    // Released and kept more than it held and received: the settling of the day is negative.
    const int today = s.year_index * 1000 + s.day_of_year;
    // Starting with 10 t and receiving 5 t, a reservoir that sends 9 t and keeps 7 t has 9 + 7 -
    // 10 - 5 = 1 t too much. The settled term then comes out negative and closes the balance, so
    // such days are counted separately.
    const double created = s.hyd_day(hyd::sediment, out) + sed.after.front().value - sed_.front().value - sed_in_;
    // Stored values are single precision, so small differences are rounding. In that example the
    // limit is 1e-4 * 9 + 1e-6 * 10 = 0.00091 t, far below the 1 t.
    const double noise = 1e-4 * std::max<double>(s.hyd_day(hyd::sediment, out), sed_in_) + 1e-6 * sed_.front().value;
    // The day key keeps several overdrawn reservoirs on one date from counting twice. Year index 3
    // and day 45 give 3045, and as a day number stays below 1000, two dates cannot share a key.
    if (created > noise && today != last_overdrawn_day_) {
      ++overdrawn_days_;
      last_overdrawn_day_ = today;
    }
    // These records are single values with no reservoir index, so they belong to the reservoir
    // routed last. They have to be read before another one is routed.
    const float* class_settled[6] = {&s.res_day_sand_settled_t, &s.res_day_silt_settled_t, &s.res_day_clay_settled_t,
                                     &s.res_day_smag_settled_t, &s.res_day_lag_settled_t,  &s.res_day_gravel_settled_t};
    const float* class_withdrawn[6] = {&s.res_day_sand_withdrawn_t, &s.res_day_silt_withdrawn_t,
                                       &s.res_day_clay_withdrawn_t, &s.res_day_smag_withdrawn_t,
                                       &s.res_day_lag_withdrawn_t,  &s.res_day_gravel_withdrawn_t};
    const float* class_floored[6] = {&s.res_day_sand_floored_t, &s.res_day_silt_floored_t, &s.res_day_clay_floored_t,
                                     &s.res_day_smag_floored_t, &s.res_day_lag_floored_t,  &s.res_day_gravel_floored_t};
    for (int k = 0; k < 6; ++k) {
      Balance c{who, std::string("sediment ") + class_name[k], "t", classes_[k], reservoir_classes(s, j, k), {}, {}};
      c.in.push_back({"inflow and transfers in", class_in_[k]});
      // Raising a class to its floor puts in sediment that came from nowhere else, so it is booked
      // as an inflow.
      c.in.push_back({"added by the floors", *class_floored[k]});
      c.out.push_back({"outflow", s.hyd_day(class_part[k], out)});
      c.out.push_back({"settled", *class_settled[k]});
      c.out.push_back({"with the water withdrawn", *class_withdrawn[k]});
      // Charged at the class's starting concentration, as for total sediment, with zero for a
      // reservoir that began the day empty.
      c.out.push_back({"with the irrigation water",
                       storage_ > 0.0 ? classes_[k].front().value / storage_ * taken_m3 : 0.0});
      r.push_back({"reservoir sediment by class", c});
    }
    Balance pst{who, "pesticide", "mg", pst_, {{"in the water", s.res_pst_water_mg(j)}, {"in the bed", s.res_pst_bed_mg(j)}},
                {}, {}};
    pst.in.push_back({"inflow and transfers in", pst_in_});
    pst.out.push_back({"outflow", s.hyd_day(hyd::solpst, out) + s.hyd_day(hyd::sorpst, out)});
    pst.out.push_back({"reaction in the water", s.res_day_pst_react_mg});
    pst.out.push_back({"volatilisation", s.res_day_pst_volat_mg});
    pst.out.push_back({"reaction in the bed", s.res_day_pst_bed_react_mg});
    pst.out.push_back({"burial", s.res_day_pst_burial_mg});
    r.push_back({"reservoir pesticide", pst});
    Balance n{who, "N", "kg", n_, {{"in the water", reservoir_n(s, j)}}, {}, {}};
    n.in.push_back({"inflow and transfers in", n_in_});
    n.out.push_back({"outflow", slot_loads(s, out).n});
    n.out.push_back({"settled", s.res_day_n_settled_kg});
    // The routine records what it cleared, so the exact amount is booked and no tolerance from
    // `floors` is needed.
    n.out.push_back({"values below 1e-4 kg cleared", s.res_day_n_floored_kg});
    r.push_back({"reservoir N", n});
    Balance p{who, "P", "kg", p_, {{"in the water", reservoir_p(s, j)}}, {}, {}};
    p.in.push_back({"inflow and transfers in", p_in_});
    p.out.push_back({"outflow", slot_loads(s, out).p});
    p.out.push_back({"settled", s.res_day_p_settled_kg});
    p.out.push_back({"values below 1e-4 kg cleared", s.res_day_p_floored_kg});
    r.push_back({"reservoir P", p});
  }

  // The loads test skips a transfer for which `before` recorded nothing, because the balances
  // below index all four entries.
  if (code_ == 4 && !loads_before_.empty()) {
    const int t = s.cmd_cur_aux_number, dest = s.cmd_cur_inum3;
    Loads src{0, 0, 0, 0};
    if (s.cmd_cur_ic == 2) {
      src = {static_cast<double>(s.res_sed_conc(j)) * s.res_volume_m3(j), reservoir_n(s, j), reservoir_p(s, j),
             s.res_pst_water_mg(j)};
    } else {
      src = slot_loads(s, s.trn_source_slot(t));
    }
    // The same sums as in `before`, read again now that the command has run. Their order must
    // match loads_before_, which is indexed by q.
    const double wait[4] = {pending(s, hyd::sediment, dest),
                            pending(s, hyd::orgn, dest) + pending(s, hyd::no3, dest) + pending(s, hyd::nh4, dest) +
                                pending(s, hyd::no2, dest),
                            pending(s, hyd::orgp, dest) + pending(s, hyd::minp, dest),
                            pending(s, hyd::solpst, dest) + pending(s, hyd::sorpst, dest)};
    const double now[4] = {src.sediment, src.n, src.p, src.pesticide};
    const char* what[4] = {"sediment", "N", "P", "pesticide"};
    const char* unit[4] = {"t", "kg", "kg", "mg"};
    for (int q = 0; q < 4; ++q) {
      // With 10 in the source and 2 waiting, moving 3 leaves 7 and 5, and 12 still equals 12. No
      // inflow or outflow is named, so any gain or loss in the move is a residual.
      Balance b{"transfer " + std::to_string(t), what[q], unit[q], {{"source and transfers pending", loads_before_[q]}},
                {{"source", now[q]}, {"transfers pending", wait[q]}}, {}, {}};
      r.push_back({std::string("transfer ") + what[q], b});
    }
    // The source slot's steps still carry its day.
    const int slot = s.trn_source_slot(t);
    // A reservoir source has no step table to compare, and the slot must lie inside the store
    // before it is indexed here.
    if (subdaily && s.cmd_cur_ic != 2 && slot >= 1 && slot <= s.hyd_day.upper(2)) {
      double w = 0.0, sed = 0.0;
      for (int k = 1; k <= s.dim.steps_per_day; ++k) {
        w += s.hyd_step(hyd::water, slot, k);
        sed += s.hyd_step(hyd::sediment, slot, k);
      }
      r.push_back({"slot water by step", Balance{"transfer source slot " + std::to_string(slot), "water by step", "m3", {}, {},
                                                 {{"day", s.hyd_day(hyd::water, slot)}}, {{"steps", w}}}});
      r.push_back({"slot sediment by step", Balance{"transfer source slot " + std::to_string(slot), "sediment by step", "t",
                                                    {}, {}, {{"day", s.hyd_day(hyd::sediment, slot)}}, {{"steps", sed}}}});
    }
  }

  // The add command: the output slot carries what its two inputs carry, by day and by step.
  if (code_ == 5) {
    // Step 0 compares the day, and the steps follow only under sub-daily routing. An add has no
    // stores, so `before` records nothing for it and both inputs are read after the command.
    const int a = s.cmd_cur_inum1, b2 = s.cmd_cur_inum2;
    for (int k = 0; k <= (subdaily ? s.dim.steps_per_day : 0); ++k) {
      const Loads la = slot_loads(s, a, k), lb = slot_loads(s, b2, k), lo = slot_loads(s, out, k);
      const double ins[4][2] = {{la.sediment, lb.sediment}, {la.n, lb.n}, {la.p, lb.p}, {la.pesticide, lb.pesticide}};
      const double outs[4] = {lo.sediment, lo.n, lo.p, lo.pesticide};
      const char* what[4] = {"sediment", "N", "P", "pesticide"};
      for (int q = 0; q < 4; ++q) {
        // The unit is left blank because the same call covers tonnes, kg and mg.
        Balance bal{"add into slot " + std::to_string(out), std::string(what[q]) + (k ? " in step " + std::to_string(k) : ""),
                    "", {}, {}, {{"first slot", ins[q][0]}, {"second slot", ins[q][1]}}, {{"output slot", outs[q]}}};
        r.push_back({"hydrograph store loads", bal});
      }
    }
  }

  // A slot's steps carry the loads of its day.
  if (subdaily && code_ != 4 && code_ != 5 && code_ != 9 && code_ != 14 && out >= 1 && out <= s.hyd_day.upper(2)) {
    // The day is the inflow and the summed steps the outflow, so a positive residual means the
    // steps carry less than the day.
    const Loads day = slot_loads(s, out);
    Loads steps{0, 0, 0, 0};
    for (int k = 1; k <= s.dim.steps_per_day; ++k) {
      const Loads l = slot_loads(s, out, k);
      steps.sediment += l.sediment;
      steps.n += l.n;
      steps.p += l.p;
      steps.pesticide += l.pesticide;
    }
    const double d[4] = {day.sediment, day.n, day.p, day.pesticide}, st[4] = {steps.sediment, steps.n, steps.p, steps.pesticide};
    const char* what[4] = {"sediment", "N", "P", "pesticide"};
    for (int q = 0; q < 4; ++q) {
      Balance b{"slot " + std::to_string(out), std::string(what[q]) + " by step", "", {}, {}, {{"day", d[q]}},
                {{"steps", st[q]}}};
      // A subbasin's unit hydrograph holds back sediment for the next day's steps, and its urban
      // basins change the steps' sediment, as they do the water.
      if (code_ == 1 && q == 0) {
        // The store closes the gap between day and steps. With 10 t in the day, 2 t carried over
        // from before and 3 t held back now, the steps should carry 10 + 2 - 3 = 9 t.
        b.before.push_back({"unit hydrograph store", uh_sed_});
        b.after.push_back({"unit hydrograph store", uh_sediment(s, entity_)});
        const int sub = entity_, n = s.dim.steps_per_day;
        // The range test comes first so that the basin counts are read only for a real subbasin.
        // At 96 dry hours or more at the last step the basins are taken to have changed nothing.
        const bool basins = sub >= 1 && sub <= s.subbasin_total && (s.bmp_ri_count(sub) > 0 || s.bmp_sf_count(sub) > 0) &&
                            s.sub_bmp_dry_hours(sub, n) < 96.0f;
        double urban = 0.0;
        // `basins` sits in the loop condition so that the per-step record is not read, and the sum
        // stays zero, where no basin acted.
        for (int k = 1; basins && k <= n; ++k) urban += s.bmp_step_taken(2, k);
        b.in.push_back({"urban basins' outflow less their inflow", urban});
      }
      // One allowance of 1e-6 in whatever unit the quantity has, entered after the subbasin's
      // extra terms so that it sees the final residual.
      floors(b, 1e-6, 1);
      r.push_back({std::string(code_ == 1 ? "subbasin slot " : "slot ") + (q == 0 ? "sediment" : "loads") + " by step", b});
    }
  }
  return r;
}

}  // namespace zelm::testing
