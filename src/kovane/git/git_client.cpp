/*
 * Answers a clone with a null repository and a fixed error text, touching nothing.
 */
#include "kovane/git/git_client.hpp"

namespace kovane::git {

CloneResult GitClient::clone(const std::string&, const std::filesystem::path&, const TransferOptions&) {
  return CloneResult{nullptr, "no git client in this context"};
}

}  // namespace kovane::git
