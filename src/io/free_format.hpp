#pragma once
// Free-format value lines: the first value of a line, ending at a blank, a comma or a
// slash, the rest of the line ignored. A line of blanks holds no value: the value is
// taken from the next line that holds one. A list continues onto the following lines.
#include <span>
#include <string>
#include <string_view>

#include "io/text_input.hpp"

namespace zelm {

// What the end of the file means for a read: a mandatory line is an input error,
// an optional one leaves the value as it stands.
enum class Need { mandatory, optional };

// Reads one value. Returns false only when an optional read meets the end of the file.
// A value that is not a number of the kind asked for is an input error naming it.
bool read_free(TextInput& in, int& value, Need need = Need::mandatory);
bool read_free(TextInput& in, float& value, Need need = Need::mandatory);
bool read_free(TextInput& in, double& value, Need need = Need::mandatory);
// A text value: a token, or a quoted text.
bool read_free(TextInput& in, std::string& value, Need need = Need::mandatory);

// Lenient forms for files that never stop a run: a value that is not a number of the kind
// asked for reads as 0, and the end of the file leaves the value as it stands (false).
bool read_free_or_zero(TextInput& in, int& value);
bool read_free_or_zero(TextInput& in, float& value);
bool read_free_list_or_zero(TextInput& in, std::span<int> values);
bool read_free_list_or_zero(TextInput& in, std::span<float> values);

// Reads values.size() values, on as many lines as they take. A slash ends the list
// early and an empty field between commas leaves its value; both keep what stood before.
// A repeated number "r*c" stands for r values c ("r*" for r empty fields).
// Returns false when an optional read meets the end of the file before the first value.
bool read_free_list(TextInput& in, std::span<int> values, Need need = Need::mandatory);
bool read_free_list(TextInput& in, std::span<float> values, Need need = Need::mandatory);

// Reads one record of ints.size() integers followed by reals.size() reals as one list
// from the next line on, as read_free_list does. Returns false when the file ends before
// the first value; an end inside the record is the end-of-file error. `first_line`, when
// given, receives the number of the line that holds the first value.
bool read_free_record(TextInput& in, std::span<int> ints, std::span<float> reals, int* first_line = nullptr);

// Number parsing shared by the free-format and fixed-column readers. A real may carry a
// sign, a point, and an exponent with E or D ("1.0D-3") or without a letter ("1.0-3").
// A float is read directly (rounded once, not through a double).
// A value beyond the type's range is unreadable.
bool parse_integer(std::string_view token, int& value);
bool parse_real(std::string_view token, double& value);
bool parse_real(std::string_view token, float& value);

// Free-format values of a line already read (a line of the pre-pass, say).
// Returns false when the line holds no value.
bool first_value_token(std::string_view line, std::string_view& token);

}  // namespace zelm
