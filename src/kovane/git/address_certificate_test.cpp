/*
 * Runs the address check on generated certificates and compares verdicts and reasons. One test
 * goes through the combinations of host, certificate and library verdict, one feeds it damaged
 * encodings, and one covers the recognition of addresses alone.
 */
#include "kovane/git/address_certificate.hpp"

#include <gtest/gtest.h>

#include "support/test_certificates.hpp"

namespace kovane::git {
namespace {

using Verdict = CertificateVerdict;

TEST(AddressCertificate, AnAddressCountsOnlyAsAnAddressEntry) {
  testing::TestCertificates realShaped;
  testing::TestCertificates spelledAsName({.commonName = "127.0.0.1", .alternativeNames = "DNS:127.0.0.1"});
  testing::TestCertificates withoutAlternatives({.commonName = "127.0.0.1", .alternativeNames = ""});
  // Has an authority of its own, which trusted does not contain.
  testing::TestCertificates stranger;
  const http::CertificateLocations trusted{.file = realShaped.authorityFile().string()};
  struct Case {
    const char* what;
    // A reference, so the certificates above must outlive the table.
    const testing::TestCertificates& certificates;
    std::string host;
    bool validForLibrary;
    Verdict verdict;
  };
  const Case cases[] = {
      {"the address entry, where the library compared names", realShaped, "127.0.0.1", false,
       Verdict::Accept},
      {"the IPv6 entry", realShaped, "::1", false, Verdict::Accept},
      {"an address the certificate does not hold", realShaped, "127.0.0.2", false, Verdict::AsTheLibrarySays},
      {"a host name is the library's to judge", realShaped, "localhost", true, Verdict::AsTheLibrarySays},
      {"the address spelled as a DNS entry", spelledAsName, "127.0.0.1", true, Verdict::Refuse},
      {"no subjectAltName: the common name counts", withoutAlternatives, "127.0.0.1", true,
       Verdict::AsTheLibrarySays},
      {"signed by an authority not trusted", stranger, "127.0.0.1", false, Verdict::AsTheLibrarySays},
  };
  // Each certificate is checked against its own authority, except the stranger's, which is checked
  // against realShaped's and so finds no trusted issuer.
  for (const Case& c : cases) {
    std::string reason;
    EXPECT_EQ(
        checkAddressCertificate(c.certificates.serverCertificateDer(), c.host, c.validForLibrary,
                                c.certificates.authorityFile() == stranger.authorityFile()
                                    ? trusted
                                    : http::CertificateLocations{.file = c.certificates.authorityFile()},
                                reason),
        c.verdict)
        << c.what;
    // A reason belongs to a refusal only; the other two verdicts must leave it empty.
    EXPECT_EQ(reason.empty(), c.verdict != Verdict::Refuse) << c.what << ": " << reason;
  }
}

TEST(AddressCertificate, ACertificateThatDoesNotParseWholeIsRefused) {
  testing::TestCertificates certificates;
  const std::string der = certificates.serverCertificateDer();
  const http::CertificateLocations trusted{.file = certificates.authorityFile().string()};
  // The input with trailing text starts with a whole certificate, so it parses, and only the
  // comparison of the end position refuses it. The library's verdict is true throughout, which
  // shows that it cannot rescue a bad encoding.
  for (const std::string& hostile :
       {std::string(), std::string("\x30\x82\xff\xff", 4), der.substr(0, der.size() / 2), der + "trailing",
        std::string(der.size(), '\0')}) {
    std::string reason;
    EXPECT_EQ(checkAddressCertificate(hostile, "127.0.0.1", true, trusted, reason), Verdict::Refuse)
        << hostile.size();
    EXPECT_NE(reason, "");
  }
}

TEST(AddressCertificate, TellsAddressesFromNames) {
  for (const char* address : {"127.0.0.1", "::1", "fe80::1", "10.1.2.3"}) EXPECT_TRUE(isIpAddress(address));
  // Brackets belong to URLs and not to the address, and an IPv4 address needs all four parts, so
  // "[::1]" and "1.2.3" count as names.
  for (const char* name : {"localhost", "127.0.0.1.example", "[::1]", "1.2.3", ""})
    EXPECT_FALSE(isIpAddress(name));
}

}  // namespace
}  // namespace kovane::git
