#pragma once
// The carbon-model-1 tillage factor of the mixed layers.

namespace zelm {

struct State;

// Raises the tillage factor of HRU j's layers down to `depth` (mm) for a mixing of
// `efficiency` less the efficiency argument of the mixing; leaves in `efficiency` the
// share that reached the last layer touched.
void adjust_layers_after_tillage(State& s, int j, float argument, float& efficiency, float depth);

}  // namespace zelm
