/*
 * Checks the overload that takes a process list, on made-up lists, so the machine's real processes
 * play no part. Whole vectors are compared, so order counts too.
 */
#include "kovane/platform/process_list.hpp"

#include <gtest/gtest.h>

namespace kovane::platform {
namespace {

TEST(Getppids, WalksTheTreeGenerationByGenerationEachIdOnce) {
  struct Case {
    const char* what;
    std::uint32_t root;
    std::vector<ProcessInfo> processes;
    std::vector<std::uint32_t> expected;
  };
  // In the first row 10 adds 20 and 21, then 20 adds 30 and 21 adds 31, although 30 is listed
  // first.
  const std::vector<Case> cases = {
      {"root, children in list order, then grandchildren",
       10,
       {{"gc", 30, 20}, {"c1", 20, 10}, {"other", 40, 1}, {"c2", 21, 10}, {"gc2", 31, 21}},
       {10, 20, 21, 30, 31}},
      {"a root that has ended still leads to its children", 99, {{"orphan", 50, 99}}, {99, 50}},
      {"two processes naming each other as parent", 5, {{"a", 5, 6}, {"b", 6, 5}}, {5, 6}},
      {"a process naming itself as parent", 7, {{"self", 7, 7}, {"child", 8, 7}}, {7, 8}},
      {"no descendants", 3, {{"x", 4, 1}}, {3}},
  };
  for (const Case& c : cases) EXPECT_EQ(Getppids(c.root, c.processes), c.expected) << c.what;
}

}  // namespace
}  // namespace kovane::platform
