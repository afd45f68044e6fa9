#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "kovane/context/context_fwd.hpp"
#include "kovane/terminal/progress_bar.hpp"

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

// The started download bar on standard output, redrawn every 200 ms, for
// `total` bytes (0 or less: not declared; the bar then stays empty until the
// end, when the received count becomes the total).
std::unique_ptr<terminal::ProgressBar> createProgressBar(context::Context& context, std::int64_t total);

}  // namespace kovane::store
