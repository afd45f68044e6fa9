// A stored login's password, followed as a sentinel through `remote login` and
// every administration command: it must stay in the desktop keyring (or, where
// none answers, in the credentials file) and show up in no other file, output
// or argument list.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fakes/management_routes_cms.hpp"
#include "fakes/management_routes_export.hpp"
#include "fakes/management_routes_repo.hpp"
#include "fakes/management_routes_snapshot.hpp"
#include "fakes/management_server.hpp"
#include "support/binary_runner.hpp"
#include "support/keyring_session.hpp"
#include "support/pty_session.hpp"

namespace kovane::testing {
namespace {

namespace fs = std::filesystem;

// A text that nothing else produces, so a hit in a file, an output or an argument list can only
// stem from the password.
constexpr const char* sentinel = "Sentinel-7f3a9c-d41e";

// Reads the file byte for byte, zero bytes included. A file that cannot be opened gives an empty
// text and so counts as not holding the sentinel.
std::string contentsOf(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Every regular file below `folder` that holds the sentinel.
std::vector<fs::path> filesHoldingTheSentinel(const fs::path& folder) {
  // Errors are put into the code instead of being thrown, since files may vanish while the tree is
  // walked. A folder that does not exist gives an empty list.
  std::vector<fs::path> found;
  std::error_code error;
  for (auto it =
           fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied, error);
       it != fs::recursive_directory_iterator(); it.increment(error)) {
    // The type is tested before the file is opened: a keyring session may leave sockets or pipes
    // below the home, and opening a named pipe for reading can block.
    if (it->is_regular_file(error) && contentsOf(it->path()).find(sentinel) != std::string::npos)
      found.push_back(it->path());
  }
  return found;
}

// The argument lists of every process on the machine that hold the sentinel.
std::vector<std::string> argumentListsHoldingTheSentinel() {
  // The result holds the names of the /proc entries, which for a process is its id, not the
  // argument texts themselves.
  std::vector<std::string> found;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
    // The kernel separates the arguments with zero bytes, which a std::string holds like any
    // others, so one search covers them all. Entries that are no process have no such file and
    // read as empty.
    std::string arguments = contentsOf(entry.path() / "cmdline");
    if (arguments.find(sentinel) != std::string::npos) found.push_back(entry.path().filename().string());
  }
  return found;
}

// The parameter chooses where the login is kept: true for the desktop keyring, false for the
// credentials file.
class StoredLoginSecret : public ::testing::TestWithParam<bool> {
 protected:
  StoredLoginSecret() {
    // The server asks for the sentinel itself, so the commands can succeed only by getting the
    // password back out of the store intact.
    server.requireAuth("admin", sentinel);
    installRepoRoutes(server);
    installSnapshotRoutes(server);
    installCmsRoutes(server);
    installExportRoutes(server);
    // Temporary files land below the home too, so that the search sees them.
    fs::create_directories(runner.home() / "tmp");
    runner.setEnv("TMPDIR", (runner.home() / "tmp").string());
    runner.setEnv("ZOLT_HOME", (runner.home() / "zolt-home").string());
  }

  bool withKeyring() const { return GetParam(); }
  fs::path credentialsFile() const { return runner.home() / ".kovane" / "credentials"; }

