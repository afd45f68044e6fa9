#include "kovane/git/libgit2_client.hpp"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <system_error>
#include <vector>

#include "kovane/files/remove_tree.hpp"
#include "kovane/git/address_certificate.hpp"
#include "kovane/git/checkout_filters.hpp"
#include "kovane/git/git2_library.hpp"
#include "kovane/git/socket_stream.hpp"
#include "kovane/git/url_rewrite.hpp"
#include "kovane/http/certificate_locations.hpp"
#include "kovane/http/loopback.hpp"

namespace kovane::git {
namespace {

template <class T>
using Handle = Git2Handle<T>;

// What the remote callbacks of one clone or fetch work with.
struct TransferState {
  const Git2Library& git;
  const TransferOptions& options;
  const http::CertificateLocations& trusted;
  // Belongs to one transfer, so a later fetch may offer the credentials once again.
  bool credentialsOffered = false;
};

int acquireCredential(git_credential** out, const char* /*url*/, const char* /*userFromUrl*/,
                      unsigned int allowedTypes, void* payload) {
  auto* state = static_cast<TransferState*>(payload);
  const auto& credentials = state->options.credentials;
  if ((allowedTypes & GIT_CREDENTIAL_USERPASS_PLAINTEXT) == 0) return GIT_PASSTHROUGH;
  // libgit2's own text for this speaks of callbacks, which the user has no part in.
  if (!credentials) {
    std::string text = "the repository asks for credentials";
    if (!state->options.credentialsSource.empty())
      text += ": " + state->options.credentialsSource + " gives them";
    state->git.errorSetStr(GIT_ERROR_NET, text.c_str());
    return GIT_EAUTH;
  }
  // The same pair again after a refusal would only be refused again.
  if (state->credentialsOffered) {
    state->git.errorSetStr(GIT_ERROR_NET, "the remote repository refused the credentials");
    return GIT_EAUTH;
  }
  state->credentialsOffered = true;
  return state->git.credentialUserpassPlaintextNew(out, credentials->user.c_str(),
                                                   credentials->password.c_str());
}

int checkCertificate(git_cert* certificate, int valid, const char* host, void* payload) {
  auto* state = static_cast<TransferState*>(payload);
  if (certificate->cert_type != GIT_CERT_X509 || host == nullptr) return GIT_PASSTHROUGH;
  const auto* x509 = reinterpret_cast<const git_cert_x509*>(certificate);
  std::string reason;
  switch (checkAddressCertificate(std::string_view(static_cast<const char*>(x509->data), x509->len), host,
                                  valid != 0, state->trusted, reason)) {
    case CertificateVerdict::Accept:
      return 0;
    case CertificateVerdict::Refuse:
      state->git.errorSetStr(GIT_ERROR_SSL, reason.c_str());
      return GIT_ECERTIFICATE;
    case CertificateVerdict::AsTheLibrarySays:
      break;
  }
  return GIT_PASSTHROUGH;
}

// The text comes with a length and need not end in a null character. Returning 0 lets the transfer
// continue; a negative value would cancel it.
int writeProgress(const char* text, int length, void* payload) {
  auto* state = static_cast<TransferState*>(payload);
  if (state->options.progress && length > 0) state->options.progress(std::string_view(text, length));
  return 0;
}

// Loopback addresses never go through a proxy, as for every other request of the tool; for the rest,
// libgit2 chooses, as chooseGitProxy tells.
void setUpTransfer(git_fetch_options& fetch, TransferState& state, const std::string& url) {
  fetch.callbacks.credentials = &acquireCredential;
  fetch.callbacks.certificate_check = &checkCertificate;
  fetch.callbacks.sideband_progress = &writeProgress;
  fetch.callbacks.payload = &state;
  std::optional<std::string> host = http::urlHost(url);
  fetch.proxy_opts.type = host && http::isLoopbackHost(*host) ? GIT_PROXY_NONE : GIT_PROXY_AUTO;
}

// Why a clone or fetch failed: the time-out that ended it, if one did, says it
// better than the TLS stream's text above it.
std::string transferError(const Git2Library& git) {
  // Read it on the transfer's own thread, before another beginTransfer clears the text.
  std::string timeOut = transferTimeOut();
  return timeOut.empty() ? git.lastError() : timeOut;
}

// git_oid_fromstrn also accepts shorter text and fills the rest with zeros, so a 12-digit
// abbreviation would turn into a different id; the length check stops that. The cast is needed
// because isxdigit is undefined for negative char values.
bool isFullCommitId(std::string_view id) {
  return id.size() == GIT_OID_HEXSZ && std::all_of(id.begin(), id.end(), [](char c) {
           return std::isxdigit(static_cast<unsigned char>(c));
         });
}

// The file of a configuration level, for messages.
std::string configurationFile(const Git2Library& git, git_config_level_t level, unsigned int includeDepth) {
  decltype(&git_config_find_global) find = level == GIT_CONFIG_LEVEL_SYSTEM        ? git.configFindSystem
                                           : level == GIT_CONFIG_LEVEL_XDG         ? git.configFindXdg
                                           : level == GIT_CONFIG_LEVEL_GLOBAL      ? git.configFindGlobal
                                           : level == GIT_CONFIG_LEVEL_PROGRAMDATA ? git.configFindProgramdata
                                                                                   : nullptr;
  std::string file = "git's configuration";
  git_buf path{};
  if (find != nullptr && find(&path) == 0 && path.ptr != nullptr) file = path.ptr;
  git.bufDispose(&path);
  git.errorClear();
  return includeDepth > 0 ? "a file included from " + file : file;
}

// Every url.<base>.insteadOf and pushInsteadOf of the configuration, found and
// taken apart as libgit2 does when it makes a remote.
std::vector<UrlRewrite> urlRewrites(const Git2Library& git, git_config* config) {
  struct Kind {
    const char* pattern;
    std::size_t suffixSize;
    bool push;
  };
  std::vector<UrlRewrite> rewrites;
  for (const Kind& kind : {Kind{"url\\..*\\.insteadof", std::strlen(".insteadof"), false},
                           Kind{"url\\..*\\.pushinsteadof", std::strlen(".pushinsteadof"), true}}) {
    git_config_iterator* rawIterator = nullptr;
    if (git.configIteratorGlobNew(&rawIterator, config, kind.pattern) < 0) {
      git.errorClear();
      continue;
    }
    Handle<git_config_iterator> iterator(rawIterator, git.configIteratorFree);
    // The entries belong to the iterator.
    git_config_entry* entry = nullptr;
    while (git.configNext(&entry, iterator.get()) == 0) {
      UrlRewrite rewrite;
      rewrite.key = entry->name;
      const std::size_t prefixSize = std::strlen("url.");
      if (rewrite.key.size() >= prefixSize + kind.suffixSize)
        rewrite.base = rewrite.key.substr(prefixSize, rewrite.key.size() - prefixSize - kind.suffixSize);
      if (entry->value != nullptr) rewrite.prefix = entry->value;
      rewrite.push = kind.push;
      rewrite.origin = configurationFile(git, entry->level, entry->include_depth);
      rewrites.push_back(std::move(rewrite));
    }
    git.errorClear();
  }
  return rewrites;
}

// The proxy libgit2 chooses for a clone of `url` with this configuration.
GitProxy chosenProxy(const Git2Library& git, git_config* config, const std::vector<UrlRewrite>& rewrites,
                     const std::string& url, const platform::Environment& environment) {
  RewrittenUrl reached = rewriteUrl(url, rewrites);
  auto lookup = [&git, config](const std::string& key) -> std::optional<GitConfigValue> {
    git_config_entry* rawEntry = nullptr;
    if (git.configGetEntry(&rawEntry, config, key.c_str()) < 0) {
      git.errorClear();
      return std::nullopt;
    }
    Handle<git_config_entry> entry(rawEntry, git.configEntryFree);
    GitConfigValue found;
    if (entry->value != nullptr) found.value = entry->value;
    found.origin = configurationFile(git, entry->level, entry->include_depth);
    return found;
  };
  GitProxy proxy = chooseGitProxy(reached.url, lookup, environment);
  if (reached.by) proxy.rewritten = reached;
  return proxy;
}

class LibGit2Repository : public GitRepository {
 public:
  LibGit2Repository(const Git2Library& git, git_repository* repository, http::CertificateLocations trusted,
                    TransferTrace trace)
      : git_(git),
        repository_(repository, git.repositoryFree),
        trusted_(std::move(trusted)),
        trace_(std::move(trace)) {}

