#pragma once

#include <map>
#include <string>
#include <vector>

namespace kovane::testing {

// The argument and environment arrays that execve takes, built before fork:
// after it, a process with threads may make only async-signal-safe calls.
class ExecArguments {
 public:
  ExecArguments(const std::string& program, const std::vector<std::string>& args,
                const std::map<std::string, std::string>& environment)
      : words_{program} {
    words_.insert(words_.end(), args.begin(), args.end());
    for (const auto& [name, value] : environment) entries_.push_back(name + "=" + value);
    for (auto& word : words_) argv_.push_back(word.data());
    argv_.push_back(nullptr);
    for (auto& entry : entries_) envp_.push_back(entry.data());
    envp_.push_back(nullptr);
  }
  ExecArguments(const ExecArguments&) = delete;
  ExecArguments& operator=(const ExecArguments&) = delete;

  char* const* argv() const { return argv_.data(); }
  char* const* envp() const { return envp_.data(); }

 private:
  std::vector<std::string> words_;
  std::vector<std::string> entries_;
  std::vector<char*> argv_;
  std::vector<char*> envp_;
};

}  // namespace kovane::testing
