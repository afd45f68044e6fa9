#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kovane::remote {

// What reading a file of secrets gave: its text, or why it cannot be used.
struct PrivateFileText {
  std::string text{};
  std::string error{};
  bool missing = false;
};

// Reads a file that holds a password (at most 64 KiB of it). Refused, with a
// message naming its mode, when its group or others may read it; `what` names
// the file in messages ("The credentials file"). The text is never part of an error.
PrivateFileText readPrivateFile(const std::filesystem::path& path, std::string_view what);

// Replaces the file atomically with `text`. The new file is created with mode
// 0600 and set to it again, so that it is readable by no one else at any
// moment, whatever the umask. Returns the failure's text, empty on success.
std::string writePrivateFile(const std::filesystem::path& path, std::string_view text);

}  // namespace kovane::remote
