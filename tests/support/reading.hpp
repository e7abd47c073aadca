#pragma once
// Running a reader on a text held in memory, and catching the input error a call raises.
#include <string>

#include "io/errors.hpp"
#include "io/file_table.hpp"
#include "state/state.hpp"

namespace zelm::testing {

// Opens `text` in memory under the role and runs the reader on it.
inline void read_text(State& s, FileRole role, void (*reader)(State&), const std::string& text,
                      const char* name = "test.dat") {
  s.files.open_text_input(role, 0, name, text);
  reader(s);
}

// The input error a call raises, or an error on line -1 when it raises none.
template <class F>
InputError input_error_of(F&& call) {
  try {
    call();
  } catch (const InputError& e) {
    return e;
  }
  return InputError("", -1, "no error");
}

}  // namespace zelm::testing
