#pragma once

#include <string>

#include "kovane/platform/environment.hpp"

namespace kovane::http {

// The certificates trusted for TLS, chosen the way the curl tool chooses them:
// CURL_CA_BUNDLE, else SSL_CERT_FILE (a bundle file), else SSL_CERT_DIR (a
// folder); both empty means the system's certificates. The HTTP client and the
// git client trust the same choice.
struct CertificateLocations {
  std::string file{};
  std::string folder{};

  bool isSystemDefault() const { return file.empty() && folder.empty(); }
};

CertificateLocations chooseCertificateLocations(const platform::Environment& environment);

}  // namespace kovane::http
