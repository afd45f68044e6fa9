/*
 * Checks the path test, the prompting around it and the JSON body of a reprocess request. No
 * request is sent.
 */
#include "kovane/commands/cms/reprocess.hpp"

#include <gtest/gtest.h>

#include "support/test_context.hpp"

namespace kovane::commands::cms {
namespace {

TEST(ContentPath, HasExactlyTwoParts) {
  const std::string format = "' must have the following format <branch-name>:<content-path>. e.g 'draft:/': ";
  struct {
    std::string value;
    std::uint8_t attempt;
    std::string message;
  } cases[] = {
      {"", 0, "Enter target content path (<branch-name>:<content-path>): "},
      {"", 1, "Target content path can not be empty. Format: <branch-name>:<content-path>. e.g 'draft:/': "},
      {"draft", 0, "Target content path 'draft" + format},
      {"draft:/a:b", 2, "Target content path 'draft:/a:b" + format},
      {"draft:/", 0, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(assessContentPath(c.value, c.attempt), c.message) << '"' << c.value << '"';
}

TEST(ContentPath, AGivenPathIsTestedToo) {
  testing::TestContext test;
  // "draft" from the flag is refused first, the empty line brings the reminder, and the second
  // line is accepted. That makes two prompts for three values.
  test.terminal.setInput("\ndraft:/\n");
  ReprocessOptions options{.path = "draft"};
  ensurePathFlag(test.context(), options);
  EXPECT_EQ(options.path, "draft:/");
  // The prompts follow each other without a line end, since the typed input is not part of the
  // error output.
  EXPECT_EQ(test.terminal.err(),
            "Target content path 'draft' must have the following format <branch-name>:<content-path>. e.g "
            "'draft:/': Target content path can not be empty. Format: <branch-name>:<content-path>. e.g "
            "'draft:/': ");
}

TEST(ReprocessBody, SkipChildrenOnlyWhenOn) {
  EXPECT_EQ(reprocessBody({.path = "draft:/"}).dump(), R"({"sourceBranchPath":"draft:/"})");
  // nlohmann::json keeps object keys sorted, so skipChildren comes first although it is added
  // last.
  EXPECT_EQ(reprocessBody({.path = "draft:/", .skipChildren = true}).dump(),
            R"({"skipChildren":true,"sourceBranchPath":"draft:/"})");
}

}  // namespace
}  // namespace kovane::commands::cms
