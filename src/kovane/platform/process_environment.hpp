#pragma once

#include "kovane/platform/environment.hpp"

namespace kovane::platform {

// The environment this process was started with.
class ProcessEnvironment : public Environment {
 public:
  std::optional<std::string> get(std::string_view name) const override;
  std::vector<std::string> entries() const override;
};

}  // namespace kovane::platform
