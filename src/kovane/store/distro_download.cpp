#include "kovane/store/distro_download.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "kovane/context/context.hpp"
#include "kovane/files/digest.hpp"
#include "kovane/platform/os_error.hpp"
#include "kovane/platform/process_exit.hpp"
#include "kovane/platform/unique_fd.hpp"
#include "kovane/remote/request.hpp"
#include "kovane/remote/settings.hpp"
#include "kovane/store/artifact_request.hpp"
#include "kovane/store/distro_cache.hpp"
#include "kovane/store/distro_name.hpp"
#include "kovane/store/store.hpp"
#include "kovane/terminal/console.hpp"
#include "kovane/terminal/output_mode.hpp"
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
  std::string_view text = util::trimSpace(*header);
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), length);
  if (error != std::errc{} || end != text.data() + text.size() || length < 0) return -1;
  return length;
}

// The archive being written. Until it is complete it is a partial download,
// removed when the object goes (every failure leaves no archive behind) unless
// it may be resumed: then a body cut short stays for the next download to go
// on from. Its data is written on the pipeline's thread, which cannot end the
// process: the first failure is kept for the download to report.
class ArchiveFile {
 public:
  // Opens the file empty, or with `append` as it is, to write at its end.
  ArchiveFile(fs::path path, bool append = false) : path_(std::move(path)) {
    const int mode = append ? O_APPEND : O_TRUNC;
    fd_.reset(::open(path_.c_str(), O_WRONLY | O_CREAT | mode | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!fd_) terminal::Fatal(platform::osError("open", path_, errno), saveFailure);
  }
  ~ArchiveFile() {
    if (!complete_ && !resumable_) ::unlink(path_.c_str());
  }
  ArchiveFile(const ArchiveFile&) = delete;
  ArchiveFile& operator=(const ArchiveFile&) = delete;

  const fs::path& path() const { return path_; }

  // Empties the file (an answer that starts from the first byte after all).
  void truncate() {
    if (::ftruncate(fd_.get(), 0) != 0)
      terminal::Fatal(platform::osError("truncate", path_, errno), saveFailure);
  }

  void write(const char* data, std::size_t size) {
    if (failed_) return;
    while (size > 0) {
      ssize_t written = ::write(fd_.get(), data, size);
      if (written < 0 && errno == EINTR) continue;
      if (written < 0) {
        fail(platform::osError("write", path_, errno));
        return;
      }
      data += written;
      size -= static_cast<std::size_t>(written);
    }
  }
  bool failed() const { return failed_; }
  // Why writing failed; read once the pipeline has finished.
  const std::string& error() const { return error_; }

  void close() {
    if (fd_.close() != 0) terminal::Fatal(platform::osError("close", path_, errno), saveFailure);
  }
  // The archive stays: it is handed to the caller.
  void keep() { complete_ = true; }
  // What has arrived stays, for a later download to complete (or not).
  void keepPartial(bool resumable) { resumable_ = resumable; }

 private:
  void fail(std::string error) {
    error_ = std::move(error);
    failed_ = true;
  }

  fs::path path_;
  platform::UniqueFd fd_;
  std::atomic<bool> failed_{false};
  std::string error_;
  bool complete_ = false;
  bool resumable_ = false;
};

// The hexadecimal digest at the start of a checksum file ("<hex>" or "<hex>  <file name>").
std::optional<std::string> digestOf(std::string_view text, files::DigestAlgorithm algorithm) {
  text = util::trimSpace(text);
  std::string hex(text.substr(0, std::min(text.find_first_of(" \t\r\n"), text.size())));
  if (hex.size() != files::hexDigestLength(algorithm)) return std::nullopt;
  for (char& c : hex) {
    if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
  }
  return hex;
}

// The checksum served beside the archive: its URL followed by ".sha256", else
// ".sha1". Neither there (404): none, and the download goes unverified. Any
// other answer is a failure, so that a failing repository never turns
// verification off unnoticed. Its requests have the download's limit: a
// repository slow enough for the user to raise or lift the limit is slow for
// them too, and a shorter limit the user set holds for the whole download.
util::Result<std::optional<ExpectedDigest>> fetchChecksum(context::Context& context, const std::string& url,
                                                          std::chrono::milliseconds limit) {
  for (auto [suffix, algorithm] : {std::pair{".sha256", files::DigestAlgorithm::Sha256},
                                   std::pair{".sha1", files::DigestAlgorithm::Sha1}}) {
    const std::string checksumUrl = url + suffix;
    http::HttpRequest request = artifactRequest(checksumUrl, "Could not create request to: " + checksumUrl);
    http::HttpResult result = remote::SendRequestCustom(context, request, "", limit);
    std::string body;
    std::string failure = result.ok() ? std::string{} : (result.error.empty() ? "no answer" : result.error);
    if (result.ok()) {
      if (result.response->status == 404) continue;
      if (result.response->status != 200) failure = result.response->statusLine();
      if (failure.empty() && result.response->body) failure = http::readAll(*result.response->body, body);
    }
    if (!failure.empty()) return util::Failure{failure};
    auto hex = digestOf(body, algorithm);
    if (!hex) {
      terminal::Fatal(fmt::format("{} holds no {} digest", checksumUrl, files::digestName(algorithm)),
                      "Could not verify distro:");
    }
    return std::optional<ExpectedDigest>{ExpectedDigest{algorithm, *hex}};
  }
  return std::optional<ExpectedDigest>{};
}

std::optional<ExpectedDigest> fetchExpectedDigest(context::Context& context, const std::string& url,
                                                  std::string_view version, std::chrono::milliseconds limit) {
  auto fetched = fetchChecksum(context, url, limit);
  if (!fetched) {
    throw platform::ProcessExit(1, fmt::format("Could not load distro '{}' checksum from remote server: {}\n",
                                               version, fetched.error()));
  }
  return *fetched;
}

// Blocks of the body on their way from the network to their consumers, the
// file and, when the download is verified, the digest: each consumer takes
// every block in order on a thread of its own, so that neither writing nor
// hashing holds up the reading of the network. A block is free again once
// every consumer is done with it; at most `blockCount` exist, so memory stays
// bounded whatever the archive's size.
class BlockPipeline {
 public:
  using Consumer = std::function<void(const char*, std::size_t)>;

