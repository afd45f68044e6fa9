/*
 * Computes SHA-256 and SHA-1 digests with libcrypto functions looked up at run time. The first
 * call of Digest::create loads the library and resolves the functions, and later digests share
 * that one table. Each digest owns its own EVP state, fed by update any number of times and closed
 * by one call of finish.
 */
#include "kovane/files/digest.hpp"

#include <openssl/evp.h>

#include "kovane/library_names.hpp"
#include "kovane/platform/shared_library.hpp"

namespace kovane::files {
namespace {

struct CryptoLibrary {
  platform::SharedLibrary library{config::cryptoLibrary};
  // decltype takes the pointer types from the OpenSSL header without using the functions, so these
  // lines need no linking against libcrypto.
  decltype(&EVP_MD_CTX_new) contextNew = nullptr;
  decltype(&EVP_MD_CTX_free) contextFree = nullptr;
  decltype(&EVP_DigestInit_ex) init = nullptr;
  decltype(&EVP_DigestUpdate) update = nullptr;
  decltype(&EVP_DigestFinal_ex) finalize = nullptr;
  decltype(&EVP_sha256) sha256 = nullptr;
  decltype(&EVP_sha1) sha1 = nullptr;
  bool complete = false;

  CryptoLibrary() {
    // The chain stops at the first symbol not found, so complete is true only when every pointer
    // is set.
    complete = library.isOpen() && library.resolve(contextNew, "EVP_MD_CTX_new") &&
               library.resolve(contextFree, "EVP_MD_CTX_free") &&
               library.resolve(init, "EVP_DigestInit_ex") && library.resolve(update, "EVP_DigestUpdate") &&
               library.resolve(finalize, "EVP_DigestFinal_ex") && library.resolve(sha256, "EVP_sha256") &&
               library.resolve(sha1, "EVP_sha1");
  }
};

const CryptoLibrary* loadCrypto(std::string& error) {
  // A local static is built once, even with several threads calling, and a failed load is kept as
  // well: later calls report it again without another try.
  static const CryptoLibrary loaded;
  if (!loaded.complete) {
    error = loaded.library.error().empty() ? "libcrypto could not be loaded" : loaded.library.error();
    return nullptr;
  }
  return &loaded;
}

}  // namespace

struct Digest::Context {
  const CryptoLibrary& crypto;
  EVP_MD_CTX* state;
  Context(const CryptoLibrary& library, EVP_MD_CTX* made) : crypto(library), state(made) {}
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;
  ~Context() { crypto.contextFree(state); }
};

std::string_view digestName(DigestAlgorithm algorithm) {
  return algorithm == DigestAlgorithm::Sha256 ? "SHA-256" : "SHA-1";
}

std::size_t hexDigestLength(DigestAlgorithm algorithm) {
  return algorithm == DigestAlgorithm::Sha256 ? 64 : 40;
}

std::unique_ptr<Digest> Digest::create(DigestAlgorithm algorithm, std::string& error) {
  const CryptoLibrary* crypto = loadCrypto(error);
  if (crypto == nullptr) return nullptr;
  EVP_MD_CTX* state = crypto->contextNew();
  if (state == nullptr) {
    error = "cannot make a digest";
    return nullptr;
  }
  // The state gets its owner before init, so a failed init below frees it through ~Context.
  std::unique_ptr<Context> context(new Context(*crypto, state));
  const EVP_MD* type = algorithm == DigestAlgorithm::Sha256 ? crypto->sha256() : crypto->sha1();
  if (crypto->init(state, type, nullptr) != 1) {
    error = "cannot start a digest";
    return nullptr;
  }
  return std::unique_ptr<Digest>(new Digest(std::move(context)));
}

Digest::Digest(std::unique_ptr<Context> context) : context_(std::move(context)) {}
Digest::~Digest() = default;

void Digest::update(const char* data, std::size_t size) {
  context_->crypto.update(context_->state, data, size);
}

// Each byte gives two digits, high half first: 0xaf splits into 10 and 15, so "af". A SHA-256
// digest of 32 bytes becomes 64 digits, as hexDigestLength says.
std::string Digest::finish() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  context_->crypto.finalize(context_->state, digest, &size);
  static constexpr char hex[] = "0123456789abcdef";
  std::string text;
  for (unsigned int i = 0; i < size; ++i) {
    text += hex[digest[i] >> 4];
    text += hex[digest[i] & 15];
  }
  return text;
}

}  // namespace kovane::files
