#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace kovane::testing {

// A program the test starts and leaves running beside it (a real server from
// Debian's packages), its standard output and error in a log file. Ended with
// SIGTERM, then SIGKILL, when the object goes.
class BackgroundProcess {
 public:
  BackgroundProcess(const std::string& program, const std::vector<std::string>& args,
                    const std::map<std::string, std::string>& env, const std::filesystem::path& log);
  ~BackgroundProcess();
  BackgroundProcess(const BackgroundProcess&) = delete;
  BackgroundProcess& operator=(const BackgroundProcess&) = delete;

  // Whether the program is still running (false once it has ended).
  bool running();
  // Waits until 127.0.0.1:`port` takes connections; false when the program ends
  // first or `limit` passes.
  bool waitUntilListening(int port, std::chrono::milliseconds limit);

 private:
  pid_t pid_ = -1;
};

// A port of 127.0.0.1 that was free a moment ago, for a server that binds it
// itself (and is started again on another one if it lost the race).
int freeLoopbackPort();

}  // namespace kovane::testing
