#include "kovane/prompt/terminal_prompter.hpp"

#include <gtest/gtest.h>

#include "kovane/platform/process_exit.hpp"
#include "kovane/prompt/prompts.hpp"
#include "kovane/terminal/console.hpp"
#include "support/escape_codes.hpp"
#include "support/test_context.hpp"

namespace kovane::prompt {
namespace {

const std::string erase = "\r\x1b[J";
using testing::qMark;

std::string bold(const std::string& text) { return "\x1b[1m" + text + "\x1b[0m"; }
std::string white(const std::string& text) { return "\x1b[37m" + text + "\x1b[0m"; }
std::string cyan(const std::string& text) { return "\x1b[36m" + text + "\x1b[0m"; }
std::string styledError(const std::string& text) { return "\x1b[31m>>\x1b[0m " + white(text) + "\n"; }

// What the screen shows last: the text after the last erasing code.
std::string lastFrame(const std::string& out) {
  // The erasing code is three bytes long, hence the offset. An error line kept above the last
  // frame is not part of the result.
  std::size_t at = out.rfind("\x1b[J");
  return at == std::string::npos ? out : out.substr(at + 3);
}

// Refuses the empty answer, "x" and `taken`.
Validator rejecting(const std::string& taken) {
  // Captured by value, so the validator does not depend on the caller's string. An empty optional
  // accepts; a text refuses and becomes the error.
  return [taken](const std::string& answer) -> std::optional<std::string> {
    if (answer.empty()) return "a name is required";
    if (answer == "x" || answer == taken) return answer + " is taken";
    return std::nullopt;
  };
}

class PrompterTest : public ::testing::Test {
 protected:
  testing::TestContext test;
  context::Context& context() { return test.context(); }
  void interactive(std::string input) {
    test.terminal.makeInteractive();
    test.terminal.setInput(std::move(input));
  }
  void piped(std::string input) { test.terminal.setInput(std::move(input)); }
};

// ---- Free text -------------------------------------------------------------

TEST_F(PrompterTest, StringWithAcceptedValueShowsNothing) {
  for (bool styled : {false, true}) {
    if (styled) test.terminal.makeInteractive();
    test.terminal.setInput("unread\n");
    EXPECT_EQ(PromptString(context().prompter, "Name", "kept", "anon", rejecting("x")), "kept");
    EXPECT_EQ(test.terminal.combined(), "");
    EXPECT_EQ(test.terminal.rawModesEntered(), 0);
  }
}

TEST_F(PrompterTest, PlainStringReadsLines) {
  struct Case {
    const char* name;
    std::string input;
    std::string defaultValue;
    std::string result;
    std::string out;
  };
  const std::vector<Case> cases = {
      {"answer", "bob\n", "anon", "bob", "? Name (anon) \n"},
      {"default for an empty line", "\r\n", "anon", "anon", "? Name (anon) \n"},
      {"refused, then answered", "x\n\nbo\n", "", "bo",
       "? Name \n>> x is taken\n? Name \n>> a name is required\n? Name \n"},
      {"end of input keeps the value", "x\n", "", "start", "? Name \n>> x is taken\n? Name \n"},
      {"over-long line abandons", std::string(terminal::maxLineLength + 1, 'y') + "\nbob\n", "", "start",
       "? Name \n"},
  };
  for (const Case& c : cases) {
    testing::TestContext fresh;
    fresh.terminal.setInput(c.input);
    EXPECT_EQ(PromptString(fresh.context().prompter, "Name", "start", c.defaultValue, rejecting("start")),
              c.result)
        << c.name;
    EXPECT_EQ(fresh.terminal.out(), c.out) << c.name;
    EXPECT_EQ(fresh.terminal.err(), "") << c.name;
  }
}

TEST_F(PrompterTest, PlainStringOnATerminalWithoutColourLeavesTheLineEndToTheEcho) {
  test.terminal.setTerminal(terminal::Stream::In, true);
  test.terminal.setTerminal(terminal::Stream::Out, true);
  piped("x\nbob\n");
  EXPECT_EQ(PromptString(context().prompter, "Name", "", "", rejecting("x")), "bob");
  EXPECT_EQ(test.terminal.out(), "? Name >> x is taken\n? Name ");
  EXPECT_EQ(test.terminal.rawModesEntered(), 0);
}

TEST_F(PrompterTest, StyledStringEchoesAndAnswers) {
  interactive("bx\x7fob\r");
  EXPECT_EQ(PromptString(context().prompter, "Name", "", "anon", rejecting("x")), "bob");
  std::string question = qMark + bold("Name") + " " + white("(anon) ");
  EXPECT_EQ(test.terminal.out(), question + erase + question + "b" + erase + question + "bx" + erase +
                                     question + "b" + erase + question + "bo" + erase + question + "bob" +
                                     erase + qMark + bold("Name") + " " + cyan("bob") + "\n");
  EXPECT_EQ(test.terminal.rawModesEntered(), 1);
  EXPECT_EQ(test.terminal.rawModesHeld(), 0);
}

TEST_F(PrompterTest, StyledStringDefaultAndErrorLines) {
  interactive("x\r\r");
  EXPECT_EQ(PromptString(context().prompter, "Name", "", "anon", rejecting("x")), "anon");
  std::string out = test.terminal.out();
  std::string question = qMark + bold("Name") + " " + white("(anon) ");
  // The refused answer's lines are erased, the error line drawn, the question below it.
  EXPECT_NE(out.find(question + "x" + erase + styledError("x is taken") + question + erase),
            std::string::npos)
      << out;
  // The error line stays above the answered form.
  EXPECT_EQ(lastFrame(out), qMark + bold("Name") + " " + cyan("anon") + "\n");
}

TEST_F(PrompterTest, StyledStringNewErrorReplacesTheOldOne) {
  interactive("x\r\rbob\r");
  EXPECT_EQ(PromptString(context().prompter, "Name", "", "", rejecting("x")), "bob");
  std::string question = qMark + bold("Name") + " ";
  // Two rows go: the old error line and the question.
  EXPECT_NE(test.terminal.out().find(styledError("x is taken") + question + "\r\x1b[1A\x1b[J" +
                                     styledError("a name is required") + question),
            std::string::npos)
      << test.terminal.out();
}

TEST_F(PrompterTest, StyledStringAbandonedKeepsTheValue) {
  for (const char* input : {"bo\x03", "bo\x04", "bo"}) {
    testing::TestContext fresh;
    fresh.terminal.makeInteractive();
    fresh.terminal.setInput(input);
    EXPECT_EQ(PromptString(fresh.context().prompter, "Name", "x", "", rejecting("x")), "x");
    EXPECT_EQ(fresh.terminal.out().substr(fresh.terminal.out().size() - 3), "bo\n");
    EXPECT_EQ(fresh.terminal.rawModesHeld(), 0);
  }
}

TEST_F(PrompterTest, StyledStringErasesEveryWrappedRow) {
  test.terminal.setWidth(10);
  interactive("abcdefgh\r");
  PromptString(context().prompter, "Name", "", "", rejecting("x"));
  // "? Name " and eight letters are 15 columns: two rows on a 10-column terminal.
  std::string out = test.terminal.out();
  EXPECT_NE(out.find("abcdefgh\r\x1b[1A\x1b[J"), std::string::npos) << out;
  EXPECT_NE(out.find("abc\r\x1b[J"), std::string::npos) << out;
}

TEST_F(PrompterTest, FatalInsideAValidatorReleasesTheRawMode) {
  interactive("boom\r");
  Validator fatal = [this](const std::string& answer) -> std::optional<std::string> {
    if (!answer.empty()) terminal::Fatal("exploded", "Could not check: ");
    return "required";
  };
  EXPECT_THROW(PromptString(context().prompter, "Name", "", "", fatal), platform::ProcessExit);
  EXPECT_EQ(test.terminal.rawModesEntered(), 1);
  EXPECT_EQ(test.terminal.rawModesHeld(), 0);
}

// ---- Yes/no ----------------------------------------------------------------

TEST_F(PrompterTest, PlainBoolAnswers) {
  struct Case {
    std::string input;
    bool defaultValue;
    bool result;
  };
  const std::vector<Case> cases = {
      {"y\n", false, true},  {"YES\n", false, true}, {"Yes\n", false, true}, {"n\n", true, false},
      {"No\n", true, false}, {"nO\n", true, false},  {"\n", true, true},     {"\n", false, false},
      {"", true, false},     {"", false, false},
  };
  for (const Case& c : cases) {
    testing::TestContext fresh;
    fresh.terminal.setInput(c.input);
    EXPECT_EQ(PromptBool(fresh.context().prompter, "Go on?", c.defaultValue), c.result) << c.input;
    std::string question = c.defaultValue ? "? Go on? (Y/n) " : "? Go on? (y/N) ";
    EXPECT_EQ(fresh.terminal.out(), question + "\n") << c.input;
  }
}

TEST_F(PrompterTest, PlainBoolRefusesOtherAnswersQuoted) {
  struct Case {
    std::string answer;
    std::string quoted;
  };
  const std::vector<Case> cases = {
      {"maybe", "\"maybe\""},
      {"ye s", "\"ye s\""},
      {"say \"hi\"\t\\", "\"say \\\"hi\\\"\\t\\\\\""},
      {"\x01\xff", "\"\\x01\\xff\""},
      {"caf\xc3\xa9", "\"caf\xc3\xa9\""},
      {"\x1b[A", "\"\\x1b[A\""},
  };
  for (const Case& c : cases) {
    testing::TestContext fresh;
    fresh.terminal.setInput(c.answer + "\n\n");
    EXPECT_TRUE(PromptBool(fresh.context().prompter, "Go on?", true)) << c.answer;
    EXPECT_EQ(fresh.terminal.out(), "? Go on? (Y/n) \n>> " + c.quoted +
                                        " is not a valid answer, please try again.\n? Go on? (Y/n) \n")
        << c.answer;
  }
}

TEST_F(PrompterTest, StyledBoolShowsTheAnswerAsYesOrNo) {
  interactive("maybe\rYES\r");
  EXPECT_TRUE(PromptBool(context().prompter, "Go on?", false));
  std::string out = test.terminal.out();
  std::string question = qMark + bold("Go on?") + " " + white("(y/N) ");
  EXPECT_NE(
      out.find(erase + styledError("\"maybe\" is not a valid answer, please try again.") + question + erase),
      std::string::npos)
      << out;
  EXPECT_EQ(lastFrame(out), qMark + bold("Go on?") + " " + cyan("Yes") + "\n");

  testing::TestContext other;
  other.terminal.makeInteractive();
  other.terminal.setInput("\r");
  EXPECT_FALSE(PromptBool(other.context().prompter, "Go on?", false));
  EXPECT_EQ(lastFrame(other.terminal.out()), qMark + bold("Go on?") + " " + cyan("No") + "\n");
}

TEST_F(PrompterTest, StyledBoolAbandonedIsFalse) {
  interactive("y\x03");
  EXPECT_FALSE(PromptBool(context().prompter, "Go on?", true));
  EXPECT_EQ(test.terminal.rawModesHeld(), 0);
}

TEST_F(PrompterTest, InstalledErrorStyleIsUsed) {
  // Built directly so that it can take its own error style: the mark, the mark's colour and the
  // text's colour, in that order.
  TerminalPrompter prompter(test.terminal, ErrorStyle{"X", "\x1b[35m", "\x1b[33m"});
  interactive("what\rn\r");
  EXPECT_FALSE(prompter.promptBool("Go on?", true));
  EXPECT_NE(test.terminal.out().find("\x1b[35mX\x1b[0m \x1b[33m\"what\" is not"), std::string::npos);
}

// ---- Selection -------------------------------------------------------------

const std::vector<std::string> greek = {"alpha", "beta", "gamma"};

// The filter, when there is one, follows the message; the hint has two blanks before it either
// way.
std::string header(const std::string& message, const std::string& filter = "") {
  return qMark + bold(message) + (filter.empty() ? "" : " " + bold(filter)) + "  " +
         cyan("[Use arrows to move, type to filter]") + "\n";
}
std::string focused(const std::string& option) { return "\x1b[1;36m> " + option + "\x1b[0m\n"; }
std::string other(const std::string& option) { return "\x1b[1;39m  " + option + "\x1b[0m\n"; }

TEST_F(PrompterTest, SelectWithoutOptionsShowsNothing) {
  for (bool styled : {false, true}) {
    if (styled) test.terminal.makeInteractive();
    Selection selection = promptSelect(context().prompter, "Pick", {}, "");
    EXPECT_EQ(selection.error, "please provide options to select from");
    EXPECT_FALSE(selection.ok());
    EXPECT_EQ(test.terminal.combined(), "");
  }
}

TEST_F(PrompterTest, StyledSelectDrawsTheListAndAnswersTheDefault) {
  interactive("\r");
  Selection selection = promptSelect(context().prompter, "Pick", greek, "beta");
  ASSERT_TRUE(selection.ok());
  EXPECT_EQ(selection.choice, "beta");
  // Four rows to erase: the question, three options; the cursor is below them.
  EXPECT_EQ(test.terminal.out(), header("Pick") + other("alpha") + focused("beta") + other("gamma") +
                                     "\r\x1b[4A\x1b[J" + qMark + bold("Pick") + " " + cyan("beta") + "\n");
  EXPECT_EQ(test.terminal.rawModesHeld(), 0);
}

TEST_F(PrompterTest, StyledSelectFiltersAsTyped) {
  interactive("A");
  promptSelect(context().prompter, "Pick", greek, "beta");
  std::string out = test.terminal.out();
  EXPECT_NE(out.find(header("Pick", "A") + other("alpha") + focused("beta") + other("gamma")),
            std::string::npos);
  test.terminal.setInput("AM\r");
  Selection selection = promptSelect(context().prompter, "Pick", greek, "beta");
  EXPECT_EQ(selection.choice, "gamma");
  EXPECT_NE(test.terminal.out().find(header("Pick", "AM") + focused("gamma") + "\r\x1b[2A\x1b[J"),
            std::string::npos);
}

TEST_F(PrompterTest, StyledSelectKeys) {
  struct Case {
    const char* name;
    std::string keys;
    std::string choice;
  };
  const std::vector<Case> cases = {
      {"arrows", "\x1b[B\x1b[B\r", "alpha"},
      {"arrows back", "\x1b[B\x1b[A\x1b[A\r", "alpha"},
      {"application arrows", "\x1bOB\n", "gamma"},
      {"ctrl+n ctrl+p", "\x0e\x10\x10\x04", "alpha"},
      {"ctrl+n wraps", "\x0e\x0e\x04", "alpha"},
      {"vi mode", "\x1bkkj\r", "alpha"},
      {"backspace",
       "gz\x7f\x08"
       "b\r",
       "beta"},
      {"ctrl+w", "zzz\x17\x1b[A\r", "gamma"},
      {"unknown keys", "\t\x1b[3~\x1b[C\r", "beta"},
  };
  for (const Case& c : cases) {
    testing::TestContext fresh;
    fresh.terminal.makeInteractive();
    fresh.terminal.setInput(c.keys);
    Selection selection = promptSelect(fresh.context().prompter, "Pick", greek, "beta");
    EXPECT_EQ(selection.choice, c.choice) << c.name;
    EXPECT_TRUE(selection.ok()) << c.name;
    EXPECT_EQ(lastFrame(fresh.terminal.out()), qMark + bold("Pick") + " " + cyan(c.choice) + "\n") << c.name;
  }
}

TEST_F(PrompterTest, StyledSelectInterruptAndEndOfInput) {
  for (const char* keys : {"\x1b[B\x03", "\x1b[B"}) {
    testing::TestContext fresh;
    fresh.terminal.makeInteractive();
    fresh.terminal.setInput(keys);
    Selection selection = promptSelect(fresh.context().prompter, "Pick", greek, "beta");
    EXPECT_EQ(selection.error, "interrupt");
    EXPECT_EQ(lastFrame(fresh.terminal.out()), qMark + bold("Pick") + " \n");
    EXPECT_EQ(fresh.terminal.rawModesHeld(), 0);
  }
}

TEST_F(PrompterTest, StyledSelectShowsThePageAroundTheHighlight) {
  std::vector<std::string> options;
  for (int index = 1; index <= 10; ++index) options.push_back("v" + std::to_string(index));
  interactive("\x03");
  promptSelect(context().prompter, "Pick", options, "v6", 0);
  std::string expected = header("Pick");
  for (int index = 3; index <= 9; ++index) {
    std::string option = "v" + std::to_string(index);
    expected += index == 6 ? focused(option) : other(option);
  }
  EXPECT_EQ(test.terminal.out().substr(0, expected.size()), expected);
}

TEST_F(PrompterTest, NumberedSelectWhenInputIsNotATerminal) {
  struct Case {
    const char* name;
    std::string input;
    std::string defaultText;
    std::string choice;
    std::string error;
    std::string prompts;  // after the list
  };
  const std::string ask = "Answer with a number from 1 to 3 (empty for ";
  const std::vector<Case> cases = {
      {"number", "3\n", "beta", "gamma", "", ask + "beta): \n"},
      {"exact text", "alpha\n", "beta", "alpha", "", ask + "beta): \n"},
      {"empty line takes the default", "\n", "beta", "beta", "", ask + "beta): \n"},
      {"empty line takes the first", "\n", "", "alpha", "", ask + "alpha): \n"},
      {"refused, then picked", "4\nGamma\n0\n 1\n2\n", "", "beta", "",
       ask + "alpha): \n>> \"4\" is not one of the options, please try again.\n" + ask +
           "alpha): \n>> \"Gamma\" is not one of the options, please try again.\n" + ask +
           "alpha): \n>> \"0\" is not one of the options, please try again.\n" + ask +
           "alpha): \n>> \" 1\" is not one of the options, please try again.\n" + ask + "alpha): \n"},
      {"end of input", "", "beta", "", "interrupt", ask + "beta): \n"},
      {"end of input after a refusal", "x\n", "beta", "", "interrupt",
       ask + "beta): \n>> \"x\" is not one of the options, please try again.\n" + ask + "beta): \n"},
  };
  for (const Case& c : cases) {
    testing::TestContext fresh;
    fresh.terminal.setInput(c.input);
    Selection selection = promptSelect(fresh.context().prompter, "Pick", greek, c.defaultText);
    EXPECT_EQ(selection.choice, c.choice) << c.name;
    EXPECT_EQ(selection.error, c.error) << c.name;
    EXPECT_EQ(fresh.terminal.out(), "? Pick \n  1) alpha\n  2) beta\n  3) gamma\n" + c.prompts) << c.name;
    EXPECT_EQ(fresh.terminal.rawModesEntered(), 0) << c.name;
  }
}

TEST_F(PrompterTest, NumberedSelectPrefersAnOptionsTextToItsNumber) {
  piped("2\n");
  EXPECT_EQ(promptSelect(context().prompter, "Pick", {"3", "2", "1"}, "").choice, "2");
}

}  // namespace
}  // namespace kovane::prompt
