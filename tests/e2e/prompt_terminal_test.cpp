/*
 * Checks that the terminal gets its modes back however a question ends: by an answer, a signal, a
 * fatal error, an interrupt key or the end of input. The sessions wait for the question first,
 * since its text shows that the modes have been changed and there is something to restore. Then
 * they end the process, check its exit status and compare the modes. The string and select
 * questions draw on the output stream, while the secret and plain line readers ask on the error
 * stream, hence waitForError.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include "e2e/prompt_driver.hpp"

namespace kovane::testing {
namespace {

using PromptTerminalTest = PromptDriverTest;

TEST_F(PromptTerminalTest, SignalInRawModeRestoresTheTerminalAndEndsTheProcess) {
  for (int number : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
    auto session = start({"select", "Pick one", "alpha", "beta"});
    ASSERT_TRUE(session->waitFor("beta")) << number;
    // Makes sure raw mode is really on before the signal is sent; otherwise the modes would match
    // at the end without any restoring.
    ASSERT_FALSE(session->terminalModes().c_lflag & ICANON);
    session->signal(number);
    // For SIGTERM, number 15, the expected status is 143.
    EXPECT_EQ(session->wait(), 128 + number) << number;
    EXPECT_TRUE(session->output().ends_with("\x1b[?25h")) << number;
    EXPECT_EQ(session->error(), "") << number;
    expectModesRestored(*session);
  }
}

TEST_F(PromptTerminalTest, SignalWhileTypingAnAnswerRestoresTheTerminal) {
  auto session = start({"string", "Name"});
  ASSERT_TRUE(session->waitFor("Name"));
  ASSERT_FALSE(session->terminalModes().c_lflag & ECHO);
  session->signal(SIGTERM);
  EXPECT_EQ(session->wait(), 128 + SIGTERM);
  expectModesRestored(*session);
}

TEST_F(PromptTerminalTest, FatalWhileTheQuestionHoldsTheTerminal) {
  auto session = start({"string", "Name", "--fatal-on", "boom"});
  ASSERT_TRUE(session->waitFor("Name"));
  session->send("boom\r");
  EXPECT_EQ(session->wait(), 1);
  EXPECT_EQ(session->error(), "Could not check the answer:  validator gave up\n");
  expectModesRestored(*session);
}

TEST_F(PromptTerminalTest, SecretLineIsNotEchoed) {
  auto session = start({"secret", "Password"});
  ASSERT_TRUE(session->waitForError("Password: "));
  termios quiet = session->terminalModes();
  EXPECT_FALSE(quiet.c_lflag & ECHO);
  // Line mode stays on, so the terminal driver still handles backspace and hands over whole lines;
  // only the echo is turned off.
  EXPECT_TRUE(quiet.c_lflag & ICANON);
  session->send("\r");
  ASSERT_TRUE(session->waitForError("Password can not be empty: "));
  session->send("hunter2\r");
  EXPECT_EQ(session->wait(), 0);
  EXPECT_EQ(session->error(), "Password: Password can not be empty: answer: hunter2\n");
  // Only the line ends are echoed.
  EXPECT_EQ(session->output(), "\r\n\r\n");
  expectModesRestored(*session);
}

TEST_F(PromptTerminalTest, InterruptAndQuitKeysDuringASecretLineRestoreEcho) {
  // A secret line leaves signal keys to the terminal driver, which turns these bytes into SIGINT
  // and SIGQUIT. The statuses are therefore 130 and 131, unlike in raw mode, where Ctrl+C is just
  // a key.
  for (const auto& [key, number] :
       std::vector<std::pair<std::string, int>>{{"\x03", SIGINT}, {"\x1c", SIGQUIT}}) {
    auto session = start({"secret", "Password"});
    ASSERT_TRUE(session->waitForError("Password: "));
    session->send("hun" + key);
    EXPECT_EQ(session->wait(), 128 + number) << number;
    expectModesRestored(*session);
  }
}

TEST_F(PromptTerminalTest, PlainLineReaderEndsAtTheEndOfInput) {
  auto session = start({"until", "URL"});
  ASSERT_TRUE(session->waitForError("URL: "));
  session->send("\r");
  ASSERT_TRUE(session->waitForError("URL can not be empty: "));
  // In line mode Ctrl+D on an empty line makes the read return nothing, which programs take as the
  // end of input. The Enter before it has already completed its own line.
  session->send("\x04");
  EXPECT_EQ(session->wait(), 1);
  EXPECT_EQ(session->error(),
            "URL: URL can not be empty: \nNo more input: the question was left unanswered.\n");
  expectModesRestored(*session);
}

}  // namespace
}  // namespace kovane::testing
