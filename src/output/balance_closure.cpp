// The closing water balances of a pass: what the storages at the start, the pass's summed
// flows and the storages at the end leave unexplained. The sums are the watershed run sums,
// so the balances close over a pass without warm-up years that summed every day.
#include "output/run_summaries.hpp"
#include "state/state.hpp"

namespace zelm {

void check_water_balance_closure(State& s) {
  const auto& w = s.acc_wshd_avg;

  // Watershed, mm: soil and snow water at the start and end, precipitation in, and the
  // generated runoff, ET (sublimation included), percolation, lateral and tile flow out. A
  // pothole holds runoff that has left the land; its seepage returns to the soil, through a
  // store that waits for the next day's percolation. The lateral flow out is what reached the
  // stream and what the HRU ponds and wetlands took of it.
  double end_storage = 0.0;
  double irrigation = 0.0;
  for (int j = 1; j <= s.dim.hru_count; ++j) {
    end_storage += (static_cast<double>(s.sol_sw(j)) + s.hru_sno(j) + s.hru_canopy_storage_mm(j) + s.hru_pot_seep_mm(j) +
                    s.hru_subsurf_lag_store(1, j) + s.hru_subsurf_lag_store(3, j)) *
                   s.hru_wshd_frac(j);
    irrigation += static_cast<double>(s.hru_irr_total_mm(j)) * s.hru_wshd_frac(j);
  }
  const double land = static_cast<double>(s.wshd_water_balance_mm) + s.wshd_init_snow_mm + w(1) +
                      s.wshd_sep_inflow + irrigation + s.wshd_pot_seep - w(3) - w(7) - w(5) - w(4) -
                      s.wshd_latq_to_water_bodies - w(109) -
                      end_storage;
  s.wshd_water_balance_mm = static_cast<float>(land);

  // HRU ponds, m3: rain and inflow in; evaporation, seepage and outflow out.
  if (s.wshd_pnd_balance_area_ha > 1e-4f) {
    double ponds = 0.0;
    for (int j = 1; j <= s.dim.hru_count; ++j)
      if (s.pnd_drain_frac(j) != 0.0f) ponds += s.pnd_vol_m3(j);
    s.wshd_pnd_volume_init_m3 = static_cast<float>(static_cast<double>(s.wshd_pnd_volume_init_m3) + w(21) + w(22) -
                                                w(19) - w(20) - w(23) - ponds);
  }

  // Reservoirs: the summed net inflow (m3) and the settled sediment (t) against the change of
  // the stores; what is left is the water lost to evaporation, seepage and withdrawals net of
  // rain, and the sediment that left net of what came in.
  if (s.wshd_res_balance_area_ha > 1e-4f) {
    double water = 0.0;
    double sediment = 0.0;
    for (int k = 1; k <= s.dim.reservoir_count; ++k) {
      water += s.res_volume_m3(k);
      sediment += static_cast<double>(s.res_volume_m3(k)) * s.res_sed_conc(k);
    }
    s.wshd_res_init_vol_m3 = static_cast<float>(static_cast<double>(s.wshd_res_init_vol_m3) + w(34) - water);
    s.wshd_res_init_sed_t = static_cast<float>(static_cast<double>(s.wshd_res_init_sed_t) - w(11) - sediment);
  }
}

}  // namespace zelm
