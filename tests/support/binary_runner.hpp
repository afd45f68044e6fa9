#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"

namespace kovane::testing {

struct RunResult {
  std::string out;
  std::string err;
  int status = -1;  // exit status, or 128 + signal
  bool timedOut = false;
};

// Runs the built kovane binary as a user would: a private HOME, a chosen
// environment (nothing inherited but PATH), standard input from a text.
class BinaryRunner {
 public:
  BinaryRunner();

  const std::filesystem::path& home() const { return home_.path(); }
  // Sets (or with nullopt, removes) a variable of the child's environment.
  void setEnv(const std::string& name, std::optional<std::string> value);
  void setWorkingDir(std::filesystem::path folder) { workingDir_ = std::move(folder); }
  // Every later run starts the binary through these words (a program and its
  // first arguments, such as LoopbackNamespace::command()).
  void runInside(std::vector<std::string> words) { wrapper_ = std::move(words); }

  RunResult run(const std::vector<std::string>& args, const std::string& input = {},
                std::chrono::seconds timeout = std::chrono::seconds(30)) const;

 private:
  TempDir home_;
  std::map<std::string, std::string> env_;
  std::filesystem::path workingDir_;
  std::vector<std::string> wrapper_;
};

// Runs any program with the given environment; used by BinaryRunner and by tests
// that drive helper programs.
RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::map<std::string, std::string>& env, const std::string& input,
                     const std::filesystem::path& workingDir, std::chrono::seconds timeout);

}  // namespace kovane::testing