  explicit BlockPipeline(std::vector<Consumer> consumers) : consumers_(std::move(consumers)) {
    blocks_.resize(blockCount);
    for (std::size_t i = 0; i < blockCount; ++i) {
      blocks_[i].data.resize(copyBlockSize);
      free_.push_back(i);
    }
    queues_.resize(consumers_.size());
    for (std::size_t consumer = 0; consumer < consumers_.size(); ++consumer)
      threads_.emplace_back([this, consumer] { consume(consumer); });
  }
  ~BlockPipeline() { finish(); }
  BlockPipeline(const BlockPipeline&) = delete;
  BlockPipeline& operator=(const BlockPipeline&) = delete;

  // A free block to fill, waiting while all are with the consumers.
  std::span<char> take() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !free_.empty(); });
    filling_ = free_.front();
    free_.pop_front();
    return blocks_[filling_].data;
  }
  // Hands the block from take(), holding `size` bytes, to every consumer.
  void filled(std::size_t size) {
    std::lock_guard lock(mutex_);
    Block& block = blocks_[filling_];
    block.size = size;
    block.users = consumers_.size();
    if (block.users == 0) free_.push_back(filling_);
    for (auto& queue : queues_) queue.push_back(filling_);
    changed_.notify_all();
  }
  // Waits until every consumer has had every block.
  void finish() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& thread : threads_) {
      if (thread.joinable()) thread.join();
    }
  }

 private:
  static constexpr std::size_t blockCount = 8;

  struct Block {
    std::vector<char> data;
    std::size_t size = 0;
    std::size_t users = 0;
  };

  void consume(std::size_t consumer) {
    std::deque<std::size_t>& queue = queues_[consumer];
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [&] { return stopping_ || !queue.empty(); });
      if (queue.empty()) return;
      std::size_t index = queue.front();
      queue.pop_front();
      lock.unlock();
      consumers_[consumer](blocks_[index].data.data(), blocks_[index].size);
      lock.lock();
      if (--blocks_[index].users == 0) {
        free_.push_back(index);
        changed_.notify_all();
      }
    }
  }

  std::vector<Consumer> consumers_;
  std::vector<Block> blocks_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::size_t> free_;
  std::vector<std::deque<std::size_t>> queues_;
  std::size_t filling_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

