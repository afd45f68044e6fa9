/*
 * Exercises how a server task is started, polled to its end and decoded, along with the percentage
 * and elapsed-time arithmetic behind its display. The RunTaskTest cases script a fake management
 * server with a list of task steps, send it a real HTTP request through curl, and then compare the
 * returned status, the decoded result, the terminal's two streams and the requests the server
 * recorded. Time comes from the test context's clock, so pauses and limits are checked against
 * that clock. Failures that end the process are caught with exitOf and judged by exit status and
 * error text.
 */
#include "kovane/remote/task.hpp"

#include <gtest/gtest.h>

#include "fakes/management_server.hpp"
#include "kovane/http/curl_http_client.hpp"
#include "kovane/remote/request.hpp"
#include "support/expect_exit.hpp"
#include "support/test_context.hpp"

namespace kovane::remote {
namespace {

using testing::TaskStep;

TEST(ProgressPercent, DividesInFloatingPointThenCutsTowardZero) {
  // A total of 0 gives 0 instead of a division by zero. In doubles 29/100*100 is just under 29 and
  // is cut to 28, and 57/100*100 likewise to 56; integer arithmetic would give 29 and 57.
  const std::tuple<unsigned, unsigned, std::int64_t> cases[] = {
      {0, 0, 0}, {5, 0, 0}, {1, 3, 33}, {2, 3, 66}, {29, 100, 28}, {57, 100, 56}, {3, 3, 100}, {1, 1000, 0},
  };
  for (const auto& [current, total, percent] : cases) {
    EXPECT_EQ(progressPercent(current, total), percent) << current << "/" << total;
  }
}

TEST(TimeFromNow, RoundsBothTimesToTheNearestSecondFirst) {
  using namespace std::chrono;
  // Rounding the difference instead would give 65 in the first two cases: 10.4 s and 75.8 s become
  // 10 and 76, so 66, while 10.6 s and 75.4 s become 11 and 75, so 64.
  const std::tuple<milliseconds, milliseconds, long long> cases[] = {
      {milliseconds(10400), milliseconds(75800), 66},
      {milliseconds(10600), milliseconds(75400), 64},
      {milliseconds(10500), milliseconds(75500), 65},
      {milliseconds(0), milliseconds(499), 0},
  };
  for (const auto& [start, now, seconds] : cases) {
    testing::TestContext test;
    test.clock.set(system_clock::time_point(now));
    EXPECT_EQ(
        TimeFromNow(test.context(), json::Timestamp::fromTimePoint(system_clock::time_point(start))).count(),
        seconds);
  }
}

// The target the task's result is decoded into; `names` tests false as long as it holds no list,
// which the failure case relies on.
struct Result {
  json::List<std::string> names{};
  KOVANE_FIELDS(Result, names)
};

// Fixture joining the fake server to a context whose HTTP client is the real curl one. A test
// calls run() first and polls() afterwards, since polls() needs the task id that run() stores.
class RunTaskTest : public ::testing::Test {
 protected:
  RunTaskTest() {
    test.http = std::make_unique<http::CurlHttpClient>(test.environment);
    test.environment.set("KOVANE_CLI_REMOTE_URL", server.url());
  }

  // `routePath` is only where the server answers; the request is always built for "system/dump".
  // The two differ when the remote URL has a path of its own.
  TaskStatus run(std::vector<TaskStep> steps, Result& result, const TaskParams& params = {},
                 const std::string& routePath = "/system/dump") {
    // The route must exist before the request is sent, and the id returned here is what polls()
    // looks up.
    taskId = server.onTask("POST", routePath, std::move(steps));
    http::HttpRequest request =
        doCreateRequest(test.context(), "POST", "system/dump", "user", "secret", std::string("{}\n"));
    return RunTaskWithParams(test.context(), request, "Creating dump", result, params);
  }

  std::vector<testing::RecordedRequest> polls() const { return server.requestsTo("/task/" + taskId); }

