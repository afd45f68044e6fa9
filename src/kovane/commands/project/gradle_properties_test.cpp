#include "kovane/commands/project/gradle_properties.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/fatal_text.hpp"
#include "support/file_size_limit.hpp"
#include "support/file_text.hpp"
#include "support/folder_entries.hpp"
#include "support/test_context.hpp"

namespace kovane::commands::project {
namespace {

namespace fs = std::filesystem;

class GradlePropertiesTest : public ::testing::Test {
 protected:
  void rewrite() { processGradleProperties(test.context(), path, "com.kovane.app.mytest", "1.0.0-SNAPSHOT"); }

  std::vector<std::string> entries() const { return testing::entriesOf(folder); }

  testing::TestContext test;
  // Initialised from test, and path from folder, so the three members must stay declared in this
  // order.
  fs::path folder = test.paths.currentFolder();
  fs::path path = folder / "gradle.properties";
};

TEST_F(GradlePropertiesTest, RewritesTheFileLineByLine) {
  struct Case {
    std::string before, after;
  };
  // The rows cover CRLF turned into LF, a last line without a line end that gains one, a key that
  // occurs twice and is replaced both times, a lone carriage return at the end, blank lines and an
  // empty file.
  const Case cases[] = {
      {"version = 0.1\n# version here\nappNameSuffix = x\n",
       "version = 1.0.0-SNAPSHOT\n# version here\nappNameSuffix = x\n"},
      {"group = a\r\nother = b\r\n", "group = com.kovane.app\nother = b\n"},
      {"other = b\nappName = x", "other = b\nappName = com.kovane.app.mytest\n"},
      {"version=1\nversion=2\n\n", "version=1.0.0-SNAPSHOT\nversion=1.0.0-SNAPSHOT\n\n"},
      {"a = b\r", "a = b\n"},
      {"\n\n", "\n\n"},
      {"", ""},
  };
  for (const auto& c : cases) {
    testing::writeText(path, c.before);
    rewrite();
    EXPECT_EQ(testing::readText(path), c.after) << c.before;
  }
  EXPECT_EQ(entries(), std::vector<std::string>{"gradle.properties"});
  EXPECT_EQ(test.terminal.combined(), "");
}

TEST_F(GradlePropertiesTest, KeepsThePermissionBitsWhateverTheUmask) {
  testing::writeText(path, "version = 0\n");
  ::chmod(path.c_str(), 0604);
  ::mode_t old = ::umask(077);
  // Under umask 077 a file created with mode 0604 would end up as 0600, so the bits survive only
  // if they are set after creation.
  rewrite();
  ::umask(old);
  EXPECT_EQ(testing::readText(path), "version = 1.0.0-SNAPSHOT\n");
  EXPECT_EQ(fs::status(path).permissions(), fs::perms(0604));
}

TEST_F(GradlePropertiesTest, ALinkBecomesARegularFileAndItsTargetStaysAsItWas) {
  testing::TempDir elsewhere;
  fs::path target = elsewhere.path() / "user.properties";
  testing::writeText(target, "version = 0\nsecret = kept\n");
  // Opening the path follows the link, so the new text comes from the target while the replacement
  // takes the link's own place.
  fs::create_symlink(target, path);
  rewrite();
  EXPECT_FALSE(fs::is_symlink(fs::symlink_status(path)));
  EXPECT_EQ(testing::readText(path), "version = 1.0.0-SNAPSHOT\nsecret = kept\n");
  EXPECT_EQ(testing::readText(target), "version = 0\nsecret = kept\n");
}

TEST_F(GradlePropertiesTest, NothingHappensWhenTheFileCannotBeRewritten) {
  // Opening does not create a missing file, so the path must still be absent afterwards.
  rewrite();  // no file
  EXPECT_FALSE(fs::exists(path));

  // A directory cannot be opened for writing, so the rewrite stops at the open.
  fs::create_directory(path);  // not a file
  rewrite();
  EXPECT_TRUE(fs::is_directory(path));
  fs::remove(path);

  fs::create_symlink(folder / "missing", path);  // a dangling link
  rewrite();
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(path)));
  EXPECT_EQ(test.terminal.combined(), "");
}

TEST_F(GradlePropertiesTest, ALineLongerThanTheLimitLeavesTheFileUnchanged) {
  const std::string atLimit(maxGradleLineLength, 'x');
  // The second line is 65536 bytes plus a carriage return, the most the raw check lets through.
  // The fourth has the same length but ends with the file, which exercises the check after the
  // loop.
  testing::writeText(path, "version = 0\n" + atLimit + "\r\nversion = 1\n" + atLimit);
  rewrite();
  EXPECT_EQ(testing::readText(path),
            "version = 1.0.0-SNAPSHOT\n" + atLimit + "\nversion = 1.0.0-SNAPSHOT\n" + atLimit + "\n");
  EXPECT_EQ(test.terminal.combined(), "");

  for (const std::string& tail : {std::string("\n"), std::string("")}) {
    const std::string before = "version = 0\n" + atLimit + "x" + tail + "version = 1\n";
    testing::writeText(path, before);
    rewrite();
    EXPECT_EQ(testing::readText(path), before);
  }
  // Here the overlong line ends with the file, so only the check after the read loop can catch it.
  const std::string lastLine = "version = 0\n" + atLimit + "x";
  testing::writeText(path, lastLine);
  rewrite();
  EXPECT_EQ(testing::readText(path), lastLine);
  const std::string warning = "Error reading gradle.properties file " + path.string() +
                              ": line 2 is longer than 65536 bytes; the file is left unchanged\n";
  // One warning for each of the three overlong files.
  EXPECT_EQ(test.terminal.err(), warning + warning + warning);
  EXPECT_EQ(entries(), std::vector<std::string>{"gradle.properties"});
}

// A full disk stand-in: a file-size limit makes the write fail part way.
TEST_F(GradlePropertiesTest, AFailedWriteEndsTheProcessAndLeavesTheOldFileWhole) {
  const std::string before = "version = 0\n" + std::string(20000, '#') + "\n";
  testing::writeText(path, before);
  std::string text;
  {
    testing::FileSizeLimit limit(5000);
    text = testing::fatalText([&] { rewrite(); });
  }

  EXPECT_EQ(text, "Error writing to gradle.properties file write " + path.string() + ": File too large\n");
  EXPECT_EQ(testing::readText(path), before);
  EXPECT_EQ(entries(), std::vector<std::string>{"gradle.properties"});
}

}  // namespace
}  // namespace kovane::commands::project
