#include <gtest/gtest.h>

#include "e2e/prompt_driver.hpp"
#include "support/escape_codes.hpp"

namespace kovane::testing {
namespace {

// The caller's hint carries its own trailing space, as in "(anon) ", and that space falls inside
// the coloured part. Without a hint no colour codes are added.
std::string question(const std::string& message, const std::string& hint = "") {
  return qMark + "\x1b[1m" + message + "\x1b[0m " + (hint.empty() ? "" : "\x1b[37m" + hint + "\x1b[0m");
}
std::string answered(const std::string& message, const std::string& answer) {
  return qMark + "\x1b[1m" + message + "\x1b[0m \x1b[36m" + answer + "\x1b[0m\r\n";
}
// Takes a row of its own above the question, so the next redraw has one more row to erase.
std::string errorLine(const std::string& text) { return "\x1b[31m>>\x1b[0m \x1b[37m" + text + "\x1b[0m\r\n"; }

using TextPromptTest = PromptDriverTest;

TEST_F(TextPromptTest, StringEchoesTheAnswerAndRedrawsItAnswered) {
  auto session = start({"string", "Name", "--default", "anon"});
  ASSERT_TRUE(session->waitFor(question("Name", "(anon) ")));
  // The cursor stays visible for typing; the answer is echoed by the prompt itself.
  EXPECT_FALSE(session->terminalModes().c_lflag & ECHO);
  typeKeys(*session, {"b", "x", "\x7f", "o", "b"});
  // Backspace removes the x, leaving b, o, b. The name must follow the question without a break,
  // which holds only if the row is redrawn after an edit; plain echo would leave the x in between.
  ASSERT_TRUE(session->waitFor(question("Name", "(anon) ") + "bob")) << session->output();
  session->send("\r");
  EXPECT_EQ(session->wait(), 0);
  EXPECT_EQ(session->error(), "answer: bob\n");
  // Question and answer fit on one row, so a carriage return and an erase are enough, with no move
  // up.
  EXPECT_TRUE(session->output().ends_with("\r\x1b[J" + answered("Name", "bob"))) << session->output();
  EXPECT_EQ(session->output().find("\x1b[?25l"), std::string::npos);
  expectModesRestored(*session);
}

TEST_F(TextPromptTest, StringShowsTheErrorLineAndAsksAgain) {
  auto session = start({"string", "Name", "--reject", "root"});
  ASSERT_TRUE(session->waitFor(question("Name")));
  session->send("root\r");
  // Enter arrives in the same write as the text; the check runs only then, and the new question
  // follows the error line with nothing in between.
  ASSERT_TRUE(session->waitFor(errorLine("root is not allowed") + question("Name"))) << session->output();
  session->send("\r");
  // The new error replaces the old one: two rows are erased.
  ASSERT_TRUE(session->waitFor("\r\x1b[1A\x1b[J" + errorLine("an answer is required") + question("Name")))
      << session->output();
  session->send("ada\r");
  EXPECT_EQ(session->wait(), 0);
  EXPECT_EQ(session->error(), "answer: ada\n");
}

TEST_F(TextPromptTest, NoColorKeepsTheQuestionEditedInPlaceWithoutColour) {
  auto session = start({"bool", "Go on?"}, {{"NO_COLOR", "1"}});
  ASSERT_TRUE(session->waitFor("? Go on? (y/N) "));
  // Without colour the question still reads single keys and edits in place; it does not fall back
  // to plain line input.
  EXPECT_FALSE(session->terminalModes().c_lflag & ICANON);
  session->send("y\r");
  EXPECT_EQ(session->wait(), 0);
  EXPECT_EQ(session->error(), "answer: true\n");
  EXPECT_TRUE(session->output().ends_with("\r\x1b[J? Go on? Yes\r\n")) << session->output();
  // The colour codes used by these questions, such as 31, 36 and 37, start this way. The erase
  // sequence \x1b[J does not, so it may stay.
  EXPECT_EQ(session->output().find("\x1b[3"), std::string::npos) << session->output();
}

TEST_F(TextPromptTest, StringTakesTheDefaultForAnEmptyAnswer) {
  auto session = start({"string", "Name", "--default", "anon"});
  ASSERT_TRUE(session->waitFor("(anon) "));
  session->send("\r");
  EXPECT_EQ(session->wait(), 0);
  EXPECT_EQ(session->error(), "answer: anon\n");
  EXPECT_TRUE(session->output().ends_with(answered("Name", "anon")));
}

TEST_F(TextPromptTest, AcceptedValueAsksNothing) {
  // A value given up front goes through the check first, and only a refused one leads to a
  // question, as in the "root" case of InterruptAbandonsTheQuestion. There is no question to wait
  // for here.
  auto session = start({"string", "Name", "--value", "given"});
  EXPECT_EQ(session->wait(), 0);
  EXPECT_EQ(session->error(), "answer: given\n");
  EXPECT_EQ(session->output(), "");
}

TEST_F(TextPromptTest, InterruptAbandonsTheQuestion) {
  struct Case {
    std::vector<std::string> args;
    std::string result;
  };
  // An abandoned string question gives back the value it started with, even though that value was
  // refused. An abandoned bool question gives false, even when its default is yes.
  const std::vector<Case> cases = {
      {{"string", "Name", "--value", "root", "--reject", "root"}, "answer: root\n"},
      {{"bool", "Go on?", "--default", "yes"}, "answer: false\n"},
  };
  for (const Case& c : cases) {
    for (const char* key : {"\x03", "\x04"}) {
      auto session = start(c.args);
      ASSERT_TRUE(session->waitFor(c.args[1]));
      // The typed y must not count: in the bool case it would turn the answer into true.
      typeKeys(*session, {"y"});
      session->send(key);
      EXPECT_EQ(session->wait(), 0);
      EXPECT_EQ(session->error(), c.result);
      // The row is left as typed and only closed with a line end; no answered form is drawn over
      // it.
      EXPECT_TRUE(session->output().ends_with("y\r\n")) << session->output();
      expectModesRestored(*session);
    }
  }
}

TEST_F(TextPromptTest, BoolAnswers) {
  struct Case {
    const char* defaultText;
    std::string typed;
    std::string result;
    // The answered form shows Yes or No whatever was typed, so "y" and "YES" look the same
    // afterwards.
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"no", "YES", "true", "Yes"}, {"no", "y", "true", "Yes"}, {"yes", "No", "false", "No"},
      {"yes", "", "true", "Yes"},   {"no", "", "false", "No"},
  };
  for (const Case& c : cases) {
    auto session = start({"bool", "Go on?", "--default", c.defaultText});
    // The capital letter marks the answer that a bare Enter gives.
    std::string hint = std::string(c.defaultText) == "yes" ? "(Y/n) " : "(y/N) ";
    ASSERT_TRUE(session->waitFor(question("Go on?", hint)));
    session->send(c.typed + "\r");
    EXPECT_EQ(session->wait(), 0) << c.typed;
    EXPECT_EQ(session->error(), "answer: " + c.result + "\n") << c.typed;
    EXPECT_TRUE(session->output().ends_with("\r\x1b[J" + answered("Go on?", c.shown))) << c.typed;
  }
}

TEST_F(TextPromptTest, BoolRefusesOtherAnswers) {
  auto session = start({"bool", "Go on?"});
  ASSERT_TRUE(session->waitFor("(y/N) "));
  session->send("maybe\r");
  // The refused text is quoted in the message, and the question comes back with the same hint.
  ASSERT_TRUE(session->waitFor(errorLine("\"maybe\" is not a valid answer, please try again.") +
                               question("Go on?", "(y/N) ")))
      << session->output();
  session->send("yes\r");
  EXPECT_EQ(session->wait(), 0);
  EXPECT_EQ(session->error(), "answer: true\n");
}

TEST_F(TextPromptTest, ARefusedAnswerShowsItsInvisibleCharactersEscaped) {
  struct Case {
    std::string typed;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"y\u00a0", "y\\u00a0"},              // no-break space
      {"\u200byes", "\\u200byes"},          // zero-width space
      {"\ufeffno", "\\ufeffno"},            // byte order mark
      {"n\u00ado", "n\\u00ado"},            // soft hyphen
      {"no\u2028", "no\\u2028"},            // line separator
      {"ja \U000e0001", "ja \\U000e0001"},  // a tag character
      {"oui é", "oui é"},
  };
  for (const Case& c : cases) {
    auto session = start({"bool", "Go on?"});
    ASSERT_TRUE(session->waitFor("(y/N) "));
    session->send(c.typed + "\r");
    ASSERT_TRUE(session->waitFor(errorLine("\"" + c.shown + "\" is not a valid answer, please try again.")))
        << c.shown << ": " << session->output();
    // The question keeps asking after a refusal, so it is abandoned with Ctrl+C to let the process
    // end.
    session->send("\x03");
    EXPECT_EQ(session->wait(), 0);
  }
}

}  // namespace
}  // namespace kovane::testing
