/*
 * Lets values_ win over base_, both for a single lookup and in the full list, so that the two
 * always agree on a variable.
 */
#include "kovane/platform/overlay_environment.hpp"

namespace kovane::platform {

std::optional<std::string> OverlayEnvironment::get(std::string_view name) const {
  if (auto value = values_.find(name); value != values_.end()) return value->second;
  return base_.get(name);
}

std::vector<std::string> OverlayEnvironment::entries() const {
  std::vector<std::string> result;
  for (std::string& entry : base_.entries()) {
    // Cuts at the first "=", since a value may contain more.
    std::string_view name = std::string_view(entry).substr(0, entry.find('='));
    if (!values_.contains(name)) result.push_back(std::move(entry));
  }
  for (const auto& [name, value] : values_) result.push_back(name + "=" + value);
  return result;
}

}  // namespace kovane::platform
