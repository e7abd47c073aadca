// Burning the plant and the surface residue of the current HRU.
#include "crop/operations.hpp"
#include "state/state.hpp"

namespace zelm {

// op_burn_frac is the share that remains. The plant P of the burnt share goes to the
// soil's humic organic P, so nothing burnt moves nothing and a full burn moves it all.
void apply_burn_operation(State& s) {
  const int j = s.current_hru;
  const float keep = s.op_burn_frac;
  // The N burnt leaves the land: the plant's and that of the layer's pools the model keeps.
  const float pools = s.bsn_carbon_model == 2 ? s.sol_LSN(1, j) + s.sol_LMN(1, j)
                                               : s.sol_fresh_orgn(1, j) + s.sol_active_orgn(1, j) + s.sol_stable_orgn(1, j);
  s.hru_day_burn_n += (1.0f - keep) * (s.hru_plant_n_kgha(j) + pools);
  if (s.bsn_carbon_model == 2) {
    // The carbon burnt is that of the burnt share of the plant and the surface residue.
    s.emitc(j) += 0.42f * (1.0f - keep) * (s.bio_ms(j) + s.sol_rsd(1, j));
    for (auto* a : {&s.sol_LM, &s.sol_LS, &s.sol_LSC, &s.sol_LSN, &s.sol_LMC, &s.sol_LMN, &s.sol_ls_lignin,
                    &s.sol_ls_lignin_c, &s.sol_ls_nonlignin_c})
      (*a)(1, j) *= keep;
  }
  const float moved_p = s.hru_plant_p_kgha(j) * (1.0f - keep);
  s.hru_plant_p_kgha(j) -= moved_p;
  s.sol_orgp(1, j) += moved_p;
  s.hru_plant_n_kgha(j) *= keep;
  s.sol_fresh_orgn(1, j) *= keep;
  s.bio_ms(j) *= keep;
  s.sol_rsd(1, j) *= keep;
  s.sol_active_orgn(1, j) *= keep;
  s.sol_stable_orgn(1, j) *= keep;
}

}  // namespace zelm