  std::string fetch(const std::string& remoteName, const std::vector<std::string>& refspecs,
                    const TransferOptions& options) override {
    git_config* rawConfig = nullptr;
    if (git_.repositoryConfigSnapshot(&rawConfig, repository_.get()) < 0) return git_.lastError();
    Handle<git_config> config(rawConfig, git_.configFree);
    if (std::string why = unreadableRewrites(urlRewrites(git_, config.get())); !why.empty()) return why;
    git_remote* rawRemote = nullptr;
    if (git_.remoteLookup(&rawRemote, repository_.get(), remoteName.c_str()) < 0) return git_.lastError();
    Handle<git_remote> remote(rawRemote, git_.remoteFree);

    std::vector<char*> texts;
    for (const std::string& refspec : refspecs) texts.push_back(const_cast<char*>(refspec.c_str()));
    git_strarray list{texts.data(), texts.size()};

    git_fetch_options fetchOptions;
    git_.fetchOptionsInit(&fetchOptions, GIT_FETCH_OPTIONS_VERSION);
    TransferState state{git_, options, trusted_};
    const char* url = git_.remoteUrl(remote.get());
    setUpTransfer(fetchOptions, state, url != nullptr ? url : "");
    beginTransfer(options.stallLimit, trace_);
    if (git_.remoteFetch(remote.get(), &list, &fetchOptions, nullptr) < 0) return transferError(git_);
    return {};
  }

