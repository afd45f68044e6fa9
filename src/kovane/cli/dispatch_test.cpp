#include "kovane/cli/dispatch.hpp"

#include <gtest/gtest.h>
#include <re2/re2.h>

#include "kovane/cli/entry.hpp"
#include "kovane/cli/help_layout.hpp"
#include "kovane/cli/test_argument_list.hpp"
#include "kovane/platform/process_exit.hpp"
#include "support/test_context.hpp"

namespace kovane::cli {
namespace {

// `err` and `status` already hold what runGuarded made of a thrown error, so a refused line is
// compared like any other result.
struct Outcome {
  std::string out;
  std::string err;
  int status;
};

// `words` leaves out the program path, which dispatchLine puts in front.
struct OutputCase {
  std::vector<std::string> words;
  std::string out;
};

// A small tree: one plain group with two leaves, one categorised group.
class DispatchTest : public ::testing::Test {
 protected:
  DispatchTest() {
    command::Command run{
        .name = "run",
        .aliases = {"r"},
        .usage = "Run it",
        .flags = {{.names = "mode, m", .usage = "The mode"},
                  {.names = "detach, d", .usage = "In the background", .kind = command::Flag::Kind::Bool},
                  {.names = "auth, a", .usage = "Token", .secret = true}},
        .action = [this](context::Context&, const command::ParsedCommand& parsed) {
          ++runs;
          mode = parsed.text("m");
          detach = parsed.boolean("detach");
          args = parsed.args();
        }};
    command::Command fail{.name = "fail",
                          .usage = "Fail",
                          .action = [this](context::Context&, const command::ParsedCommand& parsed) {
                            if (parsed.arg(0) == "exit") throw platform::ProcessExit(4, "ended\n");
                            throw std::runtime_error("it broke");
                          }};
    application = {
        .usage = "A tool",
        .subcommands = {{.name = "grp", .usage = "The group", .subcommands = {run, fail}},
                        {.name = "other", .usage = "Another", .category = "MORE", .subcommands = {run}}}};
  }

  Outcome dispatchLine(std::vector<std::string> words) {
    // Only the last path element may show up in the pages, which is why the expected ones say
    // "tool".
    words.insert(words.begin(), "/usr/local/bin/tool");
    ArgumentList list(words);
    // A new context for each line keeps the output of an earlier line out of this outcome.
    kovane::testing::TestContext test;
    context::Context& context = test.context();
    int status =
        runGuarded(context, [&] { return dispatch(context, application, list.argc(), list.argv()); });
    return {test.terminal.out(), test.terminal.err(), status};
  }

  // Each command line writes exactly `out` on standard output and succeeds.
  void expectOutputOnly(const std::vector<OutputCase>& cases) {
    for (const OutputCase& c : cases) {
      Outcome outcome = dispatchLine(c.words);
      // The cases share the assertions below, so a failure has to name its command line.
      SCOPED_TRACE(::testing::PrintToString(c.words));
      EXPECT_EQ(outcome.out, c.out);
      EXPECT_EQ(outcome.err, "");
      EXPECT_EQ(outcome.status, 0);
    }
  }

  const command::Command& group() const { return application.subcommands[0]; }
  const command::Command& leaf() const { return group().subcommands[0]; }

