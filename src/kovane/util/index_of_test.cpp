/*
 * Checks IndexOf against a table of lists: abb holds "b" twice, so the expected 1 shows that the
 * first match wins, and "B" gives -1 because case counts.
 */
#include "kovane/util/index_of.hpp"

#include <gtest/gtest.h>

namespace kovane::util {
namespace {

TEST(IndexOf, FindsTheFirstExactMatch) {
  const std::vector<std::string> abb{"a", "b", "b"};
  struct Case {
    std::string text;
    std::vector<std::string> list;
    std::ptrdiff_t index;
  };
  const Case cases[] = {
      {"b", abb, 1}, {"a", abb, 0}, {"c", abb, -1}, {"B", abb, -1},
      {"", abb, -1}, {"a", {}, -1}, {"", {""}, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(IndexOf(c.text, c.list), c.index) << c.text;
}

}  // namespace
}  // namespace kovane::util
