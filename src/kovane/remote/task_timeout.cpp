/*
 * Lets an environment variable override the limit on a task's waiting time, leaving the rest of
 * the timing as the caller passed it.
 */
#include "kovane/remote/task_timeout.hpp"

#include <charconv>
#include <cstdint>

#include "kovane/context/context.hpp"
#include "kovane/platform/process_exit.hpp"

namespace kovane::remote {

TaskTiming withTaskTimeout(const context::Context& context, TaskTiming timing) {
  static constexpr std::string_view variable = "KOVANE_CLI_TASK_TIMEOUT";
  std::string text = context.environment.value(variable);
  if (text.empty()) return timing;
  std::uint32_t seconds = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  // Both checks are needed: "12s" parses as 12 but stops before the end, while "-1" and
  // 4294967296, one past the 32-bit range, set the error.
  if (error != std::errc{} || end != text.data() + text.size()) {
    throw platform::ProcessExit(
        1, std::string(variable) + " must be a whole number of seconds (0: no limit), not '" + text + "'\n");
  }
  if (seconds == 0) {
    timing.waitingLimit.reset();
  } else {
    timing.waitingLimit = std::chrono::seconds(seconds);
  }
  return timing;
}

}  // namespace kovane::remote
