#pragma once
// The small state stores the tests build: one of everything unless a test asks for more.
#include <filesystem>
#include <memory>

#include "state/allocation.hpp"
#include "state/model_dimensions.hpp"
#include "state/state.hpp"

namespace zelm::testing {

// One of everything unless a test asks for more.
inline ModelDimensions unit_dimensions() { return smallest_dimensions(); }

// A store with every array created for `d`.
inline std::unique_ptr<State> allocated_store(const ModelDimensions& d) {
  auto s = std::make_unique<State>();
  s->dim = d;
  allocate_model_arrays(*s);
  return s;
}

// The same, its files found in `run_dir` and its console kept for the test to read.
inline std::unique_ptr<State> allocated_store(const ModelDimensions& d,
                                             const std::filesystem::path& run_dir) {
  auto s = allocated_store(d);
  s->files.set_directory(run_dir.string());
  s->files.capture_console();
  return s;
}

}  // namespace zelm::testing
