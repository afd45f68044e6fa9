#pragma once

#include <map>
#include <string>

#include "kovane/platform/environment.hpp"

namespace kovane::platform {

// An environment seen through a few values set on top of it: what a command
// sees when a flag stands in for a variable.
class OverlayEnvironment : public Environment {
 public:
  OverlayEnvironment(const Environment& base, std::map<std::string, std::string, std::less<>> values)
      : base_(base), values_(std::move(values)) {}

  std::optional<std::string> get(std::string_view name) const override;
  std::vector<std::string> entries() const override;

 private:
  const Environment& base_;
  std::map<std::string, std::string, std::less<>> values_;
};

}  // namespace kovane::platform
