#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "kovane/platform/unique_fd.hpp"

// Reading a log as it grows: its last lines, and what is added to it later.
namespace kovane::files {

// The last `count` lines of the file, with their line ends (a last line
// without one counts as a line); read backwards from the end, so a long log
// costs no more than its tail. `error` tells why the file cannot be read.
// `end`, when given, is where the text ends in the file: where following it goes on.
std::string lastLines(const std::filesystem::path& path, std::size_t count, std::string& error,
                      std::uintmax_t* end = nullptr);

// Follows a log from where its reader stopped: inotify on its folder tells when
// it grows, and when a new log takes its name (the old one moved aside), which
// is then read from its start. A log cut shorter is read again from its start.
class LogFollower {
 public:
  // Follows `path` from byte `offset`; nullptr with `error` when it cannot be opened or watched.
  static std::unique_ptr<LogFollower> open(const std::filesystem::path& path, std::uintmax_t offset,
                                           std::string& error);

  // What was added since the last call, waiting up to `limit` for a change
  // when nothing was; the empty text when nothing came.
  std::string readAdded(std::chrono::milliseconds limit);

 private:
  LogFollower(std::filesystem::path path, platform::UniqueFd watch, platform::UniqueFd file,
              std::uintmax_t offset)
      : path_(std::move(path)), watch_(std::move(watch)), file_(std::move(file)), offset_(offset) {}

  std::string readToEnd();
  // Whether the events name the log as replaced.
  bool drainEvents();

  std::filesystem::path path_;
  platform::UniqueFd watch_;
  platform::UniqueFd file_;
  std::uintmax_t offset_;
};

}  // namespace kovane::files
