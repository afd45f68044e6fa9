#include "kovane/store/distro_download.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <vector>

#include <fmt/format.h>

#include "kovane/platform/os_error.hpp"
#include "kovane/platform/process_exit.hpp"
#include "kovane/platform/unique_fd.hpp"
#include "kovane/remote/request.hpp"
#include "kovane/remote/settings.hpp"
#include "kovane/store/artifact_request.hpp"
#include "kovane/store/distro_name.hpp"
#include "kovane/store/store.hpp"
#include "kovane/terminal/console.hpp"
#include "kovane/util/text.hpp"

namespace kovane::store {
namespace {

namespace fs = std::filesystem;

constexpr const char* saveFailure = "Could not save distro: ";
constexpr std::size_t copyBlockSize = 256 * 1024;
constexpr std::chrono::milliseconds redrawInterval{200};

// The declared body length; -1 when absent or unreadable.
std::int64_t declaredLength(const http::HttpResponse& response) {
  auto header = response.header("Content-Length");
  std::int64_t length = -1;
  if (!header) return -1;
  std::string_view text = util::TrimSpace(*header);
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), length);
  if (error != std::errc{} || end != text.data() + text.size() || length < 0) return -1;
  return length;
}

// The archive being written; removed by any failure before it is complete.
class ArchiveFile {
 public:
  ArchiveFile(context::Context& context, fs::path path) : context_(context), path_(std::move(path)) {
    fd_.reset(::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!fd_) terminal::Fatal(context_, platform::osError("open", path_, errno), saveFailure);
  }

  const fs::path& path() const { return path_; }

  void write(const char* data, std::size_t size) {
    while (size > 0) {
      ssize_t written = ::write(fd_.get(), data, size);
      if (written < 0 && errno == EINTR) continue;
      if (written < 0) fail(platform::osError("write", path_, errno), saveFailure);
      data += written;
      size -= static_cast<std::size_t>(written);
    }
  }

  void close() {
    if (fd_.close() != 0) fail(platform::osError("close", path_, errno), saveFailure);
  }

  // Deletes the unfinished archive, then ends the process with the message.
  [[noreturn]] void fail(std::string_view err, std::string_view message) {
    discard();
    terminal::Fatal(context_, err, message);
    throw platform::ProcessExit(1, std::string(message) + "\n");
  }
  [[noreturn]] void failWithText(const std::string& text) {
    discard();
    throw platform::ProcessExit(1, text);
  }

 private:
  void discard() {
    fd_.reset();
    ::unlink(path_.c_str());
  }

  context::Context& context_;
  fs::path path_;
  platform::UniqueFd fd_;
};

}  // namespace

std::chrono::milliseconds downloadTimeLimit(context::Context& context) {
  std::string text = context.environment.value("KOVANE_CLI_DOWNLOAD_TIMEOUT");
  if (text.empty()) return defaultDownloadLimit;
  std::uint32_t seconds = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  if (error != std::errc{} || end != text.data() + text.size()) {
    terminal::Fatal(context, fmt::format("'{}' is not a whole number of seconds (0: no limit)", text),
                    "Invalid KOVANE_CLI_DOWNLOAD_TIMEOUT:");
  }
  return std::chrono::seconds(seconds);
}

std::string distroArchiveUrl(context::Context& context, std::string_view os, std::string_view version) {
  return fmt::format("{}/public/com/kovane/zolt/kovane-zolt-{}-sdk/{}/{}.zip",
                     remote::ArtifactsUrl(context.environment), os, version,
                     formatDistroVersion(version, os, false));
}

std::unique_ptr<terminal::ProgressBar> createProgressBar(context::Context& context, std::int64_t total) {
  auto bar =
      std::make_unique<terminal::ProgressBar>(context.terminal, "Downloading distro ", total, redrawInterval);
  bar->start();
  return bar;
}

fs::path downloadDistro(context::Context& context, std::string_view os, std::string_view version) {
  ArchiveFile archive(context, getDistrosDir(context) / (formatDistroVersion(version, os, false) + ".zip"));
  const std::string url = distroArchiveUrl(context, os, version);
  http::HttpRequest request = artifactRequest(context, url, "Could not create request to: " + url);
  const auto limit = downloadTimeLimit(context);

  http::HttpResult result = remote::SendRequestCustom(context, request, "Loading", limit);
  if (!result.ok() || result.response->status != 200) {
    std::string reason = result.ok() ? result.response->statusLine()
                                     : (result.error.empty() ? std::string("no answer") : result.error);
    archive.failWithText(fmt::format("Could not load distro '{}' from remote server: {}\n", version, reason));
  }
  http::HttpResponse& response = *result.response;
  const std::int64_t total = declaredLength(response);
  auto bar = createProgressBar(context, total);

  std::vector<char> block(copyBlockSize);
  std::int64_t received = 0;
  std::string readError;
  for (;;) {
    std::size_t count = response.body ? response.body->read(block.data(), block.size(), readError) : 0;
    if (count == 0) break;
    archive.write(block.data(), count);
    received += static_cast<std::int64_t>(count);
    bar->setValue(received);
  }
  response.body.reset();
  if (readError.empty() && total >= 0 && received != total) {
    readError = fmt::format("the body ended after {} of {} bytes", received, total);
  }
  if (total < 0 && readError.empty()) bar->setTotal(received);
  bar->finish();
  if (!readError.empty()) archive.fail(readError, saveFailure);
  archive.close();
  return archive.path();
}

}  // namespace kovane::store
