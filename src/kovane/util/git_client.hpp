#pragma once

namespace kovane::util {

// Clones and fetches git repositories.
class GitClient {
 public:
  virtual ~GitClient() = default;
};

}  // namespace kovane::util
