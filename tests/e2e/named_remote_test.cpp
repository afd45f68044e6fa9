// Named remotes: keeping them, choosing the server and the credentials a command uses.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fakes/management_routes_repo.hpp"
#include "fakes/management_server.hpp"
#include "support/binary_runner.hpp"
#include "support/file_text.hpp"
#include "support/folder_entries.hpp"
#include "support/pty_session.hpp"
#include "support/spinner_frames.hpp"

namespace kovane::testing {
namespace {

namespace fs = std::filesystem;
using Credentials = std::pair<std::string, std::string>;

// A substitute server that accepts admin:<password> and lists repositories.
struct Server {
  explicit Server(const std::string& password = "secret") {
    server.requireAuth("admin", password);
    installRepoRoutes(server);
  }
  std::size_t listings() const { return server.requestsTo("/repo/list").size(); }
  std::optional<Credentials> lastCredentials() const {
    auto requests = server.requestsTo("/repo/list");
    return requests.empty() ? std::nullopt : requests.back().basicAuth();
  }
  ManagementServer server;
};

// The tool with a private home and no credentials in its environment.
class NamedRemotes : public ::testing::Test {
 protected:
  RunResult kovane(const std::vector<std::string>& args, const std::string& input = {}) const {
    return runner.run(args, input);
  }
  void add(const std::string& name, const Server& target) {
    RunResult result = kovane({"remote", "add", name, target.server.url()});
    ASSERT_EQ(result.status, 0) << result.err;
  }
  fs::path store() const { return runner.home() / ".kovane"; }
  std::string remotesFile() const { return readText(store() / "remotes"); }

  BinaryRunner runner;
};

TEST_F(NamedRemotes, AreAddedListedChosenShownAndRemoved) {
  EXPECT_EQ(kovane({"remote", "add", "staging", "127.0.0.1:4900"}).err,
            "Added remote 'staging' (http://127.0.0.1:4900)\n");
  EXPECT_EQ(kovane({"remote", "add", "test", "https://test.example/admin"}).status, 0);
  EXPECT_EQ(kovane({"remote", "list"}).err,
            "  staging ( http://127.0.0.1:4900 )\n"
            "  test ( https://test.example/admin )\n");

  RunResult use = kovane({"remote", "use", "test"});
  EXPECT_EQ(use.status, 0);
  EXPECT_EQ(use.err, "Using remote 'test'\n");
  EXPECT_EQ(kovane({"remote", "ls"}).err,
            "  staging ( http://127.0.0.1:4900 )\n"
            "* test ( https://test.example/admin )\n");
  RunResult show = kovane({"remote", "show"});
  EXPECT_EQ(show.out, "");
  EXPECT_EQ(show.err, "Remote: test\nURL: https://test.example/admin\nLogin: none stored\n");

  runner.setEnv("KOVANE_CLI_OUTPUT", "json");
  EXPECT_EQ(kovane({"remote", "list"}).out,
            R"([{"name":"staging","url":"http://127.0.0.1:4900","current":false},)"
            R"({"name":"test","url":"https://test.example/admin","current":true}])"
            "\n");
  EXPECT_EQ(kovane({"remote", "show", "staging"}).out,
            R"({"name":"staging","url":"http://127.0.0.1:4900","user":"","login":""})"
            "\n");
  runner.setEnv("KOVANE_CLI_OUTPUT", std::nullopt);

  RunResult removed = kovane({"remote", "rm", "test"});
  EXPECT_EQ(removed.status, 0);
  EXPECT_EQ(removed.err, "Removed remote 'test'\n");
  EXPECT_EQ(kovane({"remote", "list"}).err, "  staging ( http://127.0.0.1:4900 )\n");
  // The remote in use is gone with it.
  RunResult show2 = kovane({"remote", "show"});
  EXPECT_EQ(show2.status, 1);
  EXPECT_EQ(show2.err, "No added remote is in use: give a remote's name as the first argument\n");
}

TEST_F(NamedRemotes, NamesAndUrlsThatCannotServeAreRefusedAndNothingIsWritten) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {{"remote", "add"}, "No remote name given: give it as the first argument\n"},
      {{"remote", "add", "staging"}, "No URL given: give it as the second argument\n"},
      {{"remote", "add", "ab", "localhost:1"},
       "Could not add the remote: Remote name must be at least 3 characters long\n"},
      {{"remote", "add", "a/b/c", "localhost:1"},
       "Could not add the remote: Remote name must not contain '/' or a NUL character\n"},
      {{"remote", "add", "staging", "http://[::1"}, "Not a valid url: http://[::1 missing ']' in host\n"},
      {{"remote", "add", "staging", "http://"}, "Not a valid url: http:// no host\n"},
      {{"remote", "add", "staging", "http://admin:hunter2@host:4848"},
       "Not a valid url: http://host:4848 credentials do not belong in a remote's URL: store them with "
       "kovane "
       "remote login\n"},
  };
  for (const Case& c : cases) {
    RunResult result = kovane(c.args);
    EXPECT_EQ(result.status, 1) << c.args.back();
    EXPECT_EQ(result.err, c.err) << c.args.back();
    EXPECT_EQ(result.out, "");
  }
  EXPECT_FALSE(fs::exists(store() / "remotes"));

