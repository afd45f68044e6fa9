/*
 * Checks how questions behave through the context's prompter when the no-input variable is set: an
 * accepted value or a yes/no answer comes back at once, other questions end the process with
 * status 1 and a message. The fixture queues an input line beforehand, so a question that did read
 * would be caught by the line missing afterwards.
 */
#include "kovane/prompt/prompts.hpp"

#include <gtest/gtest.h>

#include "support/expect_exit.hpp"
#include "support/test_context.hpp"

namespace kovane::prompt {
namespace {

// The styled questions in no-input mode, with input ready that would answer
// each of them: none may read it.
class NoInputPromptsTest : public ::testing::Test {
 protected:
  NoInputPromptsTest() {
    test.environment.set("KOVANE_CLI_NO_INPUT", "yes");
    test.terminal.setInput("typed\n");
  }

  // Takes the queued line itself, so it can pass only once per test and belongs at the end.
  void expectNothingRead() {
    EXPECT_EQ(test.terminal.out(), "");
    EXPECT_EQ(test.terminal.readLine(), "typed");
  }

  testing::TestContext test;
};

Validator notEmpty() {
  return [](const std::string& answer) -> std::optional<std::string> {
    if (answer.empty()) return std::string("empty");
    return std::nullopt;
  };
}

TEST_F(NoInputPromptsTest, AFreeTextQuestionGivesAnAcceptedValueAndRefusesAnyOther) {
  EXPECT_EQ(PromptString(test.context().prompter, "Name", "given", "default", notEmpty(), "--name"), "given");
  // The empty value is refused although the default would pass the check: the default does not
  // stand in for it here. Being empty, the value is reported by the question's message, not by the
  // text "empty".
  platform::ProcessExit exit = testing::exitOf([&] {
    PromptString(test.context().prompter, "Sandbox name", "", "default", notEmpty(), "the first argument");
  });
  EXPECT_EQ(exit.status(), 1);
  EXPECT_EQ(exit.errorText(),
            "Cannot ask \"Sandbox name\" with KOVANE_CLI_NO_INPUT set: give the first argument instead\n");
  expectNothingRead();
}

TEST_F(NoInputPromptsTest, ASelectionWithOptionsIsRefusedWithoutOptionsItsErrorComesBack) {
  // With no options the call still reaches the inner prompter, whose error returns without ending
  // the process.
  EXPECT_EQ(promptSelect(test.context().prompter, "Pick", {}, "").error,
            "please provide options to select from");
  platform::ProcessExit exit =
      testing::exitOf([&] { promptSelect(test.context().prompter, "Pick one:", {"a"}, "a"); });
  EXPECT_EQ(exit.status(), 1);
  // Without a named alternative the line names the question only.
  EXPECT_EQ(exit.errorText(), "Cannot ask \"Pick one\" with KOVANE_CLI_NO_INPUT set\n");
  expectNothingRead();
}

TEST_F(NoInputPromptsTest, AYesNoQuestionTakesItsDefaultOrYesWhenAssumed) {
  struct Case {
    bool defaultValue;
    const char* assumeYes;
    bool answer;
    const char* err;
  };
  const Case cases[] = {
      {false, nullptr, false, "Answered \"Go on?\" with No (KOVANE_CLI_NO_INPUT set)\n"},
      {true, nullptr, true, "Answered \"Go on?\" with Yes (KOVANE_CLI_NO_INPUT set)\n"},
      {false, "", false, "Answered \"Go on?\" with No (KOVANE_CLI_NO_INPUT set)\n"},
      {false, "1", true, "Answered \"Go on?\" with Yes (KOVANE_CLI_ASSUME_YES set)\n"},
  };
  for (const Case& c : cases) {
    testing::TestContext each;
    each.environment.set("KOVANE_CLI_NO_INPUT", "1");
    // A null pointer leaves the variable unset while "" sets it to empty; the first and third
    // cases expect the same No from both.
    if (c.assumeYes) each.environment.set("KOVANE_CLI_ASSUME_YES", std::string(c.assumeYes));
    EXPECT_EQ(PromptBool(each.context().prompter, "Go on?", c.defaultValue), c.answer);
    EXPECT_EQ(each.terminal.err(), c.err);
    EXPECT_EQ(each.terminal.out(), "");
  }
}

}  // namespace
}  // namespace kovane::prompt
