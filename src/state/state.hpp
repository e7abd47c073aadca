#pragma once
// The state store: every array and scalar the simulation keeps from one routine,
// HRU, day or pass to the next.
//
// Each array is declared once, in the file of its index space under state/decl/, as
//   ZELM_ARRAYn(element, name, initial value, keep, extent 1, ..., extent n)
// where `keep` says whether the saved initial state holds a copy of it and each extent
// is a count (1..n) or an Extent{lo, hi}, written in terms of the dimensions `d`.
// Each scalar is declared once as
//   ZELM_SCALAR(type, name, initial value)
// The member declarations, the allocation with initial values and every generic pass
// over the arrays are all expanded from these declarations.
#include <algorithm>
#include <functional>
#include <string_view>

#include "core/fixed_text.hpp"
#include "io/file_table.hpp"
#include "state/array.hpp"
#include "state/capacities.hpp"
#include "state/model_dimensions.hpp"

namespace zelm {

inline constexpr bool keep = true;     // the saved initial state holds a copy
inline constexpr bool no_keep = false;

using Text1 = FixedText<1>;
using Text4 = FixedText<4>;
using Text5 = FixedText<5>;
using Text8 = FixedText<8>;
using Text10 = FixedText<10>;
using Text13 = FixedText<13>;
using Text16 = FixedText<16>;
using Text17 = FixedText<17>;
using Text80 = FixedText<80>;
using Text240 = FixedText<240>;

// Expands its arguments only for an array declared `keep`.
#define ZELM_KEPT_keep(...) __VA_ARGS__
#define ZELM_KEPT_no_keep(...)

// The saved initial state: one copy, of the same type, of every array declared `keep`.
// The copies are created when the state is saved, so a run of one pass holds none.
struct SavedArrays {
#define ZELM_ARRAY1(T, name, init, kept, e1) ZELM_KEPT_##kept(Array<T, 1> name;)
#define ZELM_ARRAY2(T, name, init, kept, e1, e2) ZELM_KEPT_##kept(Array<T, 2> name;)
#define ZELM_ARRAY3(T, name, init, kept, e1, e2, e3) ZELM_KEPT_##kept(Array<T, 3> name;)
#define ZELM_ARRAY4(T, name, init, kept, e1, e2, e3, e4) ZELM_KEPT_##kept(Array<T, 4> name;)
#include "state/decl/arrays.def"
#undef ZELM_ARRAY1
#undef ZELM_ARRAY2
#undef ZELM_ARRAY3
#undef ZELM_ARRAY4
  bool taken = false;  // set once the initial state has been saved
};

struct State;

// Observers a test sets to look at the state around each HRU-day (the HRU's number) and each
// routing command (its row). Empty in a run of the program: each call costs one test.
struct Probes {
  std::function<void(State&, int)> before_hru_day;
  std::function<void(State&, int)> after_hru_day;
  std::function<void(State&, int)> before_command;
  std::function<void(State&, int)> after_command;
};

struct State {
  State() = default;
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  ModelDimensions dim;
  FileTable files;
  Probes probes;

  // One flag per pesticide record, set by the counting pre-pass; it has its own
  // allocation there, before the store is allocated.
  Array1<int> pst_referenced_flag;

#define ZELM_SCALAR(T, name, init) T name = T(init);
#include "state/decl/scalars.def"
#undef ZELM_SCALAR

#define ZELM_ARRAY1(T, name, init, kept, e1) Array<T, 1> name;
#define ZELM_ARRAY2(T, name, init, kept, e1, e2) Array<T, 2> name;
#define ZELM_ARRAY3(T, name, init, kept, e1, e2, e3) Array<T, 3> name;
#define ZELM_ARRAY4(T, name, init, kept, e1, e2, e3, e4) Array<T, 4> name;
#include "state/decl/arrays.def"
#undef ZELM_ARRAY1
#undef ZELM_ARRAY2
#undef ZELM_ARRAY3
#undef ZELM_ARRAY4

  // Calls f(name, array, kept) for every declared array.
  template <class F>
  void for_each_array(F&& f) {
#define ZELM_ARRAY1(T, name, init, kept, e1) f(std::string_view(#name), name, kept);
#define ZELM_ARRAY2(T, name, init, kept, e1, e2) f(std::string_view(#name), name, kept);
#define ZELM_ARRAY3(T, name, init, kept, e1, e2, e3) f(std::string_view(#name), name, kept);
#define ZELM_ARRAY4(T, name, init, kept, e1, e2, e3, e4) f(std::string_view(#name), name, kept);
#include "state/decl/arrays.def"
#undef ZELM_ARRAY1
#undef ZELM_ARRAY2
#undef ZELM_ARRAY3
#undef ZELM_ARRAY4
  }

  SavedArrays saved;

  // Calls f(array, its saved copy) for every array declared `keep`.
  template <class F>
  void for_each_kept_array(F&& f) {
#define ZELM_ARRAY1(T, name, init, kept, e1) ZELM_KEPT_##kept(f(name, saved.name);)
#define ZELM_ARRAY2(T, name, init, kept, e1, e2) ZELM_KEPT_##kept(f(name, saved.name);)
#define ZELM_ARRAY3(T, name, init, kept, e1, e2, e3) ZELM_KEPT_##kept(f(name, saved.name);)
#define ZELM_ARRAY4(T, name, init, kept, e1, e2, e3, e4) ZELM_KEPT_##kept(f(name, saved.name);)
#include "state/decl/arrays.def"
#undef ZELM_ARRAY1
#undef ZELM_ARRAY2
#undef ZELM_ARRAY3
#undef ZELM_ARRAY4
  }
};

#undef ZELM_KEPT_keep
#undef ZELM_KEPT_no_keep

// Creates every declared array from the dimensions, each filled with its initial value.
void allocate_declared_arrays(State& s);
// Gives every declared scalar its initial value.
void init_declared_scalars(State& s);

}  // namespace zelm
