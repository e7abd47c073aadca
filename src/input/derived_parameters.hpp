#pragma once
// The start-up derivations that follow the reading of every input file.
#include <functional>

namespace zelm {

struct State;

// Area shares of the subbasins and HRUs, the vegetated share of each subbasin, and the
// drainage area of every hydrograph slot and reach along the command table.
void compute_watershed_area_fractions(State& s);

// Times of concentration, the surface, lateral and tile lag fractions, tributary shares,
// bank recession and bankfull hydraulics, and the sub-daily unit hydrographs.
void initialize_runoff_timing_and_unit_hydrographs(State& s);

// The unit hydrograph of subbasin `sub` from its time of concentration: fills sub_uh(sub, 1..n)
// with ordinates that sum to 1 and returns n. Writes the console line when a gamma shape
// has to be cut.
int build_unit_hydrograph(State& s, int sub);

// Pond and wetland sizes completed, capped, converted to m3 and t/m3, their area laws fitted
// and scaled to each HRU's share of its subbasin; the balance areas of ponds and reservoirs.
void initialize_pond_wetland_geometry(State& s);

// The derivations in their order; a test replaces steps to watch the order.
struct DerivationSteps {
  using Op = std::function<void(State&)>;
  DerivationSteps();
  Op initialize_soil_nutrient_pools;      // HRU day_loop_index
  Op initialize_soil_physical_properties;  // HRU day_loop_index
  Op compute_watershed_area_fractions;
  Op scale_hru_water_use_tables;
  Op initialize_runoff_timing_and_unit_hydrographs;
  Op initialize_pond_wetland_geometry;
};

void run_derivation_steps(State& s, const DerivationSteps& steps);

}  // namespace zelm
