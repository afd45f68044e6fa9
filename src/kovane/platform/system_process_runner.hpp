#pragma once

#include "kovane/platform/process_runner.hpp"

namespace kovane::platform {

// The operating system's processes (one implementation per system, in
// system_process_runner_<system>.cpp).
class SystemProcessRunner : public ProcessRunner {
 public:
  StartResult Start(const StartOptions& options) override;
  ProcessIdentity self() const override;
  StopOutcome KillAll(const ProcessIdentity& root, std::chrono::milliseconds grace) override;
  bool stillRuns(const ProcessIdentity& root) override;
  std::optional<std::chrono::system_clock::time_point> startTime(const ProcessIdentity& identity) override;
};

}  // namespace kovane::platform
