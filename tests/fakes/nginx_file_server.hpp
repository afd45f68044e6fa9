#pragma once

// Debian's nginx serving the files of a folder as static files over TLS on
// loopback, as an artifact repository's front end does: its own ETag and
// Last-Modified, byte ranges with If-Range, and an access log that counts the
// body bytes of every answer. Started by the test and ended with the object.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"

namespace kovane::testing {

class BackgroundProcess;
class TestCertificates;

struct NginxFileOptions {
  // Off: every request gets the whole file with 200 (max_ranges 0).
  bool ranges = true;
  // Bytes per second for each answer (limit_rate); 0: no limit.
  std::uint64_t rate = 0;
  // The port to listen on (a server's that came before, so that the URLs stay the same); 0: a free one.
  int port = 0;
};

class NginxFileServer {
 public:
  // Serves the files below `root`; a file named `versions` in a folder is
  // served as JSON. Throws std::runtime_error when nginx cannot be started.
  NginxFileServer(std::filesystem::path root, const TestCertificates& certificates,
                  NginxFileOptions options = {});
  ~NginxFileServer();
  NginxFileServer(const NginxFileServer&) = delete;
  NginxFileServer& operator=(const NginxFileServer&) = delete;

  // "https://127.0.0.1:<port>".
  std::string url() const;
  int port() const { return port_; }

  struct Served {
    int status = 0;
    std::string path;
    std::uint64_t bodyBytes = 0;
    std::string range;  // the request's Range header, "-" when none
  };
  // Every answer so far, in order.
  std::vector<Served> served() const;

 private:
  TempDir folder_;
  std::unique_ptr<BackgroundProcess> nginx_;
  int port_ = 0;
};

}  // namespace kovane::testing
