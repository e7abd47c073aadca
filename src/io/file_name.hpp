#pragma once
// File names as the inputs hold them: 13 characters, blank-padded.
#include <string_view>

#include "core/fixed_text.hpp"

namespace zelm {

using FileName = FixedText<13>;

// In place: the letters A to Z become a to z, every other character stays, and leading
// blanks move to the end. An all-blank text stays all blank.
void lowercase_left_adjust(char* text, int length);

template <std::size_t N>
void lowercase_left_adjust(FixedText<N>& text) {
  lowercase_left_adjust(text.data(), static_cast<int>(N));
}

// The 13 columns of a line from `column` on (counted from 1), as a file name: lower-cased
// and left-adjusted. A line that ends before them gives a blank name.
FileName file_name_field(std::string_view line, int column);

}  // namespace zelm
