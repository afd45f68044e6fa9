#pragma once

// A substitute for the artifact repository, speaking HTTPS on 127.0.0.1 with a
// certificate of a CA made for the run (support/test_certificates.hpp): the tool trusts it
// through CURL_CA_BUNDLE=caFile(). It answers the version search from the list
// it is given, serves the archives it is given at the repository's paths, with
// checksum files beside them, and fails on demand.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fakes/management_server.hpp"

namespace kovane::testing {

enum class Checksum { Sha256, Sha1, None };

enum class ArchiveFault {
  None,
  NotFound,       // 404 for the archive
  CutShort,       // the whole length announced, half the body sent, the connection closed
  Trickle,        // the body in small pieces with pauses (see setTrickle)
  WrongChecksum,  // the checksum file names another digest
  Stall,          // the body up to the byte set by setStall, then nothing more until the client goes
};

class ArtifactServer {
 public:
  // Listens on 127.0.0.1 at `port` (0: a free port) until destroyed. Throws
  // std::runtime_error when the port cannot be bound.
  explicit ArtifactServer(int port = 0);
  ~ArtifactServer();
  ArtifactServer(const ArtifactServer&) = delete;
  ArtifactServer& operator=(const ArtifactServer&) = delete;

  int port() const { return port_; }
  // "https://127.0.0.1:<port>", for KOVANE_CLI_ARTIFACTS_URL.
  std::string url() const;
  // The CA certificate, for CURL_CA_BUNDLE.
  const std::filesystem::path& caFile() const;

  // The version search answers these texts, in this order, for every flavour.
  void setVersions(std::vector<std::string> versions);
  // The version search answers this instead (a status, a broken body).
  void setVersionsReply(Reply reply);

  // Serves `bytes` as the archive of the flavour and version, with the chosen
  // checksum file beside it; replaces an archive served there before.
  void addArchive(const std::string& os, const std::string& version, std::string bytes,
                  Checksum checksum = Checksum::Sha256);
  // The small fake distribution of fakes/fake_distribution.hpp.
  void addDistribution(const std::string& os, const std::string& version,
                       Checksum checksum = Checksum::Sha256);
  void setFault(const std::string& os, const std::string& version, ArchiveFault fault);
  // Answers the archive's address with a redirect to `location` (empty: none).
  void setRedirect(const std::string& os, const std::string& version, std::string location);
  // For ArchiveFault::Trickle: `piece` bytes, then a pause of `pause`.
  void setTrickle(std::size_t piece, std::chrono::milliseconds pause);

  // Archives without a fault are sent at `bytesPerSecond` on average, as over a
  // link of that speed (0, the default: as fast as loopback carries them).
  void setLinkRate(std::uint64_t bytesPerSecond);

  // For ArchiveFault::Stall: the bytes of the archive sent before the body stalls.
  void setStall(std::size_t bytes);
  // Answers a request for a range ("Range: bytes=N-", with an If-Range that
  // matches the archive's ETag) with 206 and the rest, as by default; off,
  // every request gets the whole archive with 200.
  void setRanges(bool supported);
  // The ETag the archive is served with (by default one made from its digest).
  void setETag(const std::string& os, const std::string& version, std::string etag);
  // The bytes of archive bodies sent so far, all archives together.
  std::uint64_t archiveBytesSent() const;

  // The repository path of the archive (its checksum files add ".sha256", ".sha1").
  static std::string archivePath(const std::string& os, const std::string& version);

  // Every request received, in order.
  std::vector<RecordedRequest> requests() const;
  std::vector<RecordedRequest> requestsTo(const std::string& path) const;

 private:
  struct State;
  std::shared_ptr<State> state_;
  int port_ = 0;
};

}  // namespace kovane::testing
