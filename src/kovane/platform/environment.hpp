#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kovane::platform {

class Environment {
 public:
  virtual ~Environment() = default;
  // The variable's value; nullopt when it is unset.
  virtual std::optional<std::string> get(std::string_view name) const = 0;
  // The value, or the empty text when unset.
  std::string value(std::string_view name) const { return get(name).value_or(std::string{}); }
  // Every variable as "NAME=value", for child processes.
  virtual std::vector<std::string> entries() const = 0;
};

}  // namespace kovane::platform