  ASSERT_EQ(kovane({"remote", "add", "staging", "localhost:1"}).status, 0);
  RunResult again = kovane({"remote", "add", "staging", "localhost:2"});
  EXPECT_EQ(again.status, 1);
  EXPECT_EQ(again.err,
            "Remote 'staging' exists already: remove it first with kovane remote remove staging\n");
  EXPECT_NE(remotesFile().find("localhost:1"), std::string::npos);
}

TEST_F(NamedRemotes, NamesThatTomlQuotesOrEscapesReadBackAsTyped) {
  for (const std::string name : {"a.b.c", "with \"quotes\"", "[table]", "tab\there", "ünïcödé", "current"}) {
    ASSERT_EQ(kovane({"remote", "add", name, "localhost:1"}).status, 0) << name;
    RunResult shown = kovane({"remote", "show", name});
    EXPECT_EQ(shown.err, "Remote: " + name + "\nURL: http://localhost:1\nLogin: none stored\n") << name;
  }
  EXPECT_EQ(kovane({"remote", "use", "current"}).status, 0);
  EXPECT_EQ(kovane({"remote", "show"}).err, "Remote: current\nURL: http://localhost:1\nLogin: none stored\n");
}

TEST_F(NamedRemotes, AnUnknownNameEndsTheCommandListingTheKnownOnes) {
  Server target;
  const std::vector<std::vector<std::string>> commands = {
      {"remote", "use", "prod"},   {"remote", "remove", "prod"}, {"remote", "show", "prod"},
      {"remote", "login", "prod"}, {"remote", "logout", "prod"}, {"repo", "list", "--remote", "prod"},
  };
  for (const auto& args : commands) {
    RunResult result = kovane(args);
    EXPECT_EQ(result.status, 1) << args[1];
    EXPECT_EQ(result.err, "Unknown remote 'prod': none was added (kovane remote add NAME URL)\n") << args[1];
  }
  add("staging", target);
  add("test-box", target);
  for (const auto& args : commands) {
    RunResult result = kovane(args);
    EXPECT_EQ(result.status, 1) << args[1];
    EXPECT_EQ(result.err, "Unknown remote 'prod': the known ones are staging, test-box\n") << args[1];
  }
  runner.setEnv("KOVANE_CLI_REMOTE", "prod");
  runner.setEnv("KOVANE_CLI_REMOTE_USER", "admin");
  runner.setEnv("KOVANE_CLI_REMOTE_PASS", "secret");
  RunResult fromEnvironment = kovane({"repo", "list"});
  EXPECT_EQ(fromEnvironment.status, 1);
  EXPECT_EQ(fromEnvironment.err, "Unknown remote 'prod': the known ones are staging, test-box\n");
  EXPECT_EQ(target.listings(), 0u);
}

