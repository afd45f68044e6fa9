/*
 * Fails both calls whatever their arguments: CloneResult's ok() and GitProxy's used() are false,
 * and `error` says why.
 */
#include "kovane/git/git_client.hpp"

namespace kovane::git {

CloneResult GitClient::clone(const std::string&, const std::filesystem::path&, const TransferOptions&) {
  return CloneResult{nullptr, "no git client in this context"};
}

GitProxy GitClient::proxyFor(const std::string&) {
  return GitProxy{.error = "no git client in this context"};
}

}  // namespace kovane::git
