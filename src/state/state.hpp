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
#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>
#include <type_traits>
#include <vector>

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

// The addends a worker of a parallel day owes the watershed sums, in the order it added them:
// float addition is not associative, so the sums take them at the commit in the serial order.
struct SumAddend {
  void* target;  // the sum, in the main state
  double value;  // exact for every addend type
  unsigned char kind;
};

struct SumLog {
  char* own = nullptr;   // the worker state: a scalar of it stands for the main state's
  char* main = nullptr;  // the main state
  std::vector<SumAddend> entries;
};

class ParallelDays;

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

  // Calls f(name, array, the same array of `other`) for every declared array.
  template <class F>
  void for_each_array_with(State& other, F&& f) {
#define ZELM_ARRAY1(T, name, init, kept, e1) f(std::string_view(#name), name, other.name);
#define ZELM_ARRAY2(T, name, init, kept, e1, e2) f(std::string_view(#name), name, other.name);
#define ZELM_ARRAY3(T, name, init, kept, e1, e2, e3) f(std::string_view(#name), name, other.name);
#define ZELM_ARRAY4(T, name, init, kept, e1, e2, e3, e4) f(std::string_view(#name), name, other.name);
#include "state/decl/arrays.def"
#undef ZELM_ARRAY1
#undef ZELM_ARRAY2
#undef ZELM_ARRAY3
#undef ZELM_ARRAY4
  }

  // Set in a worker of a parallel day: where its additions to the watershed sums go.
  SumLog* sum_log = nullptr;
  // The workers of the parallel days, made at the first day that can use them.
  std::shared_ptr<ParallelDays> parallel;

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

namespace sum_kind {
template <class X>
constexpr unsigned char of() {
  if constexpr (std::is_same_v<X, float>) return 0;
  else if constexpr (std::is_same_v<X, double>) return 1;
  else {
    static_assert(std::is_same_v<X, int>, "a watershed sum is a float, double or int");
    return 2;
  }
}
constexpr unsigned char nan_to_zero = 16;  // the sum reads 0 where it became not a number
}  // namespace sum_kind

void log_sum_addend(State& s, void* sum, double value, unsigned char kind);

// Adds an addend into a watershed sum: in place, or into the log of a parallel day's worker.
template <class T, class V>
inline void add_to_sum(State& s, T& sum, V value) {
  if (s.sum_log == nullptr) {
    sum += value;
    return;
  }
  log_sum_addend(s, &sum, static_cast<double>(value),
                 static_cast<unsigned char>(sum_kind::of<T>() * 4 + sum_kind::of<V>()));
}
// The same for a float sum that shows 0 where it became not a number.
inline void add_to_sum_or_zero(State& s, float& sum, float value) {
  if (s.sum_log == nullptr) {
    sum += value;
    if (sum != sum) sum = 0.0f;
    return;
  }
  log_sum_addend(s, &sum, value, sum_kind::nan_to_zero);
}
// Applies the addends logged, in their order.
void replay_sum_addends(const SumAddend* first, const SumAddend* last);

// Copies every declared scalar.
void copy_declared_scalars(State& to, const State& from);

// Creates every declared array from the dimensions, each filled with its initial value.
void allocate_declared_arrays(State& s);
// Gives every declared scalar its initial value.
void init_declared_scalars(State& s);

}  // namespace zelm