// Whether a 206 answer's Content-Range ("bytes <first>-<last>/<whole>")
// starts at `offset`; `whole` is the archive's length, -1 when not given.
bool continuesAt(const http::HttpResponse& response, std::uint64_t offset, std::int64_t& whole) {
  auto header = response.header("Content-Range");
  if (!header) return false;
  std::string_view text = util::trimSpace(*header);
  if (!text.starts_with("bytes ")) return false;
  text.remove_prefix(6);
  std::uint64_t first = 0;
  std::uint64_t last = 0;
  auto [dash, firstError] = std::from_chars(text.data(), text.data() + text.size(), first);
  if (firstError != std::errc{} || dash == text.data() + text.size() || *dash != '-') return false;
  auto [slash, lastError] = std::from_chars(dash + 1, text.data() + text.size(), last);
  if (lastError != std::errc{} || slash == text.data() + text.size() || *slash != '/' || last < first)
    return false;
  std::string_view rest(slash + 1, static_cast<std::size_t>(text.data() + text.size() - slash - 1));
  whole = -1;
  if (rest != "*") {
    std::uint64_t length = 0;
    auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), length);
    if (error != std::errc{} || end != rest.data() + rest.size() || length != last + 1) return false;
    whole = static_cast<std::int64_t>(length);
  }
  return first == offset;
}

// Feeds the file's first `size` bytes to each digest given; the failure's text, or empty.
std::string hashPrefix(const fs::path& path, std::uint64_t size,
                       std::initializer_list<files::Digest*> digests) {
  platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd) return platform::osError("open", path, errno);
  std::vector<char> buffer(1 << 20);
  while (size > 0) {
    ssize_t count = ::read(fd.get(), buffer.data(), std::min<std::uint64_t>(buffer.size(), size));
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return platform::osError("read", path, errno);
    if (count == 0) return fmt::format("{} ended before its {} kept bytes", path.string(), size);
    for (files::Digest* digest : digests) {
      if (digest) digest->update(buffer.data(), static_cast<std::size_t>(count));
    }
    size -= static_cast<std::uint64_t>(count);
  }
  return {};
}

}  // namespace

std::chrono::milliseconds downloadTimeLimit(context::Context& context) {
  std::string text = context.environment.value("KOVANE_CLI_DOWNLOAD_TIMEOUT");
  if (text.empty()) return defaultDownloadLimit;
  std::uint32_t seconds = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  if (error != std::errc{} || end != text.data() + text.size()) {
    terminal::Fatal(fmt::format("'{}' is not a whole number of seconds (0: no limit)", text),
                    "Invalid KOVANE_CLI_DOWNLOAD_TIMEOUT:");
  }
  return std::chrono::seconds(seconds);
}

std::string distroArchiveUrl(context::Context& context, std::string_view os, std::string_view version) {
  return fmt::format("{}/public/com/kovane/zolt/kovane-zolt-{}-sdk/{}/{}.zip",
                     remote::artifactsUrl(context.environment), os, version,
                     formatDistroVersion(version, os, false));
}

