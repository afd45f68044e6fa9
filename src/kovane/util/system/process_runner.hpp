#pragma once

namespace kovane::util::system {

// Starts child processes and signals them. Its interface grows with the commands that need it.
class ProcessRunner {
 public:
  virtual ~ProcessRunner() = default;
};

}  // namespace kovane::util::system
