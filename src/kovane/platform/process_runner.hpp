#pragma once

namespace kovane::platform {

// Starts child processes and signals them. Its interface grows with the commands that need it.
class ProcessRunner {
 public:
  virtual ~ProcessRunner() = default;
};

}  // namespace kovane::platform
