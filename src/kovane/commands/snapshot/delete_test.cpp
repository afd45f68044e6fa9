/*
 * Checks the prompts and the request body of "snapshot delete" without sending a request. The
 * assess functions are called directly, the prompt flow runs on scripted input and a set clock,
 * and bodies are compared as dumped text.
 */
#include "kovane/commands/snapshot/delete.hpp"

#include <gtest/gtest.h>

#include "kovane/platform/process_exit.hpp"
#include "support/test_context.hpp"

namespace kovane::commands::snapshot {
namespace {

using namespace std::chrono;

TEST(BeforeInput, ShowsTodaysDateAsTheExample) {
  // The example is written in local time; noon UTC keeps it on 5 March in zones less than twelve
  // hours away.
  auto noon = sys_days{year{2019} / March / day{5}} + hours{12};
  EXPECT_EQ(assessBefore("", 0, noon), "Enter date in the format 5 Mar 19: ");
  EXPECT_EQ(assessBefore(" ", 1, noon), "Before date can not be empty. Format 5 Mar 19: ");
  for (const char* refused : {"31 Feb 19", " 5 Mar 19", "2019-03-05", "5 Mar 2019"})
    EXPECT_EQ(assessBefore(refused, 0, noon), "Not a valid date: ") << refused;
  // An accepted value gives the empty text even at a late attempt.
  EXPECT_EQ(assessBefore("5 mar 19", 3, noon), "");
}

TEST(BeforeInput, ByNameOrByDateTakesOneLetterInEitherCase) {
  const std::string again = "Please type \"N\" for Name or \"D\" for Date: ";
  EXPECT_EQ(assessSnapshotOrBefore("", 0), "Select by [N]ame or by [D]ate? ");
  EXPECT_EQ(assessSnapshotOrBefore("", 1), again);
  // " n" and "nd" show that the answer is neither trimmed nor matched by its first letter.
  for (const char* refused : {"x", "name", " n", "nd"})
    EXPECT_EQ(assessSnapshotOrBefore(refused, 1), again) << refused;
  for (const char* accepted : {"n", "N", "d", "D"})
    EXPECT_EQ(assessSnapshotOrBefore(accepted, 1), "") << accepted;
}

TEST(BeforeInput, ADateAnswerIsAskedForWithTheClocksDate) {
  testing::TestContext test;
  test.clock.set(sys_days{year{2024} / December / day{1}} + hours{12});
  // One line for each prompt: "x" is refused, "D" chooses by date, the blank line brings the
  // message about an empty date, and "1 Dec 24" is accepted.
  test.terminal.setInput("x\nD\n\n1 Dec 24\n");
  DeleteOptions options;
  ensureSnapshotOrBeforeFlag(test.context(), options);
  EXPECT_EQ(options.before, "1 Dec 24");
  EXPECT_EQ(test.terminal.err(),
            "Select by [N]ame or by [D]ate? Please type \"N\" for Name or \"D\" for Date: "
            "Enter date in the format 1 Dec 24: Before date can not be empty. Format 1 Dec 24: ");
}

TEST(BeforeInput, GivenFlagsAskNothing) {
  testing::TestContext test;
  // Not a date on purpose: this step looks only at whether a flag is empty, so the text passes
  // without a question.
  DeleteOptions options{.before = "not a date", .snapshot = ""};
  ensureSnapshotOrBeforeFlag(test.context(), options);
  DeleteOptions byName{.snapshot = "snap1"};
  ensureSnapshotOrBeforeFlag(test.context(), byName);
  EXPECT_EQ(test.terminal.err(), "");
}

TEST(DeleteBody, SendsMidnightUtcAndTheNameOnlyWhenGiven) {
  EXPECT_EQ(deleteBody({.before = "5 Mar 19"}).dump(), R"({"before":"2019-03-05T00:00:00Z"})");
  EXPECT_EQ(deleteBody({.snapshot = "s1"}).dump(), R"({"snapshotNames":["s1"]})");
  // Covers both keys together. The JSON object keeps its keys sorted, so "before" comes first in
  // the text.
  EXPECT_EQ(deleteBody({.before = "1 jan 70", .snapshot = "s1"}).dump(),
            R"({"before":"1970-01-01T00:00:00Z","snapshotNames":["s1"]})");
}

TEST(DeleteBody, ABeforeValueInAnotherFormEndsWithStatus1) {
  try {
    // The right date in the wrong form; the value has to come back unchanged in the error text.
    deleteBody({.before = "2019-03-05"});
    // Reached only if deleteBody returns, which would otherwise let the test pass unnoticed.
    FAIL() << "no exit";
  } catch (const platform::ProcessExit& exit) {
    EXPECT_EQ(exit.status(), 1);
    EXPECT_EQ(exit.errorText(), "Parsing failed 2019-03-05\n");
  }
}

}  // namespace
}  // namespace kovane::commands::snapshot
