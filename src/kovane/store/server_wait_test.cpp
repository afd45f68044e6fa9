/*
 * Runs the wait for a server against a scripted HTTP client, fake processes and a test clock, so
 * that its outcomes and times can be checked exactly. The fixture records "demo" as running before
 * each test; a test then scripts the answers or the life of the processes, calls the wait, and
 * checks the text, the number of probes and whether the record is still there. Expected times
 * follow from the 50 ms turns: each probe that does not end the wait adds one turn.
 */
#include "kovane/store/server_wait.hpp"

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <functional>

#include "kovane/store/console_log.hpp"
#include "kovane/store/running_process.hpp"
#include "kovane/store/running_sandbox.hpp"
#include "support/expect_exit.hpp"
#include "support/file_text.hpp"
#include "support/spinner_frames.hpp"
#include "support/test_context.hpp"

namespace kovane::store {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Answers the n-th probe (from 0) as `answer` says; keeps the requests.
class ScriptedServer : public http::HttpClient {
 public:
  // Refuses each probe until a test sets something else, so a test that leaves it alone sees the
  // wait end for another reason than an answer.
  std::function<http::HttpResult(int)> answer = [](int) { return refused(); };

  http::HttpResult send(const http::HttpRequest& request, std::chrono::milliseconds limit) override {
    // The request is stored before the answer is chosen, so size - 1 is the probe's number counted
    // from 0.
    requests.push_back(request);
    limits.push_back(limit);
    return answer(static_cast<int>(requests.size()) - 1);
  }

  // A refused connection is a result without a response, only an error text; status() is the
  // opposite, a response without an error.
  static http::HttpResult refused() {
    return {std::nullopt, "GET http://localhost:2609/server: Connection refused"};
  }
  static http::HttpResult status(int code) {
    http::HttpResponse response;
    response.status = code;
    response.body = http::makeStringBody("");
    return {std::move(response), {}};
  }

  std::vector<http::HttpRequest> requests;
  std::vector<std::chrono::milliseconds> limits;
};

class ServerWait : public ::testing::Test {
 protected:
  ServerWait() {
    auto client = std::make_unique<ScriptedServer>();
    // Ownership moves into the test context on the next line; the raw pointer stays usable as long
    // as the context holds this client.
    server = client.get();
    test.http = std::move(client);
    ensureDirStructure(test.context());
    fs::create_directories(getSandboxesDir(test.context()) / "demo");
    // The record is written as a start would leave it, with the same process as `start`, so that
    // tests can tell a wait that clears it from one that keeps it.
    writeRunningProcess(test.context(), start);
    writeSandboxesData(test.context(), "demo", start.pid);
  }

  // The launch is the moment of the call, so the limit counts from there.
  platform::ProcessExit waitExit(const StartWait& wait = {}) {
    return testing::exitOf([&] { waitUntilServing(test.context(), "demo", start, wait, test.clock.now()); });
  }
  std::string err() const { return testing::withoutSpinnerFrames(test.terminal.err()); }
  SandboxesData record() { return ReadSandboxesData(test.context()); }