TEST_F(NamedRemotes, WithoutAnyTheStoreAndTheOutputStayAsTheyWere) {
  Server target;
  runner.setEnv("KOVANE_CLI_REMOTE_URL", target.server.url());
  runner.setEnv("KOVANE_CLI_REMOTE_USER", "admin");
  runner.setEnv("KOVANE_CLI_REMOTE_PASS", "secret");
  RunResult result = kovane({"repo", "list"});
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(withoutSpinnerFrames(result.err).starts_with("\rLoading...{\n")) << result.err;
  EXPECT_EQ(kovane({"remote", "list"}).err, "");
  EXPECT_EQ(entriesOf(store()), (std::vector<std::string>{"distributions", "sandboxes"}));
}

// Which server a command talks to: the first of --remote, KOVANE_CLI_REMOTE,
// KOVANE_CLI_REMOTE_URL, `remote use` and the default that is given.
TEST_F(NamedRemotes, TheServerIsChosenInItsOrder) {
  Server flag, variable, url, used;
  add("flagged", flag);
  add("variable", variable);
  add("used", used);
  runner.setEnv("KOVANE_CLI_REMOTE_USER", "admin");
  runner.setEnv("KOVANE_CLI_REMOTE_PASS", "secret");
  struct Case {
    bool withFlag, withVariable, withUrl, withUse;
    const Server* expected;
  };
  const Case cases[] = {
      {true, true, true, true, &flag},    {false, true, true, true, &variable},
      {false, false, true, true, &url},   {false, false, false, true, &used},
      {true, false, false, false, &flag}, {false, true, false, false, &variable},
      {false, false, true, false, &url},
  };
  for (const Case& c : cases) {
    std::string label = std::to_string(c.withFlag) + std::to_string(c.withVariable) +
                        std::to_string(c.withUrl) + std::to_string(c.withUse);
    if (c.withUse) {
      ASSERT_EQ(kovane({"remote", "use", "used"}).status, 0);
    } else {
      // Remove the choice by rewriting the file without it.
      std::string text = remotesFile();
      text.erase(0, text.find('['));
      std::ofstream(store() / "remotes") << text;
    }
    runner.setEnv("KOVANE_CLI_REMOTE",
                  c.withVariable ? std::optional<std::string>("variable") : std::nullopt);
    runner.setEnv("KOVANE_CLI_REMOTE_URL", c.withUrl ? std::optional(url.server.url()) : std::nullopt);
    std::vector<std::string> args{"repo", "list"};
    if (c.withFlag) args.insert(args.end(), {"--remote", "flagged"});
    std::size_t before = c.expected->listings();
    RunResult result = kovane(args);
    EXPECT_EQ(result.status, 0) << label << ": " << result.err;
    EXPECT_EQ(c.expected->listings(), before + 1) << label;
  }
  EXPECT_EQ(flag.listings() + variable.listings() + url.listings() + used.listings(), std::size(cases));
}

