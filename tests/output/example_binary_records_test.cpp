// The binary HRU, subbasin and reach records of the example basin, read back by a reader of
// the sequential record convention of its own: one binary record per daily text record, in
// the same order, with the same identification and the values the text prints.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../support/example_basin.hpp"
#include "../support/printed_number.hpp"
#include "../support/test_directory.hpp"

namespace zelm {
namespace {

namespace fs = std::filesystem;

// The payloads of a file of sequential records: a 4-byte little-endian count, that many bytes,
// the count again.
std::vector<std::string> payloads(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto count_at = [&](std::size_t at) {
    std::uint32_t v = 0;
    for (int b = 3; b >= 0; --b) v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(b)]);
    return v;
  };
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at + 4 <= bytes.size()) {
    const std::uint32_t n = count_at(at);
    if (at + 8 + n > bytes.size()) {
      ADD_FAILURE() << file << ": a record runs past the end of the file at byte " << at;
      break;
    }
    EXPECT_EQ(count_at(at + 4 + n), n) << file << ": closing count at byte " << at;
    out.push_back(bytes.substr(at + 4, n));
    at += 8 + n;
  }
  EXPECT_EQ(at, bytes.size()) << file;
  return out;
}

std::int32_t int_at(const std::string& p, std::size_t k) {
  std::uint32_t v = 0;
  for (int b = 3; b >= 0; --b) v = (v << 8) | static_cast<unsigned char>(p.at(4 * k + static_cast<std::size_t>(b)));
  return static_cast<std::int32_t>(v);
}
float real_at(const std::string& p, std::size_t k) {
  const std::int32_t i = int_at(p, k);
  float f;
  std::memcpy(&f, &i, 4);
  return f;
}

std::vector<std::string> text_records(const fs::path& file, bool (*is_record)(const std::string&)) {
  std::vector<std::string> out;
  std::ifstream in(file);
  for (std::string l; std::getline(in, l);)
    if (is_record(l)) out.push_back(l);
  return out;
}

// One file pair: where the text record keeps its number, day and values, and how many leading
// integers the payload carries before the area.
struct Pair {
  const char* text;
  const char* binary;
  bool (*is_record)(const std::string&);
  std::size_t number_at, number_width, day_at, day_width;
  std::size_t leading_ints;  // the number and the day among them: number first, day last
  int values;
  std::size_t (*value_at)(int k);
  std::size_t width;
};

TEST(ExampleBinaryRecords, EachDailyTextRecordHasItsBinaryTwin) {
  testing::TestDirectory dir("example_binary_records");
  testing::copy_example_basin(dir.path());
  testing::set_input_value(dir.path() / "file.cio", 59, "print frequency", "1");
  testing::set_input_value(dir.path() / "file.cio", 79, "binary result files", "1");
  if (HasFatalFailure()) return;
  testing::run_example_basin(dir.path());
  if (HasFatalFailure()) return;

  const Pair pairs[] = {
      {"output.hru", "outputb.hru",
       [](const std::string& l) {
         return l.size() == 826 && l.substr(10, 9).find_first_not_of("0123456789") == std::string::npos;
       },
       4, 5, 30, 4, 5, 78,
       [](int k) -> std::size_t {
         if (k <= 66) return 44 + 10 * static_cast<std::size_t>(k - 1);
         if (k <= 68) return 705 + 11 * static_cast<std::size_t>(k - 67);
         return 726 + 10 * static_cast<std::size_t>(k - 69);
       },
       10},
      {"output.sub", "outputb.sub", [](const std::string& l) { return l.rfind("BIGSUB", 0) == 0; }, 6, 4, 20, 4, 3, 22,
       [](int k) -> std::size_t {
         if (k <= 18) return 34 + 10 * static_cast<std::size_t>(k - 1);
         return k == 19 ? 215 : 225 + 10 * static_cast<std::size_t>(k - 20);
       },
       10},
      {"output.rch", "outputb.rch", [](const std::string& l) { return l.rfind("REACH ", 0) == 0; }, 6, 4, 20, 5, 3, 45,
       [](int k) -> std::size_t { return 37 + 12 * static_cast<std::size_t>(k - 1); }, 12},
  };
  const std::size_t expected_records[] = {7 * 730, 3 * 730, 3 * 730};
  for (std::size_t f = 0; f < 3; ++f) {
    const Pair& p = pairs[f];
    SCOPED_TRACE(p.binary);
    const auto text = text_records(dir.path() / p.text, p.is_record);
    const auto binary = payloads(dir.path() / p.binary);
    EXPECT_EQ(text.size(), expected_records[f]);
    ASSERT_EQ(binary.size(), text.size());
    const std::size_t length = 4 * (p.leading_ints + 1 + static_cast<std::size_t>(p.values));
    int mismatches = 0;
    for (std::size_t r = 0; r < text.size() && mismatches < 10; ++r) {
      const std::string& t = text[r];
      const std::string& b = binary[r];
      ASSERT_EQ(b.size(), length) << "record " << r;
      const bool same_id = int_at(b, 0) == std::stoi(t.substr(p.number_at, p.number_width)) &&
                           int_at(b, p.leading_ints - 1) == std::stoi(t.substr(p.day_at, p.day_width));
      EXPECT_TRUE(same_id) << "record " << r << ": " << t.substr(0, 40);
      for (int k = 1; k <= p.values; ++k) {
        const testing::Printed v = testing::parse_printed(t.substr(p.value_at(k), p.width));
        const double x = real_at(b, p.leading_ints + static_cast<std::size_t>(k));
        if (std::abs(x - v.value) > v.half_unit * 1.0001 + 1e-6 * std::abs(x)) {
          ADD_FAILURE() << "record " << r << ", value " << k << ": binary " << x << ", text " << v.value;
          ++mismatches;
        }
      }
      if (!same_id) ++mismatches;
    }
  }
}

}  // namespace
}  // namespace zelm