  testing::TestContext test;
  ScriptedServer* server = nullptr;
  platform::ProcessIdentity start{4242, "boot/2000", true};
};

TEST_F(ServerWait, TheLimitComesFromTheFlagOrTheEnvironment) {
  struct Case {
    std::optional<std::string> variable;
    bool asked;
    // The inner optional, when empty, means a wait without limit, as in the row for "0".
    std::optional<std::optional<std::chrono::seconds>> limit;  // outer nullopt: no wait
  };
  const Case cases[] = {
      {std::nullopt, false, std::nullopt},
      {"", false, std::nullopt},
      {std::nullopt, true, std::optional(std::chrono::seconds(120))},
      {"7", false, std::optional(std::chrono::seconds(7))},
      {"7", true, std::optional(std::chrono::seconds(7))},
      {"0", true, std::optional<std::chrono::seconds>()},
  };
  for (const Case& c : cases) {
    test.environment.set("KOVANE_CLI_START_WAIT", c.variable);
    std::optional<StartWait> wait = startWaitFor(test.context(), c.asked);
    // An assertion, because a mismatch here would let the line below dereference an empty
    // `c.limit`.
    ASSERT_EQ(wait.has_value(), c.limit.has_value()) << c.variable.value_or("(unset)");
    if (wait) {
      EXPECT_EQ(wait->limit, *c.limit) << c.variable.value_or("(unset)");
    }
  }
  // One text for each way to fail: a sign, a fraction, a unit, a leading space, and a number too
  // large for 32 bits.
  for (const char* bad : {"-1", "1.5", "5s", " 5", "99999999999"}) {
    test.environment.set("KOVANE_CLI_START_WAIT", bad);
    platform::ProcessExit exit = testing::exitOf([&] { startWaitFor(test.context(), false); });
    EXPECT_EQ(exit.status(), 1);
    EXPECT_EQ(exit.errorText(),
              std::string("KOVANE_CLI_START_WAIT must be a whole number of seconds (0: no limit), not '") +
                  bad + "'\n");
  }
}

TEST_F(ServerWait, AnAnswerBelow500EndsTheWaitWithTheTimeItTook) {
  // Refused twice, then up but not serving, then answering without credentials.
  server->answer = [](int n) {
    // Probes 0 and 1 are refused, probe 2 gets 503 and probe 3 gets 401. Three turns pass before
    // the fourth probe, so 3 x 50 ms gives the expected 0.15s. A 401 ends the wait because the
    // server is up, even though it wants credentials.
    if (n < 2) return ScriptedServer::refused();
    return ScriptedServer::status(n == 2 ? 503 : 401);
  };
  waitUntilServing(test.context(), "demo", start, {}, test.clock.now());
  // The "\r" is the spinner's final text, which remains when its frames are taken out.
  EXPECT_EQ(err(), "\rSandbox 'demo' answered after 0.15s\n") << "three turns of 50 ms";
  EXPECT_EQ(test.terminal.out(), "");
  ASSERT_EQ(server->requests.size(), 4u);
  for (const http::HttpRequest& request : server->requests) {
    EXPECT_EQ(request.url, "http://localhost:2609/server");
    EXPECT_FALSE(request.basicAuth) << "no credentials are asked for or sent";
    EXPECT_EQ(request.connectTimeLimit, std::optional(200ms));
  }
  EXPECT_EQ(record().Running, "demo");
}

TEST_F(ServerWait, ForProgramsTheResultIsOneDocumentWithoutSpinner) {
  test.environment.set("KOVANE_CLI_OUTPUT", "json");
  server->answer = [](int n) { return n == 0 ? ScriptedServer::refused() : ScriptedServer::status(200); };
  waitUntilServing(test.context(), "demo", start, {}, test.clock.now());
  EXPECT_EQ(test.terminal.out(), "{\"name\":\"demo\",\"answeredAfterMs\":50}\n");
  EXPECT_EQ(test.terminal.err(), "");
}

TEST_F(ServerWait, TheTimeRunsFromTheLaunchOfTheStart) {
  // Writing the records after the launch took a while (a busy disk): the
  // server's time to answer does not begin with the wait.
  const auto launched = test.clock.now();
  // These 300 ms lie between launch and wait; with the one turn after the refused probe they make
  // 0.35s. Counted from the wait it would be 0.05s.
  test.clock.advance(300ms);
  server->answer = [](int n) { return n == 0 ? ScriptedServer::refused() : ScriptedServer::status(200); };
  waitUntilServing(test.context(), "demo", start, {}, launched);
  EXPECT_EQ(err(), "\rSandbox 'demo' answered after 0.35s\n");
}

TEST_F(ServerWait, AStartWhoseProcessesEndedShowsTheEndOfItsLogAndClearsTheRecord) {
  struct Case {
    std::string name;
    std::optional<std::string> log;  // nullopt: no log file
    std::string shown;
  };
  std::string many;
  for (int line = 1; line <= 25; ++line) many += "line " + std::to_string(line) + "\n";
  std::string lastTwenty = many.substr(many.find("line 6\n"));
  const fs::path path = getConsoleLogPath(test.context(), "demo");
  const std::string ended = "Sandbox 'demo' ended before its server answered";
  const Case cases[] = {
      {"the last 20 lines", many,
       ended + ". The end of its console log, " + path.string() + ":\n" + lastTwenty},
      {"a last line without its end", "Error: port taken",
       ended + ". The end of its console log, " + path.string() + ":\nError: port taken\n"},
      {"an empty log", "", ended + "; its console log is empty: " + path.string() + "\n"},
      {"no log", std::nullopt,
       ended + "; its console log cannot be read: open " + path.string() + ": No such file or directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Written anew for each case, because the wait of the case before has cleared the record.
    writeRunningProcess(test.context(), start);
    writeSandboxesData(test.context(), "demo", start.pid);
    // Takes away the log of the case before, so that the case without a log finds no file.
    fs::remove_all(path.parent_path());
    if (c.log) {
      fs::create_directories(path.parent_path());
      testing::writeText(path, *c.log);
    }
    int checks = 0;
    test.fakeProcesses.runs = [&](const platform::ProcessIdentity& identity) {
      EXPECT_EQ(identity.pid, 4242);
      // The processes run at the first two checks and are gone at the third, so the wait goes
      // through two full turns before it ends.
      return ++checks < 3;
    };
    platform::ProcessExit exit = waitExit();
    EXPECT_EQ(exit.status(), 1);
    EXPECT_EQ(exit.errorText(), c.shown);
    EXPECT_EQ(record().Running, "");
    EXPECT_EQ(record().PID, 0);
    EXPECT_FALSE(fs::exists(getRunningProcessPath(test.context())));
  }
}

TEST_F(ServerWait, TheLimitEndsTheWaitAndTheServerRunsOn) {
  platform::ProcessExit exit = waitExit({std::chrono::seconds(2)});
  EXPECT_EQ(exit.status(), 1);
  EXPECT_EQ(
      exit.errorText(),
      "Sandbox 'demo' did not answer within 2s; its server still runs: `kovane sandbox stop` stops it\n");
  // Probes fall at 0, 50 and so on up to 2000 ms, which is 2000 / 50 + 1 = 41. The last one counts
  // because the limit is checked after the probe in each turn.
  EXPECT_EQ(server->requests.size(), 41u) << "every 50 ms, from 0 to 2 s";
  EXPECT_EQ(record().Running, "demo");
  EXPECT_TRUE(test.fakeProcesses.stops.empty());
}

TEST_F(ServerWait, WithoutALimitOnlyAnAnswerOrTheEndStopsIt) {
  // 5000 refusals take 250 seconds on the test clock, well past the default of 120, so a default
  // limit slipping in would fail this test.
  server->answer = [](int n) { return n < 5000 ? ScriptedServer::refused() : ScriptedServer::status(200); };
  waitUntilServing(test.context(), "demo", start, {std::nullopt}, test.clock.now());
  EXPECT_EQ(server->requests.size(), 5001u);
}

TEST_F(ServerWait, CtrlCEndsTheWaitingOnlyAndPutsTheInterruptBack) {
  server->answer = [](int n) {
    // The signal arrives during the fourth probe, and the wait notices it later in the same turn,
    // hence four requests. Were the interrupt not caught, SIGINT's default action would end the
    // test program here.
    if (n == 3) ::raise(SIGINT);
    return ScriptedServer::refused();
  };
  platform::ProcessExit exit = waitExit();
  EXPECT_EQ(exit.status(), 130);
  EXPECT_EQ(exit.errorText(),
            "\nStopped waiting for sandbox 'demo'; its server still runs: `kovane sandbox stop` stops it\n");
  EXPECT_EQ(server->requests.size(), 4u);
  EXPECT_EQ(record().Running, "demo");
  EXPECT_TRUE(test.fakeProcesses.stops.empty());
  // With a null new action, sigaction only reads the current one. The default handler is expected
  // because the wait has to restore what was in place before it.
  struct sigaction now {};
  ::sigaction(SIGINT, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL);
}

TEST(AnswerTime, HundredthsOfASecond) {
  EXPECT_EQ(formatAnswerTime(0ms), "0.00s");
  // 59 ms shows that hundredths are cut off, since rounding would give 0.06s; 125000 ms shows that
  // seconds are not turned into minutes.
  EXPECT_EQ(formatAnswerTime(59ms), "0.05s");
  EXPECT_EQ(formatAnswerTime(2013ms), "2.01s");
  EXPECT_EQ(formatAnswerTime(125000ms), "125.00s");
}

}  // namespace
}  // namespace kovane::store
