// kovane-git-https-server: the tests' git remote over smart HTTP on TLS,
// started by hand (or by a benchmark) to clone from a local folder of bare
// repositories through HTTPS with a certificate authority made at start.

#include <cstdio>
#include <exception>
#include <string>

#include "fakes/git_http_server.hpp"
#include "support/stop_signals.hpp"
#include "support/test_certificates.hpp"

namespace {

void usage() {
  std::fprintf(stderr,
               "usage: kovane-git-https-server --root FOLDER [--port N] [--user NAME --password SECRET]\n"
               "Serves the bare repositories below FOLDER over smart HTTP on TLS at 127.0.0.1\n"
               "(default: a free port). Prints the base URL and the certificate authority's file,\n"
               "which clients trust through SSL_CERT_FILE; the file is removed on exit.\n");
}

}  // namespace

int main(int argc, char** argv) {
  std::string root, user, password;
  int port = 0;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (i + 1 < argc && (arg == "--root" || arg == "--port" || arg == "--user" || arg == "--password")) {
      std::string value = argv[++i];
      if (arg == "--root") root = value;
      if (arg == "--port") port = std::stoi(value);
      if (arg == "--user") user = value;
      if (arg == "--password") password = value;
    } else {
      usage();
      return arg == "--help" || arg == "-h" ? 0 : 2;
    }
  }
  if (root.empty()) {
    usage();
    return 2;
  }

  // Wait for Ctrl+C or a termination request on this thread; the servers run on their own.
  kovane::testing::StopSignals stop;

  try {
    kovane::testing::TestCertificates certificates;
    kovane::testing::GitHttpServer server(root, certificates, port);
    if (!user.empty() || !password.empty()) server.requireAuth(user, password);
    std::printf("Repositories below %s on %s\n", root.c_str(), server.url("").c_str());
    std::printf("SSL_CERT_FILE=%s\n", certificates.authorityFile().c_str());
    stop.wait();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "kovane-git-https-server: %s\n", error.what());
    return 1;
  }
  return 0;
}
