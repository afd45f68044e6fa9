#pragma once

// git's own http-backend behind Debian's nginx and fcgiwrap, as git servers
// are set up: smart HTTP on loopback over plain HTTP and over TLS, Basic
// credentials asked for by nginx's auth_basic (a 401 with a body and a
// Content-Length), the connection kept open between requests or closed after
// each. The processes are started by the test and ended with the object.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "support/temp_dir.hpp"

namespace kovane::testing {

class BackgroundProcess;
class TestCertificates;

struct NginxGitOptions {
  // Basic credentials nginx demands on every request; none when unset.
  std::optional<std::string> user{};
  std::optional<std::string> password{};
  // Keep-alive, as nginx answers by default; off, each answer says
  // "Connection: close" and the connection ends with it.
  bool keepAlive = true;
};

class NginxGitServer {
 public:
  // Serves every repository below `root`; throws std::runtime_error when
  // nginx or fcgiwrap cannot be started.
  NginxGitServer(std::filesystem::path root, const TestCertificates& certificates,
                 NginxGitOptions options = {});
  ~NginxGitServer();
  NginxGitServer(const NginxGitServer&) = delete;
  NginxGitServer& operator=(const NginxGitServer&) = delete;

  // "https://<host>:<port>/<repository>", and the same over plain HTTP.
  std::string httpsUrl(const std::string& repository, const std::string& host = "127.0.0.1") const;
  std::string httpUrl(const std::string& repository, const std::string& host = "127.0.0.1") const;
  int httpsPort() const { return httpsPort_; }
  int httpPort() const { return httpPort_; }

  // One line per request: "<status> <user or -> <method> <target>".
  std::string accessLog() const;

 private:
  TempDir folder_;
  std::unique_ptr<BackgroundProcess> fcgiwrap_;
  std::unique_ptr<BackgroundProcess> nginx_;
  int httpsPort_ = 0;
  int httpPort_ = 0;
};

}  // namespace kovane::testing
