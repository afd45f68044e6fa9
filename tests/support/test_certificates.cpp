/*
 * Makes a throwaway certificate chain in memory with OpenSSL and writes it out as PEM. The
 * constructor first creates a self-signed authority, then signs a server certificate with the
 * authority's key, and keeps that certificate in DER as well. OpenSSL objects and open files are
 * held by owning pointers, so a failed check can throw halfway without leaking them.
 */
#include "support/test_certificates.hpp"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

namespace kovane::testing {
namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Certificate = std::unique_ptr<X509, decltype(&X509_free)>;
using File = std::unique_ptr<std::FILE, decltype(&std::fclose)>;

void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test certificates: ") + what + " failed");
}

// A fresh P-256 key on each call, so authority and server never share one.
Key makeKey() {
  Key key(EVP_EC_gen("P-256"), EVP_PKEY_free);
  check(key != nullptr, "EVP_EC_gen");
  return key;
}

void addExtension(X509* certificate, X509* issuer, int id, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  // The context tells OpenSSL which certificates a value such as "hash" is computed from.
  X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
  std::unique_ptr<X509_EXTENSION, decltype(&X509_EXTENSION_free)> extension(
      X509V3_EXT_conf_nid(nullptr, &context, id, value), X509_EXTENSION_free);
  // X509_add_ext stores a copy, so the extension made here is still freed on return; -1 appends
  // it.
  check(extension != nullptr && X509_add_ext(certificate, extension.get(), -1) == 1, "X509_add_ext");
}

// Signed by `issuerKey` under `issuer`'s name, or by its own key when `issuer` is null.
Certificate makeCertificate(EVP_PKEY* key, const char* commonName, long serial, X509* issuer,
                            EVP_PKEY* issuerKey, const std::string& alternativeNames = {}) {
  Certificate certificate(X509_new(), X509_free);
  check(certificate != nullptr, "X509_new");
  X509* self = certificate.get();
  // Versions count from zero: 2 means X.509 v3, the version that allows extensions.
  X509_set_version(self, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(self), serial);
  // Valid from one hour ago, which tolerates small clock differences, until seven days from now.
  X509_gmtime_adj(X509_getm_notBefore(self), -3600);
  X509_gmtime_adj(X509_getm_notAfter(self), 7 * 24 * 3600);
  X509_set_pubkey(self, key);
  X509_NAME* name = X509_get_subject_name(self);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1,
                             -1, 0);
  X509* signer = issuer != nullptr ? issuer : self;
  // The subject must be filled in before this: a self-signed certificate copies its own name as
  // issuer.
  X509_set_issuer_name(self, X509_get_subject_name(signer));
  if (issuer == nullptr) {
    addExtension(self, signer, NID_basic_constraints, "critical,CA:TRUE");
    addExtension(self, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    addExtension(self, signer, NID_basic_constraints, "critical,CA:FALSE");
    addExtension(self, signer, NID_ext_key_usage, "serverAuth");
    if (!alternativeNames.empty()) addExtension(self, signer, NID_subject_alt_name, alternativeNames.c_str());
  }
  // Hashes the certificate's public key, so X509_set_pubkey has to come earlier.
  addExtension(self, signer, NID_subject_key_identifier, "hash");
  // Signing comes last because the signature covers all fields and extensions set above. X509_sign
  // returns the signature's length, hence the test for more than 0.
  check(X509_sign(self, issuerKey != nullptr ? issuerKey : key, EVP_sha256()) > 0, "X509_sign");
  return certificate;
}

File openForWriting(const std::filesystem::path& path) {
  File file(std::fopen(path.c_str(), "w"), std::fclose);
  check(file != nullptr, "fopen");
  return file;
}

}  // namespace

TestCertificates::TestCertificates(const ServerNames& names)
    : authority_(folder_.path() / "authority.pem"),
      certificate_(folder_.path() / "server.pem"),
      key_(folder_.path() / "server-key.pem") {
  Key authorityKey = makeKey();
  Certificate authority = makeCertificate(authorityKey.get(), "Kovane Test Authority", 1, nullptr, nullptr);
  Key serverKey = makeKey();
  Certificate server = makeCertificate(serverKey.get(), names.commonName.c_str(), 2, authority.get(),
                                       authorityKey.get(), names.alternativeNames);
  unsigned char* der = nullptr;
  // With der null, i2d_X509 allocates the buffer itself, which must be released with OPENSSL_free.
  int length = i2d_X509(server.get(), &der);
  check(length > 0, "i2d_X509");
  der_.assign(reinterpret_cast<const char*>(der), static_cast<std::size_t>(length));
  OPENSSL_free(der);

  // The temporary File closes at the end of its statement, so the PEM text is flushed before a
  // test reads it.
  check(PEM_write_X509(openForWriting(authority_).get(), authority.get()) == 1, "PEM_write_X509");
  check(PEM_write_X509(openForWriting(certificate_).get(), server.get()) == 1, "PEM_write_X509");
  check(PEM_write_PrivateKey(openForWriting(key_).get(), serverKey.get(), nullptr, nullptr, 0, nullptr,
                             nullptr) == 1,
        "PEM_write_PrivateKey");
}

}  // namespace kovane::testing
