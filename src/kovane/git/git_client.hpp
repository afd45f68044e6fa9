#pragma once

namespace kovane::git {

// Clones and fetches git repositories.
class GitClient {
 public:
  virtual ~GitClient() = default;
};

}  // namespace kovane::git
