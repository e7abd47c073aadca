// zelm: runs the basin described by "file.cio" in the current directory.
#include <cstdio>
#include <memory>
#include <new>

#include "io/messages.hpp"
#include "run/main_program.hpp"
#include "state/state.hpp"

int main() {
  std::unique_ptr<zelm::State> state;
  try {
    state = std::make_unique<zelm::State>();
  } catch (const std::bad_alloc&) {
    // run_program reports everything after this point; the store itself must exist first.
    std::puts(zelm::msg::out_of_memory);
    return 1;
  }
  return zelm::run_program(*state);
}
