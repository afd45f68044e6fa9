/*
 * Checks the lookup against real files in two folders, where the first holds only unusable
 * matches, so a hit must come from the second.
 */
#include "kovane/platform/program_path.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/file_text.hpp"
#include "support/temp_dir.hpp"

namespace kovane::platform {
namespace {

TEST(ProgramPathTest, FindsTheFirstExecutableFileOnThePath) {
  testing::TempDir first, second;
  testing::writeText(first.path() / "tool", "");              // not executable
  std::filesystem::create_directory(first.path() / "other");  // a folder
  testing::writeText(second.path() / "tool", "");
  ::chmod((second.path() / "tool").c_str(), 0755);
  testing::writeText(second.path() / "other", "");
  ::chmod((second.path() / "other").c_str(), 0755);
  // The double colon makes an empty entry, so the current folder is searched between the two. The
  // expectations hold as long as it has no executable "tool", "other" or "missing".
  const std::string path = first.path().string() + "::" + second.path().string();

  EXPECT_EQ(findProgram("tool", path), second.path() / "tool");
  EXPECT_EQ(findProgram("other", path), second.path() / "other");
  EXPECT_EQ(findProgram("missing", path), std::filesystem::path());
  EXPECT_EQ(findProgram("tool", ""), std::filesystem::path());
  EXPECT_EQ(findProgram("", path), std::filesystem::path());
  EXPECT_EQ(findProgram("./tool", path), std::filesystem::path("./tool"));  // a path is not looked up
  EXPECT_EQ(findProgram("/no/such/tool", path), std::filesystem::path("/no/such/tool"));
}

}  // namespace
}  // namespace kovane::platform
