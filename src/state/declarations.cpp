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

}  // namespace zelm
