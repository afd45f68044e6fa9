#pragma once

#include <cstdint>
#include <string>

namespace kovane::testing {

// The name the record with this PID carries in the kill test: SIZE bytes that
// depend on the PID, so that a record put together from two writes shows.
inline std::string recordName(std::int64_t pid, std::size_t size) {
  std::string name = "sandbox-" + std::to_string(pid) + "-";
  while (name.size() < size)
    name += static_cast<char>('a' + (pid + static_cast<std::int64_t>(name.size())) % 26);
  return name;
}

}  // namespace kovane::testing
