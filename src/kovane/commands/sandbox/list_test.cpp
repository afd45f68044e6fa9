/*
 * Runs the sandbox listing against folders written under the test context's home, and checks which
 * stream gets the output and which sandbox gets the mark.
 */
#include "kovane/commands/sandbox/list.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "kovane/store/store.hpp"
#include "support/test_context.hpp"

namespace kovane::commands::sandbox {
namespace {

namespace fs = std::filesystem;

class ListTest : public ::testing::Test {
 protected:
  ListTest() { store::ensureDirStructure(test.context()); }

  void makeSandbox(const std::string& name, const std::string& distro) {
    fs::create_directories(sandboxes / name);
    // A sandbox here is a folder whose ".kovane" file names its distro. The unnamed stream closes
    // at the end of the statement, so the text is on disk before runList reads it.
    std::ofstream(sandboxes / name / ".kovane") << "distro = \"" << distro << "\"\n";
  }

  testing::TestContext test;
  // Has to stay below `test`: members are initialised in declaration order, and this one reads
  // test.paths.
  fs::path sandboxes = test.paths.home() / ".kovane" / "sandboxes";
};

TEST_F(ListTest, MarksTheRunningSandboxAmongAllInByteOrder) {
  // Made in the opposite order to the expected output: in byte order the capital "S" comes before
  // "a".
  makeSandbox("abc", "windows-sdk-7.0.0");
  makeSandbox("Sandbox1", "windows-sdk-7.0.0");
  store::writeSandboxesData(test.context(), "abc", 0);
  runList(test.context(), {});
  EXPECT_EQ(test.terminal.err(), "  Sandbox1 ( windows-sdk-7.0.0 )\n* abc ( windows-sdk-7.0.0 )\n");
  EXPECT_EQ(test.terminal.out(), "");
}

TEST_F(ListTest, TheMarkFollowsTheNameExactlyWhateverThePid) {
  makeSandbox("abc", "linux-sdk-7.0.0");
  // Differs from the folder's name only in case, and even a non-zero PID brings no mark.
  store::writeSandboxesData(test.context(), "ABC", 99);
  runList(test.context(), {});
  EXPECT_EQ(test.terminal.err(), "  abc ( linux-sdk-7.0.0 )\n");
}

TEST_F(ListTest, PrintsNothingWithoutSandboxes) {
  runList(test.context(), {});
  EXPECT_EQ(test.terminal.combined(), "");
}

TEST_F(ListTest, GivesProgramsOneArrayOnStandardOutput) {
  test.environment.set("KOVANE_CLI_OUTPUT", "json");
  runList(test.context(), {});
  // The captured output accumulates, so the next expectation starts with this "[]" line again.
  EXPECT_EQ(test.terminal.out(), "[]\n");

  makeSandbox("abc", "linux-sdk-7.0.0");
  makeSandbox("b\"q", "linux-sdk-7.1.0");
  store::writeSandboxesData(test.context(), "abc", 0);
  runList(test.context(), {});
  EXPECT_EQ(test.terminal.out(),
            "[]\n[{\"name\":\"abc\",\"distro\":\"linux-sdk-7.0.0\",\"running\":true},"
            "{\"name\":\"b\\\"q\",\"distro\":\"linux-sdk-7.1.0\",\"running\":false}]\n");
  EXPECT_EQ(test.terminal.err(), "");
}

}  // namespace
}  // namespace kovane::commands::sandbox
