/*
 * Expands the array and scalar lists into allocation, initialisation and copying, and carries the
 * deferred additions to the watershed sums. The array extents are read from s.dim, so the counts
 * must be set before allocation. A worker's additions are logged with their target and type code,
 * then replayed one by one in log order.
 */
#include "state/state.hpp"

namespace zelm {

void allocate_declared_arrays(State& s) {
  const ModelDimensions& d = s.dim;
  (void)d;
#define ZELM_ARRAY1(T, name, init, kept, e1) s.name.allocate(#name, {Extent(e1)}, T(init));
#define ZELM_ARRAY2(T, name, init, kept, e1, e2) \
  s.name.allocate(#name, {Extent(e1), Extent(e2)}, T(init));
#define ZELM_ARRAY3(T, name, init, kept, e1, e2, e3) \
  s.name.allocate(#name, {Extent(e1), Extent(e2), Extent(e3)}, T(init));
#define ZELM_ARRAY4(T, name, init, kept, e1, e2, e3, e4) \
  s.name.allocate(#name, {Extent(e1), Extent(e2), Extent(e3), Extent(e4)}, T(init));
#include "state/decl/arrays.def"
#undef ZELM_ARRAY1
#undef ZELM_ARRAY2
#undef ZELM_ARRAY3
#undef ZELM_ARRAY4
}

void init_declared_scalars(State& s) {
#define ZELM_SCALAR(T, name, init) s.name = T(init);
#include "state/decl/scalars.def"
#undef ZELM_SCALAR
}

void copy_declared_scalars(State& to, const State& from) {
#define ZELM_SCALAR(T, name, init) to.name = from.name;
#include "state/decl/scalars.def"
#undef ZELM_SCALAR
}

void log_sum_addend(State& s, void* sum, double value, unsigned char kind) {
  // Dereferenced unchecked: add_to_sum and add_to_sum_or_zero come here only when sum_log is set.
  SumLog& log = *s.sum_log;
  char* p = static_cast<char*>(sum);
  // A scalar of the worker stands for the same scalar of the main state; an array element is
  // already the main state's.
  if (p >= log.own && p < log.own + sizeof(State)) p = log.main + (p - log.own);
  log.entries.push_back({p, value, kind});
}

namespace {
template <class T>
void add_logged(void* target, double value, unsigned char value_kind) {
  T& sum = *static_cast<T*>(target);
  switch (value_kind) {
    // Narrowing back to the addend's own type makes the addition round as the in-place one would.
    case 0: sum += static_cast<float>(value); break;
    case 1: sum += value; break;
    default: sum += static_cast<int>(value); break;
  }
}
}  // namespace

void replay_sum_addends(const SumAddend* first, const SumAddend* last) {
  for (const SumAddend* a = first; a != last; ++a) {
    // Must be tested before the division: 16 / 4 is 4, which would land in the int case.
    if (a->kind == sum_kind::nan_to_zero) {
      float& sum = *static_cast<float*>(a->target);
      sum += static_cast<float>(a->value);
      // Cleared after each addend, so later addends count on from 0 as they do in place.
      if (sum != sum) sum = 0.0f;
      continue;
    }
    // The kind is sum type * 4 + addend type: a float added to a double sum is 4, giving 4 / 4 = 1
    // and 4 % 4 = 0.
    switch (a->kind / 4) {
      case 0: add_logged<float>(a->target, a->value, a->kind % 4); break;
      case 1: add_logged<double>(a->target, a->value, a->kind % 4); break;
      default: add_logged<int>(a->target, a->value, a->kind % 4); break;
    }
  }
}

}  // namespace zelm
