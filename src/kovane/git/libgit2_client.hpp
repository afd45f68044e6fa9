#pragma once

#include "kovane/git/git_client.hpp"
#include "kovane/platform/environment.hpp"
#include "kovane/terminal/terminal.hpp"

namespace kovane::git {

// The git client over libgit2 (loaded at the first clone). Over HTTPS the
// remote's certificate is always verified, against the certificates the HTTP
// client trusts (http::chooseCertificateLocations); proxies are taken from
// git's settings and the proxy variables; credentials reach libgit2 only
// through its credential callback, never in a URL.
class LibGit2Client : public GitClient {
 public:
  // With `trace`, each transfer's connections and requests are written on its standard error.
  explicit LibGit2Client(const platform::Environment& environment, terminal::Terminal* trace = nullptr)
      : environment_(environment), trace_(trace) {}
  CloneResult clone(const std::string& url, const std::filesystem::path& folder,
                    const TransferOptions& options) override;
  GitProxy proxyFor(const std::string& url) override;

 private:
  const platform::Environment& environment_;
  terminal::Terminal* trace_;
};

}  // namespace kovane::git
