#pragma once
// What the fertiliser, manure and pesticide applications of an HRU share: the share the
// canopy catches, the bacteria a manure brings, the records they name, and the hooks by
// which the multi-pool carbon model takes their organic matter.

namespace zelm {

struct State;

// Share of an application caught by a canopy of leaf area `lai`: 0 on bare soil, rising
// towards 0.95 under a closed canopy.
float canopy_catch_share(float lai);

// True when `f` names a record of the fertiliser table, `p` one of the pesticide table.
bool is_fertilizer_record(const State& s, int f);
bool is_pesticide_record(const State& s, int p);
// Position of pesticide record `p` in the list of pesticides in use; 0 when it is not in use.
int pesticide_in_use(const State& s, int p);

// Bacteria of `mass` kg/ha of fertiliser record f spread on HRU j under a canopy catching
// `catch_share`: the caught part onto the foliage, the rest into the surface soil, split
// between solution and sorbed by the record's soluble fraction. Only what is added is
// split; the stocks already in the soil stay as they are.
void add_manure_bacteria(State& s, int j, int f, float mass, float catch_share);

// The watershed's fertiliser sums after the warm-up years for `mass` kg/ha put on HRU j with
// the given mineral N, ammonium-in-mineral-N, organic N, mineral P and organic P fractions.
void add_fertilizer_to_watershed_sums(State& s, int j, float mass, float min_n, float nh4, float org_n, float min_p,
                                      float org_p);

// The multi-pool carbon model's share of an application (its pools are built with that
// model): a fertiliser of `mass` kg/ha of record f entering layer `layer` with its organic
// N as fresh litter; manure of record f entering layer 1 by the manure partition; plant
// residue of `mass` kg/ha carrying `nitrogen` kg N/ha entering layer 1 by the plant-residue
// partition; the carbon grazing removes and the carbon it tramples into the residue.
void add_fertilizer_to_litter_pools(State& s, int j, int layer, float mass, int f);
void partition_manure_into_litter(State& s, int j, float mass, int f);
void partition_residue_into_litter(State& s, int j, float mass, float nitrogen);
void book_grazing_carbon(State& s, int j, float eaten, float trampled);

}  // namespace zelm
