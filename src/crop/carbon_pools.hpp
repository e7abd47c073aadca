#pragma once
// How new organic matter enters the litter pools of the multi-pool carbon model: plant
// residue and roots, manure, and the organic part of a fertiliser.

namespace zelm {

struct State;

// Residue of a plant that ends or is cut, entering one layer.
struct LitterInput {
  float mass = 0.0f;           // residue, kg/ha
  float nitrogen = 0.0f;       // its N, kg N/ha: sets the metabolic share
  float n_credit = 0.0f;       // N credited to the litter besides the mineral share, kg N/ha
  float mineral_share = 0.0f;  // share of the layer's nitrate and ammonium the litter takes up
  // Lignin ratio per tonne of residue (the root and harvest form) rather than per kg.
  bool lignin_per_tonne = true;
  // Lignin scaled by the structural share.
  bool lignin_by_structural_share = false;
};

// Lignin fraction of a plant at heat-unit stage `phuacc`.
float plant_lignin_fraction(float phuacc);

// Puts the residue into layer `layer` of HRU j, at the plant stage `phuacc`: a metabolic
// share (0.01 to 0.7) and the structural rest, 0.42 carbon, structural N up to a C:N of 150
// and the rest of the N metabolic. The mineral share taken from the nitrate and ammonium is
// credited to the litter N with `n_credit`.
void add_residue_to_litter(State& s, int layer, int j, float phuacc, const LitterInput& in);

// Plant residue of `mass` kg/ha carrying `nitrogen` kg N/ha entering layer 1 of HRU j (leaf
// fall and die-off, trampling), with 5 % of the layer's mineral N. The caller books the
// carbon in rsdc.
void partition_residue_into_litter(State& s, int j, float mass, float nitrogen);

// Manure of `mass` kg/ha of fertiliser record f entering layer 1 of HRU j: 0.35 carbon, its
// structural pool 0.175 lignin, and the organic N the fertiliser carries.
void partition_manure_into_litter(State& s, int j, float mass, int f);

// The organic N of `mass` kg/ha of fertiliser record f entering layer `layer` of HRU j: half
// into the slow humus, half into fresh litter (0.7 of the mass metabolic, 0.3 structural,
// with their carbon). The organic P is the caller's.
void add_fertilizer_to_litter_pools(State& s, int j, int layer, float mass, int f);

// Organic N entering layer l of HRU j without carbon (septic effluent): `fresh` kg N/ha to the
// fresh pool and `stable` to the stable one. The multi-pool model rebuilds those two from its
// own pools every day, so there it goes into the metabolic litter and the passive humus;
// carbon model 1 rebuilds the stable pool from its humus share of the soil, which takes the
// stable part too.
void add_organic_nitrogen(State& s, int j, int l, float fresh, float stable);

// The carbon of the biomass grazing eats (removed) and tramples into the residue.
void book_grazing_carbon(State& s, int j, float eaten, float trampled);

}  // namespace zelm
