/*
 * Runs a program to its end under a deadline, feeding its standard input while collecting its
 * output and errors. BinaryRunner::run supplies the environment and folder held in the object,
 * puts the wrapper's words in front if there are any, and hands over to runProgram. That forks,
 * serves three pipes from one poll loop, then reaps the child and turns its wait status into a
 * RunResult.
 */
#include "support/binary_runner.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

#include "support/exec_arguments.hpp"

namespace kovane::testing {

BinaryRunner::BinaryRunner() {
  env_["HOME"] = home_.path().string();
  if (const char* path = std::getenv("PATH")) env_["PATH"] = path;
  env_["LANG"] = "C.UTF-8";
  workingDir_ = home_.path();
}

void BinaryRunner::setEnv(const std::string& name, std::optional<std::string> value) {
  if (value) {
    env_[name] = *value;
  } else {
    env_.erase(name);
  }
}

RunResult BinaryRunner::run(const std::vector<std::string>& args, const std::string& input,
                            std::chrono::seconds timeout) const {
  if (wrapper_.empty()) return runProgram(KOVANE_BINARY, args, env_, input, workingDir_, timeout);
  // With the wrapper {"a", "b"} and the argument "x", the program is "a" and its arguments are
  // "b", the binary's path and "x".
  std::vector<std::string> words(wrapper_.begin() + 1, wrapper_.end());
  words.push_back(KOVANE_BINARY);
  words.insert(words.end(), args.begin(), args.end());
  return runProgram(wrapper_.front(), words, env_, input, workingDir_, timeout);
}

RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::map<std::string, std::string>& env, const std::string& input,
                     const std::filesystem::path& workingDir, std::chrono::seconds timeout) {
  int inPipe[2], outPipe[2], errPipe[2];
  // Close-on-exec drops the child's spare pipe ends at execve. If it kept the write end of its own
  // input, it would never read end of file there.
  if (::pipe2(inPipe, O_CLOEXEC) != 0 || ::pipe2(outPipe, O_CLOEXEC) != 0 ||
      ::pipe2(errPipe, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  ExecArguments arguments(program, args, env);

  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::dup2(inPipe[0], STDIN_FILENO);
    ::dup2(outPipe[1], STDOUT_FILENO);
    ::dup2(errPipe[1], STDERR_FILENO);
    ::setpgid(0, 0);
    // 126 (no such folder) and 127 (execve failed) reach the caller as ordinary exit statuses.
    if (::chdir(workingDir.c_str()) != 0) ::_exit(126);
    ::execve(program.c_str(), arguments.argv(), arguments.envp());
    ::_exit(127);
  }
  ::close(inPipe[0]);
  ::close(outPipe[1]);
  ::close(errPipe[1]);
  ::signal(SIGPIPE, SIG_IGN);

  RunResult result;
  std::size_t written = 0;
  int inFd = inPipe[1];
  // Empty input means end of file at once. Otherwise writes must not block: with a large input the
  // child could be stuck on a full output pipe while this side is stuck writing.
  if (input.empty()) {
    ::close(inFd);
    inFd = -1;
  } else {
    ::fcntl(inFd, F_SETFL, O_NONBLOCK);
  }
  int outFd = outPipe[0], errFd = errPipe[0];
  auto deadline = std::chrono::steady_clock::now() + timeout;
  // The loop ends when both outputs are closed, not when all input is written.
  while (outFd >= 0 || errFd >= 0) {
    pollfd fds[3];
    int count = 0;
    if (outFd >= 0) fds[count++] = {outFd, POLLIN, 0};
    if (errFd >= 0) fds[count++] = {errFd, POLLIN, 0};
    if (inFd >= 0) fds[count++] = {inFd, POLLOUT, 0};
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      result.timedOut = true;
      ::kill(-pid, SIGKILL);
      break;
    }
    int ready = ::poll(fds, static_cast<nfds_t>(count), static_cast<int>(left.count()));
    // After EINTR the revents are still the zeros set above, so nothing is handled and the wait
    // starts again with the time left.
    if (ready < 0 && errno != EINTR) break;
    for (int i = 0; i < count; ++i) {
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == inFd) {
        ssize_t n = ::write(inFd, input.data() + written, input.size() - written);
        if (n > 0) written += static_cast<std::size_t>(n);
        // A child that closed its input gives EPIPE, as SIGPIPE is ignored. Counting the input as
        // written closes the pipe while output is still collected.
        if (n < 0 && errno != EAGAIN) written = input.size();
        if (written >= input.size()) {
          ::close(inFd);
          inFd = -1;
        }
        continue;
      }
      char buffer[65536];
      ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      std::string& target = fds[i].fd == outFd ? result.out : result.err;
      if (n > 0) {
        target.append(buffer, static_cast<std::size_t>(n));
      } else {
        ::close(fds[i].fd);
        (fds[i].fd == outFd ? outFd : errFd) = -1;
      }
    }
  }
  if (inFd >= 0) ::close(inFd);
  if (outFd >= 0) ::close(outFd);
  if (errFd >= 0) ::close(errFd);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  // SIGKILL is 9, so a child killed at the deadline gives 137.
  if (WIFSIGNALED(status)) result.status = 128 + WTERMSIG(status);
  return result;
}

}  // namespace kovane::testing
