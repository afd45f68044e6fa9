// The library's TLS server is declared only with OpenSSL support, with which
// Debian builds it.
#define CPPHTTPLIB_OPENSSL_SUPPORT
#include "fakes/artifact_server.hpp"

#include <httplib.h>
#include <openssl/evp.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

#include "fakes/fake_distribution.hpp"
#include "fakes/loopback_http.hpp"
#include "support/test_certificates.hpp"

namespace kovane::testing {
namespace {

// Digest of the bytes in lower-case hex, two characters per byte with the high half first: a byte
// 0xAF gives "af". SHA-256 therefore gives 64 characters and SHA-1 gives 40.
std::string hexDigest(const std::string& bytes, const EVP_MD* algorithm) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &size, algorithm, nullptr) != 1)
    throw std::runtime_error("cannot compute a digest");
  static constexpr char hex[] = "0123456789abcdef";
  std::string text;
  for (unsigned int i = 0; i < size; ++i) {
    text += hex[digest[i] >> 4];
    text += hex[digest[i] & 15];
  }
  return text;
}

// Changes only the ASCII letters A to Z, so the result doesn't depend on the locale.
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return text;
}

}  // namespace

// Everything the handler threads share with the test's thread. The mutex guards the settings,
// archives and recorded requests. The two atomics are apart from it because the content providers
// use them after handle() has returned and released the lock.
struct ArtifactServer::State {
  struct Archive {
    // Shared, so a download under way keeps its bytes even when addArchive replaces the entry.
    std::shared_ptr<const std::string> bytes;
    Checksum checksum = Checksum::Sha256;
    ArchiveFault fault = ArchiveFault::None;
    std::string redirect;
    std::string fileName;
    // The checksum file's digest, computed once, as a repository stores it
    // beside the archive: hashing a large archive on every request would
    // make each download wait for it.
    std::string digest;
    // Empty until the first request for the archive computes it, or until setETag puts a value
    // here.
    std::string etag;
  };

  // Must stay declared before the server, whose initialiser reads the certificate and key files
  // that this member provides.
  TestCertificates certificates;
  httplib::SSLServer server{certificates.serverCertificateFile().c_str(),
                            certificates.serverKeyFile().c_str()};
  std::thread thread;
  mutable std::mutex mutex;
  std::vector<std::string> versions;
  // While set, it is sent in place of the list built from `versions`; setVersions clears it, so
  // the later of the two setters decides.
  std::optional<Reply> versionsReply;
  std::map<std::string, Archive> archives;  // by path
  std::size_t tricklePiece = 512;
  std::chrono::milliseconds tricklePause{100};
  std::vector<RecordedRequest> requests;
  // Counted from the start of the archive, not of the response: with 1000 here, a download resumed
  // at 400 gets 600 bytes before it stalls.
  std::size_t stallAt = 0;
  bool ranges = true;
  std::uint64_t linkRate = 0;  // bytes per second; 0: as fast as loopback goes
  std::atomic<std::uint64_t> bytesSent{0};
  std::atomic<bool> stopping{false};

  // Writes and counts what went out.
  bool send(httplib::DataSink& sink, const char* data, std::size_t size) {
    if (!sink.write(data, size)) return false;
    bytesSent += size;
    return true;
  }

