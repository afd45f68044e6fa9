// Following server tasks through `dump create`, as a user sees it.
#include "dump_fixture.hpp"

namespace kovane::testing {
namespace {

using TaskFollowing = DumpCommandTest;

// Percentages are cut to whole numbers, not rounded. 1 of 3 gives 33.33 and shows 33.00%; 29 of
// 100 shows 28.00%, because 0.29 * 100 is slightly below 29 in floating point. A total of 0 shows
// 0.00% instead of dividing by it.
TEST_F(TaskFollowing, TheBarFillsAsTheTaskRunsAndShowsOneHundredWhenFinished) {
  server.onTask(
      "POST", "/system/dump",
      {TaskStep::running(0, 0), TaskStep::running(1, 3), TaskStep::running(1, 3), TaskStep::running(29, 100),
       TaskStep::running(29, 100), TaskStep::finished(threeRepositories())});
  RunResult result = runner.run({"dump", "create", "-d", "n"});
  EXPECT_EQ(result.status, 0);
  // Each value is held for two polls, so the redraw timer draws it at least once.
  EXPECT_EQ(
      distinctDrawings(result.out),
      "\rCreating dump    0.00%\rCreating dump   33.00%\rCreating dump   28.00%\rCreating dump  100.00%\n");
}

TEST_F(TaskFollowing, OnATerminalTheBarTakesItsWidth) {
  server.onTask("POST", "/system/dump",
                {TaskStep::running(1, 2), TaskStep::running(1, 2), TaskStep::finished("")});
  auto session = dumpOnTerminal({"dump", "create", "-d", "n"});
  EXPECT_EQ(session->wait(), 0) << session->error();
  // 80 columns: the label (14), the brackets (2) and the percentage (8) leave 56 cells.
  EXPECT_NE(session->output().find("\rCreating dump [" + std::string(28, '=').replace(27, 1, ">") +
                                   std::string(28, '-') + "]  50.00%"),
            std::string::npos)
      << session->output();
  // The terminal turns the line break into "\r\n", unlike the piped output in the other tests.
  EXPECT_TRUE(session->output().ends_with("\rCreating dump [" + std::string(56, '=') + "] 100.00%\r\n"))
      << session->output();
}

TEST_F(TaskFollowing, ATaskThatStaysWaitingEndsAtTheFirstPollWhenStartedLongAgo) {
  std::string id = server.onTask("POST", "/system/dump", {TaskStep::waiting("2020-01-01T00:00:00Z")});
  RunResult result = runner.run({"dump", "create", "-d", "n"});
  EXPECT_EQ(result.status, 0);
  // No result arrived, so the list of repositories is printed as null, not as an empty list.
  EXPECT_EQ(result.err, "Timeout waiting for a task\n{\n    \"repositories\": null\n}\n\n");
  EXPECT_EQ(server.requestsTo("/task/" + id).size(), 1u);
  // The bar never moved, but its line is still ended.
  EXPECT_TRUE(result.out.ends_with("\rCreating dump    0.00%\n"));
}

TEST_F(TaskFollowing, StatusAnswersThatCannotBeUsedEndTheProcess) {
  struct Case {
    TaskStep step;
    std::string err;
  };
  // The status record itself is well formed here; only its start time is not RFC 3339.
  TaskStep badTime = TaskStep::running(1, 2);
  badTime.status["startTime"] = "04/03/2021 05:06";
  // Valid JSON of the wrong kind: an array where the status must be an object.
  TaskStep notARecord = TaskStep::raw(nlohmann::json::array({"RUNNING"}));
  const Case cases[] = {
      {badTime,
       "Error parsing response parsing time \"04/03/2021 05:06\" as RFC 3339: not of the form "
       "YYYY-MM-DDTHH:MM:SS\n"},
      {notARecord, "Error parsing response cannot decode array into the value of type object\n"},
      {TaskStep::finished(R"({"repositories":{"r":1}})"),
       "Error parsing response cannot decode object into repositories of type list\n"},
      {TaskStep::finished("not json"),
       "Error parsing response invalid character 'o' in literal null (expecting 'u')\n"},
  };
  for (const Case& c : cases) {
    // Each turn scripts the path anew, so the command meets only this case's step.
    server.onTask("POST", "/system/dump", {c.step});
    RunResult result = runner.run({"dump", "create", "-d", "n"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, c.err);
  }
}

TEST_F(TaskFollowing, AStatusRequestAnsweredWithAnErrorEndsWithTheServersLine) {
  // The start is answered with an id for which no task was added, so the first status request gets
  // the 404.
  server.on("POST", "/system/dump", Reply::json({{"taskId", "gone"}}));
  RunResult result = runner.run({"dump", "create", "-d", "n"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "404 Task not found\n");
  EXPECT_EQ(server.requestsTo("/task/gone").size(), 1u);
  // The bar's line is ended before the error is written.
  EXPECT_EQ(distinctDrawings(result.out), "\rCreating dump    0.00%\n");
}

TEST_F(TaskFollowing, ATaskWithoutAStartTimeIsTimedFromItsFirstAnswer) {
  nlohmann::json waiting = TaskStep::waiting().status;
  // Without a start time the waiting step must not count as abandoned: the command has to go on to
  // the next poll.
  waiting.erase("startTime");
  nlohmann::json finished = TaskStep::finished("").status;
  finished.erase("startTime");
  server.onTask("POST", "/system/dump", {TaskStep::raw(waiting), TaskStep::raw(finished)});
  RunResult result = runner.run({"dump", "create", "-d", "n"});
  EXPECT_EQ(result.status, 0);
  std::smatch elapsed;
  // A single digit of seconds is enough to show the clock began with this run; a missing time read
  // as some early date would give a far longer duration.
  ASSERT_TRUE(std::regex_search(result.err, elapsed, std::regex("^Dumped 0 repositories in ([0-9])s:\n")))
      << result.err;
}

}  // namespace
}  // namespace kovane::testing
