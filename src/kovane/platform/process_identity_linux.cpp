#include "kovane/platform/process_identity_linux.hpp"

#include <charconv>
#include <string_view>

#include <fmt/format.h>

#include "kovane/platform/proc_stat_linux.hpp"

namespace kovane::platform {

std::optional<ProcessIdentity> identify(pid_t pid) {
  auto stat = readProcStat(pid);
  if (!stat) return std::nullopt;
  return ProcessIdentity{pid, fmt::format("{}/{}", bootId(), stat->startTime), false};
}

std::optional<std::uint64_t> startTimeOnThisBoot(const ProcessIdentity& identity) {
  std::string_view started = identity.started;
  std::size_t slash = started.rfind('/');
  if (slash == std::string_view::npos || slash == 0) return std::nullopt;
  std::string boot = bootId();
  // An unreadable boot ID matches nothing, so no start time is accepted on a guess.
  if (boot.empty() || started.substr(0, slash) != boot) return std::nullopt;
  std::string_view ticks = started.substr(slash + 1);
  std::uint64_t value = 0;
  auto [end, error] = std::from_chars(ticks.data(), ticks.data() + ticks.size(), value);
  // Trailing characters are refused: ticks of "12x" give nullopt.
  if (error != std::errc() || end != ticks.data() + ticks.size() || ticks.empty()) return std::nullopt;
  return value;
}

std::optional<std::chrono::system_clock::time_point> startedAt(std::int64_t bootSeconds, std::uint64_t ticks,
                                                               long ticksPerSecond) {
  if (ticksPerSecond <= 0) return std::nullopt;
  auto perSecond = static_cast<std::uint64_t>(ticksPerSecond);
  auto afterBoot = std::chrono::seconds(ticks / perSecond) +
                   std::chrono::milliseconds((ticks % perSecond) * 1000 / perSecond);
  return std::chrono::system_clock::time_point(std::chrono::seconds(bootSeconds)) +
         std::chrono::duration_cast<std::chrono::system_clock::duration>(afterBoot);
}

}  // namespace kovane::platform