  ManagementServer server;
  BinaryRunner runner;
};

TEST_P(StoredLoginSecret, StaysInTheKeyringOrTheCredentialsFileAlone) {
  // Stays null in the run with the credentials file; the later steps test this pointer to tell the
  // two runs apart.
  std::unique_ptr<KeyringSession> keyring;
  if (withKeyring()) {
    keyring = std::make_unique<KeyringSession>(runner.home());
    // A machine where no keyring can be started skips this run with the reason. GTEST_SKIP returns
    // from the test, so nothing below is reached.
    if (!keyring->available()) GTEST_SKIP() << keyring->why();
    runner.setEnv("DBUS_SESSION_BUS_ADDRESS", keyring->busAddress());
  }
  ASSERT_EQ(runner.run({"remote", "add", "staging", server.url()}).status, 0);
  // Makes "staging" the active remote, which the login, the commands and the logout below rely on,
  // since none of them names a remote.
  ASSERT_EQ(runner.run({"remote", "use", "staging"}).status, 0);

  // Typed at the questions, as a person logs in.
  PtySession login(KOVANE_BINARY, {"remote", "login"}, [&] {
    // The terminal session gets an environment of its own, not the runner's, so the keyring's
    // address has to be put in here a second time. Without it the login would not use the keyring
    // the test looks into.
    PtySession::Environment environment = PtySession::defaultEnvironment(runner.home());
    if (keyring) environment["DBUS_SESSION_BUS_ADDRESS"] = keyring->busAddress();
    return environment;
  }());
  // Each answer waits for its question. A password sent before the program has turned the echo off
  // could be shown by the terminal and spoil the check of the output below.
  ASSERT_TRUE(login.waitForError("User: ")) << login.error();
  login.send("admin\r");
  ASSERT_TRUE(login.waitForError("Password: ")) << login.error();
  // The carriage return is what the Enter key sends on a terminal.
  login.send(std::string(sentinel) + "\r");
  ASSERT_EQ(login.wait(), 0) << login.error();
  EXPECT_EQ(login.output().find(sentinel), std::string::npos);
  EXPECT_EQ(login.error().find(sentinel), std::string::npos);

  // The files that may hold the password: none with a keyring, only the credentials file without
  // one. Because whole lists are compared, the second case also proves that the password really
  // was stored there.
  std::vector<fs::path> allowed;
  if (keyring) {
    EXPECT_EQ(keyring->lookup("remote", "staging"), std::optional<std::string>(sentinel));
    // The label, which a keyring manager can show, names the remote and its URL.
    EXPECT_NE(keyring->search("remote", "staging")
                  .find("label = Kovane CLI login for remote 'staging' (" + server.url() + ")"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(credentialsFile()));
  } else {
    allowed.push_back(credentialsFile());
  }
  EXPECT_EQ(filesHoldingTheSentinel(runner.home()), allowed);

  // An already finished task, so that "task status" and "task wait" have an id to ask for and do
  // not have to wait.
  std::string snapshotTask = server.addTask({TaskStep::finished("")});
  const std::vector<std::vector<std::string>> commands = {
      {"repo", "list"},
      {"snapshot", "list"},
      {"snapshot", "create"},
      {"cms", "reprocess", "--path", "draft:/"},
      {"export", "create", "-t", "site", "--path", "cms-repo:draft:/"},
      {"dump", "create", "-d", "nightly"},
      {"task", "status", snapshotTask},
      {"task", "wait", snapshotTask},
  };
  // "dump create" starts a task on the server, so its route has to be in place before the loop
  // runs that command.
  server.onTask("POST", "/system/dump", {TaskStep::finished("")});
  for (const auto& args : commands) {
    RunResult result = runner.run(args);
    EXPECT_EQ(result.status, 0) << args[0] << " " << args[1] << ": " << result.err;
    EXPECT_EQ(result.out.find(sentinel), std::string::npos) << args[0] << " " << args[1];
    EXPECT_EQ(result.err.find(sentinel), std::string::npos) << args[0] << " " << args[1];
    // The search is repeated after every command, and the message names the command, so a leak is
    // pinned to the one that caused it.
    EXPECT_EQ(filesHoldingTheSentinel(runner.home()), allowed) << args[0] << " " << args[1];
  }
  for (const auto& request : server.requests())
    EXPECT_EQ(request.basicAuth()->second, sentinel) << request.path;

  // While a request is in flight, no process holds the password in its arguments.
  server.on("GET", "/repo/list", [](const RecordedRequest&) {
    Reply reply = Reply::json({{"repositories", nlohmann::json::array()}});
    // Keeps the program waiting for its answer for 800 ms, which gives the scan below time to see
    // it running.
    reply.delay = std::chrono::milliseconds(800);
    return reply;
  });
  // Taken before the program starts; the scan treats a growing count as the sign that the request
  // has arrived.
  std::size_t before = server.requests().size();
  // The scan needs its own thread because run returns only when the program has ended, and by then
  // its argument list is gone.
  std::thread scan([&] {
    // Looks every 5 ms, at most 400 times, so it waits about 2 seconds at the longest and cannot
    // hang when no request comes.
    for (int i = 0; i < 400 && server.requests().size() == before; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(argumentListsHoldingTheSentinel(), std::vector<std::string>{});
  });
  RunResult slow = runner.run({"repo", "list"});
  // Joined before anything can leave the test: the thread uses local variables by reference, and
  // destroying a thread that was not joined ends the whole process.
  scan.join();
  EXPECT_EQ(slow.status, 0) << slow.err;

  ASSERT_EQ(runner.run({"remote", "logout"}).status, 0);
  if (keyring) {
    EXPECT_EQ(keyring->lookup("remote", "staging"), std::nullopt);
  }
  // After the logout the password must be gone from the credentials file too, so the list is empty
  // in both runs.
  EXPECT_EQ(filesHoldingTheSentinel(runner.home()), std::vector<fs::path>{});
}

INSTANTIATE_TEST_SUITE_P(KeyringOrFile, StoredLoginSecret, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) {
                           // The names become the ending of the test names, in place of 0 and 1.
                           return param.param ? "InTheDesktopKeyring" : "InTheCredentialsFile";
                         });

// A desktop session's keyring, and a remote "staging" that asks for admin:secret.
class DesktopKeyring : public ::testing::Test {
 protected:
  // This work stands in SetUp rather than in a constructor because GTEST_SKIP and ASSERT_EQ return
  // from the function, which a constructor does not allow. A skip here also keeps the test body
  // from running.
  void SetUp() override {
    if (!keyring.available()) GTEST_SKIP() << keyring.why();
    server.requireAuth("admin", "secret");
    installRepoRoutes(server);
    runner.setEnv("DBUS_SESSION_BUS_ADDRESS", keyring.busAddress());
    ASSERT_EQ(runner.run({"remote", "add", "staging", server.url()}).status, 0);
  }

  BinaryRunner runner;
  // Has to be declared after the runner, whose home folder it is built from; members are
  // initialised in the order of declaration and destroyed in reverse, so the session also ends
  // before the runner goes.
  KeyringSession keyring{runner.home()};
  ManagementServer server;
};

// The password goes into the keyring and comes back from it.
TEST_F(DesktopKeyring, HoldsTheLoginThatShowAndTheCommandsFind) {
  RunResult login = runner.run({"remote", "login", "staging", "--auth", "admin:secret"});
  EXPECT_EQ(login.status, 0) << login.err;
  EXPECT_TRUE(login.err.ends_with("Done\nStored the login of remote 'staging' as admin\n")) << login.err;
  // Shows the user and where the password is kept, not the password.
  EXPECT_EQ(
      runner.run({"remote", "show", "staging"}).err,
      "Remote: staging\nURL: " + server.url() + "\nLogin: admin, the password in the desktop keyring\n");
  // No remote was made active in this test, so the command names it.
  EXPECT_EQ(runner.run({"repo", "list", "--remote", "staging"}).status, 0);
  EXPECT_EQ(server.requestsTo("/repo/list").back().basicAuth(),
            (std::pair<std::string, std::string>{"admin", "secret"}));

  // A second login replaces the item rather than adding one.
  server.requireAuth("admin", "changed");
  // The server now accepts only the new password, so the login has to send "changed" and not the
  // stored "secret".
  ASSERT_EQ(runner.run({"remote", "login", "staging", "--auth", "admin:changed"}).status, 0);
  EXPECT_EQ(keyring.lookup("remote", "staging"), std::optional<std::string>("changed"));
  std::string items = keyring.search("remote", "staging");
  // The first and the last label are at the same place only if there is no second one. The lookup
  // above has already shown that the item exists.
  EXPECT_EQ(items.find("label = "), items.rfind("label = ")) << items;

  // Removing the remote removes its item.
  ASSERT_EQ(runner.run({"remote", "remove", "staging"}).status, 0);
  EXPECT_EQ(keyring.lookup("remote", "staging"), std::nullopt);
}

TEST_F(DesktopKeyring, AnItemGoneFromTheKeyringIsWarnedAboutAndTheQuestionFollows) {
  ASSERT_EQ(runner.run({"remote", "use", "staging"}).status, 0);
  ASSERT_EQ(runner.run({"remote", "login", "--auth", "admin:secret"}).status, 0);
  // Another program (the desktop's keyring manager) deletes it.
  std::map<std::string, std::string> environment{{"HOME", runner.home().string()},
                                                 {"DBUS_SESSION_BUS_ADDRESS", keyring.busAddress()},
                                                 {"PATH", std::getenv("PATH")}};
  // env finds secret-tool through PATH, and the bus address leads it to this test's keyring. The
  // status is asserted, since otherwise the item might still be there and the warning would
  // rightly not appear.
  ASSERT_EQ(runProgram("/usr/bin/env", {"secret-tool", "clear", "remote", "staging"}, environment, "",
                       runner.home(), std::chrono::seconds(20))
                .status,
            0);
  // The input line answers the question that follows the warning; the command then carries on and
  // succeeds.
  RunResult result = runner.run({"repo", "list"}, "admin:secret\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(
      result.err.starts_with("The desktop keyring holds no password for remote 'staging': renew it with "
                             "kovane remote login staging\n"
                             "Enter authentication token (<user>:<password>): "))
      << result.err;
}

}  // namespace
}  // namespace kovane::testing
