/*
 * Feeds the prompt driver from a pipe and compares both output streams and the exit status
 * exactly. Select, string and bool questions are written to standard output and the driver reports
 * the answer on standard error, while the plain line reader asks on standard error too. Tables
 * hold input and expected text side by side, and the cases cover repeated questions, defaults and
 * input that ends early.
 */
#include <gtest/gtest.h>

#include "e2e/prompt_driver.hpp"

namespace kovane::testing {
namespace {

// Standard input from a pipe, as in scripts and CI: plain lines, no codes.
using PipedPromptTest = PromptDriverTest;

const std::string list = "? Pick one \n  1) alpha\n  2) beta\n  3) gamma\n";
// Piped input is not echoed, so the expected texts add a newline after this request to close its
// line.
const std::string request = "Answer with a number from 1 to 3 (empty for beta): ";

TEST_F(PipedPromptTest, SelectionReadsANumberOrAnOptionsText) {
  struct Case {
    std::string input;
    std::string out;
    std::string err;
  };
  // An answer may be a number, an option's text or an empty line for the default, and a `\r`
  // before the newline is dropped. In the fourth case 9 is outside 1 to 3 and is no option's text,
  // so the request is repeated and `beta` is taken. Empty input is an interrupt, not the default.
  const std::vector<Case> cases = {
      {"3\n", list + request + "\n", "answer: gamma\n"},
      {"alpha\r\n", list + request + "\n", "answer: alpha\n"},
      {"\n", list + request + "\n", "answer: beta\n"},
      {"9\nbeta\n",
       list + request + "\n>> \"9\" is not one of the options, please try again.\n" + request + "\n",
       "answer: beta\n"},
      {"", list + request + "\n", "error: interrupt\n"},
  };
  for (const Case& c : cases) {
    RunResult result = piped({"select", "Pick one", "--default", "beta", "alpha", "beta", "gamma"}, c.input);
    EXPECT_EQ(result.status, 0) << c.input;
    EXPECT_EQ(result.out, c.out) << c.input;
    EXPECT_EQ(result.err, c.err) << c.input;
  }
}

TEST_F(PipedPromptTest, QuestionsReadLinesAndEndOfInputAbandonsThem) {
  struct Case {
    std::vector<std::string> args;
    std::string input;
    std::string out;
    std::string err;
  };
  // End of input differs from an empty line: the bool question with default yes then gives false.
  // In the `--reject` case the single line is refused, the second asking meets the end of input,
  // and the value from `--value` remains.
  const std::vector<Case> cases = {
      {{"string", "Name", "--default", "anon"}, "ada\n", "? Name (anon) \n", "answer: ada\n"},
      {{"string", "Name", "--default", "anon"}, "\n", "? Name (anon) \n", "answer: anon\n"},
      {{"string", "Name", "--value", "root", "--reject", "root"},
       "root\n",
       "? Name \n>> root is not allowed\n? Name \n",
       "answer: root\n"},
      {{"bool", "Go on?", "--default", "yes"}, "no\n", "? Go on? (Y/n) \n", "answer: false\n"},
      {{"bool", "Go on?", "--default", "yes"}, "", "? Go on? (Y/n) \n", "answer: false\n"},
      {{"bool", "Go on?"},
       "maybe\nY\n",
       "? Go on? (y/N) \n>> \"maybe\" is not a valid answer, please try again.\n? Go on? (y/N) \n",
       "answer: true\n"},
  };
  for (const Case& c : cases) {
    RunResult result = piped(c.args, c.input);
    EXPECT_EQ(result.status, 0) << c.input;
    EXPECT_EQ(result.out, c.out) << c.input;
    EXPECT_EQ(result.err, c.err) << c.input;
  }
}

TEST_F(PipedPromptTest, PlainLineReader) {
  // The first line is empty once its `\r` is dropped, so the question is repeated and the second
  // line is the answer.
  RunResult answered = piped({"until", "URL"}, "\r\nhttp://x\r\n");
  EXPECT_EQ(answered.status, 0);
  EXPECT_EQ(answered.err, "URL: URL can not be empty: answer: http://x\n");
  EXPECT_EQ(answered.out, "");

  // After the empty line the input is at its end, which is an error here and not an answer.
  RunResult ended = piped({"secret", "Password"}, "\n");
  EXPECT_EQ(ended.status, 1);
  EXPECT_EQ(ended.err,
            "Password: Password can not be empty: \nNo more input: the question was left unanswered.\n");

  // 70000 characters exceed the limit of 64 KiB, which is 65536 bytes.
  RunResult tooLong = piped({"until", "URL"}, std::string(70000, 'u') + "\n");
  EXPECT_EQ(tooLong.status, 1);
  EXPECT_EQ(tooLong.err, "URL: \nThe answer is longer than 64 KiB.\n");
}

}  // namespace
}  // namespace kovane::testing
