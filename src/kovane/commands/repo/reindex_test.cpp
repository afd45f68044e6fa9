/*
 * Checks the input handling and request body of the reindex command without sending a request. The
 * validators, the trimming and the body are called directly with fixed values. The prompting
 * functions run on a test terminal, so both the stored options and the exact sequence of questions
 * can be compared.
 */
#include "kovane/commands/repo/reindex.hpp"

#include <gtest/gtest.h>

#include "support/test_context.hpp"

namespace kovane::commands::repo {
namespace {

struct AssessCase {
  std::string value;
  std::uint8_t attempt;
  std::string message;
};

// Blankness is judged on the whole value: " \t" is asked for again, while "," passes as a branch
// list because it is not blank.
TEST(ReindexInput, RepositoryNameAndBranchesMustNotBeBlank) {
  const AssessCase repoCases[] = {
      {"", 0, "Enter repository name: "},
      {" \t", 0, "Enter repository name: "},
      {"", 1, "Repository name can not be empty: "},
      {"  ", 3, "Repository name can not be empty: "},
      {" cms ", 0, ""},
  };
  for (const auto& c : repoCases)
    EXPECT_EQ(assessRepoName(c.value, c.attempt), c.message) << '"' << c.value << '"';
  const AssessCase branchCases[] = {
      {"", 0, "Enter comma separated list of branches: "},
      {" ", 2, "List branches must contain at least one branch: "},
      {",", 1, ""},
      {"master", 0, ""},
  };
  for (const auto& c : branchCases)
    EXPECT_EQ(assessBranches(c.value, c.attempt), c.message) << '"' << c.value << '"';
}

// Empty pieces are kept, so the number of commas does not change: "a,,b, " splits into four pieces
// and joins again as "a,,b,".
TEST(ReindexInput, TypedBranchesLoseTheBlanksAroundEachName) {
  EXPECT_EQ(trimBranchList(" draft , master\t"), "draft,master");
  EXPECT_EQ(trimBranchList("a,,b, "), "a,,b,");
  EXPECT_EQ(trimBranchList("one"), "one");
}

// Three lines answer two questions: the empty one is refused as a name, the second is stored with
// its blanks, and the third is trimmed to "a,b".
TEST(ReindexInput, AsksOnlyForWhatTheFlagsLeftOut) {
  testing::TestContext test;
  test.terminal.setInput("\n  repo-1 \n  a , b \n");
  ReindexOptions options;
  ensureRepoFlag(test.context(), options);
  ensureBranchesFlag(test.context(), options);
  EXPECT_EQ(options.repo, "  repo-1 ");
  EXPECT_EQ(options.branches, "a,b");
  EXPECT_EQ(
      test.terminal.err(),
      "Enter repository name: Repository name can not be empty: Enter comma separated list of branches: ");

  // With both fields filled, even by a blank, nothing is asked and nothing is trimmed.
  testing::TestContext given;
  ReindexOptions flags{.branches = " a , b ", .repo = " "};
  ensureRepoFlag(given.context(), flags);
  ensureBranchesFlag(given.context(), flags);
  EXPECT_EQ(flags.repo, " ");
  EXPECT_EQ(flags.branches, " a , b ");
  EXPECT_EQ(given.terminal.err(), "");
}

// "initialize" lands between the other two keys because the JSON object sorts its keys.
TEST(ReindexBody, SendsInitializeOnlyWhenAsked) {
  EXPECT_EQ(reindexBody({.branches = "a,b", .repo = "r"}).dump(), R"({"branches":"a,b","repository":"r"})");
  EXPECT_EQ(reindexBody({.branches = "", .repo = "r", .initialize = true}).dump(),
            R"({"branches":"","initialize":true,"repository":"r"})");
}

}  // namespace
}  // namespace kovane::commands::repo
