#include "kovane/commands/project/shell.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "kovane/commands/project/terminal_command.hpp"
#include "support/expect_exit.hpp"
#include "support/fatal_text.hpp"
#include "support/file_text.hpp"
#include "support/test_context.hpp"

namespace kovane::commands::project {
namespace {

namespace fs = std::filesystem;
using Arguments = std::vector<std::string>;

// On macOS and Windows the folder travels as an argument and the terminal is detached, whatever
// SHELL says. On Linux the shell named by SHELL runs attached.
TEST(TerminalCommandTest, EachSystemOpensItsOwnKindOfShell) {
  struct Case {
    std::string os;
    std::optional<std::string> shell;
    std::string program;
    Arguments arguments;
    bool detach;
  };
  const Case cases[] = {
      {"mac", "/bin/zsh", "open", {"-F", "-n", "-b", "com.apple.Terminal", "/work/my app"}, true},
      {"windows", std::nullopt, "cmd", {"/C", "start", "/d", "/work/my app"}, true},
      {"linux", "/usr/bin/fish", "/usr/bin/fish", {"--init-file", "'<(kovane)'"}, false},
      {"linux", "", "bash", {"--init-file", "'<(kovane)'"}, false},
      {"linux", std::nullopt, "bash", {"--init-file", "'<(kovane)'"}, false},
  };
  for (const auto& c : cases) {
    testing::FakeEnvironment environment;
    environment.set("SHELL", c.shell);
    platform::StartOptions command = createNewTerminalCommand(c.os, environment, "/work/my app");
    EXPECT_EQ(command.program, c.program) << c.os;
    EXPECT_EQ(command.arguments, c.arguments) << c.os;
    EXPECT_EQ(command.detach, c.detach) << c.os;
    // The working folder is left unset on each system, even on Linux, where the arguments do not
    // name the folder either.
    EXPECT_TRUE(command.workingFolder.empty()) << c.os;
  }
}

// Sets up a project and a sandbox "alpha" without a link, so each test chooses its own. The old
// JAVA_HOME is there to be replaced and KEPT to be passed through.
class ShellTest : public ::testing::Test {
 protected:
  ShellTest() {
    testing::writeText(project / "gradlew", "");
    fs::create_directories(store / "sandboxes" / "alpha" / "home");
    testing::writeText(store / "sandboxes" / "alpha" / ".kovane", "distro = \"linux-sdk-7.0.0\"\n");
    test.environment.set("SHELL", "/bin/fake-shell");
    test.environment.set("JAVA_HOME", "/old/java");
    test.environment.set("KEPT", "yes");
  }

  void link(const std::string& name) {
    testing::writeText(project / ".kovane", "sandbox = \"" + name + "\"\n");
  }
  void run() { runShell(test.context(), {}); }
  const std::vector<platform::StartOptions>& starts() const { return test.fakeProcesses.starts; }

  // The child's value of the variable, or nullopt when it has none.
  static std::optional<std::string> variable(const platform::StartOptions& start, const std::string& name) {
    // No environment at all also yields nullopt, so a test expecting a value fails instead of
    // dereferencing an empty optional.
    if (!start.environment) return std::nullopt;
    std::optional<std::string> value;
    for (const auto& entry : *start.environment) {
      if (entry.starts_with(name + "=")) {
        // The scan goes on after a match to catch duplicates, since a child given the same name
        // twice might see the old value.
        EXPECT_FALSE(value) << name << " is set twice";
        value = entry.substr(name.size() + 1);
      }
    }
    return value;
  }

  // The paths below are initialised from this member, so it has to come first.
  testing::TestContext test;
  fs::path store = test.paths.store();
  fs::path project = test.paths.currentFolder();
};

TEST_F(ShellTest, StartsTheShellWithTheSandboxsVariablesAndWaitsForIt) {
  link("alpha");
  test.fakeProcesses.nextPid = 5150;
  // The shell's own status must not turn a finished session into an error.
  test.fakeProcesses.exitStatus = 7;  // not looked at
  run();
  ASSERT_EQ(starts().size(), 1u);
  const platform::StartOptions& start = starts()[0];
  EXPECT_EQ(start.program, "/bin/fake-shell");
  EXPECT_EQ(start.arguments, (Arguments{"--init-file", "'<(kovane)'"}));
  EXPECT_FALSE(start.detach);
  // No such folder is created by the fixture: the path is put together from the sandbox's distro
  // value "linux-sdk-7.0.0", not looked up on disk.
  EXPECT_EQ(variable(start, "JAVA_HOME"),
            (store / "distributions" / "kovane-zolt-linux-sdk-7.0.0" / "jdk").string());
  EXPECT_EQ(variable(start, "ZOLT_HOME"), (store / "sandboxes" / "alpha" / "home").string());
  EXPECT_EQ(variable(start, "KEPT"), "yes");
  EXPECT_EQ(variable(start, "SHELL"), "/bin/fake-shell");
  // The closing message may appear only after the child was waited for, exactly once.
  EXPECT_EQ(test.fakeProcesses.waits, 1);
  EXPECT_EQ(test.terminal.err(), "Started new project shell with PID 5150.\nProject shell has finished.\n");
}

TEST_F(ShellTest, AnEmptyLinkStillStartsAShell) {
  link("");
  run();
  ASSERT_EQ(starts().size(), 1u);
  // The variable is set to an empty value rather than left out, which would give nullopt here.
  EXPECT_EQ(variable(starts()[0], "ZOLT_HOME"), "");
  EXPECT_EQ(test.terminal.err(), "Started new project shell with PID 4242.\nProject shell has finished.\n");
}

TEST_F(ShellTest, FailuresBeforeTheStartEndTheCommand) {
  // a link to a deleted sandbox
  link("deleted");
  EXPECT_TRUE(testing::fatalText([&] { run(); }).starts_with("Could not open file: "));
  EXPECT_TRUE(starts().empty());

  // a shell that cannot be started
  link("alpha");
  test.fakeProcesses.startError = "exec /bin/fake-shell: No such file or directory";
  EXPECT_EQ(testing::fatalText([&] { run(); }),
            "Could not start new shell exec /bin/fake-shell: No such file or directory\n");
  EXPECT_EQ(test.fakeProcesses.waits, 0);
  EXPECT_EQ(test.terminal.err(), "");
  // Outside a project folder the command tree ends the command before it runs (cli/command_tree_test.cpp).
}

}  // namespace
}  // namespace kovane::commands::project
