#pragma once

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "kovane/command/command.hpp"
#include "kovane/context/context_fwd.hpp"
#include "kovane/platform/process_runner.hpp"

// Waiting for a started sandbox's server to answer on its information
// endpoint, asked about every 50 ms.
namespace kovane::store {

inline constexpr std::chrono::seconds defaultStartWaitLimit{120};
inline constexpr std::chrono::milliseconds serverPollInterval{50};

// How long a start waits; no limit when empty.
struct StartWait {
  std::optional<std::chrono::seconds> limit{defaultStartWaitLimit};
};

// The wait a start makes: with KOVANE_CLI_START_WAIT set and not empty, one of
// that many whole seconds (0: no limit), asked or not; else, when `asked`
// (--wait), one of 120 seconds; else none. Any other value of the variable
// ends the process with status 1 before anything starts.
std::optional<StartWait> startWaitFor(const context::Context& context, bool asked);

// KOVANE_CLI_START_WAIT, as the manual page lists it.
command::Setting startWaitSetting();

// After a detached start launched at `launched`: waits, behind a spinner,
// until the server answers (one line says how long that took since the launch,
// the records written meanwhile included), and otherwise ends the process with
// status 1: when every process of the start has ended (the end of its console
// log is shown and the record cleared), or when the limit, counted from the
// launch, passes (the server still runs). Ctrl+C ends the waiting only, with
// status 130.
void waitUntilServing(context::Context& context, const std::string& name,
                      const platform::ProcessIdentity& start, const StartWait& wait,
                      std::chrono::system_clock::time_point launched);

// Beside an attached start launched at `launched`: asks in a thread of its own
// until the server answers, then prints one line on standard error (the time
// since the launch); gives up at the limit or when stopped. Destroying it stops it.
class ServingWatch {
 public:
  ServingWatch(context::Context& context, std::string name, const StartWait& wait,
               std::chrono::system_clock::time_point launched);
  ~ServingWatch();
  ServingWatch(const ServingWatch&) = delete;
  ServingWatch& operator=(const ServingWatch&) = delete;

  void stop();

 private:
  void run();

  context::Context& context_;
  std::string name_;
  StartWait wait_;
  std::chrono::system_clock::time_point launched_;
  std::atomic<bool> stopped_{false};
  std::thread thread_;
};

// "2.13s": how long a server took to answer.
std::string formatAnswerTime(std::chrono::milliseconds took);

}  // namespace kovane::store
