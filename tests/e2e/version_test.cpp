/*
 * Runs the binary with both spellings of the version flag and expects the same single line on
 * standard output, nothing on standard error and status 0.
 */
#include <gtest/gtest.h>

#include "support/binary_runner.hpp"

namespace kovane::testing {
namespace {

TEST(Version, PrintsDisplayNameAndVersionOnStandardOutput) {
  BinaryRunner runner;
  for (const char* flag : {"--version", "-v"}) {
    RunResult result = runner.run({flag});
    EXPECT_EQ(result.out, "Kovane CLI version 1.0.4\n") << flag;
    EXPECT_EQ(result.err, "") << flag;
    EXPECT_EQ(result.status, 0) << flag;
  }
}

}  // namespace
}  // namespace kovane::testing
