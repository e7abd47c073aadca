// The counting pre-pass comes with its own work; until then every count is 1.
#include "state/allocation.hpp"
#include "state/state.hpp"

namespace zelm {

void count_model_dimensions(State& s) {
  ModelDimensions& d = s.dim;
  d.subbasin_count = d.hru_count = d.reach_count = d.reservoir_count = 1;
  d.hru_group_count = d.hydrograph_count = 1;
  d.year_slots = 3;
  d.steps_per_day = 2;
  d.max_gauges = d.plant_max_id = d.tillage_max_id = d.pesticide_max_id = 1;
  d.fertilizer_max_id = d.urban_max_id = 1;
  d.layer_slots = 5;
  d.max_rotation_plantings = 2;
  d.pesticide_use_count = 1;
}

}  // namespace zelm
