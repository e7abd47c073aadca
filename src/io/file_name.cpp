/*
 * Cuts fixed-width names out of input lines and brings names differing only in case or leading
 * blanks to one form.
 */
#include "io/file_name.hpp"

namespace zelm {

void lowercase_left_adjust(char* text, int length) {
  for (int i = 0; i < length; ++i)
    if (text[i] >= 'A' && text[i] <= 'Z') text[i] = static_cast<char>(text[i] - 'A' + 'a');
  int lead = 0;
  while (lead < length && text[lead] == ' ') ++lead;
  if (lead == 0 || lead == length) return;
  // Ascending order reads each character before it is overwritten; with lead 2, the last 2 places
  // are then blanked.
  for (int i = lead; i < length; ++i) text[i - lead] = text[i];
  for (int i = length - lead; i < length; ++i) text[i] = ' ';
}

FileName file_name_field(std::string_view line, int column) {
  std::string_view field;
  const auto start = static_cast<std::size_t>(column - 1);
  if (start < line.size()) field = line.substr(start, FileName::size());
  FileName name(field);
  lowercase_left_adjust(name);
  return name;
}

}  // namespace zelm
