#pragma once

#include <filesystem>

#include "support/temp_dir.hpp"

namespace kovane::testing {

// A certificate authority made for one test run, and a server certificate it
// signed for 127.0.0.1, ::1 and localhost, as PEM files in a folder of their
// own (127.0.0.1 is also a DNS name there, for TLS libraries that match no
// IP addresses). Clients trust the authority through SSL_CERT_FILE / CURL_CA_BUNDLE.
class TestCertificates {
 public:
  TestCertificates();

  const std::filesystem::path& authorityFile() const { return authority_; }
  const std::filesystem::path& serverCertificateFile() const { return certificate_; }
  const std::filesystem::path& serverKeyFile() const { return key_; }

 private:
  TempDir folder_;
  std::filesystem::path authority_, certificate_, key_;
};

}  // namespace kovane::testing
