// Semantic versions: any text parses or is refused without a crash; the
// canonical text of a version parses to the same version; precedence is a
// weak order: antisymmetric and transitive over any three versions (the input
// split into three lines).
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.hpp"
#include "kovane/store/semantic_version.hpp"

namespace {

using kovane::store::SemanticVersion;

// The order is weak because Semantic Versioning ignores build metadata in precedence: 1.0.0+a and
// 1.0.0+b tie without being the same version.
std::weak_ordering compare(const SemanticVersion& left, const SemanticVersion& right) {
  return kovane::store::comparePrecedence(left, right);
}

std::string describe(const std::vector<SemanticVersion>& versions) {
  std::string text;
  for (const auto& version : versions) text += kovane::store::canonicalText(version) + "\n";
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<SemanticVersion> versions;
  // Input with fewer than three lines yields empty texts for the remaining parts, and anything
  // after the third line feed is ignored.
  for (int part = 0; part < 3; ++part) {
    std::size_t end = input.find('\n');
    std::string_view text = input.substr(0, end);
    // Without a line feed the whole rest is consumed; npos + 1 would wrap to 0 and leave the same
    // text for the next part.
    input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
    auto version = kovane::store::parseSemanticVersion(text);
    // A refused text is left out, so the loops below work on zero to three versions.
    if (!version) continue;
    std::string canonical = kovane::store::canonicalText(*version);
    auto again = kovane::store::parseSemanticVersion(canonical);
    // Has to come before again is dereferenced; a failed check aborts.
    kovane::fuzz::check(again.has_value(), "a canonical text parses", canonical);
    kovane::fuzz::check(kovane::store::canonicalText(*again) == canonical, "a canonical text is stable",
                        canonical);
    // Compares field by field, since equal precedence would not reveal a lost Build.
    kovane::fuzz::check(again->Major == version->Major && again->Minor == version->Minor &&
                            again->Patch == version->Patch && again->PreRelease == version->PreRelease &&
                            again->Build == version->Build,
                        "a canonical text names the same version", canonical);
    kovane::fuzz::check(compare(*version, *version) == std::weak_ordering::equivalent,
                        "a version is equivalent to itself", canonical);
    versions.push_back(std::move(*version));
  }
  // Each version also meets itself and each pair comes in both orders, so three versions give 27
  // triples.
  for (const auto& a : versions) {
    for (const auto& b : versions) {
      // Putting 0 on the left reverses the result: if b against a is less, a against b must be
      // greater.
      kovane::fuzz::check(compare(a, b) == (0 <=> compare(b, a)), "precedence is antisymmetric",
                          describe({a, b}));
      for (const auto& c : versions) {
        if (compare(a, b) <= 0 && compare(b, c) <= 0) {
          kovane::fuzz::check(compare(a, c) <= 0, "precedence is transitive", describe({a, b, c}));
        }
        // Ties pass the test above as well, but that one would accept a < c; here the tie itself
        // must carry over.
        if (compare(a, b) == 0 && compare(b, c) == 0) {
          kovane::fuzz::check(compare(a, c) == 0, "equivalence is transitive", describe({a, b, c}));
        }
      }
    }
  }
  return 0;
}
