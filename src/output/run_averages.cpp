// The end of a pass: the run sums become averages of the simulated years, the per-crop
// means and the final soil nutrients are formed, and the average-annual records and the
// final summaries are written.
#include <algorithm>

#include "core/calendar.hpp"
#include "output/hru_records.hpp"
#include "output/period_writers.hpp"
#include "output/reach_records.hpp"
#include "output/reach_sediment_records.hpp"
#include "output/run_summaries.hpp"
#include "output/subbasin_records.hpp"
#include "state/state.hpp"

namespace zelm {
namespace {

// Simulated years of the pass: each year counted after the warm-up adds the share of its
// length that was simulated. The run sums hold the forecast days too, so the forecast period
// counts like any other.
float simulated_years(const State& s) {
  // Once the pass is over the clock stands one year past its last year.
  const int first_year = s.calendar_year - s.run_years;
  float years = 0.0f;
  for (int i = s.run_skip_years + 1; i <= s.run_years; ++i) {
    const int year = first_year + i - 1;
    const int length = i == s.run_years ? 366 - s.leap_offset : 366 - leap_offset_of(year);
    const int first = i == 1 && s.run_begin_day > 0 ? s.run_begin_day : 1;
    const int last = i == s.run_years && s.run_end_day > 0 ? s.run_end_day : length;
    if (last >= first) years += static_cast<float>(last - first + 1) / static_cast<float>(length);
  }
  return years;
}

template <class A>
void divide(A& table, float by) {
  for (float& x : table.all()) x /= by;
}

void divide_each(std::initializer_list<float*> values, float by) {
  for (float* v : values) *v /= by;
}

// Per planting slot, the mean yield and biomass of a harvest; 0 for a slot never harvested.
void form_crop_means(State& s) {
  for (int j = 1; j <= s.dim.hru_count; ++j)
    for (int k = 1; k <= std::min(s.hru_crop_slot_count_yld(j), s.acc_crop_harvests.upper(1)); ++k) {
      const int n = s.acc_crop_harvests(k, j);
      const auto harvests = static_cast<float>(n);
      s.hru_crop_yield_avg(k, j) = n >= 1 ? s.acc_crop_yield(k, j) / harvests : 0.0f;
      s.hru_crop_biomass_avg(k, j) = n >= 1 ? s.acc_crop_biomass(k, j) / harvests : 0.0f;
    }
}

// Each calendar month's sums over the pass become the mean of one such month.
void average_calendar_months(State& s) {
  for (int m = 1; m <= 12; ++m) {
    const int length = s.month_cum_days(m + 1) - s.month_cum_days(m);
    if (length <= 0) continue;
    const float share = static_cast<float>(s.month_days_counted(m)) / static_cast<float>(length);
    if (share <= 0.0f) continue;
    for (int k = 1; k <= 8; ++k) s.acc_wshd_calendar_month(m, k) /= share;
  }
}

void divide_watershed_nutrients(State& s, float y) {
  divide_each({&s.wshd_water_stress_days, &s.wshd_temp_stress_days, &s.wshd_n_stress_days,
               &s.wshd_p_stress_days, &s.wshd_aeration_stress_days, &s.wshd_pot_tile, &s.wshd_pot_overflow,
               &s.wshd_pot_evap, &s.wshd_pot_seep, &s.wshd_pot_precip, &s.wshd_latq_to_water_bodies, &s.wshd_p_uptake, &s.wshd_p_leached,
               &s.wshd_active_solution_p, &s.wshd_active_stable_p, &s.wshd_fert_n, &s.wshd_fert_p,
               &s.wshd_denitrification, &s.wshd_n_fixation},
              y);
  // Printed as yearly means under every carbon model, so divided under every model.
  divide_each({&s.wshd_humus_orgn_min, &s.wshd_active_stable_orgn, &s.wshd_humus_orgp_min}, y);
  divide_each({&s.wshd_fresh_orgn_min, &s.wshd_fresh_orgp_min, &s.wshd_no3_rain, &s.wshd_fert_no3,
               &s.wshd_fert_nh4, &s.wshd_fert_orgn, &s.wshd_fert_minp, &s.wshd_fert_orgp, &s.wshd_yield_n,
               &s.wshd_yield_p, &s.wshd_volatilization, &s.wshd_nitrification, &s.wshd_no3_evap_up},
              y);
}

// The watershed's soil N and P at the end of the pass, kg/ha.
void sum_final_soil_nutrients(State& s) {
  for (int j = 1; j <= s.dim.hru_count; ++j) {
    const float w = s.hru_wshd_frac(j);
    for (int l = 1; l <= s.hru_layer_count(j); ++l) {
      s.wshd_final_soil_no3_kgha += s.sol_no3(l, j) * w;
      s.wshd_final_soil_minp_kgha += (s.sol_solp(l, j) + s.sol_actp(l, j) + s.sol_stap(l, j)) * w;
      float orgn = 0.0f;
      float orgp = 0.0f;
      switch (s.bsn_carbon_model) {
        case 0:
          orgn = s.sol_active_orgn(l, j) + s.sol_stable_orgn(l, j) + s.sol_fresh_orgn(l, j);
          orgp = s.sol_fop(l, j) + s.sol_orgp(l, j);
          break;
        case 1:
          // The active pool stays in the soil under this model and is in the initial sum.
          orgn = s.sol_active_orgn(l, j) + s.sol_stable_orgn(l, j) + s.sol_fresh_orgn(l, j) + s.sol_manure_n(l, j);
          orgp = s.sol_fop(l, j) + s.sol_orgp(l, j) + s.sol_manure_p(l, j);
          break;
        case 2:
          orgn = s.sol_LMN(l, j) + s.sol_LSN(l, j) + s.sol_HPN(l, j) + s.sol_BMN(l, j) + s.sol_HSN(l, j);
          orgp = s.sol_fop(l, j) + s.sol_orgp(l, j);
          break;
        default:
          break;
      }
      s.wshd_final_soil_orgn_kgha += orgn * w;
      s.wshd_final_soil_orgp_kgha += orgp * w;
    }
  }
}

}  // namespace

float simulated_year_count(const State& s) { return simulated_years(s); }

void finish_run_averages(State& s) {
  const float years = simulated_years(s);
  if (years <= 0.0f) return;
  const bool print = s.run_print_code != 1;
  if (s.wshd_area_ha < 1e-9f) {
    divide(s.acc_rch_avg, years);
    if (print) {
      write_reach_average_annual(s, years);
      write_sediment_average_annual(s, years);
    }
    return;
  }
  divide(s.acc_hru_avg, years);
  divide(s.acc_wtr_avg, years);
  for (auto* t : {&s.acc_hru_biomass_avg, &s.acc_hru_lai_max_avg, &s.acc_hru_yield_avg, &s.hru_irr_total_mm})
    divide(*t, years);
  for (int& n : s.hru_irr_count.all()) n = static_cast<int>(static_cast<float>(n) / years);
  form_crop_means(s);
  divide(s.acc_pst_avg, years);
  divide(s.acc_hru_mixef, years);
  divide(s.acc_rch_avg, years);
  divide(s.acc_sub_avg, years);
  divide(s.acc_wshd_avg, years);
  divide(s.acc_wshd_pst_avg, years);
  divide(s.wshd_pst_applied, years);
  divide(s.wshd_pst_decay, years);
  average_calendar_months(s);
  divide_watershed_nutrients(s, years);
  sum_final_soil_nutrients(s);
  divide_each({&s.wshd_bactp_diegro_sol, &s.wshd_bactlp_diegro_sol, &s.wshd_bactp_diegro_sorbed,
               &s.wshd_bactlp_diegro_sorbed, &s.wshd_bactp_surq, &s.wshd_bactlp_surq, &s.wshd_bactp_sed,
               &s.wshd_bactlp_sed, &s.wshd_bactp_incorp, &s.wshd_bactlp_incorp},
              years);
  if (print) {
    write_hru_average_annual(s, years);
    write_impoundment_average_annual(s, years);
    if (s.run_print_code != 3) write_reach_average_annual(s, years);
    write_sediment_average_annual(s, years);
    write_subbasin_average_annual(s, years);
  }
  if (s.run_print_pesticide == 1) write_pesticide_average_annual_lines(s, years);
  write_command_table_rows(s);
  divide_each({&s.wshd_sep_no3, &s.wshd_sep_nh4, &s.wshd_sep_orgn, &s.wshd_sep_fresh_orgn, &s.wshd_sep_orgp,
               &s.wshd_sep_fresh_orgp, &s.wshd_sep_solp, &s.wshd_sep_bod, &s.wshd_sep_inflow},
              years);
  write_final_basin_summary(s);
  write_forecast_record(s);
  write_septic_failure_table(s);
}

}  // namespace zelm
