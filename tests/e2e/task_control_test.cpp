// Server tasks controlled by scripts: not followed (--no-wait), followed later
// by id (task wait), looked at once (task status), and the limit on waiting.
#include "dump_fixture.hpp"

namespace kovane::testing {
namespace {

class TaskControl : public DumpCommandTest {
 protected:
  // The load and upgrade commands below name this dump.
  TaskControl() { addDump("existing"); }
};

TEST_F(TaskControl, NoWaitPrintsTheIdOfEveryStartedTaskWithoutFollowingIt) {
  struct Case {
    std::vector<std::string> args;
    std::string path;
  };
  // The load gets -y so that it does not stop for a confirmation; no input is given to answer one.
  const Case cases[] = {
      {{"dump", "create", "-d", "n", "--no-wait"}, "/system/dump"},
      {{"dump", "load", "-y", "-d", "existing", "--no-wait"}, "/system/load"},
      {{"dump", "upgrade", "--no-wait", "-d", "existing"}, "/system/upgrade"},
      {{"export", "create", "-t", "n", "--path", "r:b:/", "--no-wait"}, "/repo/export"},
      {{"export", "import", "-t", "n", "--path", "r:b:/", "--no-wait"}, "/repo/import"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // The task is still running at 1 of 2, so a command that followed it would have to ask for
    // /task/<id>. The count of 0 below shows that none does.
    std::string id = server.onTask("POST", c.path, {TaskStep::running(1, 2)});
    RunResult result = runner.run(c.args);
    EXPECT_EQ(result.status, 0);
    // The id is all that is written, so a shell can capture it directly for "task wait".
    EXPECT_EQ(result.out, id + "\n");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(server.requestsTo(c.path).size(), 1u);
    EXPECT_EQ(server.requestsTo("/task/" + id).size(), 0u);

    runner.setEnv("KOVANE_CLI_OUTPUT", "json");
    // A new task for the second run, so the expected id is the one just started and not that of
    // the first run.
    std::string again = server.onTask("POST", c.path, {TaskStep::running(1, 2)});
    EXPECT_EQ(runner.run(c.args).out, "{\"TaskId\":\"" + again + "\"}\n");
    // Removes the setting again, as the next case starts with the plain form.
    runner.setEnv("KOVANE_CLI_OUTPUT", std::nullopt);
  }
}

TEST_F(TaskControl, AStartedTaskIsFollowedLaterByItsIdWithTheBarAndTheOutcome) {
  // The task answers twice with 1 of 2 and then as finished. The bar thus goes from 0 to 50 to 100
  // percent; the repeated step draws nothing new.
  server.onTask("POST", "/system/dump",
                {TaskStep::running(1, 2), TaskStep::running(1, 2), TaskStep::finished(threeRepositories())});
  RunResult started = runner.run({"dump", "create", "-d", "n", "--no-wait"});
  ASSERT_EQ(started.status, 0);
  // Cuts off the newline after the id.
  std::string id = started.out.substr(0, started.out.size() - 1);

  // A separate run of the program that knows the task by its id alone.
  RunResult waited = runner.run({"task", "wait", id});
  EXPECT_EQ(waited.status, 0);
  EXPECT_EQ(distinctDrawings(waited.out),
            "\rWaiting for task    0.00%\rWaiting for task   50.00%\rWaiting for task  100.00%\n");
  // The library keeps object keys sorted, so dump(4) gives the same order and indentation as the
  // printed result.
  nlohmann::json repository = {{"branches", nlohmann::json::array()}, {"repositoryId", "r"}, {"versions", 1}};
  EXPECT_EQ(withoutDurations(waited.err),
            "Finished in <t>:\n" +
                nlohmann::json({{"repositories", {repository, repository, repository}}}).dump(4) + "\n\n");
  // Following a task is a request like any other and has to carry the credentials.
  EXPECT_EQ(server.requestsTo("/task/" + id).back().basicAuth(),
            std::make_pair(std::string("admin"), std::string("secret")));
}

TEST_F(TaskControl, WaitingReportsAFailedOrAbandonedTaskAsTheStartingCommandDoes) {
  std::string failed = server.addTask({TaskStep::failed("disk full")});
  RunResult result = runner.run({"task", "wait", failed});
  // The status is 0 even for a failed task, and the missing result is printed as null. The message
  // on standard error is what tells the two apart.
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "\nTask failed: disk full\nnull\n\n");

  // Created in 2020, the task has long passed the default limit on waiting, so the command gives
  // up without a real wait.
  std::string stale = server.addTask({TaskStep::waiting("2020-01-01T00:00:00Z")});
  result = runner.run({"task", "wait", stale});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "Timeout waiting for a task\nnull\n\n");