  std::optional<std::filesystem::path> workTree(std::string& error) override {
    // Null for a bare repository. The text belongs to the repository, so it is copied into a path.
    const char* folder = git_.repositoryWorkdir(repository_.get());
    if (folder == nullptr) {
      error = "the repository has no work tree";
      return std::nullopt;
    }
    return std::filesystem::path(folder);
  }

  bool hasCommit(std::string_view id) override { return lookUpCommit(id) != nullptr; }

  bool hasLocalBranch(std::string_view name) override {
    git_reference* raw = nullptr;
    // libgit2 needs null-terminated text, which a string_view does not promise.
    std::string branch(name);
    if (git_.branchLookup(&raw, repository_.get(), branch.c_str(), GIT_BRANCH_LOCAL) < 0) return false;
    // Nothing reads the reference; the handle is there to free it.
    Handle<git_reference> reference(raw, git_.referenceFree);
    return true;
  }

  // The work tree goes first and HEAD second, so a checkout refused over a local change leaves
  // HEAD where it was.
  std::string checkoutCommit(std::string_view id) override {
    Handle<git_commit> commit = lookUpCommit(id);
    if (commit == nullptr) return git_.lastError("no such commit");
    if (std::string error = checkoutTree(reinterpret_cast<git_object*>(commit.get())); !error.empty())
      return error;
    git_oid oid;
    // The result needs no check: lookUpCommit has already parsed the same id.
    git_.oidFromStrn(&oid, id.data(), id.size());
    if (git_.repositorySetHeadDetached(repository_.get(), &oid) < 0) return git_.lastError();
    return {};
  }

