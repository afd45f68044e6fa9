#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "kovane/context/context_fwd.hpp"
#include "kovane/files/digest.hpp"
#include "kovane/terminal/progress_bar.hpp"
#include "kovane/util/result.hpp"

// Downloading a distribution archive from the artifact repository.
namespace kovane::store {

inline constexpr std::chrono::milliseconds defaultDownloadLimit = std::chrono::minutes(5);

// The limit on each request of a download, the checksum's and the archive's:
// KOVANE_CLI_DOWNLOAD_TIMEOUT in seconds (0: no limit), else five minutes. A
// value that is no whole number ends the process.
std::chrono::milliseconds downloadTimeLimit(context::Context& context);

// The archive's address in the repository.
std::string distroArchiveUrl(context::Context& context, std::string_view os, std::string_view version);

// Where the archive of `version` is downloaded to: distributions/<long name>.zip.
std::filesystem::path distroArchivePath(context::Context& context, std::string_view os,
                                        std::string_view version);

// Streams the archive to distroArchivePath through the download
// bar and returns that path; it is never held whole in memory. When the
// repository serves a checksum beside the archive (".sha256", else ".sha1"),
// the download is verified against it. Every failure (no answer, a status
// other than 200, a body cut short, a checksum mismatch, a full disk) deletes
// the archive and ends the process with status 1. `onWritten`, when set, is
// told from another thread how many bytes are in the file as they are written.
std::filesystem::path downloadDistro(context::Context& context, std::string_view os, std::string_view version,
                                     const std::function<void(std::uint64_t)>& onWritten = {});

class DistroCache;

// The digest the repository publishes beside an archive.
struct ExpectedDigest {
  files::DigestAlgorithm algorithm;
  std::string hex;
};

// The checksum the repository serves beside the archive (".sha256", else
// ".sha1"); none when it serves neither; a failure when it cannot be fetched.
// A checksum file that holds no digest ends the process.
util::Result<std::optional<ExpectedDigest>> fetchDistroChecksum(context::Context& context,
                                                                std::string_view os,
                                                                std::string_view version);

// Where a download writes the archive. With `cache`, the download may be
// continued: a body cut short stays at `path` (recorded in the cache with the
// answer's ETag or Last-Modified), and such a file recorded for this archive's
// URL is completed by asking for the rest (Range, If-Range), or replaced when
// the repository sends the whole archive (a changed validator, no support for
// ranges).
struct DownloadTarget {
  std::filesystem::path path{};
  const DistroCache* cache = nullptr;
  std::string longName{};
};

struct DownloadedDistro {
  std::filesystem::path path{};
  std::string sha256{};  // of the whole archive; empty when neither the cache nor the checksum needed it
  std::string url{};
};

// downloadDistro, writing to `target`. In offline mode the process ends with status 1.
DownloadedDistro downloadDistroTo(context::Context& context, std::string_view os, std::string_view version,
                                  const DownloadTarget& target,
                                  const std::function<void(std::uint64_t)>& onWritten = {});

// The started download bar on standard output, redrawn every 200 ms, for
// `total` bytes (0 or less: not declared; the bar then stays empty until the
// end, when the received count becomes the total).
std::unique_ptr<terminal::ProgressBar> createProgressBar(context::Context& context, std::int64_t total);

}  // namespace kovane::store
