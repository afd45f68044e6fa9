/*
 * Builds one log line from a time and a message: a local-time stamp, the message, and a line end
 * where the message lacks one.
 */
#include "kovane/cli/log_line.hpp"

#include <ctime>

namespace kovane::cli {

std::string logLine(std::chrono::system_clock::time_point time, std::string_view message) {
  std::time_t seconds = std::chrono::system_clock::to_time_t(time);
  std::tm local{};
  ::localtime_r(&seconds, &local);
  char stamp[32];
  std::size_t length = std::strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M:%S ", &local);
  std::string line(stamp, length);
  line += message;
  if (line.back() != '\n') line += '\n';
  return line;
}

}  // namespace kovane::cli
