#include "kovane/files/log_tail.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/file_text.hpp"
#include "support/temp_dir.hpp"

namespace kovane::files {
namespace {

TEST(lastLines, TakesTheLastLinesWhereverTheBlocksOfReadingEnd) {
  // Lines long enough that a line end falls on each side of the 64 KiB block's edge.
  std::string longLine(70 * 1024, 'x');
  struct Case {
    std::string what;
    std::string text;
    std::size_t count;
    std::string last;
  };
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

TEST(lastLines, AMissingFileSaysWhy) {
  testing::TempDir folder;
  std::string error;
  EXPECT_EQ(lastLines(folder.path() / "none", 5, error), "");
  EXPECT_EQ(error, "open " + (folder.path() / "none").string() + ": No such file or directory");
}

}  // namespace
}  // namespace kovane::files
