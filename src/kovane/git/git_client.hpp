#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kovane/git/git_proxy.hpp"
#include "kovane/http/http_client.hpp"

namespace kovane::git {

// Receives the remote's progress messages as they arrive.
using ProgressSink = std::function<void(std::string_view text)>;

// How a clone or fetch talks to its remote.
struct TransferOptions {
  // HTTP basic credentials, handed to the remote only when it asks for them;
  // none when empty.
  std::optional<http::BasicAuth> credentials{};
  // What gives credentials, for the error when the remote asks for them and none
  // were given: "--auth user:password".
  std::string credentialsSource{};
  ProgressSink progress{};
  // The longest the remote may stay silent, while connecting or in the middle
  // of the transfer, before the transfer fails: a limit of silence, so a big
  // clone that keeps receiving is never cut.
  std::chrono::milliseconds stallLimit = std::chrono::minutes(1);
};

// A repository on disk, with a work tree. Operations return their error text,
// empty on success.
class GitRepository {
 public:
  virtual ~GitRepository() = default;
  // Fetches the refspecs, in their order, from the named remote.
  virtual std::string fetch(const std::string& remote, const std::vector<std::string>& refspecs,
                            const TransferOptions& options) = 0;
  // The folder of the work tree; nullopt with `error` set when there is none.
  virtual std::optional<std::filesystem::path> workTree(std::string& error) = 0;
  // Whether the repository holds a commit of this full id (40 hexadecimal digits).
  virtual bool hasCommit(std::string_view id) = 0;
  virtual bool hasLocalBranch(std::string_view name) = 0;
  // Checks out the commit (HEAD detached at it) or the reference ("refs/heads/main",
  // HEAD following it). Files changed in the work tree are not overwritten.
  virtual std::string checkoutCommit(std::string_view id) = 0;
  virtual std::string checkoutReference(std::string_view referenceName) = 0;
};

struct CloneResult {
  std::unique_ptr<GitRepository> repository{};
  std::string error{};

  bool ok() const { return repository != nullptr; }
};

// Clones git repositories.
class GitClient {
 public:
  virtual ~GitClient() = default;
  // Clones `url` into `folder` (created with its parents) with a work tree:
  // the remote is named "origin", the whole history is fetched and the remote's
  // default branch is checked out. This base clones nothing and answers with an
  // error; the real client is git::LibGit2Client.
  virtual CloneResult clone(const std::string& url, const std::filesystem::path& folder,
                            const TransferOptions& options);
  // The proxy a clone of `url` would go through, read from git's configuration
  // and the environment as the clone reads them (see chooseGitProxy). Safe to
  // call from any thread. This base reads nothing and answers with an error.
  virtual GitProxy proxyFor(const std::string& url);
};

}  // namespace kovane::git