  // Answers one GET request: the version list first, then checksum files, then archives. The
  // request is recorded before any of these, so one that ends in 404 or 416 is listed too.
  void handle(const httplib::Request& in, httplib::Response& out) {
    RecordedRequest request;
    request.method = in.method;
    request.path = in.path;
    for (const auto& [name, value] : in.params) request.query.emplace(name, value);
    // Lower-case names in sorted order make the record independent of how the client spells and
    // orders its headers.
    for (const auto& [name, value] : in.headers) request.headers.emplace_back(lower(name), value);
    std::sort(request.headers.begin(), request.headers.end());
    // Held until the handler returns, which also covers the digest and ETag filled in on first
    // use. The library calls the content providers later, without this lock, so they work on
    // values copied here.
    std::unique_lock lock(mutex);
    requests.push_back(request);

    if (in.path == "/api/search/versions") {
      if (versionsReply) {
        out.status = versionsReply->status;
        if (versionsReply->chunked) {
          sendChunked(out, std::make_shared<std::string>(versionsReply->body), versionsReply->contentType);
        } else {
          out.set_content(versionsReply->body, versionsReply->contentType);
        }
        return;
      }
      nlohmann::json results = nlohmann::json::array();
      for (const std::string& version : versions)
        results.push_back({{"version", version}, {"integration", false}});
      out.set_content(nlohmann::json{{"results", results}}.dump(), "application/json");
      return;
    }
    // Checksum files are looked up before the archive's faults and redirect are considered, so an
    // archive set to NotFound or redirected still has its checksum file.
    for (const auto& [suffix, kind, algorithm] : {std::tuple{".sha256", Checksum::Sha256, EVP_sha256()},
                                                  std::tuple{".sha1", Checksum::Sha1, EVP_sha1()}}) {
      if (!in.path.ends_with(suffix)) continue;
      auto found = archives.find(in.path.substr(0, in.path.size() - std::string_view(suffix).size()));
      // An archive offers just its own kind of checksum. Asking for the other leaves the loop and
      // ends in the 404 below, since no archive is stored under a path with that suffix.
      if (found == archives.end() || found->second.checksum != kind) break;
      if (found->second.digest.empty()) found->second.digest = hexDigest(*found->second.bytes, algorithm);
      std::string digest = found->second.digest;
      // Reversing keeps the length and the hex characters, so the file still looks well formed but
      // no longer matches the archive.
      if (found->second.fault == ArchiveFault::WrongChecksum) std::reverse(digest.begin(), digest.end());
      out.set_content(digest + "  " + found->second.fileName + "\n", "text/plain");
      return;
    }
    auto found = archives.find(in.path);
    if (found == archives.end() || found->second.fault == ArchiveFault::NotFound) {
      out.status = 404;
      out.set_content("Not Found", "text/plain");
      return;
    }
    if (!found->second.redirect.empty()) {
      out.status = 302;
      out.set_header("Location", found->second.redirect);
      return;
    }
    auto bytes = found->second.bytes;
    // Derived from the content, so an archive replaced by different bytes gets a different ETag,
    // as addArchive empties this field.
    if (found->second.etag.empty()) found->second.etag = "\"" + hexDigest(*bytes, EVP_sha1()) + "\"";
    const std::string etag = found->second.etag;
    out.set_header("ETag", etag);
    out.set_header("Accept-Ranges", ranges ? "bytes" : "none");
    // Ranges are answered here, If-Range included, rather than by the library.
    const_cast<httplib::Request&>(in).ranges.clear();
    std::size_t start = 0;
    const std::string range = in.get_header_value("Range");
    // Only the open-ended form "bytes=N-" is honoured. Other forms, or an If-Range that names
    // another ETag, get the whole archive from byte 0 with the ordinary status, so a client can't
    // join parts of two different archives.
    if (ranges && range.starts_with("bytes=") && range.ends_with("-") &&
        (!in.has_header("If-Range") || in.get_header_value("If-Range") == etag)) {
      // Drops the six characters of "bytes=" and the final "-": "bytes=400-" is 10 long, so 3
      // characters from position 6 give 400.
      start = std::stoul(range.substr(6, range.size() - 7));
      // A start equal to the size is refused as well, as no byte is left to send: for 1000 bytes,
      // 999 is the last valid start.
      if (start >= bytes->size()) {
        out.status = 416;
        out.set_header("Content-Range", "bytes */" + std::to_string(bytes->size()));
        return;
      }
      out.status = 206;
      // The end is inclusive: resuming 1000 bytes at 400 gives "bytes 400-999/1000", with a length
      // of 600.
      out.set_header("Content-Range", "bytes " + std::to_string(start) + "-" +
                                          std::to_string(bytes->size() - 1) + "/" +
                                          std::to_string(bytes->size()));
    }
    const std::size_t length = bytes->size() - start;
    // None and WrongChecksum both reach the default branch and send the archive intact; NotFound
    // has already been answered above.
    switch (found->second.fault) {
      case ArchiveFault::CutShort:
        out.set_content_provider(
            length, "application/zip",
            [this, bytes, start, length](std::size_t, std::size_t, httplib::DataSink& sink) {
              send(sink, bytes->data() + start, length / 2);
              return false;  // closes the connection before the announced end
            });
        return;
      case ArchiveFault::Trickle: {
        std::size_t piece = tricklePiece;
        auto pause = tricklePause;
        out.set_content_provider(
            length, "application/zip",
            [this, bytes, start, piece, pause](std::size_t offset, std::size_t, httplib::DataSink& sink) {
              // The pause comes before each piece, the first included. With the initial 512 bytes
              // and 100 ms, about 5 kB go out per second.
              std::this_thread::sleep_for(pause);
              return send(sink, bytes->data() + start + offset,
                          std::min(piece, bytes->size() - start - offset));
            });
        return;
      }
      case ArchiveFault::Stall: {
        const std::size_t stall = stallAt;
        out.set_content_provider(
            length, "application/zip",
            [this, bytes, start, stall](std::size_t offset, std::size_t, httplib::DataSink& sink) {
              if (start + offset < stall)
                return send(sink, bytes->data() + start + offset, stall - start - offset);
              // Nothing more: the client is killed or gives up, or the server stops.
              for (int i = 0; i < 3000 && !stopping && sink.is_writable(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
              return false;
            });
        return;
      }
      default: {
        // Over a link of `rate` bytes a second: each block goes when the link has carried the ones before.
        const std::uint64_t rate = linkRate;
        // Shared because the provider is called once per block and must remember when the first
        // call came; the clock starts then, not when the request is handled.
        auto began = std::make_shared<std::optional<std::chrono::steady_clock::time_point>>();
        out.set_content_provider(
            length, "application/zip",
            [this, bytes, start, rate, began](std::size_t offset, std::size_t wanted,
                                              httplib::DataSink& sink) {
              constexpr std::size_t block = 1 << 20;
              // A limited link uses blocks of 64 KiB instead of 1 MiB, for a steadier flow.
              // `wanted` keeps the last block within the response.
              const std::size_t size = std::min(wanted, rate == 0 ? block : block / 16);
              if (rate != 0) {
                if (!*began) *began = std::chrono::steady_clock::now();
                // Due times count from the first block, so delays don't add up: at 1048576 bytes a
                // second, the block at offset 65536 goes 62.5 ms after the start.
                std::this_thread::sleep_until(**began + std::chrono::microseconds(offset * 1000000 / rate));
              }
              return send(sink, bytes->data() + start + offset, size);
            });
        return;
      }
    }
  }
};

ArtifactServer::ArtifactServer(int port) : state_(std::make_shared<State>()) {
  if (!state_->server.is_valid()) throw std::runtime_error("cannot set up the TLS server");
  // Takes a plain pointer because the state owns the server, which stores this handler: a shared
  // pointer would form a cycle and the state would never be freed.
  state_->server.Get(R"(.*)", [state = state_.get()](const httplib::Request& in, httplib::Response& out) {
    state->handle(in, out);
  });
  // Bound before the background thread starts, so url() has its port once the constructor returns.
  port_ = bindToLoopback(state_->server, port);
  state_->thread = serveInBackground(state_->server);
}

ArtifactServer::~ArtifactServer() {
  // Set before the join, or a stalled download could hold it up until its own wait runs out.
  state_->stopping = true;
  state_->server.stop();
  if (state_->thread.joinable()) state_->thread.join();
}

std::string ArtifactServer::url() const { return "https://127.0.0.1:" + std::to_string(port_); }

const std::filesystem::path& ArtifactServer::caFile() const { return state_->certificates.authorityFile(); }

void ArtifactServer::setVersions(std::vector<std::string> versions) {
  std::lock_guard lock(state_->mutex);
  state_->versions = std::move(versions);
  state_->versionsReply.reset();
}

void ArtifactServer::setVersionsReply(Reply reply) {
  std::lock_guard lock(state_->mutex);
  state_->versionsReply = std::move(reply);
}

// The key of the archive map and the path a client asks for: "linux" and "7.0.0" give a file name
// of kovane-zolt-linux-sdk-7.0.0.zip.
std::string ArtifactServer::archivePath(const std::string& os, const std::string& version) {
  return "/public/com/kovane/zolt/kovane-zolt-" + os + "-sdk/" + version + "/kovane-zolt-" + os + "-sdk-" +
         version + ".zip";
}

void ArtifactServer::addArchive(const std::string& os, const std::string& version, std::string bytes,
                                Checksum checksum) {
  std::lock_guard lock(state_->mutex);
  // Replaces the whole entry, so adding an archive again clears its fault, redirect, digest and
  // ETag. Set those after this call.
  state_->archives[archivePath(os, version)] = {std::make_shared<const std::string>(std::move(bytes)),
                                                checksum,
                                                ArchiveFault::None,
                                                {},
                                                "kovane-zolt-" + os + "-sdk-" + version + ".zip",
                                                {},
                                                {}};
}

void ArtifactServer::addDistribution(const std::string& os, const std::string& version, Checksum checksum) {
  addArchive(os, version, fakeDistributionArchive(os, version), checksum);
}

void ArtifactServer::setFault(const std::string& os, const std::string& version, ArchiveFault fault) {
  std::lock_guard lock(state_->mutex);
  auto found = state_->archives.find(archivePath(os, version));
  if (found == state_->archives.end()) throw std::invalid_argument("no archive for " + os + " " + version);
  found->second.fault = fault;
}

void ArtifactServer::setRedirect(const std::string& os, const std::string& version, std::string location) {
  std::lock_guard lock(state_->mutex);
  auto found = state_->archives.find(archivePath(os, version));
  if (found == state_->archives.end()) throw std::logic_error("no such archive: " + archivePath(os, version));
  found->second.redirect = std::move(location);
}

// Applies to requests handled from now on; a download under way keeps the piece and pause it began
// with.
void ArtifactServer::setTrickle(std::size_t piece, std::chrono::milliseconds pause) {
  std::lock_guard lock(state_->mutex);
  state_->tricklePiece = piece;
  state_->tricklePause = pause;
}

void ArtifactServer::setLinkRate(std::uint64_t bytesPerSecond) {
  std::lock_guard lock(state_->mutex);
  state_->linkRate = bytesPerSecond;
}

void ArtifactServer::setStall(std::size_t bytes) {
  std::lock_guard lock(state_->mutex);
  state_->stallAt = bytes;
}

void ArtifactServer::setRanges(bool supported) {
  std::lock_guard lock(state_->mutex);
  state_->ranges = supported;
}

void ArtifactServer::setETag(const std::string& os, const std::string& version, std::string etag) {
  std::lock_guard lock(state_->mutex);
  auto found = state_->archives.find(archivePath(os, version));
  if (found == state_->archives.end()) throw std::logic_error("no such archive: " + archivePath(os, version));
  found->second.etag = std::move(etag);
}

// Counts archive bodies only, added up over all downloads, resumed ones included; version lists,
// checksum files and error replies don't pass through send().
std::uint64_t ArtifactServer::archiveBytesSent() const { return state_->bytesSent; }

std::vector<RecordedRequest> ArtifactServer::requests() const {
  std::lock_guard lock(state_->mutex);
  return state_->requests;
}

// Takes no lock itself, since requests() does and the mutex isn't recursive. The loop runs over
// that call's copy, so moving out of it leaves the record intact.
std::vector<RecordedRequest> ArtifactServer::requestsTo(const std::string& path) const {
  std::vector<RecordedRequest> matching;
  for (auto& request : requests()) {
    if (request.path == path) matching.push_back(std::move(request));
  }
  return matching;
}

}  // namespace kovane::testing
