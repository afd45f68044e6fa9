#pragma once

#include <optional>

#include "kovane/util/environment.hpp"
#include "kovane/util/paths.hpp"

namespace kovane::util {

// Paths of the running process: the home folder from HOME (else the password
// database), the current folder from the operating system.
class HomePaths : public Paths {
 public:
  explicit HomePaths(const Environment& environment) : environment_(environment) {}

  std::filesystem::path home() override;
  std::filesystem::path currentFolder() override;

 private:
  const Environment& environment_;
  std::optional<std::filesystem::path> home_;
};

}  // namespace kovane::util
