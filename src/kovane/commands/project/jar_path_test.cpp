/*
 * Checks which entry of build/libs is chosen and how the process ends when there is none. The
 * folders are real ones below the test context's current folder, and the expected paths are
 * relative.
 */
#include "kovane/commands/project/jar_path.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/expect_exit.hpp"
#include "support/fatal_text.hpp"
#include "support/file_text.hpp"
#include "support/test_context.hpp"

namespace kovane::commands::project {
namespace {

namespace fs = std::filesystem;

TEST(JarPathTest, TakesTheFirstArchiveByName) {
  struct Case {
    std::vector<std::string> files;
    std::vector<std::string> folders;
    std::string expected;
  };
  // The rows list files out of order on purpose, so the result cannot come from creation order.
  // "a.jar.sha1" sorts before "b.jar" but its extension is ".sha1".
  const Case cases[] = {
      {{"app-2.jar", "app-1.jar"}, {}, "build/libs/app-1.jar"},
      {{"b.jar", "a.txt", "a.jar.sha1"}, {}, "build/libs/b.jar"},
      {{"z.jar"}, {"a.jar"}, "build/libs/a.jar"},    // folders are not skipped
      {{"Z.jar", "a.jar"}, {}, "build/libs/Z.jar"},  // byte order: capitals first
      {{".jar", "b.jar"}, {}, "build/libs/.jar"},
      {{"A.JAR", "b.Jar", "c.jar"}, {}, "build/libs/c.jar"},
  };
  for (const auto& c : cases) {
    // A new context for each row, so archives of an earlier row cannot be picked.
    testing::TestContext test;
    fs::path libs = test.paths.currentFolder() / "build" / "libs";
    fs::create_directories(libs);
    for (const auto& name : c.files) testing::writeText(libs / name, "");
    for (const auto& name : c.folders) fs::create_directory(libs / name);
    EXPECT_EQ(findJarPath(test.context()), fs::path(c.expected)) << c.expected;
  }
}

TEST(JarPathTest, NoArchiveEndsTheProcess) {
  testing::TestContext test;
  // The folder does not exist yet, and the message names it by its relative path.
  EXPECT_EQ(testing::fatalText([&] { findJarPath(test.context()); }),
            "Could not read 'build/libs' folder open build/libs: No such file or directory\n");

  fs::path libs = test.paths.currentFolder() / "build" / "libs";
  fs::create_directories(libs);
  // Both names come close, one in capitals and one with a further extension, so the folder can be
  // read but holds no match.
  testing::writeText(libs / "APP.JAR", "");
  testing::writeText(libs / "app.jar.bak", "");
  EXPECT_EQ(testing::fatalText([&] { findJarPath(test.context()); }), "Could not find file to install\n");
}

}  // namespace
}  // namespace kovane::commands::project
