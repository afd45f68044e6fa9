#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace kovane::files {

enum class DigestAlgorithm { Sha256, Sha1 };

// "SHA-256" or "SHA-1".
std::string_view digestName(DigestAlgorithm algorithm);
// The length of the algorithm's digest in hexadecimal digits.
std::size_t hexDigestLength(DigestAlgorithm algorithm);

// A message digest computed as the data arrives, through libcrypto, which is
// opened when the first digest is made: commands that verify nothing never load it.
class Digest {
 public:
  // nullptr with `error` set when libcrypto cannot be opened.
  static std::unique_ptr<Digest> create(DigestAlgorithm algorithm, std::string& error);
  ~Digest();
  Digest(const Digest&) = delete;
  Digest& operator=(const Digest&) = delete;

  void update(const char* data, std::size_t size);
  // The digest in lower-case hexadecimal; the object is spent afterwards.
  std::string finish();

 private:
  struct Context;
  explicit Digest(std::unique_ptr<Context> context);
  std::unique_ptr<Context> context_;
};

}  // namespace kovane::files
