#pragma once

// A git remote over smart HTTP on TLS, on 127.0.0.1: git's own http-backend
// behind a loopback HTTPS server whose certificate a test authority signed.
// Serves every repository below a root folder; can demand Basic credentials.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kovane::testing {

class TestCertificates;

class GitHttpServer {
 public:
  // Listens on a free port of 127.0.0.1 until destroyed; throws
  // std::runtime_error when it cannot. `port` 0 picks a free one.
  GitHttpServer(std::filesystem::path root, const TestCertificates& certificates, int port = 0);
  ~GitHttpServer();
  GitHttpServer(const GitHttpServer&) = delete;
  GitHttpServer& operator=(const GitHttpServer&) = delete;

  // "https://127.0.0.1:<port>/" followed by the repository's path below the root.
  std::string url(const std::string& repository) const;
  int port() const { return port_; }

  // Only these Basic credentials are served; other requests get 401 with a
  // Basic challenge.
  void requireAuth(const std::string& user, const std::string& password);

  // The request target (path and query) of every request, and its decoded
  // Basic credentials as "user:password" (empty without any).
  struct Seen {
    std::string target;
    std::string credentials;
  };
  std::vector<Seen> requests() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
  int port_ = 0;
};

}  // namespace kovane::testing