// The --remote flag is where --auth is, and a task's status is asked of the same remote.
TEST_F(NamedRemotes, TheFlagTakesTheTaskAndItsPollingToTheNamedRemote) {
  Server local, named;
  std::string id = named.server.onTask("POST", "/system/dump", {TaskStep::finished("")});
  add("named", named);
  runner.setEnv("KOVANE_CLI_REMOTE_URL", local.server.url());
  runner.setEnv("ZOLT_HOME", (runner.home() / "zolt-home").string());
  RunResult result = kovane({"dump", "create", "-d", "nightly", "--remote", "named", "-a", "admin:secret"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(named.server.requestsTo("/task/" + id).size(), 1u);
  EXPECT_TRUE(local.server.requests().empty());
}

fs::path writeAuthFile(const fs::path& folder, const std::string& text, mode_t mode) {
  fs::path path = folder / "auth";
  fs::remove(path);
  std::ofstream(path, std::ios::binary) << text;
  ::chmod(path.c_str(), mode);
  return path;
}

TEST_F(NamedRemotes, TheAuthFileIsReadOnlyWhenNoOneElseMayReadIt) {
  Server target;
  runner.setEnv("KOVANE_CLI_REMOTE_URL", target.server.url());
  struct Case {
    mode_t mode;
    bool used;
  };
  const Case cases[] = {{0600, true},  {0400, true},  {0700, true},  {0620, true},
                        {0640, false}, {0604, false}, {0644, false}, {0660, false}};
  for (const Case& c : cases) {
    fs::path path = writeAuthFile(runner.home(), "admin:secret\n", c.mode);
    RunResult result = kovane({"repo", "list", "--auth-file", path.string()});
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", c.mode);
    if (c.used) {
      EXPECT_EQ(result.status, 0) << mode << ": " << result.err;
    } else {
      EXPECT_EQ(result.status, 1) << mode;
      EXPECT_EQ(result.err, "Could not use the auth file: The auth file " + path.string() +
                                " may be read by others (mode " + mode +
                                "): make it private with chmod 600\n");
    }
  }
  EXPECT_EQ(target.listings(), 4u);
}

TEST_F(NamedRemotes, TheAuthFilesFirstLineIsSplitAtItsFirstColon) {
  Server target("pa:ss word");
  runner.setEnv("KOVANE_CLI_REMOTE_URL", target.server.url());
  struct Case {
    std::string text;
    int status;
    std::string err;
  };
  const Case cases[] = {
      {"admin:pa:ss word\n", 0, ""},
      {"admin:pa:ss word\r\nsecond line\n", 0, ""},
      {"admin:pa:ss word", 0, ""},
      {"admin\n", 1, "holds no user:password on its first line"},
      {"", 1, "holds no user:password on its first line"},
  };
  for (const Case& c : cases) {
    fs::path path = writeAuthFile(runner.home(), c.text, 0600);
    runner.setEnv("KOVANE_CLI_REMOTE_AUTH_FILE", path.string());
    RunResult result = kovane({"repo", "list"});
    EXPECT_EQ(result.status, c.status) << c.text << result.err;
    if (c.status != 0) {
      EXPECT_EQ(result.err, "Could not use the auth file: " + path.string() + " " + c.err + "\n");
    }
  }
  runner.setEnv("KOVANE_CLI_REMOTE_AUTH_FILE", (runner.home() / "missing").string());
  RunResult missing = kovane({"repo", "list"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "Could not use the auth file: open " + (runner.home() / "missing").string() +
                             ": No such file or directory\n");
}

// Which credentials a command sends: the first of --auth, the credential
// variables, the auth file (flag, then variable), the stored login and the question.
TEST_F(NamedRemotes, TheCredentialsAreChosenInTheirOrder) {
  Server target;
  target.server.allowAnyAuth();
  add("staging", target);
  ASSERT_EQ(kovane({"remote", "use", "staging"}).status, 0);
  ASSERT_EQ(kovane({"remote", "login", "--auth", "stored:password"}).status, 0);
  fs::path flagged = runner.home() / "flag-auth";
  fs::path variable = runner.home() / "variable-auth";
  std::ofstream(flagged) << "flag-file:password\n";
  std::ofstream(variable) << "variable-file:password\n";
  fs::permissions(flagged, fs::perms::owner_read);
  fs::permissions(variable, fs::perms::owner_read);

  struct Case {
    bool auth, environment, fileFlag, fileVariable, stored;
    std::string user;
  };
  const Case cases[] = {
      {true, true, true, true, true, "flag"},        {false, true, true, true, true, "environment"},
      {false, false, true, true, true, "flag-file"}, {false, false, false, true, true, "variable-file"},
      {false, false, false, false, true, "stored"},  {false, false, false, false, false, "asked"},
  };
  for (const Case& c : cases) {
    if (!c.stored) {
      ASSERT_EQ(kovane({"remote", "logout"}).status, 0);
    }
    runner.setEnv("KOVANE_CLI_REMOTE_USER",
                  c.environment ? std::optional<std::string>("environment") : std::nullopt);
    runner.setEnv("KOVANE_CLI_REMOTE_PASS",
                  c.environment ? std::optional<std::string>("password") : std::nullopt);
    runner.setEnv("KOVANE_CLI_REMOTE_AUTH_FILE",
                  c.fileVariable ? std::optional(variable.string()) : std::nullopt);
    std::vector<std::string> args{"repo", "list"};
    if (c.auth) args.insert(args.end(), {"--auth", "flag:password"});
    if (c.fileFlag) args.insert(args.end(), {"--auth-file", flagged.string()});
    RunResult result = kovane(args, "asked:password\n");
    EXPECT_EQ(result.status, 0) << c.user << ": " << result.err;
    EXPECT_EQ(target.lastCredentials(), (Credentials{c.user, "password"})) << c.user;
    EXPECT_EQ(result.err.find("Enter authentication token") != std::string::npos, c.user == "asked")
        << c.user;
  }
}

TEST_F(NamedRemotes, ALoginIsCheckedBeforeItIsStoredAndARefusedOneIsNot) {
  Server target;
  add("staging", target);
  RunResult refused = kovane({"remote", "login", "staging", "--auth", "admin:wrong"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(withoutSpinnerFrames(refused.err),
            "\rChecking the login...The login was refused by remote 'staging': 401 Unauthorized\n");
  EXPECT_FALSE(fs::exists(store() / "credentials"));
  EXPECT_EQ(remotesFile().find("login"), std::string::npos);
  EXPECT_EQ(target.server.requestsTo("/repo/list").size(), 1u);

  // With no remote in use, login needs a name.
  RunResult unnamed = kovane({"remote", "login", "--auth", "admin:secret"});
  EXPECT_EQ(unnamed.status, 1);
  EXPECT_EQ(unnamed.err, "No added remote is in use: give a remote's name as the first argument\n");

  // Without input, the questions are not asked.
  runner.setEnv("KOVANE_CLI_NO_INPUT", "1");
  RunResult withoutInput = kovane({"remote", "login", "staging"});
  EXPECT_EQ(withoutInput.status, 1);
  EXPECT_EQ(withoutInput.err,
            "Cannot ask \"User\" with KOVANE_CLI_NO_INPUT set: give --auth, or KOVANE_CLI_REMOTE_USER and "
            "KOVANE_CLI_REMOTE_PASS instead\n");
}

// Where no keyring answers (no session bus here), the password goes into a file
// that only the user may read, whatever the umask.
TEST_F(NamedRemotes, WithoutAKeyringTheLoginIsKeptInAPrivateFileWithAWarning) {
  Server target;
  add("staging", target);
  add("other", target);
  ASSERT_EQ(kovane({"remote", "use", "staging"}).status, 0);
  for (mode_t mask : {0000, 0022, 0077, 0777}) {
    mode_t previous = ::umask(mask);
    RunResult login = kovane({"remote", "login", "--auth", "admin:secret"});
    ::umask(previous);
    EXPECT_EQ(login.status, 0) << login.err;
    EXPECT_EQ(withoutSpinnerFrames(login.err),
              "\rChecking the login...Done\n"
              "Warning: no desktop keyring answers (no session bus): the password is kept in the file " +
                  (store() / "credentials").string() +
                  ", readable only by you\n"
                  "Stored the login of remote 'staging' as admin\n");
    struct stat status {};
    ASSERT_EQ(::stat((store() / "credentials").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u) << std::oct << mask;
  }
  EXPECT_EQ(kovane({"remote", "show"}).err, "Remote: staging\nURL: " + target.server.url() +
                                                "\nLogin: admin, the password in " +
                                                (store() / "credentials").string() + "\n");
  RunResult list = kovane({"repo", "list"});
  EXPECT_EQ(list.status, 0) << list.err;
  EXPECT_EQ(target.lastCredentials(), (Credentials{"admin", "secret"}));

  // A file others may read is not used; the question follows.
  fs::permissions(store() / "credentials", fs::perms::group_read, fs::perm_options::add);
  RunResult opened = kovane({"repo", "list"}, "admin:secret\n");
  EXPECT_EQ(opened.status, 0);
  EXPECT_TRUE(
      opened.err.starts_with("The stored login of remote 'staging' cannot be read: The credentials file " +
                             (store() / "credentials").string() +
                             " may be read by others (mode 0640): make it private with chmod 600\n"
                             "Enter authentication token (<user>:<password>): "))
      << opened.err;
  fs::permissions(store() / "credentials", fs::perms::group_read, fs::perm_options::remove);

  RunResult logout = kovane({"remote", "logout"});
  EXPECT_EQ(logout.err, "Removed the stored login of remote 'staging'\n");
  EXPECT_EQ(readText(store() / "credentials"), "");
  EXPECT_EQ(kovane({"remote", "logout"}).err, "No login is stored for remote 'staging'\n");
}

TEST_F(NamedRemotes, RemovingARemoteRemovesItsStoredPassword) {
  Server target;
  add("staging", target);
  add("other", target);
  ASSERT_EQ(kovane({"remote", "login", "staging", "--auth", "admin:secret"}).status, 0);
  ASSERT_EQ(kovane({"remote", "login", "other", "--auth", "admin:secret"}).status, 0);
  ASSERT_EQ(kovane({"remote", "remove", "staging"}).status, 0);
  std::string passwords = readText(store() / "credentials");
  EXPECT_EQ(passwords, "[\"other\"]\npassword = \"secret\"\n");
}

// A stored login that the server refuses: a line says whose and how to renew
// it; on a terminal the question follows, and its answer serves the rest of the command.
class RefusedStoredLogin : public NamedRemotes {
 protected:
  RefusedStoredLogin() {
    add("staging", target);
    EXPECT_EQ(kovane({"remote", "use", "staging"}).status, 0);
    EXPECT_EQ(kovane({"remote", "login", "--auth", "admin:secret"}).status, 0);
    target.server.requireAuth("admin", "renewed");
  }
  Server target;
};

TEST_F(RefusedStoredLogin, WithoutATerminalSaysHowToRenewItAndFails) {
  RunResult result = kovane({"repo", "list"}, "admin:renewed\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(withoutSpinnerFrames(result.err),
            "\rLoading...The stored login of remote 'staging' was refused: renew it with kovane remote login "
            "staging\n401 Unauthorized\n");
  EXPECT_EQ(target.listings(), 2u);  // the login's check, then the refused listing
}

TEST_F(RefusedStoredLogin, OnATerminalTheQuestionFollowsAndItsAnswerServesTheTask) {
  std::string id =
      target.server.onTask("POST", "/system/dump", {TaskStep::running(1, 2), TaskStep::finished("")});
  PtySession::Environment environment = PtySession::defaultEnvironment(runner.home());
  environment["ZOLT_HOME"] = (runner.home() / "zolt-home").string();
  PtySession session(KOVANE_BINARY, {"dump", "create", "-d", "nightly"}, environment, runner.home());
  ASSERT_TRUE(
      session.waitForError("The stored login of remote 'staging' was refused: renew it with kovane remote "
                           "login staging\nEnter authentication token (<user>:<password>): "))
      << session.error();
  session.send("admin:renewed\r");
  EXPECT_EQ(session.wait(), 0) << session.error();
  auto polls = target.server.requestsTo("/task/" + id);
  ASSERT_EQ(polls.size(), 2u);
  // Every poll carries the typed login, and none the refused one.
  for (const auto& poll : polls) EXPECT_EQ(poll.basicAuth(), (Credentials{"admin", "renewed"}));
  EXPECT_EQ(target.server.requestsTo("/system/dump").size(), 2u);
  EXPECT_EQ(session.output().find("renewed"), std::string::npos);
  // The stored login is left as it was: only `remote login` replaces it.
  EXPECT_EQ(readText(store() / "credentials"), "[\"staging\"]\npassword = \"secret\"\n");
}

}  // namespace
}  // namespace kovane::testing
