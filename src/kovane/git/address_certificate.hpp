#pragma once

#include <string>
#include <string_view>

#include "kovane/http/certificate_locations.hpp"

namespace kovane::git {

// libgit2 1.5 built with mbedTLS, as Debian builds it, matches the server's
// name against the certificate's DNS entries and common name only. A
// certificate made for an IP address, which holds it as an IP address entry of
// its subjectAltName, is refused, while one that spells the address as a DNS
// entry is accepted: the opposite of what git, curl and browsers do. For a
// host that is an IP address, this check decides instead, with OpenSSL as they
// use it: the certificate must hold the address as an IP address entry (or,
// holding no subjectAltName, name it as its common name); one that libgit2
// refused is verified again against the trusted certificates.

enum class CertificateVerdict { Accept, Refuse, AsTheLibrarySays };

// Whether `host` is an IPv4 or IPv6 address (without brackets).
bool isIpAddress(std::string_view host);

// The verdict on the server certificate `der` for `host`, which libgit2 found
// valid or not. `reason` says why a certificate is refused.
CertificateVerdict checkAddressCertificate(std::string_view der, const std::string& host,
                                           bool validForLibrary, const http::CertificateLocations& trusted,
                                           std::string& reason);

}  // namespace kovane::git
