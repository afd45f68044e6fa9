/*
 * Runs the tool without any server and checks what happens before a command does its work: unknown
 * names, flag errors, name completion and the version. Each outcome is told apart by its stream
 * and status. An unknown name goes to standard error with status 3, a usage error puts its help on
 * standard output and a log line on standard error with status 1, and completion and version print
 * to standard output with status 0.
 */
#include <gtest/gtest.h>
#include <re2/re2.h>

#include "support/binary_runner.hpp"

namespace kovane::testing {
namespace {

TEST(Dispatch, ReportsAnUnknownHelpTopicOnStandardErrorWithStatusThree) {
  BinaryRunner runner;
  struct Case {
    std::vector<std::string> args;
    std::string name;
  };
  // An unknown name gives the same message whether it stands where a command is expected or after
  // "help", at the top level or in a group.
  const Case cases[] = {
      {{"x"}, "x"},
      {{"help", "x"}, "x"},
      {{"snapshot", "x"}, "x"},
      {{"sandbox", "help", "x"}, "x"},
      // Groups have no aliases, and names are matched with their letter case.
      {{"ls"}, "ls"},
      {{"Sandbox"}, "Sandbox"},
      {{"sandbox", "LS"}, "LS"},
  };
  for (const Case& c : cases) {
    RunResult result = runner.run(c.args);
    SCOPED_TRACE(::testing::PrintToString(c.args));
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "No help topic for '" + c.name + "'\n");
    EXPECT_EQ(result.status, 3);
  }
}

TEST(Dispatch, ShowsAUsageErrorOnStandardOutputAndLogsIt) {
  BinaryRunner runner;
  RunResult result = runner.run({"repo", "list", "--bogus"});
  // The flag is reported with one dash although it was typed with two, and the help that follows
  // is that of the command itself.
  EXPECT_EQ(result.out,
            "Incorrect Usage: flag provided but not defined: -bogus\n"
            "\n"
            "\n"
            "List available repos\n"
            "\n"
            "USAGE:\n"
            "   kovane repo list [command options] [arguments...]\n"
            "\n"
            "OPTIONS:\n"
            "   --auth value, -a value  Authentication token for basic authentication (user:password)\n"
            "   \n");
  // The log line starts with the time of the run, so it is matched by pattern. FullMatch covers
  // the whole of standard error, so an additional line would fail the test.
  EXPECT_TRUE(
      RE2::FullMatch(result.err, R"(\d{4}/\d\d/\d\d \d\d:\d\d:\d\d flag provided but not defined: -bogus\n)"))
      << result.err;
  EXPECT_EQ(result.status, 1);
}

TEST(Dispatch, ShowsAUsageErrorAtTheTopLevelAndInAGroup) {
  BinaryRunner runner;
  RunResult top = runner.run({"--bogus"});
  // Only the text before the usage section is compared. At the top level and in a group "Incorrect
  // Usage" ends with a full stop, where a sub-command has a colon.
  EXPECT_EQ(top.out.substr(0, top.out.find("USAGE:")),
            "Incorrect Usage. flag provided but not defined: -bogus\n\n\nKovane CLI v.1.0.4\n"
            "Manage Zolt instances, home folders and projects\n\n");
  EXPECT_TRUE(
      RE2::FullMatch(top.err, R"(\d{4}/\d\d/\d\d \d\d:\d\d:\d\d flag provided but not defined: -bogus\n)"));
  EXPECT_EQ(top.status, 1);

  // "--detach" is a flag of "start", but placed before it the flag is parsed by the group, which
  // does not know it.
  RunResult group = runner.run({"sandbox", "--detach", "start"});
  EXPECT_EQ(
      group.out.substr(0, group.out.find("COMMANDS:")),
      "Incorrect Usage. flag provided but not defined: -detach\n\n\nManage Zolt development instances\n\n"
      "USAGE:\n   kovane sandbox command [command options] [arguments...]\n\n");
  EXPECT_TRUE(RE2::FullMatch(group.err,
                             R"(\d{4}/\d\d/\d\d \d\d:\d\d:\d\d flag provided but not defined: -detach\n)"));
  EXPECT_EQ(group.status, 1);

  RunResult boolean = runner.run({"sandbox", "start", "--detach=maybe"});
  EXPECT_EQ(boolean.out.substr(0, boolean.out.find('\n')),
            "Incorrect Usage: invalid boolean value \"maybe\" for -detach: parse error");
  EXPECT_EQ(boolean.status, 1);

  // The flag is the last word, so there is no value left for it to take.
  RunResult missing = runner.run({"repo", "reindex", "-r"});
  EXPECT_EQ(missing.out.substr(0, missing.out.find('\n')), "Incorrect Usage: flag needs an argument: -r");
  EXPECT_EQ(missing.status, 1);
}

TEST(Dispatch, CompletesNamesAtTheTopLevelAndInAGroupButNotOnASubCommand) {
  BinaryRunner runner;
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  // Names come in the order of the command list, each followed by its aliases, not sorted. On a
  // sub-command the completion flag silences even the usage error that "--bogus" would otherwise
  // cause, and the status stays 0.
  const Case cases[] = {
      {{"--generate-bash-completion"},
       "snapshot\ndump\nexport\napp\nrepo\ncms\nsystem\nsandbox\nproject\nhelp\nh\n"},
      {{"sandbox", "--generate-bash-completion"},
       "list\nls\nstart\nstop\ncreate\ndelete\ndel\nrm\nupgrade\nup\nhelp\nh\n"},
      {{"project", "--generate-bash-completion"},
       "create\nsandbox\nsbox\nsb\nclean\nbuild\ndeploy\ninstall\ni\nshell\nhelp\nh\n"},
      {{"sandbox", "ls", "--generate-bash-completion"}, ""},
      {{"repo", "list", "--bogus", "--generate-bash-completion"}, ""},
  };
  for (const Case& c : cases) {
    RunResult result = runner.run(c.args);
    SCOPED_TRACE(::testing::PrintToString(c.args));
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
  }
}

TEST(Dispatch, PrintsTheVersionBeforeAnyCommand) {
  BinaryRunner runner;
  // The version wins over a command named after the flag, and the flag also accepts an explicit
  // boolean value.
  for (std::vector<std::string> args :
       std::vector<std::vector<std::string>>{{"-v", "sandbox"}, {"--version=true"}}) {
    RunResult result = runner.run(args);
    EXPECT_EQ(result.out, "Kovane CLI version 1.0.4\n");
    EXPECT_EQ(result.status, 0);
  }
}

}  // namespace
}  // namespace kovane::testing
