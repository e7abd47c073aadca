#pragma once
// Fixed-column fields of one line, read left to right as a layout gives them:
// Iw, Fw.d, Aw, nX and Tn. A blank field, and a field beyond the end of the line, reads as 0.
#include <string_view>

#include "io/text_input.hpp"

namespace zelm {

class FixedFields {
 public:
  // `in` names the file and line in an error; `line` is the line read from it.
  FixedFields(const TextInput& in, std::string_view line) : in_(&in), line_(line) {}

  void skip(int n) { col_ += n; }    // nX
  void tab(int column) { col_ = column; }  // Tn
  int column() const { return col_; }

  // Unreadable numbers are input errors that name the field's text.
  int I(int width);
  float F(int width, int decimals);
  double D(int width, int decimals);
  // The field's text, cut at the end of the line (no padding added).
  std::string_view A(int width);

  // The same, but an unreadable number gives false and leaves the value.
  bool try_I(int width, int& value);
  bool try_F(int width, int decimals, float& value);

 private:
  std::string_view take(int width);
  const TextInput* in_;
  std::string_view line_;
  int col_ = 1;
};

// A field's text as a number: blanks are ignored (an all-blank field is 0), and digits
// without a decimal point carry `decimals` implied decimals ("500" with 3 reads 0.5).
bool parse_fixed_real(std::string_view field, int decimals, double& value);
bool parse_fixed_real(std::string_view field, int decimals, float& value);
bool parse_fixed_integer(std::string_view field, int& value);

}  // namespace zelm
