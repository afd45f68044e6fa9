/*
 * Checks how the input of `app install` is judged and completed. The assess functions are called
 * directly with a value and an attempt number, where an empty text means accepted.
 * ensureURLOrFileFlag runs against a test context, whose error output shows whether a question was
 * asked.
 */
#include "kovane/commands/app/install.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_dir.hpp"
#include "support/test_context.hpp"

namespace kovane::commands::app {
namespace {

TEST(InstallInput, TheChoiceIsOneLetterWithoutBlanks) {
  const std::string again = "Please type [u] for URL or [f] for file:  ";
  EXPECT_EQ(assessURLOrFile("", 0), "Must provide either URL [u] or file [f] option: ");
  EXPECT_EQ(assessURLOrFile("", 1), again);
  // Blanks around the letter are not trimmed, and a word that merely starts with the right letter
  // does not count.
  for (const char* refused : {"x", " u", "f ", "url", "file", "uf"})
    EXPECT_EQ(assessURLOrFile(refused, 1), again);
  for (const char* accepted : {"u", "U", "f", "F"}) EXPECT_EQ(assessURLOrFile(accepted, 1), "") << accepted;
}

TEST(InstallInput, AFileMustExistRelativeToTheCurrentFolder) {
  testing::TempDir folder;
  // The unnamed stream is destroyed at the end of this statement, so the file is written and
  // closed before the checks.
  std::ofstream(folder.path() / "app.jar") << "jar";
  EXPECT_EQ(assessFile("", 0, folder.path()), "Enter path to file: ");
  EXPECT_EQ(assessFile(" ", 1, folder.path()), "Path to file can not be empty: ");
  EXPECT_EQ(assessFile("app.jar", 0, folder.path()), "");
  // An absolute path does not use the current folder, so one that does not exist makes no
  // difference.
  EXPECT_EQ(assessFile((folder.path() / "app.jar").string(), 0, "/nonexistent"), "");
  EXPECT_EQ(assessFile(".", 0, folder.path()), "");  // a folder passes the test; reading it fails later
  EXPECT_EQ(assessFile("other.jar", 2, folder.path()), "File 'other.jar' does not exist: ");
  // A leading blank counts as part of the file name here; trimming happens only in
  // ensureURLOrFileFlag.
  EXPECT_EQ(assessFile(" app.jar", 0, folder.path()), "File ' app.jar' does not exist: ");
}

TEST(InstallInput, AUrlMustBeAbsoluteOrAnAbsolutePath) {
  EXPECT_EQ(assessURL("", 0), "Enter URL: ");
  EXPECT_EQ(assessURL("\t", 3), "URL can not be empty: ");
  // The last one passes without a scheme because it is an absolute path. "example.com/app.jar"
  // below has neither a scheme nor a leading slash.
  for (const char* accepted : {"http://example.com/app.jar", "https://h:8080/a?b=c", "/apps/app.jar"})
    EXPECT_EQ(assessURL(accepted, 0), "") << accepted;
  for (const char* refused : {"app.jar", "example.com/app.jar", "not a url"})
    EXPECT_EQ(assessURL(refused, 1), std::string("URL '") + refused + "' is not valid: ") << refused;
}

TEST(InstallInput, ExactlyOneGivenFlagIsTakenTrimmedWithoutAQuestion) {
  testing::TestContext test;
  // The pair is (file, URL), so a given URL lands in the second place.
  EXPECT_EQ(ensureURLOrFileFlag(test.context(), {.url = " http://h/a.jar ", .file = "", .auth = ""}),
            (std::pair<std::string, std::string>{"", "http://h/a.jar"}));
  // A URL of blanks counts as not given, which leaves the file as the only flag. That the file
  // does not exist plays no part at this step.
  EXPECT_EQ(ensureURLOrFileFlag(test.context(), {.url = " ", .file = " missing.jar", .auth = ""}),
            (std::pair<std::string, std::string>{"missing.jar", ""}));
  EXPECT_EQ(test.terminal.err(), "");
}

TEST(InstallInput, WithBothFlagsTheChosenFlagIsUsedWhenItPasses) {
  testing::TestContext test;
  // One line of input is enough: after the choice, the URL from the flag passes at once and no
  // second prompt appears. The missing file is never examined.
  test.terminal.setInput("U\n");
  EXPECT_EQ(ensureURLOrFileFlag(test.context(), {.url = "http://h/a.jar", .file = "missing.jar", .auth = ""}),
            (std::pair<std::string, std::string>{"", "http://h/a.jar"}));
  EXPECT_EQ(test.terminal.err(), "Must provide either URL [u] or file [f] option: ");
}

}  // namespace
}  // namespace kovane::commands::app
