/*
 * Checks copy_from on a two-dimensional Array from both sides. Equal bounds bring the elements
 * across, while differing bounds must throw a std::logic_error and leave the target as it was.
 * Source and target start from different fill values, so a copied element can be told from an
 * untouched one.
 */
#include "state/array.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace zelm {
namespace {

TEST(ArrayCopy, CopiesEveryElementBetweenEqualExtents) {
  Array<float, 2> from, to;
  from.allocate("from", {Extent(2), Extent{0, 2}}, 0.0f);
  to.allocate("to", {Extent(2), Extent{0, 2}}, -1.0f);
  // The values are distinct, such as 12 at (2, 1), so mixed-up indices show, and none equals the
  // target's fill of -1.
  for (int j = 0; j <= 2; ++j)
    for (int i = 1; i <= 2; ++i) from(i, j) = static_cast<float>(10 * j + i);
  to.copy_from(from);
  for (int j = 0; j <= 2; ++j)
    for (int i = 1; i <= 2; ++i) EXPECT_EQ(to(i, j), 10 * j + i) << i << "," << j;
}

TEST(ArrayCopy, OtherExtentsAreAFaultNamingBothArraysAndTheDimension) {
  const struct {
    const char* what;
    Extent first, second;  // of the source; the target is 3 x 1..4
    const char* names;     // in the message
  } cases[] = {
      {"a larger source", Extent(3), Extent(5), "dimension 2 1..5 to 1..4"},
      {"a smaller source", Extent(2), Extent(4), "dimension 1 1..2 to 1..3"},
      {"the same size, another lower bound", Extent(3), Extent{0, 3}, "dimension 2 0..3 to 1..4"},
      {"an empty source", Extent(0), Extent(4), "dimension 1 1..0 to 1..3"},
  };
  // In the third row both arrays hold 3 x 4 = 12 elements, so a comparison of sizes alone would
  // let it through.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Array<int, 2> from, to;
    from.allocate("sol_no3_saved", {c.first, c.second}, 7);
    to.allocate("sol_no3", {Extent(3), Extent(4)}, 1);
    try {
      to.copy_from(from);
      ADD_FAILURE() << "no error";
    } catch (const std::logic_error& e) {
      const std::string m = e.what();
      EXPECT_NE(m.find("sol_no3_saved to sol_no3"), std::string::npos) << m;
      EXPECT_NE(m.find(c.names), std::string::npos) << m;
    }
    for (int x : to.all()) EXPECT_EQ(x, 1);  // nothing copied
  }
}

}  // namespace
}  // namespace zelm
