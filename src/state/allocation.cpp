#include "state/allocation.hpp"

#include <algorithm>

#include "state/state.hpp"

namespace zelm {

void allocate_model_arrays(State& s) {
  s.dim.hydrograph_var_count = 33;
  s.dim.hru_output_var_count = 78;
  s.dim.reach_output_var_count = 62;
  s.dim.subbasin_output_var_count = 22;
  s.dim.basin_summary_var_count = 113;
  s.dim.channel_slots = std::max(s.dim.subbasin_count, s.dim.reach_count) + 1;
  allocate_declared_arrays(s);
  init_declared_scalars(s);
}

}  // namespace zelm
