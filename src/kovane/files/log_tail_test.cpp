/*
 * Checks lastLines against texts chosen around its block size and the final line end, then takes
 * one LogFollower through growth, a cut, and a move aside with a new log in its place. The
 * follower's steps build on each other, since each leaves the offset the next one starts from.
 */
#include "kovane/files/log_tail.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/file_text.hpp"
#include "support/temp_dir.hpp"

namespace kovane::files {
namespace {

TEST(LastLines, TakesTheLastLinesWhereverTheBlocksOfReadingEnd) {
  // Lines long enough that a line end falls on each side of the 64 KiB block's edge.
  std::string longLine(70 * 1024, 'x');
  struct Case {
    std::string what;
    std::string text;
    std::size_t count;
    std::string last;
  };
  // In the case across a block's edge the text has 71680 + 5 = 71685 bytes: the first read takes
  // the last 65536, the second the remaining 6149. Only one line end separates lines there, so the
  // search reaches the file's start and the whole text is returned.
  const Case cases[] = {
      {"an empty file", "", 20, ""},
      {"fewer lines than asked", "a\nb\n", 20, "a\nb\n"},
      {"exactly as many", "a\nb\n", 2, "a\nb\n"},
      {"more lines than asked", "a\nb\nc\n", 2, "b\nc\n"},
      {"a last line without its end", "a\nb\nc", 2, "b\nc"},
      {"empty lines count", "a\n\n\n", 2, "\n\n"},
      {"none asked", "a\nb\n", 0, ""},
      {"one line longer than a block", "first\n" + longLine + "\n", 1, longLine + "\n"},
      {"lines across a block's edge", longLine + "\nend\n", 2, longLine + "\nend\n"},
      {"a line end right at the edge",
       std::string(64 * 1024 - 1, 'y') + "\n" + std::string(64 * 1024, 'z') + "\n", 1,
       std::string(64 * 1024, 'z') + "\n"},
  };
  testing::TempDir folder;
  for (const Case& c : cases) {
    testing::writeText(folder.path() / "log", c.text);
    std::string error;
    EXPECT_EQ(lastLines(folder.path() / "log", c.count, error), c.last) << c.what;
    EXPECT_EQ(error, "") << c.what;
  }
}

TEST(LastLines, AMissingFileSaysWhy) {
  testing::TempDir folder;
  std::string error;
  EXPECT_EQ(lastLines(folder.path() / "none", 5, error), "");
  EXPECT_EQ(error, "open " + (folder.path() / "none").string() + ": No such file or directory");
}

TEST(LogFollower, HandsOverWhatIsAddedAlsoAfterACutOrANewLog) {
  using namespace std::chrono_literals;
  testing::TempDir folder;
  const auto log = folder.path() / "console.log";
  testing::writeText(log, "shown already\n");
  std::string error;
  // 14 is the length of the text already written, its line end included, so following starts at
  // the end of the file.
  auto follower = LogFollower::open(log, 14, error);
  ASSERT_TRUE(follower) << error;
  EXPECT_EQ(follower->readAdded(0ms), "") << "nothing added";
  auto append = [&](const std::string& text) {
    std::ofstream file(log, std::ios::app);
    file << text;
  };
  append("one\n");
  EXPECT_EQ(follower->readAdded(1000ms), "one\n");
  // The offset stands at 18 (14 + 4) and the file now has 4 bytes.
  testing::writeText(log, "cut\n");  // shorter than what was read: read again from the start
  EXPECT_EQ(follower->readAdded(1000ms), "cut\n");
  append("last of the old\n");
  std::filesystem::rename(log, folder.path() / "console.log.1");
  testing::writeText(log, "new start\n");
  std::string added;
  // How many calls it takes is left open; the comparison afterwards still demands both texts once
  // and in order.
  for (int turn = 0; turn < 10 && added.find("new start") == std::string::npos; ++turn) {
    added += follower->readAdded(100ms);
  }
  EXPECT_EQ(added, "last of the old\nnew start\n");
  // The folder exists, so the watch succeeds and the error comes from opening the file.
  EXPECT_FALSE(LogFollower::open(folder.path() / "none", 0, error));
  EXPECT_EQ(error, "open " + (folder.path() / "none").string() + ": No such file or directory");
}

}  // namespace
}  // namespace kovane::files
