#include "kovane/remote/duration.hpp"

#include <gtest/gtest.h>

namespace kovane::remote {
namespace {

TEST(FormatDuration, LeavesOutLeadingZeroUnits) {
  const std::pair<long long, const char*> cases[] = {
      {0, "0s"},        {45, "45s"},   {60, "1m0s"},       {65, "1m5s"},   {3600, "1h0m0s"},
      {3603, "1h0m3s"}, {125, "2m5s"}, {90061, "25h1m1s"}, {-65, "-1m5s"},
  };
  for (const auto& [seconds, text] : cases) EXPECT_EQ(formatDuration(std::chrono::seconds(seconds)), text);
}

}  // namespace
}  // namespace kovane::remote
