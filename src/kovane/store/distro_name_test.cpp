/*
 * Pins down which names carry a version and which folder entries count as distributions. Parsing
 * and formatting are tested on plain strings; isDistro needs real entries, so its test builds a
 * folder, a file and a link in a temporary directory.
 */
#include "kovane/store/distro_name.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_dir.hpp"

namespace kovane::store {
namespace {

namespace fs = std::filesystem;

TEST(DistroName, ReadsTheVersionOutOfAWholeName) {
  struct Case {
    std::string name;
    bool shortForm;
    std::string version;
  };
  // The whole name must match: a trailing space, a newline or a leading "x" gives an empty
  // version. Dots are version characters, so a long name ending in ".zip" parses as version
  // "7.0.0.zip"; callers holding an archive's file name have to drop the extension first.
  const Case cases[] = {
      {"windows-sdk-7.1.0-B1", true, "7.1.0-B1"},
      {"linux-sdk-7.0.0", true, "7.0.0"},
      {"mac-server-7.0.0_x.y", true, "7.0.0_x.y"},
      {"windows-sdk-", true, ""},
      {"solaris-sdk-7.0.0", true, ""},
      {"linux-sdk-7.0.0 ", true, ""},
      {"linux-sdk-7.0.0\n", true, ""},
      {"xlinux-sdk-7.0.0", true, ""},
      {"linux-sdk-7.0.0/..", true, ""},
      {"kovane-zolt-linux-sdk-7.0.0", true, ""},
      {"kovane-zolt-linux-sdk-7.0.0", false, "7.0.0"},
      {"kovane-zolt-windows-server-7.1.0-SNAPSHOT", false, "7.1.0-SNAPSHOT"},
      {"kovane-zolt-linux-sdk-7.0.0.zip", false, "7.0.0.zip"},
      {"linux-sdk-7.0.0", false, ""},
      {"kovane-zolt-linux-sdk-", false, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(parseDistroVersion(c.name, c.shortForm), c.version) << c.name;
}

TEST(DistroName, FormatsBothForms) {
  EXPECT_EQ(formatDistroVersion("7.0.0", "windows", true), "windows-sdk-7.0.0");
  EXPECT_EQ(formatDistroVersion("7.0.0", "windows", false), "kovane-zolt-windows-sdk-7.0.0");
  // Formatting and then parsing in the same form must give the version back.
  EXPECT_EQ(parseDistroVersion(formatDistroVersion("7.1.0-B1", "mac", false), false), "7.1.0-B1");
}

TEST(DistroName, ADistroIsAFolderWithALongName) {
  testing::TempDir root;
  fs::create_directory(root.path() / "kovane-zolt-linux-sdk-7.0.0");
  fs::create_directory(root.path() / "linux-sdk-7.0.0");
  // This name is valid, so only the entry's type can make isDistro refuse it.
  std::ofstream(root.path() / "kovane-zolt-linux-sdk-7.0.1") << "a file";
  // The link points at a real distribution folder, so following it would wrongly give true.
  fs::create_directory_symlink(root.path() / "kovane-zolt-linux-sdk-7.0.0",
                               root.path() / "kovane-zolt-linux-sdk-7.0.2");
  struct Case {
    std::string name;
    bool distro;
  };
  const Case cases[] = {{"kovane-zolt-linux-sdk-7.0.0", true},
                        {"linux-sdk-7.0.0", false},
                        {"kovane-zolt-linux-sdk-7.0.1", false},
                        {"kovane-zolt-linux-sdk-7.0.2", false}};
  for (const auto& c : cases)
    EXPECT_EQ(isDistro(fs::directory_entry(root.path() / c.name)), c.distro) << c.name;
}

}  // namespace
}  // namespace kovane::store
