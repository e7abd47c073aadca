// zelm: runs the basin described by "file.cio" in the current directory.
#include <memory>

#include "run/main_program.hpp"
#include "state/state.hpp"

int main() {
  auto state = std::make_unique<zelm::State>();
  return zelm::run_program(*state);
}
