/*
 * Tests the prompts for the export name and path, first as plain functions and then through a test
 * terminal with prepared input.
 */
#include "kovane/commands/export/export_flags.hpp"

#include <gtest/gtest.h>

#include "support/test_context.hpp"

namespace kovane::commands::export_ {
namespace {

TEST(ExportInput, RepositoryPathHasExactlyThreeParts) {
  const std::string format = "' must have the following format <repo-name>:<branch-name>:<node-path>: ";
  // Each case pairs a value and attempt number with the expected question; an empty message means
  // the value is accepted. Two and four parts fail, three pass even when all are empty.
  struct {
    std::string value;
    std::uint8_t attempt;
    std::string message;
  } cases[] = {
      {"", 0, "Enter source repo path (<repo-name>:<branch-name>:<node-path>): "},
      {" ", 1, "Source repo path can not be empty (<repo-name>:<branch-name>:<node-path>): "},
      {"cms-repo:draft", 0, "Source repo path 'cms-repo:draft" + format},
      {"cms-repo:draft:/a:b", 1, "Source repo path 'cms-repo:draft:/a:b" + format},
      {"cms-repo:draft:/", 0, ""},
      {"::", 0, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(assessRepoPath(c.value, c.attempt), c.message) << '"' << c.value << '"';
  EXPECT_EQ(assessTargetName("", 0), "Enter target name: ");
  // Attempt 2 shows that the later wording is not tied to the second try alone.
  EXPECT_EQ(assessTargetName("\t", 2), "Target name can not be empty: ");
  EXPECT_EQ(assessTargetName(" x", 0), "");
}

TEST(ExportInput, AGivenPathIsTestedAndAGivenNameIsNot) {
  testing::TestContext test;
  // There is one line of input, meant for the path; a question about the name would use it up.
  test.terminal.setInput("r:b:/\n");
  std::string name = " ";
  std::string path = "cms-repo:draft";
  ensureNameFlag(test.context(), name);
  ensurePathFlag(test.context(), path);
  EXPECT_EQ(name, " ");
  EXPECT_EQ(path, "r:b:/");
  // Exactly one question is expected: the given path fails, and the typed one passes at once.
  EXPECT_EQ(test.terminal.err(),
            "Source repo path 'cms-repo:draft' must have the following format "
            "<repo-name>:<branch-name>:<node-path>: ");
}

}  // namespace
}  // namespace kovane::commands::export_
