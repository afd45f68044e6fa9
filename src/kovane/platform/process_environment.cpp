/*
 * Reads the live environment through getenv and environ, so later changes by setenv show as well.
 * Results are copies.
 */
#include "kovane/platform/process_environment.hpp"

#include <cstdlib>
#include <string>

extern char** environ;

namespace kovane::platform {

std::optional<std::string> ProcessEnvironment::get(std::string_view name) const {
  // getenv needs a zero-terminated name, which a string_view does not promise.
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::vector<std::string> ProcessEnvironment::entries() const {
  std::vector<std::string> result;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) result.emplace_back(*entry);
  return result;
}

}  // namespace kovane::platform
