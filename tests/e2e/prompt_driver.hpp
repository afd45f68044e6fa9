#pragma once

#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/binary_runner.hpp"
#include "support/pty_session.hpp"
#include "support/temp_dir.hpp"

namespace kovane::testing {

// Runs kovane-prompt-driver, built next to the test programs, on a
// pseudo-terminal or with piped standard input.
class PromptDriverTest : public ::testing::Test {
 protected:
  static std::string driver() {
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "kovane-prompt-driver").string();
  }

  std::unique_ptr<PtySession> start(const std::vector<std::string>& args,
                                    const PtySession::Environment& extra = {}, int columns = 80,
                                    int rows = 24) {
    auto environment = PtySession::defaultEnvironment(home.path());
    for (const auto& [name, value] : extra) environment[name] = value;
    return std::make_unique<PtySession>(driver(), args, environment, home.path(), columns, rows);
  }

  RunResult piped(const std::vector<std::string>& args, const std::string& input) {
    auto environment = PtySession::defaultEnvironment(home.path());
    return runProgram(driver(), args, environment, input, home.path(), std::chrono::seconds(30));
  }

  // Types `keys` one at a time, as a person would, waiting after each for the
  // redraw it causes (for a lone Esc, once no sequence has followed it).
  static void typeKeys(PtySession& session, const std::vector<std::string>& keys) {
    for (const std::string& key : keys) {
      session.send(key);
      ASSERT_TRUE(session.waitFor("\x1b[J")) << session.output();
    }
  }

  static void expectModesRestored(const PtySession& session) {
    termios now = session.terminalModes();
    const termios& before = session.initialModes();
    EXPECT_EQ(now.c_lflag, before.c_lflag);
    EXPECT_EQ(now.c_iflag, before.c_iflag);
    EXPECT_EQ(now.c_oflag, before.c_oflag);
    EXPECT_EQ(now.c_cc[VMIN], before.c_cc[VMIN]);
    EXPECT_TRUE(now.c_lflag & ECHO);
    EXPECT_TRUE(now.c_lflag & ICANON);
  }

  TempDir home;
};

}  // namespace kovane::testing
