// `sandbox status`: the state of the recorded sandbox, or of the named one,
// with the exit statuses of a service manager (0 running, 3 not, 1 an error).
#include <functional>
#include <regex>

#include "support/file_text.hpp"
#include "watched_sandbox_fixture.hpp"

namespace kovane::testing {
namespace {

namespace fs = std::filesystem;
using SandboxStatus = WatchedSandbox;

// Puts a backslash before each character that has a meaning in a regular expression, so that a
// path can stand literally inside a pattern: "/tmp/a.b" becomes "/tmp/a\.b". In the replacement,
// `$&` is the matched character and the backslash before it is plain text.
std::string escaped(const std::string& text) {
  return std::regex_replace(text, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
}

// The reason in the parentheses is left open, but `[^\n]*` keeps it on one line, so the pattern
// can't swallow the lines that follow.
const std::string refused = R"(does not answer \([^\n]*\)\n)";

// Starts a serving script with --wait, so the server has already answered once when the status is
// asked for. The same running sandbox is then read as text, without and with its name, and last as
// JSON.
TEST_F(SandboxStatus, ARunningSandboxShowsItsProcessItsPortsAndItsHome) {
  serverScript(serving());
  ASSERT_EQ(runner.run({"sandbox", "start", "-d", "--wait", "demo"}).status, 0);
  // Takes what follows "PID = " (6 characters) up to the end of the record and drops the line end:
  // "PID = 417\n" gives "417". This relies on the PID being the last line of the record.
  std::string pid = record().substr(record().find("PID = ") + 6);
  pid.pop_back();
  for (const std::vector<std::string>& args : {std::vector<std::string>{"sandbox", "status"},
                                               std::vector<std::string>{"sandbox", "status", "demo"}}) {
    RunResult status = runner.run(args);
    EXPECT_EQ(status.status, 0) << status.err;
    EXPECT_EQ(status.out, "");
    // The whole text has to match, so an extra or missing line fails as well. The management
    // endpoint replies with 404 and still counts as answering; what matters is that a reply came,
    // not its status.
    EXPECT_TRUE(std::regex_match(
        status.err,
        std::regex("Sandbox:      demo\n"
                   "Distribution: linux-sdk-7.0.0\n"
                   "State:        running\n"
                   "PID:          " +
                   pid +
                   "\n"
                   "Started:      20[0-9][0-9]-[0-9][0-9]-[0-9][0-9]T[0-9:]{8}Z \\(up [0-9]+s\\)\n"
                   "Management:   http://localhost:4848/ answers with 404 \\([0-9]+ ms\\)\n"
                   "Information:  http://localhost:2609/server answers with 200 \\([0-9]+ ms\\)\n"
                   "Home:         " +
                   escaped((sandboxes / "demo" / "home").string()) + "\n")))
        << status.err;
  }
  // The variable stays set for later runs of this runner, so the JSON case comes after the text
  // cases. The report now goes to standard output and standard error stays empty, the reverse of
  // the text form.
  runner.setEnv("KOVANE_CLI_OUTPUT", "json");
  RunResult json = runner.run({"sandbox", "status"});
  EXPECT_EQ(json.status, 0);
  EXPECT_EQ(json.err, "");
  EXPECT_TRUE(std::regex_match(
      json.out,
      std::regex("\\{\"name\":\"demo\",\"distro\":\"linux-sdk-7.0.0\",\"state\":\"running\",\"pid\":" + pid +
                 ",\"started\":\"[^\"]+Z\",\"uptimeSeconds\":[0-9]+,"
                 "\"management\":\\{\"url\":\"http://localhost:4848/\",\"answers\":true,\"status\":404,"
                 "\"milliseconds\":[0-9]+,\"error\":\"\"\\},"
                 "\"information\":\\{\"url\":\"http://localhost:2609/server\",\"answers\":true,"
                 "\"status\":200,\"milliseconds\":[0-9]+,\"error\":\"\"\\},"
                 "\"home\":\"[^\"]+/demo/home\"\\}\n")))
      << json.out;
}

TEST_F(SandboxStatus, ASandboxThatDoesNotRunEndsWithStatus3AndAnErrorWith1) {
  struct Case {
    std::string what;
    // Runs after the record has been reset, so whatever it writes is what the command reads.
    std::function<void()> arrange;
    std::vector<std::string> args;
    int status;
    std::string err;  // a pattern
  };
  const std::string home = escaped((sandboxes / "demo" / "home").string());
  // No server is started here, so both endpoints refuse in the three cases that print a report. An
  // ended start still shows its PID and start time, under the state "stale", although the record
  // is cleared by the same run. An unknown name gets status 1 and no report.
  const Case cases[] = {
      {"nothing recorded",
       [] {},
       {"sandbox", "status"},
       3,
       "Sandbox:      none is recorded as running\nState:        stopped\nManagement:   "
       "http://localhost:4848/ " +
           refused + "Information:  http://localhost:2609/server " + refused},
      {"named, not recorded",
       [] {},
       {"sandbox", "status", "demo"},
       3,
       "Sandbox:      demo\nDistribution: linux-sdk-7.0.0\nState:        stopped\nManagement:   "
       "http://localhost:4848/ " +
           refused + "Information:  http://localhost:2609/server " + refused + "Home:         " + home +
           "\n"},
      {"a start that has ended",
       [&] { recordEndedStart(); },
       {"sandbox", "status"},
       3,
       "Sandbox 'demo' had stopped by itself: it is no longer recorded as running\n"
       "Sandbox:      demo\nDistribution: linux-sdk-7.0.0\nState:        stale\nPID:          [0-9]+\n"
       "Started:      [^ \n]+Z\nManagement:   http://localhost:4848/ " +
           refused + "Information:  http://localhost:2609/server " + refused + "Home:         " + home +
           "\n"},
      {"no such sandbox", [] {}, {"sandbox", "status", "nope"}, 1, "No sandbox is named 'nope'\n"},
  };
  for (const Case& c : cases) {
    writeText(sandboxes / ".kovane", "running = \"\"\nPID = 0\n");
    c.arrange();
    RunResult status = runner.run(c.args);
    EXPECT_EQ(status.status, c.status) << c.what;
    EXPECT_EQ(status.out, "") << c.what;
    EXPECT_TRUE(std::regex_match(status.err, std::regex(c.err))) << c.what << "\n" << status.err;
    // The same text as the reset above: for the ended start it shows that the record was cleared,
    // for the other cases that it was left alone.
    EXPECT_EQ(record(), "running = \"\"\nPID = 0\n") << c.what;
  }
}

}  // namespace
}  // namespace kovane::testing
