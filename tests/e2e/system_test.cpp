// `system info` always asks port 2609 of the local machine, so these tests take
// turns on that port, across test processes, with a lock file (support/port_turn.hpp).
#include <thread>

#include "admin_fixture.hpp"
#include "support/port_turn.hpp"

namespace kovane::testing {
namespace {

// The server cannot be given a free port of its own, as the command has no setting for this one.
constexpr int infoPort = 2609;

class SystemInfo : public ::testing::Test {
 protected:
  void SetUp() override {
    try {
      // Built here and not as a plain member because the constructor throws when the port is
      // taken. A program outside the tests does not heed the lock, so that case is a skip and not
      // a failure.
      info = std::make_unique<ManagementServer>(infoPort);
    } catch (const std::exception& error) {
      GTEST_SKIP() << "port 2609 is in use by another program: " << error.what();
    }
    info->requireAuth("admin", "secret");
    runner.setEnv("KOVANE_CLI_REMOTE_USER", "admin");
    runner.setEnv("KOVANE_CLI_REMOTE_PASS", "secret");
  }

  // Sets the answer for the next requests; a later call takes the place of an earlier one.
  void answer(Reply reply) { info->on("GET", "/server", std::move(reply)); }

  // Declared before the server so that the turn is taken before the port is opened and given back
  // only after the server has been destroyed.
  PortTurn turn{infoPort};
  std::unique_ptr<ManagementServer> info;
  BinaryRunner runner;
};

// The spelling of the keys differs on purpose from the printed one ("runMode", "BUILD",
// "shorthash"), as they are matched without regard to case. "unknown" must not be printed, and the
// timestamp is passed on as text although it is no date.
const nlohmann::json fullInfo = {
    {"version", "7.3.1"},
    {"installation", "demo"},
    {"runMode", "DEV"},
    {"unknown", {1, 2}},
    {"BUILD",
     {{"hash", "4f3c2b1a"}, {"shorthash", "4f3c"}, {"branch", "master"}, {"timestamp", "not parsed <&>"}}}};

TEST_F(SystemInfo, PrintsTheRecordRightAfterTheSpinnersFinalText) {
  answer(Reply::json(fullInfo));
  RunResult result = runner.run({"system", "info"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(withoutSpinnerFrames(result.err),
            "\rLoading...{\n"
            "    \"Version\": \"7.3.1\",\n"
            "    \"Installation\": \"demo\",\n"
            "    \"RunMode\": \"DEV\",\n"
            "    \"Build\": {\n"
            "        \"Hash\": \"4f3c2b1a\",\n"
            "        \"ShortHash\": \"4f3c\",\n"
            "        \"Branch\": \"master\",\n"
            "        \"Timestamp\": \"not parsed \\u003c\\u0026\\u003e\"\n"
            "    }\n"
            "}\n\n");
  auto requests = info->requestsTo("/server");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  // The header is sent although a GET request has no body here.
  EXPECT_EQ(requests[0].header("content-type"), "application/json");
}

TEST_F(SystemInfo, ForProgramsTheRecordIsOneCompactLineOnStandardOutput) {
  answer(Reply::json(fullInfo));
  runner.setEnv("KOVANE_CLI_OUTPUT", "json");
  RunResult result = runner.run({"system", "info"});
  EXPECT_EQ(result.status, 0);
  // With JSON output neither spinner nor record goes to standard error, so a program reads one
  // line and nothing else.
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(
      result.out,
      "{\"Version\":\"7.3.1\",\"Installation\":\"demo\",\"RunMode\":\"DEV\",\"Build\":{\"Hash\":\"4f3c2b1a\","
      "\"ShortHash\":\"4f3c\",\"Branch\":\"master\",\"Timestamp\":\"not parsed \\u003c\\u0026\\u003e\"}}\n");
}

TEST_F(SystemInfo, FieldsTheAnswerLacksPrintAsEmptyTexts) {
  // Here the key is spelled as it is printed, which is accepted too. A missing build still prints
  // as an object with four empty texts.
  answer(Reply::json({{"Version", "7.3.1"}}));
  RunResult result = runner.run({"system", "i"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(
      withoutSpinnerFrames(result.err),
      "\rLoading...{\n    \"Version\": \"7.3.1\",\n    \"Installation\": \"\",\n    \"RunMode\": \"\",\n"
      "    \"Build\": {\n        \"Hash\": \"\",\n        \"ShortHash\": \"\",\n        \"Branch\": \"\",\n"
      "        \"Timestamp\": \"\"\n    }\n}\n\n");
}

TEST_F(SystemInfo, TheSpinnerDrawsItsFramesInTurnWhileTheAnswerIsAwaited) {
  Reply slow = Reply::json(fullInfo);
  // Long enough for at least three frames to be drawn before the answer comes.
  slow.delay = std::chrono::milliseconds(800);
  answer(slow);
  RunResult result = runner.run({"system", "info"});
  EXPECT_EQ(result.status, 0);
  // The record's first brace ends the spinner's part of the text.
  std::string err = result.err.substr(0, result.err.find('{'));
  std::string expected;
  std::size_t previous = 0;
  // Rebuilds the drawing frame by frame. Each one returns to the line start, blanks out the
  // previous text, returns again and writes its own: "Loading. " has 9 characters, so 9 blanks
  // come before "Loading.. ". The first frame has nothing to blank out.
  for (int frame = 0; expected.size() < err.size(); ++frame) {
    std::string text = "Loading" + std::string(frame % 3 + 1, '.') + " ";
    std::string next = "\r" + std::string(previous, ' ') + "\r" + text;
    // The first piece that is no frame ends the loop. The final text has no space after its dots,
    // so it cannot be taken for a frame with three dots.
    if (err.compare(expected.size(), next.size(), next) != 0) break;
    expected += next;
    previous = text.size();
  }
  // How many frames fit into the delay varies, so only the least number, three, is required.
  EXPECT_GE(expected.size(),
            std::string("\r\rLoading. \r         \rLoading.. \r          \rLoading... ").size())
      << err;
  EXPECT_EQ(err.substr(expected.size()), "\r" + std::string(previous, ' ') + "\rLoading...");
}

TEST_F(SystemInfo, AWellFormedAuthFlagIsUsedWithoutAPromptOverTheEnvironment) {
  answer(Reply::json(fullInfo));
  // The environment's password is wrong, so status 0 is possible only if the flag wins.
  runner.setEnv("KOVANE_CLI_REMOTE_PASS", "wrong");
  RunResult result = runner.run({"system", "info", "--auth", "admin:secret"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err.find("authentication token"), std::string::npos);
}

TEST_F(SystemInfo, AsksForCredentialsWithoutEchoBeforeAnyRequest) {
  answer(Reply::json(fullInfo));
  // The session does not get the runner's variables, so no credentials are set and the program has
  // to ask.
  PtySession session(KOVANE_BINARY, {"system", "info"}, PtySession::defaultEnvironment(runner.home()));
  ASSERT_TRUE(session.waitForError("Enter authentication token (<user>:<password>): "));
  // Checked while the question is still open; after the answer is sent a request would be
  // expected.
  EXPECT_TRUE(info->requests().empty());
  session.send("admin:secret\r");
  EXPECT_EQ(session.wait(), 0) << session.error();
  // An echo of the typed text would show up in the terminal's output.
  EXPECT_EQ(session.output().find("admin:secret"), std::string::npos) << session.output();
  EXPECT_NE(session.error().find("\"Version\": \"7.3.1\""), std::string::npos);
}

TEST_F(SystemInfo, TheActiveRemoteDoesNotChangeWhereItAsks) {
  answer(Reply::json(fullInfo));
  // A second server stands in as the remote, only to show that it is not asked.
  ManagementServer remote;
  runner.setEnv("KOVANE_CLI_REMOTE_URL", remote.url());
  RunResult result = runner.run({"system", "info"});
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(remote.requests().empty());
  EXPECT_EQ(info->requestsTo("/server").size(), 1u);
}

TEST_F(SystemInfo, AnswersOtherThanSuccessEndWithTheServersLine) {
  struct Case {
    Reply reply;
    std::string tail;
  };
  // The error body's message is printed when there is one; a plain text answer falls back to the
  // standard phrase, "Not Found" for 404. A 200 whose JSON breaks off is a failure as well.
  const Case cases[] = {
      {Reply::error(503, "Starting up"), "503 Starting up\n"},
      {Reply::raw(404, "no", "text/plain"), "404 Not Found\n"},
      {Reply::raw(200, "{\"version\":", "application/json"),
       "Error parsing response unexpected end of JSON input\n"},
  };
  for (const Case& c : cases) {
    answer(c.reply);
    RunResult result = runner.run({"system", "info"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(withoutSpinnerFrames(result.err), "\rLoading..." + c.tail);
  }
}

TEST_F(SystemInfo, NoServerOnThePortIsAConnectionFailure) {
  // Closes the port but keeps the turn, so no other test process can open a server there while
  // this command runs.
  info.reset();
  RunResult result = runner.run({"system", "info"});
  EXPECT_EQ(result.status, 1);
  std::string err = withoutSpinnerFrames(result.err);
  // The cause after the colon comes from the system, so only the beginning and the final newline
  // are fixed.
  EXPECT_TRUE(
      err.starts_with("\rLoading...Unable to connect to remote service:  GET http://localhost:2609/server: "))
      << err;
  EXPECT_TRUE(err.ends_with("\n"));
}

}  // namespace
}  // namespace kovane::testing
