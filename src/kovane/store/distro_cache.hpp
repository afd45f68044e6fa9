#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kovane/context/context_fwd.hpp"
#include "kovane/files/digest.hpp"
#include "kovane/platform/unique_fd.hpp"
#include "kovane/util/result.hpp"

#include "kovane/command/command.hpp"
#include "kovane/http/offline_mode.hpp"

namespace kovane::platform {
class Environment;
}

// The cache of distribution archives: every archive the tool downloads (or
// installs from a file) is kept, with its SHA-256 and where it came from, so
// that a distribution deleted from the store is installed again without a
// download, a cut-off download goes on where it stopped, and installs work
// without the network.
namespace kovane::store {

inline constexpr std::uint64_t defaultCacheLimit = std::uint64_t{2} << 30;

// KOVANE_CLI_CACHE_DIR, else $XDG_CACHE_HOME/kovane, else ~/.cache/kovane;
// none when KOVANE_CLI_CACHE_DIR is set to the empty text (no cache at all).
std::optional<std::filesystem::path> cacheFolder(context::Context& context);
// KOVANE_CLI_CACHE_MAX in bytes, else 2 GiB; a value that is no whole number ends the process.
std::uint64_t cacheLimit(context::Context& context);
using http::offlineMode;
using http::refuseOffline;

// The last answer of the repository's version search for the flavour, kept
// in the cache (`versions-<os>`, one version a line), for offline mode.
void saveVersionList(context::Context& context, std::string_view os,
                     const std::vector<std::string>& versions);
struct SavedVersionList {
  std::vector<std::string> versions;
  std::chrono::system_clock::time_point saved;
};
std::optional<SavedVersionList> savedVersionList(context::Context& context, std::string_view os);

// What the cache knows of a kept archive.
struct CachedArchive {
  std::string Sha256{};
  std::string Source{};  // the URL, or file:// and the path of an installed file
};

// What a download cut short left: its URL and the answer's validator, as a
// request's If-Range takes it (an ETag, else a Last-Modified date).
struct PartialDownload {
  std::string Source{};
  std::string Validator{};
};

// The settings of the cache and of offline mode, for the manual page.
std::vector<command::Setting> cacheSettings();

// The file's digest in lower-case hexadecimal.
util::Result<std::string> fileDigest(const std::filesystem::path& path, files::DigestAlgorithm algorithm);

// The cache's archives under its folder `distributions/`: `<long name>.zip`
// beside `<long name>.zip.record`, a partial download as `<long name>.zip.part`
// beside `<long name>.zip.part.record`. A process holds the cache's own lock
// (an flock on `distributions.lock`, which any process sharing the cache
// honours, whatever its home) for as long as the object lives: no archive is
// deleted while another process reads it.
class DistroCache {
 public:
  // The cache, its folder made and its lock taken (waiting, with one line
  // saying so, while another process holds it); none when caching is off, or
  // (with a warning) when its folder or lock file cannot be made. A lock that
  // cannot be taken ends the process.
  static std::optional<DistroCache> open(context::Context& context);

  const std::filesystem::path& folder() const { return folder_; }
  std::filesystem::path archivePath(std::string_view longName) const;
  std::filesystem::path partialPath(std::string_view longName) const;

  // The kept archive of that name, when both it and its record are there.
  std::optional<CachedArchive> find(std::string_view longName) const;
  // Records the archive now at archivePath(longName); a failure is a warning.
  void keep(context::Context& context, std::string_view longName, const CachedArchive& archive) const;
  // Deletes the archive and its record.
  void forget(std::string_view longName) const;
  // The archive was used now: it is the last to be evicted.
  void markUsed(std::string_view longName) const;

  std::optional<PartialDownload> partial(std::string_view longName) const;
  void keepPartial(std::string_view longName, const PartialDownload& partial) const;
  // Deletes the partial file and its record.
  void forgetPartial(std::string_view longName) const;
  // Deletes the record alone: the file is never resumed, only replaced.
  void forgetPartialRecord(std::string_view longName) const;

  // Deletes the least recently used archives (partial downloads first) until
  // the cache holds at most `limit` bytes; gives their names.
  std::vector<std::string> evict(std::uint64_t limit) const;

 private:
  DistroCache(std::filesystem::path folder, platform::UniqueFd lock)
      : folder_(std::move(folder)), lock_(std::move(lock)) {}

  std::filesystem::path folder_;
  platform::UniqueFd lock_;
};

}  // namespace kovane::store
