/*
 * Starts a D-Bus session of its own with an unlocked gnome-keyring-daemon and reads secrets from
 * it through secret-tool. The constructor forks a shell script and waits until the bus address
 * appears in a file; lookup and search then pass that address on in the environment. A failed
 * start leaves its reason in why_ and does not throw. pid_ names the process group that the
 * destructor ends.
 */
#include "support/keyring_session.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "support/binary_runner.hpp"
#include "support/exec_arguments.hpp"

namespace kovane::testing {
namespace {

// Tries each folder of PATH in turn; an unset PATH counts as empty, so nothing is found.
bool onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path == nullptr ? "" : path);
  for (std::string folder; std::getline(folders, folder, ':');) {
    if (::access((std::filesystem::path(folder) / program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

std::map<std::string, std::string> baseEnvironment(const std::filesystem::path& home) {
  std::map<std::string, std::string> environment{{"HOME", home.string()}, {"LANG", "C.UTF-8"}};
  if (const char* path = std::getenv("PATH")) environment["PATH"] = path;
  return environment;
}

}  // namespace

KeyringSession::KeyringSession(const std::filesystem::path& home) : home_(home) {
  for (const char* program : {"dbus-run-session", "gnome-keyring-daemon", "secret-tool"}) {
    if (!onPath(program)) {
      why_ = std::string(program) + " is not installed (scripts/install-deps installs it)";
      return;
    }
  }
  std::filesystem::path addressFile = home / ".keyring-session-bus";
  // The daemon reads the login collection's password on standard input; the
  // shell then waits, so that the bus lives on until the group is ended.
  std::string script =
      "printf 'keyring-test-password' | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 "
      "|| exit 1; "
      "printf '%s' \"$DBUS_SESSION_BUS_ADDRESS\" > \"$1.tmp\" && mv \"$1.tmp\" \"$1\"; exec sleep 3600";
  // After the script, sh takes "keyring-session" as $0 and the address file as $1. The script
  // writes to "$1.tmp" and renames it, so the loop below cannot read half an address.
  ExecArguments arguments(
      "/usr/bin/env", {"dbus-run-session", "--", "sh", "-c", script, "keyring-session", addressFile.string()},
      baseEnvironment(home));
  pid_ = ::fork();
  if (pid_ < 0) {
    why_ = "fork failed";
    return;
  }
  // Child and parent both call setpgid, so the group exists whichever of them runs first.
  if (pid_ == 0) {
    ::setpgid(0, 0);
    int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, STDIN_FILENO);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
    ::execve("/usr/bin/env", arguments.argv(), arguments.envp());
    ::_exit(127);
  }
  ::setpgid(pid_, pid_);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream file(addressFile);
    if (file && std::getline(file, address_) && !address_.empty()) return;
    int status = 0;
    // waitpid has reaped the child here, so its number may be used again; -1 keeps the destructor
    // from signalling it.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      why_ = "the keyring session ended before its bus answered";
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // pid_ stays set, so the destructor still ends a session that was too slow.
  why_ = "the keyring session did not start within 20 seconds";
}

KeyringSession::~KeyringSession() {
  // With a pid_ of -1, kill would get 1 and aim at a process that is not ours.
  if (pid_ <= 0) return;
  ::kill(-pid_, SIGTERM);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  // gnome-keyring-daemon leaves its own group when it daemonizes: it ends with the bus.
}

std::optional<std::string> KeyringSession::lookup(const std::string& attribute,
                                                  const std::string& value) const {
  auto environment = baseEnvironment(home_);
  environment["DBUS_SESSION_BUS_ADDRESS"] = address_;
  RunResult result = runProgram("/usr/bin/env", {"secret-tool", "lookup", attribute, value}, environment, "",
                                home_, std::chrono::seconds(20));
  // Any nonzero status counts as no secret, the 137 of a timed-out run included.
  if (result.status != 0) return std::nullopt;
  return result.out;
}

std::string KeyringSession::search(const std::string& attribute, const std::string& value) const {
  auto environment = baseEnvironment(home_);
  environment["DBUS_SESSION_BUS_ADDRESS"] = address_;
  RunResult result = runProgram("/usr/bin/env", {"secret-tool", "search", "--all", attribute, value},
                                environment, "", home_, std::chrono::seconds(20));
  // The status is not looked at: the caller gets whatever secret-tool printed on either stream,
  // output first.
  return result.out + result.err;
}

}  // namespace kovane::testing
