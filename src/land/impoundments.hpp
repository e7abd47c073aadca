#pragma once
// The HRU's own impoundments: its pond, wetland and pothole. The routing routines work on
// current_hru (edge_of_field.hpp); the balances and the geometry are open to the tests.

namespace zelm {

struct State;

// Water-surface area (ha) of a cone-shaped pothole holding `volume_mm` over an HRU of
// `hru_ha`, with side slope `slope`: never below 0.001 ha, never above the HRU.
float pothole_surface_area_ha(float volume_mm, float hru_ha, float slope);

// The pond's water, sediment, nutrients and algae over one day, or over step `step` of the
// sub-daily mode, after the routing has put the inflow in pnd_day_inflow_m3 and
// pnd_day_sed_in_t.
void balance_hru_pond(State& s, int j);
void balance_hru_pond_substep(State& s, int j, int step);

// The suspended concentration above `eq` settles to the HRU's daily share; the drop comes out
// of the five class concentrations given coarsest first (large aggregates, sand, small
// aggregates, silt, clay), or of none when `classes` is null.
void settle_toward_equilibrium(State& s, int j, float& conc, float eq, float* const* classes);

// Chlorophyll-a (kg in `volume` m3) and secchi depth (m) from the phosphorus concentration
// `p_conc` (mg/m3); both 0 when there is too little phosphorus.
void set_algae(float p_conc, float volume, float chla_coef, float secchi_coef, float& chla_kg, float& secchi_m);

// Storage the pond is drawn down to, between its spillway volumes, for the month and the
// soil water of the HRU.
float pond_target_storage_m3(const State& s, int j);

}  // namespace zelm
