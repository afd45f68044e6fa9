/*
 * Reads the environment in a fixed order and stops at the first non-empty variable, so at most one
 * of the two fields is filled.
 */
#include "kovane/http/certificate_locations.hpp"

namespace kovane::http {

CertificateLocations chooseCertificateLocations(const platform::Environment& environment) {
  for (const char* variable : {"CURL_CA_BUNDLE", "SSL_CERT_FILE"}) {
    std::string file = environment.value(variable);
    if (!file.empty()) return CertificateLocations{.file = file};
  }
  return CertificateLocations{.folder = environment.value("SSL_CERT_DIR")};
}

}  // namespace kovane::http
