/*
 * Checks the prompting loop and the warning and fatal paths against a terminal whose input is set
 * from a string. A prompting test sets the input, runs the loop with an assess function, then
 * compares the returned text, the streams and the recorded calls. Where the process would end, a
 * test catches platform::ProcessExit and checks its status and text, so the test program itself
 * goes on.
 */
#include "kovane/terminal/console.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "kovane/platform/process_exit.hpp"
#include "support/test_context.hpp"

namespace kovane::terminal {
namespace {

// Asks for a URL first, then complains; accepts any non-empty text. Records
// every call, so a test sees what was judged and with which attempt.
struct UrlAssess {
  std::vector<std::pair<std::string, int>> calls;
  std::string operator()(const std::string& current, std::uint8_t attempt) {
    calls.emplace_back(current, attempt);
    if (!current.empty()) return {};
    return attempt == 0 ? "Enter URL: " : "URL can not be empty: ";
  }
};

class PromptUntilTrueTest : public ::testing::Test {
 protected:
  testing::TestContext test;
  UrlAssess assess;
  Assess function() {
    // Captures the fixture instead of handing over `assess` itself: std::function would store a
    // copy, and the calls recorded there would not show in the member that the tests compare.
    return [this](const std::string& current, std::uint8_t attempt) { return assess(current, attempt); };
  }
};

TEST_F(PromptUntilTrueTest, AcceptedStartingValueReadsAndShowsNothing) {
  test.terminal.setInput("never read\n");
  EXPECT_EQ(PromptUntilTrue(test.terminal, test.environment, "http://a", function()), "http://a");
  EXPECT_EQ(test.terminal.combined(), "");
  // The line is still there to be read, which shows that an accepted starting value consumes no
  // input.
  EXPECT_EQ(test.terminal.readLine(), "never read");
  EXPECT_EQ(assess.calls, (std::vector<std::pair<std::string, int>>{{"http://a", 0}}));
}

TEST_F(PromptUntilTrueTest, WritesEachMessageAsReturnedAndCountsAttempts) {
  test.terminal.setInput("\r\n\nhttp://b\r\nlater\n");
  EXPECT_EQ(PromptUntilTrue(test.terminal, test.environment, "", function()), "http://b");
  EXPECT_EQ(test.terminal.err(), "Enter URL: URL can not be empty: URL can not be empty: ");
  EXPECT_EQ(test.terminal.out(), "");
  EXPECT_EQ(assess.calls,
            (std::vector<std::pair<std::string, int>>{{"", 0}, {"", 1}, {"", 2}, {"http://b", 3}}));
  EXPECT_EQ(test.terminal.secretReads(), 0);
}

TEST_F(PromptUntilTrueTest, SecretVariantReadsWithoutEcho) {
  test.terminal.setInput("\ns3cret\n");
  EXPECT_EQ(promptUntilTrueSecret(test.terminal, test.environment, "", function()), "s3cret");
  // The rejected empty line and the accepted one both go through the secret reader.
  EXPECT_EQ(test.terminal.secretReads(), 2);
  EXPECT_EQ(test.terminal.err(), "Enter URL: URL can not be empty: ");
}

TEST_F(PromptUntilTrueTest, EndOfInputEndsTheProcessWithOneLine) {
  // The first input ends before any answer; the second gives one empty answer and ends at the next
  // prompt. Both must end alike.
  for (const char* input : {"", "\n"}) {
    test.terminal.setInput(input);
    try {
      PromptUntilTrue(test.terminal, test.environment, "", function());
      FAIL() << "returned at the end of input";
    } catch (const platform::ProcessExit& exit) {
      EXPECT_EQ(exit.status(), 1);
      // The leading line end moves the message off the prompt's line, since the prompt has none of
      // its own.
      EXPECT_EQ(exit.errorText(), "\nNo more input: the question was left unanswered.\n");
    }
  }
}

TEST_F(PromptUntilTrueTest, RefusesALineLongerThanTheLimit) {
  // One byte over the limit is the shortest line to be refused; the second half shows that a line
  // of exactly the limit is still taken.
  test.terminal.setInput(std::string(maxLineLength + 1, 'x') + "\n");
  try {
    PromptUntilTrue(test.terminal, test.environment, "", function());
    FAIL() << "took an over-long line";
  } catch (const platform::ProcessExit& exit) {
    EXPECT_EQ(exit.status(), 1);
    EXPECT_EQ(exit.errorText(), "\nThe answer is longer than 64 KiB.\n");
  }
  test.terminal.setInput(std::string(maxLineLength, 'x') + "\n");
  EXPECT_EQ(PromptUntilTrue(test.terminal, test.environment, "", function()).size(), maxLineLength);
}

TEST_F(PromptUntilTrueTest, AttemptCountStopsAtItsTop) {
  std::string input;
  for (int line = 0; line < 300; ++line) input += "\n";
  test.terminal.setInput(input + "done\n");
  std::vector<int> attempts;
  PromptUntilTrue(test.terminal, test.environment, "", [&](const std::string& current, std::uint8_t attempt) {
    attempts.push_back(attempt);
    return current.empty() ? std::string("again: ") : std::string();
  });
  // The starting value, 300 empty lines and "done" make 302 calls. An 8-bit count that wrapped
  // would be 0 again at call 256 and pass for the starting value, so it has to stay at 255.
  ASSERT_EQ(attempts.size(), 302u);
  EXPECT_EQ(attempts[255], 255);
  EXPECT_EQ(attempts.back(), 255);
}

TEST(WarnAndFatal, EmptyErrorDoesNothing) {
  testing::TestContext test;
  Warn(test.terminal, "", "Could not read file: ");
  EXPECT_NO_THROW(Fatal("", "Could not read file: "));
  // Even with `exitAfter` true an empty error must return; a ProcessExit thrown here would fail
  // the test.
  checkError(test.terminal, "", "x", true);
  EXPECT_EQ(test.terminal.combined(), "");
}

TEST(WarnAndFatal, WarnWritesOneLineAndGoesOn) {
  testing::TestContext test;
  Warn(test.terminal, "permission denied", "Could not read file: ");
  // Two blanks: one ends the message, the other is put before the error.
  EXPECT_EQ(test.terminal.err(), "Could not read file:  permission denied\n");
  EXPECT_EQ(test.terminal.out(), "");
}

TEST(WarnAndFatal, FatalEndsTheProcessWithTheSameLine) {
  testing::TestContext test;
  try {
    Fatal("permission denied", "Could not read file: ");
    FAIL() << "Fatal returned";
  } catch (const platform::ProcessExit& exit) {
    EXPECT_EQ(exit.status(), 1);
    EXPECT_EQ(exit.errorText(), "Could not read file:  permission denied\n");
  }
  EXPECT_EQ(test.terminal.combined(), "");
}

}  // namespace
}  // namespace kovane::terminal
