#include "support/loopback_namespace.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

extern char** environ;

namespace kovane::testing {
namespace {

std::string found(const std::string& program) {
  for (const char* folder : {"/usr/bin", "/bin", "/usr/sbin", "/sbin"}) {
    std::string path = std::string(folder) + "/" + program;
    if (::access(path.c_str(), X_OK) == 0) return path;
  }
  return {};
}

}  // namespace

LoopbackNamespace::LoopbackNamespace() {
  std::string unshare = found("unshare"), ip = found("ip");
  if (unshare.empty() || ip.empty() || found("nsenter").empty()) {
    why_ = "unshare, nsenter or ip is missing (util-linux, iproute2)";
    return;
  }
  asRoot_ = ::geteuid() == 0;
  int ready[2];
  if (::pipe2(ready, O_CLOEXEC) != 0) {
    why_ = "pipe failed";
    return;
  }
  // The keeper brings the loopback up, says so on the pipe, then sleeps.
  std::string body = "'" + ip + "' link set lo up && echo up >&3 && exec sleep 100000";
  std::vector<std::string> words = {unshare};
  if (!asRoot_) words.push_back("--map-root-user");
  words.insert(words.end(), {"--net", "sh", "-c", body});
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_adddup2(&actions, ready[1], 3);
  ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  int error = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  ::posix_spawn_file_actions_destroy(&actions);
  ::close(ready[1]);
  char answer[3] = {};
  ssize_t n = error == 0 ? ::read(ready[0], answer, sizeof answer) : -1;
  ::close(ready[0]);
  if (error != 0 || n != 3) {
    if (error == 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
    why_ = "no network namespace can be made here";
    return;
  }
  keeper_ = pid;
}

LoopbackNamespace::~LoopbackNamespace() {
  if (keeper_ <= 0) return;
  ::kill(keeper_, SIGKILL);
  ::waitpid(keeper_, nullptr, 0);
}

std::vector<std::string> LoopbackNamespace::command() const {
  std::vector<std::string> words = {found("nsenter"), "--target", std::to_string(keeper_), "--net"};
  if (!asRoot_) words.insert(words.begin() + 3, {"--user", "--preserve-credentials"});
  words.push_back("--");
  return words;
}

}  // namespace kovane::testing