  std::string checkoutReference(std::string_view referenceName) override {
    std::string name(referenceName);
    git_reference* rawReference = nullptr;
    if (git_.referenceLookup(&rawReference, repository_.get(), name.c_str()) < 0) return git_.lastError();
    Handle<git_reference> reference(rawReference, git_.referenceFree);
    git_object* rawTarget = nullptr;
    // Peeling follows the reference to its commit, through an annotated tag if there is one.
    if (git_.referencePeel(&rawTarget, reference.get(), GIT_OBJECT_COMMIT) < 0) return git_.lastError();
    Handle<git_object> target(rawTarget, git_.objectFree);
    if (std::string error = checkoutTree(target.get()); !error.empty()) return error;
    // HEAD is set by name, not by id, so that it follows the branch when new commits are made.
    if (git_.repositorySetHead(repository_.get(), name.c_str()) < 0) return git_.lastError();
    return {};
  }

  // What a clone does last: the work tree made HEAD's, unless HEAD names no
  // commit yet (an empty repository).
  std::string checkoutHead() {
    if (git_.repositoryHeadUnborn(repository_.get()) != 0) return {};
    git_reference* rawHead = nullptr;
    if (git_.repositoryHead(&rawHead, repository_.get()) < 0) return git_.lastError();
    Handle<git_reference> head(rawHead, git_.referenceFree);
    git_object* rawTarget = nullptr;
    if (git_.referencePeel(&rawTarget, head.get(), GIT_OBJECT_TREE) < 0) return git_.lastError();
    Handle<git_object> tree(rawTarget, git_.objectFree);
    return checkoutTree(tree.get());
  }

 private:
  // Gives a null handle for malformed text, an unknown id or an object that is not a commit;
  // hasCommit and checkoutCommit both rely on that.
  Handle<git_commit> lookUpCommit(std::string_view id) {
    Handle<git_commit> none(nullptr, git_.commitFree);
    git_oid oid;
    if (!isFullCommitId(id) || git_.oidFromStrn(&oid, id.data(), id.size()) < 0) return none;
    git_commit* raw = nullptr;
    if (git_.commitLookup(&raw, repository_.get(), &oid) < 0) return none;
    return Handle<git_commit>(raw, git_.commitFree);
  }

  // Updates the work tree to the target's tree, leaving locally changed files alone.
  std::string checkoutTree(git_object* target) {
    git_object* rawTree = nullptr;
    if (git_.objectPeel(&rawTree, target, GIT_OBJECT_TREE) < 0) return git_.lastError();
    Handle<git_object> tree(rawTree, git_.objectFree);
    git_checkout_options options;
    git_.checkoutOptionsInit(&options, GIT_CHECKOUT_OPTIONS_VERSION);
    options.checkout_strategy = GIT_CHECKOUT_SAFE;
    options.disable_filters =
        checkoutMayFilter(git_, repository_.get(), reinterpret_cast<git_tree*>(tree.get())) ? 0 : 1;
    if (git_.checkoutTree(repository_.get(), tree.get(), &options) < 0) return git_.lastError();
    return {};
  }

