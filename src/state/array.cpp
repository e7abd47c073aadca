#include "state/array.hpp"

#include <cstdio>
#include <cstdlib>

#include "io/errors.hpp"

namespace zelm {

void array_index_fault(const char* name, int dim, int index, int lo, int hi) {
  std::fprintf(stderr, "zelm: index %d of dimension %d of array %s lies outside %d..%d\n", index,
               dim, name, lo, hi);
  std::abort();
}

void array_memory_fault(const char* name, std::size_t elements) {
  throw OutOfMemory(std::string(name) + " (" + std::to_string(elements) + " elements)");
}

}  // namespace zelm
