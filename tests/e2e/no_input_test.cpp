// Commands run with KOVANE_CLI_NO_INPUT, as scripts and CI jobs run them: no
// question waits for an answer.
#include "dump_fixture.hpp"
#include "fakes/management_routes_snapshot.hpp"

namespace kovane::testing {
namespace {

// Tests that need other variables change them on the runner after this constructor, which has
// already switched the no-input mode on.
class NoInput : public DumpCommandTest {
 protected:
  NoInput() {
    runner.setEnv("KOVANE_CLI_NO_INPUT", "1");
    // A snapshot is there to be selected, so "snapshot restore" stops because it may not ask and
    // not because the list is empty.
    installSnapshotRoutes(server, {fakeSnapshot("s1", "2019-03-01T10:00:00Z")});
  }
};

// The same text is expected from three different commands, since the credentials question does not
// depend on which command needs them.
constexpr const char* credentialsRefused =
    "Cannot ask \"Enter authentication token (<user>:<password>)\" with KOVANE_CLI_NO_INPUT set: give "
    "--auth, or KOVANE_CLI_REMOTE_USER and KOVANE_CLI_REMOTE_PASS instead\n";

TEST_F(NoInput, EveryQuestionThatNeedsAnAnswerEndsTheCommandBeforeAnythingIsSent) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // Several rows depend on this dump: "dump create -d existing" must collide with it, "dump load
  // -d other" must miss it, and the load with "no-colon" must find it to get as far as the token
  // question.
  addDump("existing");
  // Not all rows lack a value. A value that is given but refused also leads to a question, with
  // the reason as its text: 100 replicas lies outside 1 to 99, so the message quotes '100' and
  // still names the argument to give.
  const Case cases[] = {
      {{"snapshot", "restore"},
       "Cannot ask \"Select snapshot to restore\" with KOVANE_CLI_NO_INPUT set: give --snapshot instead\n"},
      {{"snapshot", "delete"},
       "Cannot ask \"Select by [N]ame or by [D]ate?\" with KOVANE_CLI_NO_INPUT set: give --snapshot or "
       "--before instead\n"},
      {{"dump", "create"}, "Cannot ask \"Dump name\" with KOVANE_CLI_NO_INPUT set: give -d instead\n"},
      {{"dump", "create", "-d", "existing"},
       "Cannot ask \"Dump name 'existing' already exists\" with KOVANE_CLI_NO_INPUT set: give -d instead\n"},
      {{"dump", "upgrade"}, "Cannot ask \"Select dump\" with KOVANE_CLI_NO_INPUT set: give -d instead\n"},
      {{"dump", "load", "-y", "-d", "other"},
       "Cannot ask \"Select dump\" with KOVANE_CLI_NO_INPUT set: give -d instead\n"},
      {{"dump", "load", "-y", "-d", "existing", "--new-auth", "no-colon"},
       "Cannot ask \"Authentication token must have the format <user>:<password>\" with KOVANE_CLI_NO_INPUT "
       "set: give --new-auth instead\n"},
      {{"export", "create"},
       "Cannot ask \"Enter target name\" with KOVANE_CLI_NO_INPUT set: give -t instead\n"},
      {{"export", "create", "-t", "n"},
       "Cannot ask \"Enter source repo path (<repo-name>:<branch-name>:<node-path>)\" with "
       "KOVANE_CLI_NO_INPUT "
       "set: give --path instead\n"},
      {{"export", "import", "-t", "n", "--path", "r:b:/", "--xsl-param", "x"},
       "Cannot ask \"Xsl parameter 'x' must have the following format <parameter-name>=<parameter-value>\" "
       "with KOVANE_CLI_NO_INPUT set: give --xsl-param instead\n"},
      {{"app", "install"},
       "Cannot ask \"Must provide either URL [u] or file [f] option\" with KOVANE_CLI_NO_INPUT set: give "
       "--url "
       "or --file instead\n"},
      {{"repo", "reindex"},
       "Cannot ask \"Enter repository name\" with KOVANE_CLI_NO_INPUT set: give -r instead\n"},
      {{"repo", "reindex", "-r", "r"},
       "Cannot ask \"Enter comma separated list of branches\" with KOVANE_CLI_NO_INPUT set: give -b "
       "instead\n"},
      {{"repo", "readonly"},
       "Cannot ask \"Set read only [T]rue or [F]alse\" with KOVANE_CLI_NO_INPUT set: give the first argument "
       "instead\n"},
      {{"repo", "replicas", "100"},
       "Cannot ask \"Not a valid number of replicas '100'. Use whole numbers from 1 to 99\" with "
       "KOVANE_CLI_NO_INPUT set: give the first argument instead\n"},
      {{"cms", "reprocess"},
       "Cannot ask \"Enter target content path (<branch-name>:<content-path>)\" with KOVANE_CLI_NO_INPUT "
       "set: "
       "give --path instead\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    // Input that would answer every question is there, and is not read.
    RunResult result = runner.run(c.args, "u\nanswer\nr:b:/\nadmin:secret\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.out, "");
  }
  // The server keeps its requests over the whole loop, so this one count covers all the rows. A
  // list fetched to build a selection would show up here too.
  EXPECT_EQ(server.requests().size(), 0u);
}

TEST_F(NoInput, OnATerminalNothingWaitsEither) {
  addDump("existing");
  // The session takes its variables from this map and not from the runner, so what the fixture set
  // there has to be given again. Without the no-input variable both commands would sit at their
  // question.
  PtySession::Environment environment = PtySession::defaultEnvironment(runner.home());
  environment["KOVANE_CLI_NO_INPUT"] = "1";
  environment["ZOLT_HOME"] = zoltHome().string();
  environment["KOVANE_CLI_REMOTE_URL"] = server.url();
  // The first command lacks a dump to upgrade. The second needs no value of its own, but this map
  // gives it no user or password, so it stops at the credentials question.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"dump", "upgrade"}, std::vector<std::string>{"repo", "list"}}) {
    PtySession session(KOVANE_BINARY, args, environment, runner.home());
    // The limit turns a command that still waits for a key into a failed test instead of a hanging
    // one.
    EXPECT_EQ(session.wait(std::chrono::seconds(10)), 1);
    EXPECT_EQ(session.output(), "");
    EXPECT_TRUE(session.error().starts_with("Cannot ask \"")) << session.error();
  }
  EXPECT_EQ(server.requests().size(), 0u);
}

TEST_F(NoInput, MissingCredentialsNameTheFlagAndTheVariables) {
  // Taking both variables away leaves the flag as the remaining source of credentials, and the
  // commands in the loop do not give it.
  runner.setEnv("KOVANE_CLI_REMOTE_USER", std::nullopt);
  runner.setEnv("KOVANE_CLI_REMOTE_PASS", std::nullopt);
  // The first element spells out its type because the type of the list is deduced from it; the
  // bare braces after it then convert. "dump create" carries -d so that the missing name does not
  // stop it earlier.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"repo", "list"}, {"snapshot", "create"}, {"dump", "create", "-d", "n"}}) {
    RunResult result = runner.run(args, "admin:secret\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, credentialsRefused);
  }
  EXPECT_EQ(server.requests().size(), 0u);
  // A well-formed flag still answers it.
  EXPECT_EQ(runner.run({"snapshot", "create", "--auth", "admin:secret"}).status, 0);
}

TEST_F(NoInput, AYesNoQuestionTakesItsDefaultOrYesWhenAssumed) {
  addDump("existing");
  // The route is installed before the declined run as well, so a load sent by mistake would be
  // answered and counted rather than fail for another reason.
  server.onTask("POST", "/system/load", {TaskStep::finished("")});
  // The "y" on the input is not read. The answer is the question's default, No, and a declined
  // load ends with status 0 and sends nothing.
  RunResult declined = runner.run({"dump", "load", "-d", "existing"}, "y\n");
  EXPECT_EQ(declined.status, 0);
  EXPECT_EQ(declined.err,
            "Answered \"WARNING: This will delete all existing repositories that also present in the "
            "system-dump. Continue ?\" with No (KOVANE_CLI_NO_INPUT set)\n");
  EXPECT_EQ(declined.out, "");
  EXPECT_EQ(server.requests().size(), 0u);

  // The no-input variable from the constructor is still set. This one just changes which answer a
  // yes/no question gets, and the message then names it as the reason.
  runner.setEnv("KOVANE_CLI_ASSUME_YES", "1");
  RunResult accepted = runner.run({"dump", "load", "-d", "existing"});
  EXPECT_EQ(accepted.status, 0);
  // Only the start is compared, because what follows "in " depends on the run.
  EXPECT_TRUE(accepted.err.starts_with(
      "Answered \"WARNING: This will delete all existing repositories that also present in the system-dump. "
      "Continue ?\" with Yes (KOVANE_CLI_ASSUME_YES set)\nLoaded 0 repositories in "))
      << accepted.err;
  EXPECT_EQ(bodySentTo("/system/load"), "{\"name\":\"existing\"}\n");
}

TEST_F(NoInput, EmptyOrAbsentVariablesChangeNothing) {
  addDump("existing");
  // The empty value replaces the "1" from the constructor and counts as not set, so questions wait
  // for input again.
  runner.setEnv("KOVANE_CLI_NO_INPUT", "");
  // Assuming yes means nothing without the no-input mode: the question reads its answer.
  runner.setEnv("KOVANE_CLI_ASSUME_YES", "1");
  // The "n" has to be read for this to pass. Had the assumed yes taken effect, the load would have
  // gone ahead and the error output would not be empty.
  RunResult result = runner.run({"dump", "load", "-d", "existing"}, "n\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_NE(result.out.find("Continue ? (y/N) "), std::string::npos) << result.out;

  // The branch is given, so the repository name is the one thing asked for. The input ends at
  // once, and the command gives up with status 1 instead of asking for ever.
  RunResult asked = runner.run({"repo", "reindex", "-b", "master"}, "");
  EXPECT_EQ(asked.status, 1);
  EXPECT_TRUE(asked.err.starts_with("Enter repository name: ")) << asked.err;
}

TEST_F(NoInput, ValuesGivenOnTheCommandLineRunAsUsual) {
  server.on("POST", "/repo/index/reindex", Reply::json({{"numberReindexed", 3}, {"repositoryId", "r"}}));
  RunResult result = runner.run({"repo", "reindex", "-r", "r", "-b", "master"});
  EXPECT_EQ(result.status, 0) << result.err;
  // The body lists branches before repository although -r came first on the command line, and it
  // ends with a newline; the comparison is exact.
  EXPECT_EQ(bodySentTo("/repo/index/reindex"), "{\"branches\":\"master\",\"repository\":\"r\"}\n");
}

}  // namespace
}  // namespace kovane::testing