  runner.setEnv("KOVANE_CLI_OUTPUT", "json");
  std::string finished = server.addTask({TaskStep::finished(R"({"b":[1,"<"],"a":true})")});
  result = runner.run({"task", "wait", finished});
  EXPECT_EQ(result.out, "{\"a\":true,\"b\":[1,\"\\u003c\"]}\n");
  EXPECT_EQ(result.err, "");
  result = runner.run({"task", "wait", failed});
  // For programs a failed task leaves standard output empty instead of printing null, so failure
  // can be told from a task that finished with a null result.
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "Task failed: disk full\n");
}

TEST_F(TaskControl, StatusPrintsTheTasksRecordOnce) {
  TaskStep step = TaskStep::running(3, 4, "copying");
  // Written straight into the step's record, so that the printed time is a fixed one.
  step.status["startTime"] = "2021-03-04T05:06:07Z";
  std::string id = server.addTask({step});
  RunResult result = runner.run({"task", "status", id});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "");
  // Only the start, the state and the end of the record are compared; the fields between them are
  // left open.
  EXPECT_TRUE(result.err.starts_with("{\n    \"Id\": \"" + id + "\",\n")) << result.err;
  EXPECT_NE(result.err.find("    \"State\": \"RUNNING\",\n"), std::string::npos) << result.err;
  EXPECT_TRUE(
      result.err.ends_with("    \"StartTime\": \"2021-03-04T05:06:07Z\",\n    \"Progress\": {\n"
                           "        \"Current\": 3,\n        \"Total\": 4,\n        \"Info\": \"copying\"\n"
                           "    }\n}\n\n"))
      << result.err;
  // The task is still running, yet it is asked for once: status does not poll as wait does.
  EXPECT_EQ(server.requestsTo("/task/" + id).size(), 1u);

  runner.setEnv("KOVANE_CLI_OUTPUT", "json");
  result = runner.run({"task", "status", id});
  EXPECT_EQ(result.err, "");
  EXPECT_TRUE(result.out.starts_with("{\"Id\":\"" + id + "\",")) << result.out;
  EXPECT_TRUE(
      result.out.ends_with("\"StartTime\":\"2021-03-04T05:06:07Z\",\"Progress\":{\"Current\":3,\"Total\":4,"
                           "\"Info\":\"copying\"}}\n"))
      << result.out;
}

TEST_F(TaskControl, AnUnknownOrMissingIdEndsWithStatusOne) {
  RunResult unknown = runner.run({"task", "status", "nope"});
  EXPECT_EQ(unknown.status, 1);
  EXPECT_EQ(unknown.err, "404 Task not found\n");
  // The same message as for status, from the server's 404.
  EXPECT_EQ(runner.run({"task", "wait", "nope"}).err, "404 Task not found\n");
  for (const char* leaf : {"wait", "status"}) {
    RunResult missing = runner.run({"task", leaf});
    EXPECT_EQ(missing.status, 1);
    // The complaint about the missing argument is the same for both commands.
    EXPECT_EQ(missing.err, "No task id given: give it as the first argument\n");
  }
}

TEST_F(TaskControl, AnIdIsSentAsOnePathSegmentAndNamesExactlyThatTask) {
  // What a sloppy encoding would reach instead: the id cut at "#" or "?", the
  // unescaped "%41", another path.
  for (const char* decoy : {"x", "A"}) server.addTask({TaskStep::running(1, 2, "the wrong task")}, decoy);
  // Gives "/repo/list" a good answer, so an id "../repo/list" that escaped from the task path
  // would find something there and not just fail with a 404.
  server.on("GET", "/repo/list", Reply::json({{"repositories", nlohmann::json::array()}}));
  // The target is the path as it was sent, before any decoding.
  struct Case {
    std::string id;
    std::string target;
  };
  // Letters, digits and "-._~" stay as they are; every other byte becomes % and two upper-case hex
  // digits. A two-byte character thus gives two groups, %C3%A9. The percent sign is encoded too:
  // "%41" is sent as "%2541", which decodes once to "%41" again and not to "A".
  const Case cases[] = {
      {"x#frag", "/task/x%23frag"},
      {"x?y=1", "/task/x%3Fy%3D1"},
      {"../repo/list", "/task/..%2Frepo%2Flist"},
      {"a/b", "/task/a%2Fb"},
      {"%41", "/task/%2541"},
      {"a b+c", "/task/a%20b%2Bc"},
      {"\xc3\xa9t\xc3\xa9", "/task/%C3%A9t%C3%A9"},
      {"Az09-._~", "/task/Az09-._~"},
  };
  runner.setEnv("KOVANE_CLI_OUTPUT", "json");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    server.addTask({TaskStep::finished(R"({"asked":"right"})")}, c.id);
    // Leaves only the requests of this case to be counted.
    server.clearRequests();
    RunResult status = runner.run({"task", "status", c.id});
    EXPECT_EQ(status.status, 0) << status.err;
    EXPECT_EQ(nlohmann::json::parse(status.out).value("Id", ""), c.id) << status.out;
    RunResult waited = runner.run({"task", "wait", c.id});
    EXPECT_EQ(waited.status, 0) << waited.err;
    EXPECT_EQ(waited.out, "{\"asked\":\"right\"}\n");
    std::vector<RecordedRequest> requests = server.requests();
    // One request for status and one for wait, since the task is already finished when it is first
    // asked for. The assertion stops the test here if a request is missing or one too many.
    ASSERT_EQ(requests.size(), 2u);
    for (const RecordedRequest& request : requests) EXPECT_EQ(request.target, c.target);
  }
}

