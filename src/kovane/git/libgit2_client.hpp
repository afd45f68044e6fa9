#pragma once

#include "kovane/git/git_client.hpp"
#include "kovane/platform/environment.hpp"

namespace kovane::git {

// The git client over libgit2 (loaded at the first clone). Over HTTPS the
// remote's certificate is always verified, against the certificates the HTTP
// client trusts (http::chooseCertificateLocations); proxies are taken from
// git's settings and the proxy variables; credentials reach libgit2 only
// through its credential callback, never in a URL.
class LibGit2Client : public GitClient {
 public:
  explicit LibGit2Client(const platform::Environment& environment) : environment_(environment) {}
  CloneResult clone(const std::string& url, const std::filesystem::path& folder,
                    const TransferOptions& options) override;

 private:
  const platform::Environment& environment_;
};

}  // namespace kovane::git