  // Declared before `test` and so destroyed after it: the HTTP client goes before the server it
  // talks to.
  testing::ManagementServer server;
  testing::TestContext test;
  std::string taskId;
};

TEST_F(RunTaskTest, FollowsARunningTaskUntilItFinishesAndDecodesTheResult) {
  Result result;
  // The first step has a total of 0, which must draw as 0.00%. The result's key is "NAMES" in
  // capitals, and it still has to fill the field `names`.
  TaskStatus status = run({TaskStep::running(0, 0), TaskStep::running(1, 3), TaskStep::running(29, 100),
                           TaskStep::finished(R"({"NAMES":["a","b"]})")},
                          result);
  EXPECT_EQ(status.State, "FINISHED");
  EXPECT_EQ(result.names, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(polls().size(), 4u);
  // Four polls cost four seconds on the test clock, one second for each.
  EXPECT_EQ(test.clock.slept(), std::chrono::seconds(4));
  // Without a terminal width only the label and the percentage are drawn.
  std::string out = test.terminal.out();
  EXPECT_TRUE(out.starts_with("\rCreating dump    0.00%")) << out;
  EXPECT_TRUE(out.ends_with("\rCreating dump  100.00%\n")) << out;
  EXPECT_EQ(test.terminal.err(), "");
}

TEST_F(RunTaskTest, PollsWithTheStartingRequestsCredentialsAtTheTaskPath) {
  // With "/admin" in the remote URL the starting request goes to /admin/system/dump, yet the poll
  // is expected at /task/ and the id, without that prefix.
  test.environment.set("KOVANE_CLI_REMOTE_URL", server.url() + "/admin");
  Result result;
  run({TaskStep::finished("")}, result, {}, "/admin/system/dump");
  ASSERT_EQ(polls().size(), 1u);
  EXPECT_EQ(polls()[0].basicAuth(), std::make_pair(std::string("user"), std::string("secret")));
  EXPECT_EQ(polls()[0].method, "GET");
}

TEST_F(RunTaskTest, ExplicitCredentialsReplaceOnlyTheirGivenParts) {
  Result result;
  // Only the user is given, so the password still comes from the starting request that run()
  // builds.
  run({TaskStep::finished("")}, result, {{"user", "newuser"}});
  EXPECT_EQ(polls().at(0).basicAuth(), std::make_pair(std::string("newuser"), std::string("secret")));
}

TEST_F(RunTaskTest, AFinishedTaskWithoutInfoLeavesTheTargetUntouched) {
  Result result;
  // A value set beforehand shows the difference between a target left alone and one reset to
  // empty.
  result.names = std::vector<std::string>{"kept"};
  EXPECT_EQ(run({TaskStep::finished("")}, result).State, "FINISHED");
  EXPECT_EQ(result.names, (std::vector<std::string>{"kept"}));
}

TEST_F(RunTaskTest, AFailedTaskWritesAnEmptyLineAndReturnsItsStatus) {
  Result result;
  TaskStatus status = run({TaskStep::running(1, 2), TaskStep::failed("disk full")}, result);
  EXPECT_EQ(status.State, "FAILED");
  EXPECT_EQ(status.Progress.Info, "disk full");
  EXPECT_FALSE(result.names);
  // Just the line break: the reason "disk full" travels in the returned status, and printing it is
  // left to the caller, as printTaskOutcome does.
  EXPECT_EQ(test.terminal.err(), "\n");
  // The bar stays at the last progress seen, 1 of 2, and is not pushed to 100%.
  EXPECT_TRUE(test.terminal.out().ends_with("\rCreating dump   50.00%\n"));
}

TEST_F(RunTaskTest, ATaskWaitingLongerThanTheLimitEndsAtTheFirstPoll) {
  Result result;
  // No second step is scripted, as the wait must be given up after one poll. This start time lies
  // beyond the limit; the next test's, two seconds later, lies within it.
  TaskStatus status = run({TaskStep::waiting("2021-03-04T05:04:06Z")}, result);
  EXPECT_EQ(status.State, "WAITING");
  EXPECT_EQ(test.terminal.err(), "Timeout waiting for a task\n");
  EXPECT_EQ(polls().size(), 1u);
}

TEST_F(RunTaskTest, ATaskWaitingWithinTheLimitIsPolledAgain) {
  Result result;
  TaskStatus status = run({TaskStep::waiting("2021-03-04T05:04:08Z"), TaskStep::finished("")}, result);
  EXPECT_EQ(status.State, "FINISHED");
  EXPECT_EQ(polls().size(), 2u);
  EXPECT_EQ(test.terminal.err(), "");
}

TEST_F(RunTaskTest, UnknownStatesCountAsPending) {
  Result result;
  TaskStep odd = TaskStep::running(0, 0);
  // Overwrites the state of an otherwise ordinary running step, so that the unknown name is the
  // only thing tested.
  odd.status["state"] = "PAUSED";
  EXPECT_EQ(run({odd, TaskStep::finished("")}, result).State, "FINISHED");
  EXPECT_EQ(polls().size(), 2u);
}

TEST_F(RunTaskTest, AResultThatDoesNotFitTheTargetEndsTheProcess) {
  Result result;
  platform::ProcessExit exit =
      testing::exitOf([&] { run({TaskStep::finished(R"({"names":"not a list"})")}, result); });
  EXPECT_EQ(exit.status(), 1);
  EXPECT_EQ(exit.errorText(), "Error parsing response cannot decode string into names of type list\n");
}

TEST_F(RunTaskTest, AFailingStatusRequestEndsTheProcess) {
  Result result;
  // The state alone would be acceptable; the unreadable start time makes decoding the poll's
  // answer fail, and that must end the process, not be polled again.
  TaskStep broken = TaskStep::raw({{"state", "RUNNING"}, {"startTime", "last tuesday"}});
  platform::ProcessExit exit = testing::exitOf([&] { run({broken}, result); });
  EXPECT_EQ(exit.status(), 1);
  EXPECT_TRUE(exit.errorText().starts_with("Error parsing response parsing time \"last tuesday\""));
}

TEST_F(RunTaskTest, AStartingRequestWithoutAnswerEndsWithRequestError) {
  test.environment.set("KOVANE_CLI_REMOTE_URL", "127.0.0.1:1");
  http::HttpRequest request =
      doCreateRequest(test.context(), "POST", "system/dump", "u", "p", std::string("{}"));
  Result result;
  platform::ProcessExit exit =
      testing::exitOf([&] { RunTask(test.context(), request, "Creating dump", result); });
  EXPECT_EQ(exit.status(), 1);
  EXPECT_TRUE(exit.errorText().starts_with("Request error POST http://127.0.0.1:1/system/dump: "))
      << exit.errorText();
  // No progress bar may appear for a task that never started.
  EXPECT_EQ(test.terminal.out(), "");
}

TEST_F(RunTaskTest, AStartingRequestAnsweredWithAnErrorEndsWithTheServersLine) {
  // The error answers the starting request itself, so no task is scripted and run() is not used.
  server.on("POST", "/system/load", testing::Reply::error(409, "A task is already running"));
  http::HttpRequest request =
      doCreateRequest(test.context(), "POST", "system/load", "u", "p", std::string("{}"));
  Result result;
  platform::ProcessExit exit =
      testing::exitOf([&] { RunTask(test.context(), request, "Loading dump", result); });
  EXPECT_EQ(exit.errorText(), "409 A task is already running\n");
}

}  // namespace
}  // namespace kovane::remote
