/*
 * Decides whether a server certificate is good for a host given as an IP address, using libcrypto
 * loaded at run time. Host names are handed straight back to the calling library's own verdict.
 * For an address the certificate is parsed, and what follows depends on that verdict: a refused
 * certificate goes through a full verification, an accepted one has only its address entry
 * checked. Each refusal fills in the reason.
 */
#include "kovane/git/address_certificate.hpp"

#include <arpa/inet.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <memory>

#include "kovane/library_names.hpp"
#include "kovane/platform/shared_library.hpp"

namespace kovane::git {
namespace {

// The few libcrypto functions of the check, opened at the first certificate for an IP address.
struct X509Library {
  platform::SharedLibrary library{config::cryptoLibrary};
  // The pointer types come from the OpenSSL headers, so calls through them are checked like direct
  // calls.
  decltype(&d2i_X509) parse = nullptr;
  decltype(&X509_free) free = nullptr;
  decltype(&X509_get_ext_by_NID) extensionByNid = nullptr;
  decltype(&X509_check_ip_asc) checkIp = nullptr;
  decltype(&X509_STORE_new) storeNew = nullptr;
  decltype(&X509_STORE_free) storeFree = nullptr;
  decltype(&X509_STORE_load_file) storeLoadFile = nullptr;
  decltype(&X509_STORE_load_path) storeLoadPath = nullptr;
  decltype(&X509_STORE_set_default_paths) storeDefaultPaths = nullptr;
  decltype(&X509_STORE_CTX_new) contextNew = nullptr;
  decltype(&X509_STORE_CTX_free) contextFree = nullptr;
  decltype(&X509_STORE_CTX_init) contextInit = nullptr;
  decltype(&X509_STORE_CTX_get0_param) contextParameters = nullptr;
  decltype(&X509_VERIFY_PARAM_set1_ip_asc) setIp = nullptr;
  decltype(&X509_VERIFY_PARAM_set_purpose) setPurpose = nullptr;
  decltype(&X509_verify_cert) verify = nullptr;
  bool complete = false;

