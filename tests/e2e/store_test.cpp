/*
 * Runs the built binary in homes of its own and looks at what it leaves on disk. Even commands
 * that need no store create its folders on the way, so a failure there ends them all before they
 * print anything.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "support/binary_runner.hpp"

namespace kovane::testing {
namespace {

namespace fs = std::filesystem;

TEST(Store, AnyCommandLeavesBothFoldersInAFreshHome) {
  const std::vector<std::vector<std::string>> commands = {{"--help"}, {"--version"}, {"sandbox", "list"}};
  for (const auto& command : commands) {
    BinaryRunner runner;
    RunResult result = runner.run(command);
    EXPECT_EQ(result.status, 0) << command[0] << result.err;
    EXPECT_TRUE(fs::is_directory(runner.home() / ".kovane" / "distributions")) << command[0];
    EXPECT_TRUE(fs::is_directory(runner.home() / ".kovane" / "sandboxes")) << command[0];
  }
}

TEST(Store, FoldersThatCannotBeCreatedEndEveryCommand) {
  BinaryRunner runner;
  // The link points at a name that does not exist, so the folder looks absent while mkdir finds
  // the name taken and reports "File exists".
  fs::create_symlink(runner.home() / "nowhere", runner.home() / ".kovane");
  RunResult result = runner.run({"--help"});
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err,
            "Could not create dir:  mkdir " + (runner.home() / ".kovane").string() + ": File exists\n");
  EXPECT_EQ(result.status, 1);
}

TEST(Store, ADamagedRunningRecordEndsTheCommandAndIsKept) {
  BinaryRunner runner;
  // A first run creates the sandboxes folder that the record below is written into.
  runner.run({"--version"});
  fs::path record = runner.home() / ".kovane" / "sandboxes" / ".kovane";
  // The unnamed stream is closed at the end of this statement, so the whole text is on disk before
  // the next run reads it.
  std::ofstream(record) << "running = \"unterminated\nPID = 1\n";
  RunResult result = runner.run({"sandbox", "list"});
  EXPECT_TRUE(result.err.starts_with("Could not parse toml file:  " + record.string() + ": ")) << result.err;
  EXPECT_EQ(result.status, 1);
  std::ifstream in(record);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "running = \"unterminated\nPID = 1\n");
}

}  // namespace
}  // namespace kovane::testing
