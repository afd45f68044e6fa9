#pragma once

// A stand-in for a program the tool starts (a project's Gradle wrapper, the
// user's shell). Written as a POSIX shell script, it records each run under the
// folder named by KOVANE_FAKE_RECORD, as files named after the script:
//   <name>.args   the arguments, each followed by a NUL
//   <name>.cwd    the working folder (physical)
//   <name>.env    the environment, as `env -0` prints it
//   <name>.stdin  standard input, read to its end unless it is a terminal or
//                 KOVANE_FAKE_LEAVE_STDIN is set (so that the tool's question after it gets the answer)
//   <name>.pid    its process ID
// and appends its name to `runs`. It writes "out of <name>" on standard output
// and "err of <name>" on standard error. Asked by the environment it creates an
// empty build/libs/<jar> in its working folder for each name in KOVANE_FAKE_JARS,
// kills itself with KOVANE_FAKE_SIGNAL, or exits with KOVANE_FAKE_STATUS.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace kovane::testing {

void writeFakeProgram(const std::filesystem::path& path);

struct FakeRun {
  std::vector<std::string> args;
  std::string cwd;
  std::map<std::string, std::string> env;
  std::string input;
  long pid = 0;
};

// The last run of the named program; fails the test when it did not run.
FakeRun readFakeRun(const std::filesystem::path& records, const std::string& name);
// The names of the programs that ran, in order.
std::vector<std::string> fakeRuns(const std::filesystem::path& records);

}  // namespace kovane::testing