  X509Library() {
    // Stops at the first function that is missing; loadX509 then hands out no table at all, so
    // callers need not test single pointers.
    complete = library.isOpen() && library.resolve(parse, "d2i_X509") && library.resolve(free, "X509_free") &&
               library.resolve(extensionByNid, "X509_get_ext_by_NID") &&
               library.resolve(checkIp, "X509_check_ip_asc") && library.resolve(storeNew, "X509_STORE_new") &&
               library.resolve(storeFree, "X509_STORE_free") &&
               library.resolve(storeLoadFile, "X509_STORE_load_file") &&
               library.resolve(storeLoadPath, "X509_STORE_load_path") &&
               library.resolve(storeDefaultPaths, "X509_STORE_set_default_paths") &&
               library.resolve(contextNew, "X509_STORE_CTX_new") &&
               library.resolve(contextFree, "X509_STORE_CTX_free") &&
               library.resolve(contextInit, "X509_STORE_CTX_init") &&
               library.resolve(contextParameters, "X509_STORE_CTX_get0_param") &&
               library.resolve(setIp, "X509_VERIFY_PARAM_set1_ip_asc") &&
               library.resolve(setPurpose, "X509_VERIFY_PARAM_set_purpose") &&
               library.resolve(verify, "X509_verify_cert");
  }
};

// Loads once, on the first call, and the outcome stays for the life of the process: a failed load
// is not tried again.
const X509Library* loadX509() {
  static const X509Library loaded;
  return loaded.complete ? &loaded : nullptr;
}

// The deleter is a function pointer because the free functions are known only once the library is
// loaded.
template <class T>
using Owned = std::unique_ptr<T, void (*)(T*)>;

// A file takes precedence over a folder, and OpenSSL's default paths serve only when both are
// empty. A location that fails to load does not fall back to the next.
bool loadTrusted(const X509Library& x509, X509_STORE* store, const http::CertificateLocations& trusted) {
  if (!trusted.file.empty()) return x509.storeLoadFile(store, trusted.file.c_str()) == 1;
  if (!trusted.folder.empty()) return x509.storeLoadPath(store, trusted.folder.c_str()) == 1;
  return x509.storeDefaultPaths(store) == 1;
}

// The whole verification, as OpenSSL makes it for a TLS client: the chain up to a trusted certificate,
// the validity dates, the purpose and the address.
bool verifiesFor(const X509Library& x509, X509* certificate, const std::string& host,
                 const http::CertificateLocations& trusted) {
  // Declared before the context, which refers to the store without owning it: locals are destroyed
  // in reverse order, so the context goes first.
  Owned<X509_STORE> store(x509.storeNew(), x509.storeFree);
  if (store == nullptr || !loadTrusted(x509, store.get(), trusted)) return false;
  Owned<X509_STORE_CTX> context(x509.contextNew(), x509.contextFree);
  // No intermediate certificates are passed, so the issuers have to be found in the store.
  if (context == nullptr || x509.contextInit(context.get(), store.get(), certificate, nullptr) != 1)
    return false;
  // Still owned by the context, so it must not be freed here. The address and purpose have to be
  // set before verify runs, as they are part of what it checks.
  X509_VERIFY_PARAM* parameters = x509.contextParameters(context.get());
  if (x509.setIp(parameters, host.c_str()) != 1 || x509.setPurpose(parameters, X509_PURPOSE_SSL_SERVER) != 1)
    return false;
  return x509.verify(context.get()) == 1;
}

}  // namespace

// The copy gives inet_pton the terminated string it needs. The buffer has the size of an IPv6
// address and so holds an IPv4 one as well.
bool isIpAddress(std::string_view host) {
  std::string text(host);
  unsigned char address[sizeof(in6_addr)];
  return ::inet_pton(AF_INET, text.c_str(), address) == 1 ||
         ::inet_pton(AF_INET6, text.c_str(), address) == 1;
}

CertificateVerdict checkAddressCertificate(std::string_view der, const std::string& host,
                                           bool validForLibrary, const http::CertificateLocations& trusted,
                                           std::string& reason) {
  if (!isIpAddress(host)) return CertificateVerdict::AsTheLibrarySays;
  const X509Library* x509 = loadX509();
  if (x509 == nullptr) {
    reason = "cannot check the certificate of " + host + ": libcrypto could not be loaded";
    return CertificateVerdict::Refuse;
  }
  const auto* bytes = reinterpret_cast<const unsigned char*>(der.data());
  // Parsing moves bytes past what it consumed. With 8 bytes after a 1000-byte certificate it stops
  // at 1000, not at 1008, and the input is refused as not being one whole certificate.
  Owned<X509> certificate(x509->parse(nullptr, &bytes, static_cast<long>(der.size())), x509->free);
  if (certificate == nullptr || bytes != reinterpret_cast<const unsigned char*>(der.data() + der.size())) {
    reason = "the certificate of " + host + " cannot be read";
    return CertificateVerdict::Refuse;
  }
  // The search starts at the first extension when given -1, and a negative result means there is
  // no such extension.
  bool hasAlternativeNames = x509->extensionByNid(certificate.get(), NID_subject_alt_name, -1) >= 0;
  // Without a subjectAltName the common name names the server, and the library compared it as git does.
  if (!hasAlternativeNames) return CertificateVerdict::AsTheLibrarySays;
  if (!validForLibrary) {
    // Whatever else the library found wrong, OpenSSL finds too; its own error then stands.
    return verifiesFor(*x509, certificate.get(), host, trusted) ? CertificateVerdict::Accept
                                                                : CertificateVerdict::AsTheLibrarySays;
  }
  // The chain is sound; only the name is judged again, where the library compared the address as a text.
  if (x509->checkIp(certificate.get(), host.c_str(), 0) == 1) return CertificateVerdict::Accept;
  reason = "the SSL certificate is invalid: it holds no IP address entry for " + host;
  return CertificateVerdict::Refuse;
}

}  // namespace kovane::git
