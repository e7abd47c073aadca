#pragma once
// Arrays of the state store: 1 to 4 dimensions, a lower bound per dimension,
// first index fastest, extents fixed when the array is created.
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <span>
#include <string>

namespace zelm {

// One dimension: indexes lo..hi. A count n gives 1..n; a count of 0 or less an empty dimension.
struct Extent {
  int lo = 1;
  int hi = 0;
  Extent() = default;
  Extent(int n) : lo(1), hi(n > 0 ? n : 0) {}  // NOLINT: a count converts on purpose
  Extent(int l, int h) : lo(l), hi(h >= l ? h : l - 1) {}
  int size() const { return hi - lo + 1; }
};

[[noreturn]] void array_index_fault(const char* name, int dim, int index, int lo, int hi);
[[noreturn]] void array_memory_fault(const char* name, std::size_t elements);
[[noreturn]] void array_copy_fault(const char* to, const char* from, int dim, const Extent& to_ext,
                                   const Extent& from_ext);

template <class T, int R>
class Array {
  static_assert(R >= 1 && R <= 4, "arrays have 1 to 4 dimensions");

 public:
  using value_type = T;
  static constexpr int rank = R;

  Array() = default;
  Array(const Array&) = delete;
  Array& operator=(const Array&) = delete;
  Array(Array&&) = default;
  Array& operator=(Array&&) = default;

  // Creates the elements, all set to `init`. An array is created once and never resized.
  void allocate(const char* name, const std::array<Extent, R>& ext, const T& init = T()) {
    name_ = name;
    ext_ = ext;
    // The size in bytes must be representable before anything is asked for.
    constexpr std::size_t most = std::numeric_limits<std::size_t>::max() / sizeof(T);
    std::size_t n = 1;
    bool empty = false;
    for (int d = 0; d < R; ++d) empty = empty || ext_[d].size() == 0;
    for (int d = 0; d < R && !empty; ++d) {
      const auto k = static_cast<std::size_t>(ext_[d].size());
      if (n > most / k) array_memory_fault(name, std::numeric_limits<std::size_t>::max());
      n *= k;
    }
    if (empty) n = 0;
    std::ptrdiff_t stride = 1;
    std::ptrdiff_t offset = 0;
    for (int d = 0; d < R; ++d) {
      stride_[d] = stride;
      offset += stride * ext_[d].lo;
      stride *= ext_[d].size();
    }
    size_ = n;
    // The elements follow `offset` unused ones (lower bounds are 0 or more), so that the
    // element of indexes i.. lies at origin_ + sum(stride x i) with origin_ the start of the
    // block: an index costs no subtraction and no second load.
    const auto pad = static_cast<std::size_t>(offset > 0 ? offset : 0);
    if (n > most - pad) array_memory_fault(name, std::numeric_limits<std::size_t>::max());
    // nothrow: a refusal becomes OutOfMemory here, also under allocators that abort on a throwing new.
    block_.reset(new (std::nothrow) T[n + pad > 0 ? n + pad : 1]);
    alias_ = false;
    if (!block_) array_memory_fault(name, n);
    origin_ = block_.get();
    first_ = origin_ + pad;
    fill(init);
  }

  void fill(const T& v) {
    for (std::size_t i = 0; i < size_; ++i) first_[i] = v;
  }

  template <class... I>
  T& operator()(I... idx) {
    static_assert(sizeof...(I) == R, "index count must match the rank");
    return origin_[position(idx...)];
  }
  template <class... I>
  const T& operator()(I... idx) const {
    static_assert(sizeof...(I) == R, "index count must match the rank");
    return origin_[position(idx...)];
  }

  // Takes the elements of `other` without a block of its own: the same extents, strides and
  // elements, which stay owned by `other` (a worker of a parallel day works on the main state's).
  void alias_of(Array& other) {
    block_.reset();
    name_ = other.name_;
    ext_ = other.ext_;
    stride_ = other.stride_;
    size_ = other.size_;
    origin_ = other.origin_;
    first_ = other.first_;
    alias_ = true;
  }
  // A block of its own with the extents and elements of `other`.
  void allocate_like(const Array& other) {
    allocate(other.name_, other.ext_);
    copy_from(other);
  }

  std::size_t size() const { return size_; }
  bool allocated() const { return static_cast<bool>(block_) || alias_; }
  bool is_alias() const { return alias_; }
  const char* name() const { return name_; }
  const Extent& extent(int dim) const { return ext_[dim - 1]; }
  int lower(int dim) const { return ext_[dim - 1].lo; }
  int upper(int dim) const { return ext_[dim - 1].hi; }
  int count(int dim) const { return ext_[dim - 1].size(); }

  std::span<T> all() { return {first_, size_}; }
  std::span<const T> all() const { return {first_, size_}; }
  T* data() { return first_; }
  const T* data() const { return first_; }

  // The contiguous run of the first dimension at the given outer indexes, e.g. the layers of one HRU.
  template <class... I>
  std::span<T> column(I... outer) {
    static_assert(sizeof...(I) == R - 1, "give every index but the first");
    return {&(*this)(ext_[0].lo, outer...), static_cast<std::size_t>(ext_[0].size())};
  }

  // Copies every element of an array of the same extents; other extents are a fault of the
  // program (std::logic_error), never a read past the end of either array.
  void copy_from(const Array& other) {
    for (int d = 0; d < R; ++d)
      if (ext_[d].lo != other.ext_[d].lo || ext_[d].hi != other.ext_[d].hi)
        array_copy_fault(name_, other.name_, d + 1, ext_[d], other.ext_[d]);
    for (std::size_t i = 0; i < size_; ++i) first_[i] = other.first_[i];
  }

 private:
  // The first index is the fastest, of stride 1: the day loop indexes arrays more often than it
  // does anything else, so that index is added without a multiplication.
  template <class... I>
  std::ptrdiff_t position(I... idx) const {
    const int index[R] = {static_cast<int>(idx)...};
#ifdef ZELM_BOUNDS_CHECK
    for (int d = 0; d < R; ++d)
      if (index[d] < ext_[d].lo || index[d] > ext_[d].hi)
        array_index_fault(name_, d + 1, index[d], ext_[d].lo, ext_[d].hi);
#endif
    std::ptrdiff_t p = index[0];
    for (int d = 1; d < R; ++d) p += stride_[d] * index[d];
    return p;
  }

  const char* name_ = "";
  std::array<Extent, R> ext_{};
  std::array<std::ptrdiff_t, R> stride_{};
  std::size_t size_ = 0;
  std::unique_ptr<T[]> block_;
  T* origin_ = nullptr;  // element 0 of the index arithmetic
  T* first_ = nullptr;   // the first element
  bool alias_ = false;   // the elements are another array's
};

template <class T> using Array1 = Array<T, 1>;
template <class T> using Array2 = Array<T, 2>;
template <class T> using Array3 = Array<T, 3>;
template <class T> using Array4 = Array<T, 4>;

}  // namespace zelm