std::unique_ptr<terminal::ProgressBar> createProgressBar(context::Context& context, std::int64_t total) {
  auto bar =
      std::make_unique<terminal::ProgressBar>(context.terminal, "Downloading distro ", total, redrawInterval);
  if (terminal::jsonOutput(context.environment)) bar->hide();
  bar->start();
  return bar;
}

fs::path distroArchivePath(context::Context& context, std::string_view os, std::string_view version) {
  return getDistrosDir(context) / (formatDistroVersion(version, os, false) + ".zip");
}

fs::path downloadDistro(context::Context& context, std::string_view os, std::string_view version,
                        const std::function<void(std::uint64_t)>& onWritten) {
  return downloadDistroTo(context, os, version, {distroArchivePath(context, os, version)}, onWritten).path;
}

util::Result<std::optional<ExpectedDigest>> fetchDistroChecksum(context::Context& context,
                                                                std::string_view os,
                                                                std::string_view version) {
  return fetchChecksum(context, distroArchiveUrl(context, os, version), downloadTimeLimit(context));
}

DownloadedDistro downloadDistroTo(context::Context& context, std::string_view os, std::string_view version,
                                  const DownloadTarget& target,
                                  const std::function<void(std::uint64_t)>& onWritten) {
  if (offlineMode(context.environment))
    refuseOffline(fmt::format("Could not load distro '{}' from remote server", version));
  const std::string url = distroArchiveUrl(context, os, version);
  const auto limit = downloadTimeLimit(context);
  const std::optional<ExpectedDigest> expected = fetchExpectedDigest(context, url, version, limit);

  // What a download cut short left is asked for no further when it came from elsewhere.
  std::uint64_t offset = 0;
  std::optional<PartialDownload> partial;
  if (target.cache) partial = target.cache->partial(target.longName);
  if (partial && partial->Source == url) {
    struct stat status {};
    if (::lstat(target.path.c_str(), &status) == 0 && S_ISREG(status.st_mode))
      offset = static_cast<std::uint64_t>(status.st_size);
  }

  http::HttpRequest request = artifactRequest(url, "Could not create request to: " + url);
  std::optional<http::HttpResult> sent;
  for (;;) {
    if (offset > 0) {
      request.setHeader("Range", fmt::format("bytes={}-", offset));
      request.setHeader("If-Range", partial->Validator);
    }
    sent = remote::SendRequestCustom(context, request, "Loading", limit);
    // Nothing is left to send past the kept part (it was whole, or the file shrank): all again.
    if (offset > 0 && sent->ok() && sent->response->status == 416) {
      offset = 0;
      request = artifactRequest(url, "Could not create request to: " + url);
      continue;
    }
    break;
  }
  http::HttpResult& result = *sent;
  const bool resuming = offset > 0 && result.ok() && result.response->status == 206;
  if (!result.ok() || (result.response->status != 200 && !resuming)) {
    std::string reason = result.ok() ? result.response->statusLine()
                                     : (result.error.empty() ? std::string("no answer") : result.error);
    throw platform::ProcessExit(
        1, fmt::format("Could not load distro '{}' from remote server: {}\n", version, reason));
  }
  http::HttpResponse& response = *result.response;
  std::int64_t whole = -1;
  if (resuming && !continuesAt(response, offset, whole)) {
    target.cache->forgetPartial(target.longName);
    terminal::Fatal(fmt::format("the repository's answer does not continue the download at byte {}", offset),
                    saveFailure);
  }
  if (!resuming) offset = 0;
  ArchiveFile archive(target.path, resuming);
  // The answer's validator lets a later download ask only for what this one does not get.
  std::string validator;
  if (target.cache) {
    validator = response.header("ETag").value_or(response.header("Last-Modified").value_or(""));
    validator = std::string(util::trimSpace(validator));
    // A weak ETag names no bytes: a range of it could be spliced from another version.
    if (validator.starts_with("W/")) validator.clear();
    if (validator.empty()) {
      target.cache->forgetPartialRecord(target.longName);
    } else {
      target.cache->keepPartial(target.longName, {url, validator});
    }
  }
  // Every download of the cache is recorded with its SHA-256; the repository's checksum may be another.
  std::unique_ptr<files::Digest> sha256;
  std::unique_ptr<files::Digest> checked;
  std::string digestError;
  if (target.cache || (expected && expected->algorithm == files::DigestAlgorithm::Sha256)) {
    sha256 = files::Digest::create(files::DigestAlgorithm::Sha256, digestError);
    if (!sha256) terminal::Fatal(digestError, "Could not verify distro:");
  }
  if (expected && expected->algorithm != files::DigestAlgorithm::Sha256) {
    checked = files::Digest::create(expected->algorithm, digestError);
    if (!checked) terminal::Fatal(digestError, "Could not verify distro:");
  }
  // The checksum covers the whole file: the kept part is hashed first.
  if (resuming) {
    std::string readError = hashPrefix(target.path, offset, {sha256.get(), checked.get()});
    if (!readError.empty()) {
      target.cache->forgetPartialRecord(target.longName);
      terminal::Fatal(readError, saveFailure);
    }
  }

  const std::int64_t length = declaredLength(response);
  std::int64_t total = length;
  if (resuming) total = whole >= 0 ? whole : (length >= 0 ? static_cast<std::int64_t>(offset) + length : -1);
  auto bar = createProgressBar(context, total);
  bar->setValue(static_cast<std::int64_t>(offset));

  std::uint64_t written = offset;
  if (onWritten && offset > 0) onWritten(offset);
  std::vector<BlockPipeline::Consumer> consumers{[&](const char* data, std::size_t size) {
    archive.write(data, size);
    written += size;
    if (onWritten && !archive.failed()) onWritten(written);
  }};
  for (files::Digest* digest : {sha256.get(), checked.get()}) {
    if (digest)
      consumers.emplace_back([digest](const char* data, std::size_t size) { digest->update(data, size); });
  }
  BlockPipeline blocks(std::move(consumers));
  std::int64_t received = 0;
  std::string readError;
  // A failed write ends the reading: the rest would go nowhere.
  while (!archive.failed()) {
    std::span<char> block = blocks.take();
    std::size_t count = response.body ? response.body->read(block.data(), block.size(), readError) : 0;
    if (count == 0) break;
    blocks.filled(count);
    received += static_cast<std::int64_t>(count);
    bar->setValue(static_cast<std::int64_t>(offset) + received);
  }
  response.body.reset();
  blocks.finish();
  const std::string actualSha256 = sha256 ? sha256->finish() : std::string{};
  const std::string actual = checked ? checked->finish() : actualSha256;
  if (archive.failed()) {
    bar->finish();
    if (target.cache) target.cache->forgetPartialRecord(target.longName);
    terminal::Fatal(archive.error(), saveFailure);
  }
  if (readError.empty() && length >= 0 && received != length) {
    readError = fmt::format("the body ended after {} of {} bytes", received, length);
  }
  if (total < 0 && readError.empty()) bar->setTotal(static_cast<std::int64_t>(offset) + received);
  bar->finish();
  // A body cut short is kept when it can be continued.
  if (!readError.empty()) archive.keepPartial(!validator.empty());
  terminal::Fatal(readError, saveFailure);
  archive.close();
  if (expected && actual != expected->hex) {
    if (target.cache) target.cache->forgetPartialRecord(target.longName);
    terminal::Fatal(fmt::format("the archive's {} digest is {}, the repository gives {}",
                                files::digestName(expected->algorithm), actual, expected->hex),
                    "Could not verify distro:");
  }
  archive.keep();
  return {archive.path(), actualSha256, url};
}

}  // namespace kovane::store
