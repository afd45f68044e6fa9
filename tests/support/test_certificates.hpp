#pragma once

#include <filesystem>
#include <string>

#include "support/temp_dir.hpp"

namespace kovane::testing {

// The names a server certificate gives: as certificates are made for a server
// on this machine by default, other shapes for the tests of the host check.
struct ServerNames {
  std::string commonName = "localhost";
  // The subjectAltName extension as OpenSSL's configuration writes it; empty for none.
  std::string alternativeNames = "DNS:localhost,IP:127.0.0.1,IP:::1";
};

// A certificate authority made for one test run, and a server certificate it
// signed, as PEM files in a folder of their own. Clients trust the authority
// through SSL_CERT_FILE / CURL_CA_BUNDLE.
class TestCertificates {
 public:
  explicit TestCertificates(const ServerNames& names = {});

  const std::filesystem::path& authorityFile() const { return authority_; }
  const std::filesystem::path& serverCertificateFile() const { return certificate_; }
  const std::filesystem::path& serverKeyFile() const { return key_; }
  // The server certificate in DER, as a TLS library hands it to a certificate check.
  const std::string& serverCertificateDer() const { return der_; }

 private:
  TempDir folder_;
  std::filesystem::path authority_, certificate_, key_;
  std::string der_;
};

}  // namespace kovane::testing