  command::Command application;
  // Adds up over all lines of one test; each test starts from zero because gtest builds a new
  // fixture for it.
  int runs = 0;
  std::string mode;
  bool detach = false;
  std::vector<std::string> args;
};

// A top-level help flag ignores the words behind it, so "--help grp" stays on the application page
// while "help grp" moves to the group. Help also goes before version, as "-h -v" shows. On a leaf
// the flag may follow an argument: "x -h" is rearranged to "-h x" before parsing.
TEST_F(DispatchTest, ShowsTheRightPageForEachHelpRequest) {
  const std::string applicationPage = applicationLayout(application, "tool");
  const std::string groupPage = groupLayout(group(), "tool grp");
  // The path in a page uses first names even when an alias was typed: "grp h r" still shows "tool
  // grp run".
  const std::string leafPage = commandLayout(leaf(), "tool grp run");
  // One group has two pages: "grp" and "grp --help" list its sub-commands through groupLayout,
  // while "help grp" treats it as a single command through commandLayout and lists none.
  const std::vector<OutputCase> cases = {
      {{}, applicationPage},
      {{"help"}, applicationPage},
      {{"h"}, applicationPage},
      {{"--help"}, applicationPage},
      {{"-h"}, applicationPage},
      {{"--help", "grp"}, applicationPage},
      {{"-h", "-v"}, applicationPage},
      {{"--version"}, "Kovane CLI version 1.0.4\n"},
      {{"-v"}, "Kovane CLI version 1.0.4\n"},
      {{"-v", "grp"}, "Kovane CLI version 1.0.4\n"},
      {{"help", "grp"}, commandLayout(group(), "tool grp")},
      {{"h", "other"}, commandLayout(application.subcommands[1], "tool other")},
      {{"help", "help"},
       "\nShows a list of commands or help for one command\n\nUSAGE:\n   tool help [command]\n"},
      {{"grp"}, groupPage},
      {{"grp", "--help"}, groupPage},
      {{"grp", "-h"}, groupPage},
      {{"grp", "help"}, groupPage},
      {{"grp", "help", "run"}, leafPage},
      {{"grp", "h", "r"}, leafPage},
      {{"grp", "run", "--help"}, leafPage},
      {{"grp", "r", "x", "-h"}, leafPage},
      {{"--", "grp"}, groupPage},
  };
  expectOutputOnly(cases);
  EXPECT_EQ(runs, 0);
}

// Help looks only among the commands of its own level, so "help run" fails at the top although
// `run` exists inside `grp`. A lone "-" and a word behind "--" are not flags; they are taken as
// command names, and so "-- --version" asks for a topic called "--version".
TEST_F(DispatchTest, EndsWithStatusThreeForAnUnknownHelpTopic) {
  struct Case {
    std::vector<std::string> words;
    std::string name;
  };
  const Case cases[] = {
      {{"x"}, "x"},
      {{"help", "x"}, "x"},
      {{"help", "run"}, "run"},
      // Names are matched with their letter case.
      {{"Grp"}, "Grp"},
      {{"grp", "x"}, "x"},
      {{"grp", "help", "Run"}, "Run"},
      {{"-"}, "-"},
      {{"--", "--version"}, "--version"},
  };
  for (const Case& c : cases) {
    Outcome outcome = dispatchLine(c.words);
    SCOPED_TRACE(::testing::PrintToString(c.words));
    EXPECT_EQ(outcome.out, "");
    // The text of a ProcessExit is written as it stands, without the date and time that logged
    // errors carry.
    EXPECT_EQ(outcome.err, "No help topic for '" + c.name + "'\n");
    EXPECT_EQ(outcome.status, 3);
  }
}

// The application and group levels write "Incorrect Usage." with a full stop, a leaf writes
// "Incorrect Usage:" with a colon. The level that meets the bad flag supplies the page, so "grp -x
// run" shows the group's page and never gets to `run`. In the last case the leaf's words become
// "--bogus --help name", and the bad flag is refused before help is read.
TEST_F(DispatchTest, ShowsAUsageErrorWithThePageOfItsLevelAndLogsIt) {
  struct Case {
    std::vector<std::string> words;
    std::string out;
    std::string error;
  };
  const Case cases[] = {
      {{"--bogus"},
       "Incorrect Usage. flag provided but not defined: -bogus\n\n" + applicationLayout(application, "tool"),
       "flag provided but not defined: -bogus"},
      {{"--version=maybe"},
       "Incorrect Usage. invalid boolean value \"maybe\" for -version: parse error\n\n" +
           applicationLayout(application, "tool"),
       "invalid boolean value \"maybe\" for -version: parse error"},
      {{"grp", "-x", "run"},
       "Incorrect Usage. flag provided but not defined: -x\n\n" + groupLayout(group(), "tool grp"),
       "flag provided but not defined: -x"},
      {{"grp", "run", "--mode"},
       "Incorrect Usage: flag needs an argument: -mode\n\n" + commandLayout(leaf(), "tool grp run"),
       "flag needs an argument: -mode"},
      {{"grp", "run", "name", "--bogus", "--help"},
       "Incorrect Usage: flag provided but not defined: -bogus\n\n" + commandLayout(leaf(), "tool grp run"),
       "flag provided but not defined: -bogus"},
  };
  for (const Case& c : cases) {
    Outcome outcome = dispatchLine(c.words);
    SCOPED_TRACE(::testing::PrintToString(c.words));
    EXPECT_EQ(outcome.out, c.out);
    // Only the shape of the date and time is matched, while QuoteMeta keeps the error text
    // literal. FullMatch also rules out a second line.
    EXPECT_TRUE(
        RE2::FullMatch(outcome.err, R"(\d{4}/\d\d/\d\d \d\d:\d\d:\d\d )" + RE2::QuoteMeta(c.error) + "\n"))
        << outcome.err;
    EXPECT_EQ(outcome.status, 1);
  }
  EXPECT_EQ(runs, 0);
}

TEST_F(DispatchTest, RunsALeafWithItsFlagsBeforeOrAfterTheArguments) {
  Outcome outcome = dispatchLine({"grp", "r", "first", "--mode=fast", "-d", "second"});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out + outcome.err, "");
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(mode, "fast");
  EXPECT_TRUE(detach);
  // The leaf's words "first --mode=fast -d second" are rotated to "--mode=fast -d second first",
  // which puts the later argument first.
  EXPECT_EQ(args, (std::vector<std::string>{"second", "first"}));

