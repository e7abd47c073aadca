#include "state/allocation.hpp"

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <limits>
#include <new>
#include <string>

#include "io/errors.hpp"
#include "state/capacities.hpp"
#include "state/initial_values.hpp"
#include "state/state.hpp"

namespace zelm {
namespace {

constexpr std::size_t unrepresentable = std::numeric_limits<std::size_t>::max();

std::size_t add_bytes(std::size_t a, std::size_t b) {
  return a > unrepresentable - b ? unrepresentable : a + b;
}

template <class T>
std::size_t array_bytes(std::initializer_list<Extent> extents) {
  for (const Extent& e : extents)
    if (e.size() == 0) return 0;
  std::size_t bytes = sizeof(T);
  for (const Extent& e : extents) {
    const auto k = static_cast<std::size_t>(e.size());
    if (bytes > (unrepresentable - 1) / k) return unrepresentable;
    bytes *= k;
  }
  return bytes;
}

// Bytes of every declared array together, or `unrepresentable`.
std::size_t store_bytes(const ModelDimensions& d) {
  std::size_t total = 0;
#define ZELM_ARRAY1(T, name, init, kept, e1) total = add_bytes(total, array_bytes<T>({Extent(e1)}));
#define ZELM_ARRAY2(T, name, init, kept, e1, e2) \
  total = add_bytes(total, array_bytes<T>({Extent(e1), Extent(e2)}));
#define ZELM_ARRAY3(T, name, init, kept, e1, e2, e3) \
  total = add_bytes(total, array_bytes<T>({Extent(e1), Extent(e2), Extent(e3)}));
#define ZELM_ARRAY4(T, name, init, kept, e1, e2, e3, e4) \
  total = add_bytes(total, array_bytes<T>({Extent(e1), Extent(e2), Extent(e3), Extent(e4)}));
#include "state/decl/arrays.def"
#undef ZELM_ARRAY1
#undef ZELM_ARRAY2
#undef ZELM_ARRAY3
#undef ZELM_ARRAY4
  return total;
}

// Asks for the whole store at once before any array is created. Each array alone may be
// granted by an overcommitting system and only fail, fatally, once the filling touches
// it; a store that cannot be had as a whole is refused here, before a page is written.
void check_store_can_be_had(const ModelDimensions& d) {
  const std::size_t bytes = store_bytes(d);
  if (bytes == unrepresentable) throw OutOfMemory("its size in bytes cannot be represented");
  void* block = ::operator new(bytes, std::nothrow);
  if (block == nullptr) throw OutOfMemory(std::to_string(bytes) + " bytes");
  ::operator delete(block);
}

}  // namespace

void allocate_model_arrays(State& s) {
  ModelDimensions& d = s.dim;
  d.hydrograph_var_count = 33;
  d.hru_output_var_count = 78;
  d.reach_output_var_count = 62;
  d.subbasin_output_var_count = 22;
  d.basin_summary_var_count = 113;
  d.channel_slots = std::max(d.subbasin_count, d.reach_count) + 1;
  d.max_practice_lines = std::max(d.max_practice_lines, cap::practice_lines);

  check_store_can_be_had(d);
  // Every array is created with its declared start value; the four tillage arrays of the
  // carbon model start at zero that way and are not touched again, not even between passes.
  allocate_declared_arrays(s);

  init_arrays_hru_reach(s);
  init_arrays_hru_layers(s);
  init_arrays_hru_reservoir(s);
  init_run_settings(s);
  init_arrays_subbasin_structures(s);
}

}  // namespace zelm