  const Git2Library& git_;
  Handle<git_repository> repository_;
  http::CertificateLocations trusted_;
  TransferTrace trace_;
};

// libgit2 reads no certificate variables itself; the locations are a setting
// of the whole library.
std::string trustCertificates(const Git2Library& git, const platform::Environment& environment) {
  http::CertificateLocations locations = http::chooseCertificateLocations(environment);
  if (locations.isSystemDefault()) return {};
  // libgit2 takes null, not an empty string, for a location that is not given.
  const char* file = locations.file.empty() ? nullptr : locations.file.c_str();
  const char* folder = locations.folder.empty() ? nullptr : locations.folder.c_str();
  if (git.opts(GIT_OPT_SET_SSL_CERT_LOCATIONS, file, folder) < 0)
    return "cannot use the trusted certificates: " + git.lastError();
  return {};
}

}  // namespace

GitProxy LibGit2Client::proxyFor(const std::string& url) {
  std::string error;
  const Git2Library* git = Git2Library::get(error);
  if (git == nullptr) return GitProxy{.error = "cannot load libgit2: " + error};
  // What a clone reads: the system's, the XDG and the global files (its own new
  // repository's file adds no proxy).
  git_config* rawConfig = nullptr;
  if (git->configOpenDefault(&rawConfig) < 0)
    return GitProxy{.error = "cannot read git's configuration: " + git->lastError()};
  Handle<git_config> config(rawConfig, git->configFree);
  std::vector<UrlRewrite> rewrites = urlRewrites(*git, config.get());
  if (std::string why = unreadableRewrites(rewrites); !why.empty()) return GitProxy{.error = why};
  return chosenProxy(*git, config.get(), rewrites, url, environment_);
}

CloneResult LibGit2Client::clone(const std::string& url, const std::filesystem::path& folder,
                                 const TransferOptions& options) {
  std::string error;
  const Git2Library* git = Git2Library::get(error);
  if (git == nullptr) return CloneResult{nullptr, "cannot load libgit2: " + error};
  if (error = trustCertificates(*git, environment_); !error.empty()) return CloneResult{nullptr, error};

  // libgit2 rewrites the URL by git's insteadOf before it connects: the loopback rule is for the host
  // it reaches.
  git_config* rawConfig = nullptr;
  if (git->configOpenDefault(&rawConfig) < 0)
    return CloneResult{nullptr, "cannot read git's configuration: " + git->lastError()};
  Handle<git_config> config(rawConfig, git->configFree);
  std::vector<UrlRewrite> rewrites = urlRewrites(*git, config.get());
  if (error = unreadableRewrites(rewrites); !error.empty()) return CloneResult{nullptr, error};

  git_clone_options cloneOptions;
  git->cloneOptionsInit(&cloneOptions, GIT_CLONE_OPTIONS_VERSION);
  http::CertificateLocations trusted = http::chooseCertificateLocations(environment_);
  TransferState state{*git, options, trusted};
  setUpTransfer(cloneOptions.fetch_opts, state, rewriteUrl(url, rewrites).url);
  // The check-out follows the clone, once the tree shows which filters can act.
  cloneOptions.checkout_opts.checkout_strategy = GIT_CHECKOUT_NONE;

  std::error_code ignored;
  bool folderExisted = std::filesystem::exists(folder, ignored);
  git_repository* repository = nullptr;
  TransferTrace trace;
  if (trace_ != nullptr)
    trace = [terminal = trace_](const std::string& line) {
      terminal->write(terminal::Stream::Err, line + "\n");
    };
  beginTransfer(options.stallLimit, trace);
  if (git->clone(&repository, url.c_str(), folder.c_str(), &cloneOptions) < 0) {
    error = transferError(*git);
    GitProxy proxy = chosenProxy(*git, config.get(), rewrites, url, environment_);
    // libgit2's words for a proxy it cannot take ("malformed URL 'user:secret@proxy:3128'") show it
    // whole, and not where it was set.
    if (proxy.refused && !proxy.loopback) {
      for (std::size_t at; !proxy.url.empty() && (at = error.find(proxy.url)) != std::string::npos;)
        error.replace(at, proxy.url.size(), proxy.shownUrl());
      error += " (" + proxy.refusal() + ")";
    }
    return CloneResult{nullptr, error};
  }
  auto cloned = std::make_unique<LibGit2Repository>(*git, repository, std::move(trusted), std::move(trace));
  if (error = cloned->checkoutHead(); !error.empty()) {
    // As a clone that fails leaves nothing behind: the folder emptied, and
    // removed if the clone made it.
    cloned.reset();
    std::vector<std::filesystem::path> entries{folder};
    if (folderExisted) {
      entries.clear();
      for (std::filesystem::directory_iterator it(folder, ignored), end; !ignored && it != end;
           it.increment(ignored))
        entries.push_back(it->path());
    }
    for (const std::filesystem::path& entry : entries) files::removeTree(entry);
    return CloneResult{nullptr, error};
  }
  return CloneResult{std::move(cloned), {}};
}

}  // namespace kovane::git