  dispatchLine({"other", "run", "--", "-d"});
  EXPECT_EQ(runs, 2);
  // The action assigns every field on each run, so the `true` from the first line is gone. Here no
  // flag stands before "--", and "-d" stays an argument.
  EXPECT_FALSE(detach);
  EXPECT_EQ(args, (std::vector<std::string>{"-d"}));
}

// Completion is asked for by the last word and answers for the deepest command reached. Unknown
// words and undefined flags before it are tolerated, so "grp x" still lists the group's names. A
// leaf and the help command have nothing to list.
TEST_F(DispatchTest, ListsTheNamesOfALevelWhenCompleting) {
  // Names and aliases come one to a line in tree order, with the built-in help command at the end.
  const std::string topNames = "grp\nother\nhelp\nh\n";
  const std::string groupNames = "run\nr\nfail\nhelp\nh\n";
  const std::vector<OutputCase> cases = {
      {{"--generate-bash-completion"}, topNames},
      {{"x", "--generate-bash-completion"}, topNames},
      {{"--bogus", "--generate-bash-completion"}, topNames},
      {{"grp", "--generate-bash-completion"}, groupNames},
      {{"grp", "x", "--generate-bash-completion"}, groupNames},
      {{"grp", "run", "--generate-bash-completion"}, ""},
      {{"grp", "r", "--bogus", "--generate-bash-completion"}, ""},
      {{"help", "--generate-bash-completion"}, ""},
  };
  expectOutputOnly(cases);
  EXPECT_EQ(runs, 0);

  // Anywhere but last, the word is an ordinary undefined flag.
  Outcome outcome = dispatchLine({"--generate-bash-completion", "grp"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_NE(outcome.err.find("flag provided but not defined: -generate-bash-completion\n"),
            std::string::npos);
}

TEST_F(DispatchTest, HiddenCommandsAndFlagsRunButAreNeitherListedNorCompleted) {
  command::Command quiet = leaf();
  quiet.name = "quiet";
  quiet.aliases = {};
  quiet.hidden = true;
  application.subcommands[0].subcommands.push_back(quiet);
  application.subcommands[0].subcommands[0].flags.push_back(
      {.names = "fast", .usage = "Hurry", .kind = command::Flag::Kind::Bool, .hidden = true});
  command::Command secret{.name = "secret", .usage = "Not listed", .subcommands = {leaf()}, .hidden = true};
  application.subcommands.push_back(secret);
  command::Command plain = application;
  plain.subcommands.pop_back();
  plain.subcommands[0].subcommands.pop_back();
  plain.subcommands[0].subcommands[0].flags.pop_back();

  // Every page and completion reads as if the hidden items did not exist.
  const std::vector<OutputCase> cases = {
      {{}, applicationLayout(plain, "tool")},
      {{"grp"}, groupLayout(plain.subcommands[0], "tool grp")},
      {{"grp", "run", "--help"}, commandLayout(plain.subcommands[0].subcommands[0], "tool grp run")},
      {{"--generate-bash-completion"}, "grp\nother\nhelp\nh\n"},
      {{"grp", "--generate-bash-completion"}, "run\nr\nfail\nhelp\nh\n"},
      // Inside a hidden group its own leaves are listed as usual.
      {{"secret", "--generate-bash-completion"}, "run\nr\nhelp\nh\n"},
  };
  expectOutputOnly(cases);

  EXPECT_EQ(dispatchLine({"grp", "quiet", "-m", "a"}).status, 0);
  EXPECT_EQ(dispatchLine({"grp", "run", "--fast", "-m", "b"}).status, 0);
  EXPECT_EQ(dispatchLine({"secret", "run", "-m", "c"}).status, 0);
  EXPECT_EQ(runs, 3);
  EXPECT_EQ(mode, "c");
}

TEST_F(DispatchTest, TurnsWhatEndsAnActionIntoTheExitStatus) {
  Outcome broken = dispatchLine({"grp", "fail"});
  EXPECT_EQ(broken.status, 1);
  EXPECT_EQ(broken.out, "");
  EXPECT_TRUE(RE2::FullMatch(broken.err, R"(\d{4}/\d\d/\d\d \d\d:\d\d:\d\d it broke\n)")) << broken.err;

  Outcome ended = dispatchLine({"grp", "fail", "exit"});
  EXPECT_EQ(ended.status, 4);
  EXPECT_EQ(ended.err, "ended\n");
}

// Calls dispatch directly because the list has to be read afterwards, and dispatchLine's own list
// is gone when it returns.
TEST_F(DispatchTest, BlanksTheSecretInTheProcessArgumentList) {
  ArgumentList list({"tool", "grp", "run", "--auth", "user:pass", "-a=u:p"});
  kovane::testing::TestContext test;
  EXPECT_EQ(dispatch(test.context(), application, list.argc(), list.argv()), 0);
  EXPECT_EQ(list.at(4), "         ");
  // The value of "-a=u:p" starts at byte 3, so the flag and "=" stay readable and the last three
  // bytes become blanks.
  EXPECT_EQ(list.at(5), "-a=   ");

  // Also when the command line only asks for completions.
  ArgumentList completing({"tool", "grp", "run", "-a", "user:pass", "--generate-bash-completion"});
  EXPECT_EQ(dispatch(test.context(), application, completing.argc(), completing.argv()), 0);
  EXPECT_EQ(completing.at(4), "         ");
}

// A flag that stands for a variable: the action sees the flag's value under the
// variable's name while it runs, and the variable as it was otherwise.
TEST(EnvironmentFlags, ShowTheirValueAsTheVariableToTheActionOnly) {
  std::vector<std::optional<std::string>> seen, children;
  command::Command leaf{.name = "leaf",
                        .flags = {{.names = "remote", .hidden = true, .environmentVariable = "TOOL_REMOTE"}},
                        .action = [&](context::Context& context, const command::ParsedCommand&) {
                          seen.push_back(context.environment.get("TOOL_REMOTE"));
                          std::optional<std::string> entry;
                          for (const std::string& line : context.environment.entries()) {
                            if (line.starts_with("TOOL_REMOTE=")) entry = entry.value_or("") + line;
                          }
                          children.push_back(entry);
                        }};
  command::Command application{.subcommands = {leaf}};
  kovane::testing::TestContext test;
  for (const std::vector<std::string>& words : {std::vector<std::string>{"tool", "leaf"},
                                                {"tool", "leaf", "--remote", "flag"},
                                                {"tool", "leaf", "-remote="}}) {
    for (std::optional<std::string> variable :
         {std::optional<std::string>{}, std::optional<std::string>("env")}) {
      test.environment.set("TOOL_REMOTE", variable);
      ArgumentList list(words);
      EXPECT_EQ(dispatch(test.context(), application, list.argc(), list.argv()), 0);
      EXPECT_EQ(test.environment.get("TOOL_REMOTE"), variable);
    }
  }
  using Value = std::optional<std::string>;
  EXPECT_EQ(seen, (std::vector<Value>{std::nullopt, "env", "flag", "flag", "", ""}));
  EXPECT_EQ(children, (std::vector<Value>{std::nullopt, "TOOL_REMOTE=env", "TOOL_REMOTE=flag",
                                          "TOOL_REMOTE=flag", "TOOL_REMOTE=", "TOOL_REMOTE="}));
}

// Trailing slashes are dropped before the last element is taken. An empty path gives "." and a
// path of slashes alone gives "/", so the name is never empty in these cases.
TEST(InvocationName, IsTheLastElementOfThePath) {
  EXPECT_EQ(invocationNameOf("/usr/bin/kovane"), "kovane");
  EXPECT_EQ(invocationNameOf("kovane"), "kovane");
  EXPECT_EQ(invocationNameOf("./bin/kv/"), "kv");
  EXPECT_EQ(invocationNameOf(""), ".");
  EXPECT_EQ(invocationNameOf("//"), "/");
}

}  // namespace
}  // namespace kovane::cli