TEST_F(TaskControl, AnIdThatWouldNameAStepInThePathIsRefusedUnsent) {
  // Dots need no encoding, so these ids would be sent unchanged, and "/task/.." means the folder
  // above. In "../repo/list" the slashes are encoded, so that id is still one segment.
  for (const char* id : {".", ".."}) {
    for (const char* leaf : {"status", "wait"}) {
      RunResult result = runner.run({"task", leaf, id});
      EXPECT_EQ(result.status, 1) << leaf << " " << id;
      EXPECT_EQ(result.err, "Not a usable task id: \"" + std::string(id) + "\"\n");
      EXPECT_EQ(result.out, "");
    }
  }
  // The refusal comes before any request, for all four runs.
  EXPECT_EQ(server.requests().size(), 0u);
}

TEST_F(TaskControl, AStartAnswerWithoutAUsableIdEndsWithStatusOne) {
  struct Case {
    nlohmann::json answer;
    std::string err;
  };
  // No id and an empty id share one message; the others are quoted. Control characters are escaped
  // in the quote, a newline as \n and an escape byte as \x1b, so a terminal shows them as text and
  // does not act on them.
  const Case cases[] = {
      {nlohmann::json::object(), "The server gave no task id\n"},
      {{{"taskId", ""}}, "The server gave no task id\n"},
      {{{"taskId", ".."}}, "The server gave an unusable task id: \"..\"\n"},
      // A script reads the id as one line of plain text.
      {{{"taskId", "a\nb"}}, "The server gave an unusable task id: \"a\\nb\"\n"},
      {{{"taskId", "t\x1b]0;owned\x07"}}, "The server gave an unusable task id: \"t\\x1b]0;owned\\a\"\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer.dump());
    server.on("POST", "/system/dump", Reply::json(c.answer));
    // Both forms of output refuse the id with the same line on standard error and print nothing on
    // standard output.
    for (const char* output : {"", "json"}) {
      runner.setEnv("KOVANE_CLI_OUTPUT", output);
      RunResult result = runner.run({"dump", "create", "-d", "n", "--no-wait"});
      EXPECT_EQ(result.status, 1);
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(result.err, c.err);
    }
  }
  // Followed, an id without control characters is only encoded; one that cannot be sent is refused.
  runner.setEnv("KOVANE_CLI_OUTPUT", std::nullopt);
  server.on("POST", "/system/dump", Reply::json(nlohmann::json::object()));
  EXPECT_EQ(runner.run({"dump", "create", "-d", "n"}).err, "The server gave no task id\n");
  server.on("POST", "/system/dump", Reply::json({{"taskId", "a\nb"}}));
  // Registers the task under the id with the newline, so the followed run can find it; the newline
  // travels as %0A.
  server.addTask({TaskStep::finished("")}, "a\nb");
  RunResult followed = runner.run({"dump", "create", "-d", "n"});
  EXPECT_EQ(followed.status, 0) << followed.err;
  EXPECT_EQ(server.requests().back().target, "/task/a%0Ab");
}

TEST_F(TaskControl, AResultKeepsNumbersBeyondTheRangeOfADoubleOrOf64BitsAsTheServerWroteThem) {
  // The first three are larger than a double can hold (its limit is about 1.797e308), the fourth
  // is so small it would become 0, and the last two need more than 64 bits. The spelling counts as
  // well: "2E+309" must keep its capital letter and its plus sign.
  const std::vector<std::string> numbers = {
      "1e400", "-1.8e308", "2E+309", "1e-400", "123456789012345678901234567890", "-98765432109876543210",
  };
  // The same result is built twice, as the server sends it and as it is printed for people. The
  // keys are already in sorted order, so the compact text must come back unchanged.
  std::string compact = "{\"list\":[";
  std::string indented = "{\n    \"list\": [\n";
  for (const std::string& number : numbers) {
    compact += number + ",";
    indented += "        " + number + ",\n";
  }
  // The numbers also appear inside a nested object and at the top level, not only as list
  // elements.
  compact += "{\"m\":" + numbers.front() + "}],\"n\":" + numbers.back() + "}";
  indented += "        {\n            \"m\": " + numbers.front() +
              "\n        }\n    ],\n    \"n\": " + numbers.back() + "\n}\n\n";
  std::string id = server.addTask({TaskStep::finished(compact)});

  RunResult forPeople = runner.run({"task", "wait", id});
  EXPECT_EQ(forPeople.status, 0);
  EXPECT_EQ(withoutDurations(forPeople.err), "Finished in <t>:\n" + indented);
  runner.setEnv("KOVANE_CLI_OUTPUT", "json");
  RunResult forPrograms = runner.run({"task", "wait", id});
  EXPECT_EQ(forPrograms.status, 0) << forPrograms.err;
  EXPECT_EQ(forPrograms.out, compact + "\n");
}

TEST_F(TaskControl, TheTaskTimeoutSetsTheLimitOnWaitingZeroForNone) {
  // The first answer dates from 2020, which the default limit would not outlast. With 0 the
  // command asks again and gets the finished task, hence exactly two requests.
  runner.setEnv("KOVANE_CLI_TASK_TIMEOUT", "0");
  std::string id = server.onTask("POST", "/system/dump",
                                 {TaskStep::waiting("2020-01-01T00:00:00Z"), TaskStep::finished("")});
  RunResult unlimited = runner.run({"dump", "create", "-d", "n"});
  EXPECT_EQ(unlimited.status, 0);
  EXPECT_TRUE(withoutDurations(unlimited.err).starts_with("Dumped 0 repositories in <t>:\n"))
      << unlimited.err;
  EXPECT_EQ(server.requestsTo("/task/" + id).size(), 2u);

  // A task started a moment ago outlasts a limit of one second within a few polls.
  runner.setEnv("KOVANE_CLI_TASK_TIMEOUT", "1");
  // A task created just now that never finishes, so only the limit can end the wait.
  id = server.onTask("POST", "/system/dump", {TaskStep::waiting()});
  RunResult limited = runner.run({"dump", "create", "-d", "n"});
  // Giving up is not an error for the exit status; the line on standard error is the only sign.
  EXPECT_EQ(limited.status, 0);
  EXPECT_TRUE(limited.err.starts_with("Timeout waiting for a task\n")) << limited.err;
  EXPECT_LE(server.requestsTo("/task/" + id).size(), 3u);
}

TEST_F(TaskControl, AnUnusableTaskTimeoutEndsTheCommandBeforeTheTaskStarts) {
  // The dump could succeed, so a failure below can come only from the value.
  server.onTask("POST", "/system/dump", {TaskStep::finished("")});
  // No number, a negative one, a fraction, a leading space, and a number that is too large.
  for (const char* value : {"abc", "-5", "1.5", " 3", "99999999999"}) {
    runner.setEnv("KOVANE_CLI_TASK_TIMEOUT", value);
    // Also when the task is not followed now: the `task wait` that follows it would refuse the value.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"dump", "create", "-d", "n"},
          std::vector<std::string>{"dump", "create", "-d", "n", "--no-wait"}}) {
      RunResult result = runner.run(args);
      EXPECT_EQ(result.status, 1) << value;
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(result.err, "KOVANE_CLI_TASK_TIMEOUT must be a whole number of seconds (0: no limit), not '" +
                                std::string(value) + "'\n");
    }
  }
  // Counted after all ten runs: the value is checked before anything is sent, so no task is left
  // running on the server without someone to follow it.
  EXPECT_EQ(server.requests().size(), 0u);
  // An empty value is not refused like the ones above; the command runs to its normal end.
  runner.setEnv("KOVANE_CLI_TASK_TIMEOUT", "");
  EXPECT_EQ(runner.run({"dump", "create", "-d", "n"}).status, 0);
}

}  // namespace
}  // namespace kovane::testing
