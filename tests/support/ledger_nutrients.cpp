#include "ledger_nutrients.hpp"

#include <string>

#include "crop/soil_nutrients.hpp"
#include "state/state.hpp"

namespace zelm::testing {

namespace {

// Elements of the surface lag store.
constexpr int lag_orgn = 3, lag_orgp = 4, lag_no3 = 5, lag_solp = 6, lag_minp_act = 7, lag_minp_sta = 8;

// The watershed sums that are the only record of some of an HRU's daily fluxes. Each holds
// the HRU's flux times its watershed share; the ledger sets them aside for the HRU's day so
// that the day's flux is read alone, not as the small change of a large sum.
float State::*const watershed_sums[] = {
    &State::wshd_fert_no3, &State::wshd_fert_nh4,      &State::wshd_fert_orgn,      &State::wshd_fert_minp,
    &State::wshd_fert_orgp, &State::wshd_n_deposition, &State::wshd_n_fixation,     &State::wshd_yield_n,
    &State::wshd_yield_p,  &State::wshd_volatilization, &State::wshd_no3_buffer_removed};
enum Sum {
  fert_no3, fert_nh4, fert_orgn, fert_minp, fert_orgp, deposition, fixation, yield_n, yield_p, volatilized,
  buffer_removed
};

std::string layer(const char* what, int l) { return std::string(what) + " " + std::to_string(l); }

// Kilograms held by an HRU's impoundment, as kg/ha of the HRU.
double per_ha(const State& s, int j, double kg) { return s.hru_area_ha(j) > 0.0f ? kg / s.hru_area_ha(j) : 0.0; }

// The flux `before` and `after` hold in their sum over the HRU's day, kg/ha.
double day_flux(const State& s, int j, Sum k) {
  const double w = s.hru_wshd_frac(j);
  return w > 0.0 ? s.*watershed_sums[k] / w : 0.0;
}

double slot_n(const State& s, int j) {
  return static_cast<double>(s.hru_no3_surq(j)) + s.hru_no3_latq(j) + s.hru_no3_tile(j) + s.hru_no3_gw(j) +
         s.hru_orgn(j);
}

double slot_p(const State& s, int j) {
  return static_cast<double>(s.hru_solp_surq(j)) + s.hru_solp_gw(j) + s.hru_solp_tile(j) + s.hru_orgp(j) +
         s.hru_sed_minp_act(j) + s.hru_sed_minp_sta(j);
}

}  // namespace

std::vector<Term> hru_n_stores(const State& s, int j) {
  std::vector<Term> v;
  const int model = s.bsn_carbon_model;
  for (int l = 1; l <= s.hru_layer_count(j); ++l) {
    v.push_back({layer("nitrate", l), s.sol_no3(l, j)});
    v.push_back({layer("ammonium", l), s.sol_nh4(l, j)});
    if (model == 2) {
      // The fresh, active and stable pools are copies of these.
      v.push_back({layer("structural litter N", l), s.sol_LSN(l, j)});
      v.push_back({layer("metabolic litter N", l), s.sol_LMN(l, j)});
      v.push_back({layer("microbial biomass N", l), s.sol_BMN(l, j)});
      v.push_back({layer("slow humus N", l), s.sol_HSN(l, j)});
      v.push_back({layer("passive humus N", l), s.sol_HPN(l, j)});
    } else {
      v.push_back({layer("fresh organic N", l), s.sol_fresh_orgn(l, j)});
      v.push_back({layer("active organic N", l), s.sol_active_orgn(l, j)});
      if (model == 1) {
        // The humus N is its share of the soil mass; the stable pool is a copy of it.
        v.push_back({layer("humus N", l), static_cast<double>(s.sol_org_n_pct(l, j)) / 100.0 *
                                              layer_soil_mass_kgha(s, l, j)});
        v.push_back({layer("manure N", l), s.sol_manure_n(l, j)});
      } else {
        v.push_back({layer("stable organic N", l), s.sol_stable_orgn(l, j)});
      }
    }
  }
  v.push_back({"plant", s.hru_plant_n_kgha(j)});
  v.push_back({"shallow aquifer nitrate", s.hru_sa_no3_kgha(j)});
  // The delayed nitrate recharge holds g / (1 - g) of its last release, as the water's does.
  const double g = s.hru_gw_delay_fact(j);
  v.push_back({"nitrate recharge on its way", g < 1.0 ? g / (1.0 - g) * s.hru_no3_rchg(j) : 0.0});
  v.push_back({"runoff lag organic N", s.hru_surq_lag_store(lag_orgn, j)});
  v.push_back({"runoff lag nitrate", s.hru_surq_lag_store(lag_no3, j)});
  v.push_back({"lateral lag nitrate", s.hru_subsurf_lag_store(2, j)});
  v.push_back({"tile lag nitrate", s.hru_subsurf_lag_store(4, j)});
  v.push_back({"pothole", per_ha(s, j, static_cast<double>(s.pot_no3_kg(j)) + s.pot_orgn_kg(j))});
  v.push_back({"pond", per_ha(s, j, static_cast<double>(s.pnd_no3_surq_kg(j)) + s.pnd_no3_latq_kg(j) +
                                        s.pnd_no3_gw_kg(j) + s.pnd_orgn_kg(j))});
  v.push_back({"wetland", per_ha(s, j, static_cast<double>(s.wet_no3_surq_kg(j)) + s.wet_no3_latq_kg(j) +
                                           s.wet_no3_gw_kg(j) + s.wet_orgn_kg(j))});
  return v;
}

std::vector<Term> hru_p_stores(const State& s, int j) {
  std::vector<Term> v;
  for (int l = 1; l <= s.hru_layer_count(j); ++l) {
    v.push_back({layer("solution P", l), s.sol_solp(l, j)});
    v.push_back({layer("active mineral P", l), s.sol_actp(l, j)});
    v.push_back({layer("stable mineral P", l), s.sol_stap(l, j)});
    v.push_back({layer("humic organic P", l), s.sol_orgp(l, j)});
    v.push_back({layer("fresh organic P", l), s.sol_fop(l, j)});
    v.push_back({layer("manure P", l), s.sol_manure_p(l, j)});
  }
  v.push_back({"plant", s.hru_plant_p_kgha(j)});
  v.push_back({"runoff lag organic P", s.hru_surq_lag_store(lag_orgp, j)});
  v.push_back({"runoff lag soluble P", s.hru_surq_lag_store(lag_solp, j)});
  v.push_back({"runoff lag active mineral P", s.hru_surq_lag_store(lag_minp_act, j)});
  v.push_back({"runoff lag stable mineral P", s.hru_surq_lag_store(lag_minp_sta, j)});
  v.push_back({"tile lag soluble P", s.hru_tile_solp_lag_store(j)});
  v.push_back({"pothole", per_ha(s, j, static_cast<double>(s.pot_solp_kg(j)) + s.pot_orgp_kg(j) +
                                           s.pot_minp_sta_kg(j) + s.pot_minp_act_kg(j))});
  v.push_back({"pond", per_ha(s, j, static_cast<double>(s.pnd_orgp_kg(j)) + s.pnd_minp_surq_kg(j) +
                                        s.pnd_minp_sta_kg(j) + s.pnd_minp_gw_kg(j))});
  v.push_back({"wetland", per_ha(s, j, static_cast<double>(s.wet_orgp_kg(j)) + s.wet_minp_surq_kg(j) +
                                           s.wet_minp_sta_kg(j) + s.wet_minp_gw_kg(j))});
  return v;
}

void NutrientDay::before(State& s, int j) {
  n_before_ = hru_n_stores(s, j);
  p_before_ = hru_p_stores(s, j);
  lateral_lag_before_ = s.hru_subsurf_lag_store(1, j);
  sums_.clear();
  for (float State::*m : watershed_sums) {
    sums_.push_back(s.*m);
    s.*m = 0.0f;
  }
}

void NutrientDay::after(State& s, int j, Balance& n, Balance& p) {
  const std::string hru = "HRU " + std::to_string(j);
  n = Balance{hru, "N", "kg/ha", n_before_, hru_n_stores(s, j), {}, {}};
  p = Balance{hru, "P", "kg/ha", p_before_, hru_p_stores(s, j), {}, {}};

  n.in.push_back({"fertiliser and manure nitrate", day_flux(s, j, fert_no3)});
  n.in.push_back({"fertiliser and manure ammonium", day_flux(s, j, fert_nh4)});
  n.in.push_back({"fertiliser and manure organic N", day_flux(s, j, fert_orgn)});
  n.in.push_back({"deposition", day_flux(s, j, deposition)});
  n.in.push_back({"fixation", day_flux(s, j, fixation)});
  n.in.push_back({"septic effluent", s.hru_day_sep_n});
  // Lateral and ground water bring organic N and P at a set concentration, and ground water
  // soluble P: they come from no store.
  n.in.push_back({"organic N of lateral and ground water", s.hru_day_latgw_orgn});
  // An urban HRU's impervious share yields the urban loads in place of those computed for it
  // as if pervious, which had already left the soil: the difference, either way.
  n.in.push_back({"urban loads less the impervious share they replace", s.hru_day_urban_n});
  n.in.push_back({"floor of the litter pools", s.hru_day_litter_floor_n});
  n.out.push_back({"to the slot", slot_n(s, j)});
  n.out.push_back({"yield", day_flux(s, j, yield_n)});
  n.out.push_back({"eaten by grazing animals", s.hru_day_graze_eaten_n});
  n.out.push_back({"burnt", s.hru_day_burn_n});
  n.out.push_back({"denitrification", s.wdntl});
  n.out.push_back({"volatilisation", day_flux(s, j, volatilized)});
  n.out.push_back({"aquifer nitrate with revap", s.hru_day_no3_revap});
  n.out.push_back({"aquifer nitrate to the deep aquifer", s.hru_day_no3_deep});
  n.out.push_back({"aquifer nitrate decayed", s.hru_day_no3_decay});
  n.out.push_back({"removed by practices and concentration caps", s.hru_day_practice_n});
  n.out.push_back({"lateral-flow nitrate the riparian buffer removes", day_flux(s, j, buffer_removed)});
  n.out.push_back({"cleared with a renewed septic biozone", s.hru_day_sep_reset_n});
  n.out.push_back({"settled in the pond, wetland and pothole", s.hru_day_settled_n});

  p.in.push_back({"fertiliser and manure mineral P", day_flux(s, j, fert_minp)});
  p.in.push_back({"fertiliser and manure organic P", day_flux(s, j, fert_orgp)});
  p.in.push_back({"septic effluent", s.hru_day_sep_p});
  p.in.push_back({"urban loads less the impervious share they replace", s.hru_day_urban_p});
  p.in.push_back({"soluble P of ground water", static_cast<double>(s.hru_gw_solp_mgl(j)) * s.hru_gw_q(j) / 100.0});
  // The lateral flow before its lag, as the day's impoundments took none of it.
  const double latq = static_cast<double>(s.hru_subsurf_lag_store(1, j)) - lateral_lag_before_ + s.hru_latq(j) +
                      s.hru_day_latq_to_pnd + s.hru_day_latq_to_wet;
  p.in.push_back({"organic P of lateral and ground water",
                  (latq + s.hru_gw_q(j)) * s.hru_latgw_orgp_mgl(j) / 10000.0});
  p.out.push_back({"to the slot", slot_p(s, j)});
  p.out.push_back({"yield", day_flux(s, j, yield_p)});
  p.out.push_back({"eaten by grazing animals", s.hru_day_graze_eaten_p});
  p.out.push_back({"removed by practices and concentration caps", s.hru_day_practice_p});
  p.out.push_back({"cleared with a renewed septic biozone", s.hru_day_sep_reset_p});
  p.out.push_back({"settled in the pond, wetland and pothole", s.hru_day_settled_p});

  // The sums go on from where they were, with the day's fluxes.
  for (std::size_t k = 0; k < sums_.size(); ++k) s.*watershed_sums[k] += sums_[k];
}

}  // namespace zelm::testing
