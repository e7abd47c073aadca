// The start-up derivations, run once after every input file has been read.
#include "input/derived_parameters.hpp"

#include "input/startup_readers.hpp"
#include "input/subbasin_readers.hpp"
#include "land/soil_physical_properties.hpp"
#include "state/state.hpp"

namespace zelm {

DerivationSteps::DerivationSteps()
    : initialize_soil_nutrient_pools([](State& s) { zelm::initialize_soil_nutrient_pools(s, s.day_loop_index); }),
      initialize_soil_physical_properties(zelm::initialize_soil_physical_properties),
      compute_watershed_area_fractions(zelm::compute_watershed_area_fractions),
      scale_hru_water_use_tables(zelm::scale_hru_water_use_tables),
      initialize_runoff_timing_and_unit_hydrographs(zelm::initialize_runoff_timing_and_unit_hydrographs),
      initialize_pond_wetland_geometry(zelm::initialize_pond_wetland_geometry) {}

void run_derivation_steps(State& s, const DerivationSteps& steps) {
  s.sol_org_c_kgha.fill(0.0f);

  // The routed pesticide becomes its position among the pesticides in use (0: not in use).
  if (s.bsn_routed_pst > 0) {
    const int record = s.bsn_routed_pst;
    s.bsn_routed_pst = record <= s.pst_used_index.upper(1) ? s.pst_used_index(record) : 0;
  }
  // While the files were read the count ran one ahead of the list; now it is the number in use.
  int in_use = 0;
  if (s.pst_referenced_flag.allocated())
    for (int k = 1; k <= s.pst_referenced_flag.upper(1); ++k) in_use += s.pst_referenced_flag(k) == 1 ? 1 : 0;
  s.pst_used_count = in_use;

  // The HRU set-ups take their HRU from the shared loop index.
  for (int j = 1; j <= s.hru_total; ++j) {
    s.day_loop_index = j;
    steps.initialize_soil_nutrient_pools(s);
    steps.initialize_soil_physical_properties(s);
  }
  steps.compute_watershed_area_fractions(s);
  steps.scale_hru_water_use_tables(s);
  steps.initialize_runoff_timing_and_unit_hydrographs(s);
  steps.initialize_pond_wetland_geometry(s);
}

void initialize_derived_parameters(State& s) { run_derivation_steps(s, DerivationSteps()); }

}  // namespace zelm
