#pragma once
// A number read back from a result file, with the rounding its printed digits carry.
#include <cmath>
#include <string>

namespace zelm::testing {

// A printed number and half a unit of its last printed digit.
struct Printed {
  double value = 0.0, half_unit = 0.0;
};

// Reads an F or E field ("  12.345", " 0.123E+02").
inline Printed parse_printed(const std::string& field) {
  Printed p;
  p.value = std::stod(field);
  const std::size_t point = field.find('.');
  const std::size_t e = field.find_first_of("Ee");
  const std::size_t end = e == std::string::npos ? field.size() : e;
  const int decimals = point == std::string::npos ? 0 : static_cast<int>(end - point - 1);
  const int exponent = e == std::string::npos ? 0 : std::stoi(field.substr(e + 1));
  p.half_unit = 0.5 * std::pow(10.0, exponent - decimals);
  return p;
}

}  // namespace zelm::testing
