/*
 * Starts a program in a process group of its own, tells whether it still runs, and ends the group
 * when the object goes. pid_ carries the state: fork sets it, and running() reaps an ended child
 * and sets it to -1, after which later calls return false at once. The destructor and
 * waitUntilListening both poll through running().
 */
#include "support/background_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>

#include "kovane/platform/unique_fd.hpp"
#include "support/exec_arguments.hpp"
#include "support/loopback.hpp"

namespace kovane::testing {

BackgroundProcess::BackgroundProcess(const std::string& program, const std::vector<std::string>& args,
                                     const std::map<std::string, std::string>& env,
                                     const std::filesystem::path& log) {
  ExecArguments arguments(program, args, env);
  int output = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (output < 0) throw std::runtime_error("cannot open " + log.string());
  pid_ = ::fork();
  if (pid_ < 0) {
    ::close(output);
    throw std::runtime_error("fork failed");
  }
  if (pid_ == 0) {
    // Reading from /dev/null gives the program end of file at once. dup2 does not copy the
    // close-on-exec flag, so descriptors 0 to 2 survive execve.
    int nothing = ::open("/dev/null", O_RDONLY);
    ::dup2(nothing, STDIN_FILENO);
    ::dup2(output, STDOUT_FILENO);
    ::dup2(output, STDERR_FILENO);
    ::setpgid(0, 0);
    ::execve(program.c_str(), arguments.argv(), arguments.envp());
    ::_exit(127);
  }
  ::close(output);
}

BackgroundProcess::~BackgroundProcess() {
  if (!running()) return;
  ::kill(-pid_, SIGTERM);
  // 100 rounds of 50 ms give the program about 5 seconds to end by itself.
  for (int i = 0; i < 100 && running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  if (running()) {
    ::kill(-pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

bool BackgroundProcess::running() {
  if (pid_ < 0) return false;
  if (::waitpid(pid_, nullptr, WNOHANG) == 0) return true;
  // The group may still hold children of the program (squid's workers); they end with it.
  ::kill(-pid_, SIGKILL);
  pid_ = -1;
  return false;
}

bool BackgroundProcess::waitUntilListening(int port, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  const sockaddr_in address = loopbackAddress(port);
  while (std::chrono::steady_clock::now() < deadline) {
    // Asked in each round, so that a server that fails at start ends the wait without using up the
    // limit.
    if (!running()) return false;
    platform::UniqueFd probe{::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)};
    if (::connect(probe.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

int freeLoopbackPort() {
  int port = 0;
  platform::UniqueFd listener{listenOnLoopback(1, port)};
  return port;
}

}  // namespace kovane::testing
