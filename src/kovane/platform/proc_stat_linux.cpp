/*
 * Reads facts about processes and the current boot from text files under /proc. readAllProcStats
 * walks the numbered folders and passes each ID to readProcStat, which fetches the text and leaves
 * its meaning to parseProcStat. File contents come through readSmallFile and numbers through
 * parseNumber. Unreadable or malformed input ends in nullopt or an empty string; an error text is
 * given only when /proc itself cannot be listed.
 */
#include "kovane/platform/proc_stat_linux.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <memory>
#include <string_view>
#include <system_error>

#include "kovane/platform/os_error.hpp"
#include "kovane/platform/unique_fd.hpp"

namespace kovane::platform {
namespace {

// Reads until end of file instead of asking for the size first, because files in /proc commonly
// report a size of 0.
std::optional<std::string> readSmallFile(const char* path) {
  UniqueFd fd(::open(path, O_RDONLY | O_CLOEXEC));
  if (!fd) return std::nullopt;
  std::string text;
  char buffer[1024];
  for (;;) {
    ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) return text;
    text.append(buffer, static_cast<std::size_t>(n));
  }
}

// The whole text must be the number: "12a", an empty text and a value too large for Number are all
// refused.
template <typename Number>
bool parseNumber(std::string_view text, Number& value) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::optional<ProcStat> parseProcStat(const std::string& text) {
  // The name stands in parentheses and may itself hold blanks and parentheses:
  // the fields after it begin behind the last ')'.
  std::size_t open = text.find(" (");
  std::size_t close = text.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return std::nullopt;
  ProcStat stat;
  if (!parseNumber(std::string_view(text).substr(0, open), stat.pid)) return std::nullopt;
  // For "42 (a) b) S ...", open is 2 and close is 8, so four characters from offset 4 give "a) b".
  // The length cannot wrap: a ')' behind " (" stands at open + 2 or later.
  stat.name = text.substr(open + 2, close - open - 2);
  // Fields from the third on: state ppid pgrp session ... starttime is the 22nd.
  std::vector<std::string_view> fields;
  std::string_view rest = std::string_view(text).substr(close + 1);
  while (fields.size() < 20) {
    std::size_t start = rest.find_first_not_of(' ');
    if (start == std::string_view::npos) break;
    rest.remove_prefix(start);
    std::size_t end = rest.find_first_of(" \n");
    fields.push_back(rest.substr(0, end));
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end);
  }
  if (fields.size() < 20 || fields[0].size() != 1) return std::nullopt;
  stat.state = fields[0][0];
  // fields[i] holds field i + 3 of the line: 1 is ppid, 3 the session and 19 the start time, field
  // 22.
  if (!parseNumber(fields[1], stat.ppid) || !parseNumber(fields[3], stat.session) ||
      !parseNumber(fields[19], stat.startTime)) {
    return std::nullopt;
  }
  return stat;
}

std::optional<ProcStat> readProcStat(pid_t pid) {
  char path[32];
  std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
  auto text = readSmallFile(path);
  if (!text) return std::nullopt;
  return parseProcStat(*text);
}

std::vector<ProcStat> readAllProcStats(std::string& error) {
  std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir("/proc"), ::closedir);
  if (!folder) {
    error = osError("open", "/proc", errno);
    return {};
  }
  std::vector<ProcStat> stats;
  while (dirent* entry = ::readdir(folder.get())) {
    pid_t pid = 0;
    // Skips entries that are no process, such as "self" or "meminfo".
    if (!parseNumber(std::string_view(entry->d_name), pid)) continue;
    // A process that ended since the listing is simply left out.
    if (auto stat = readProcStat(pid)) stats.push_back(std::move(*stat));
  }
  return stats;
}

// The trailing newline is cut off, so that the ID can be compared or stored as it is.
std::string bootId() {
  auto text = readSmallFile("/proc/sys/kernel/random/boot_id");
  if (!text) return {};
  while (!text->empty() && (text->back() == '\n' || text->back() == ' ')) text->pop_back();
  return *text;
}

std::optional<std::int64_t> bootTime() {
  auto text = readSmallFile("/proc/stat");
  if (!text) return std::nullopt;
  std::string_view rest = *text;
  for (std::size_t at = 0; at < rest.size();) {
    std::size_t end = rest.find('\n', at);
    std::string_view line =
        rest.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    if (line.starts_with("btime ")) {
      std::int64_t seconds = 0;
      // Six characters are the length of "btime ".
      if (!parseNumber(line.substr(6), seconds)) return std::nullopt;
      return seconds;
    }
    // A last line without a newline has been looked at by now, so the search can end.
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  return std::nullopt;
}

}  // namespace kovane::platform
