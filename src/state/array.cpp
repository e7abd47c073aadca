/*
 * Reports the faults of the array template without returning: a bad index aborts the process, the
 * other two throw.
 */
#include "state/array.hpp"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "io/errors.hpp"
#include "io/messages.hpp"

namespace zelm {

// Array::position calls this only under ZELM_BOUNDS_CHECK; `dim` counts from 1.
void array_index_fault(const char* name, int dim, int index, int lo, int hi) {
  std::fprintf(stderr, "zelm: index %d of dimension %d of array %s lies outside %d..%d\n", index,
               dim, name, lo, hi);
  std::abort();
}

// When the size in bytes would overflow, `elements` is the largest size_t, not the real count.
void array_memory_fault(const char* name, std::size_t elements) {
  throw OutOfMemory(std::string(name) + " (" + std::to_string(elements) + " elements)");
}

void array_copy_fault(const char* to, const char* from, int dim, const Extent& to_ext, const Extent& from_ext) {
  throw std::logic_error(std::string(msg::copy_extents_differ) + " " + from + " to " + to + ", dimension " +
                         std::to_string(dim) + " " + std::to_string(from_ext.lo) + ".." +
                         std::to_string(from_ext.hi) + " to " + std::to_string(to_ext.lo) + ".." +
                         std::to_string(to_ext.hi));
}

}  // namespace zelm
