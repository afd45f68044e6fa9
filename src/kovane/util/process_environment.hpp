#pragma once

#include "kovane/util/environment.hpp"

namespace kovane::util {

// The environment this process was started with.
class ProcessEnvironment : public Environment {
 public:
  std::optional<std::string> get(std::string_view name) const override;
  std::vector<std::string> entries() const override;
};

}  // namespace kovane::util
