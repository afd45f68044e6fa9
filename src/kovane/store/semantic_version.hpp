#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Semantic versions as distributions, starters and projects name them: an
// optional leading "v", one to three numbers separated by points (missing ones
// count as 0), an optional pre-release part after "-" and an optional build part
// after "+", each made of point-separated identifiers of letters, digits and
// hyphens. They are ordered by Semantic Versioning 2.0.0 precedence.
namespace kovane::store {

// The error text of a text that is not a version.
inline constexpr std::string_view invalidSemanticVersion = "Invalid Semantic Version";

struct SemanticVersion {
  std::uint64_t Major = 0;
  std::uint64_t Minor = 0;
  std::uint64_t Patch = 0;
  std::string PreRelease{};  // without its "-"; empty when there is none
  std::string Build{};       // without its "+"; empty when there is none
};

// The version the whole text names, or none (the error is invalidSemanticVersion).
std::optional<SemanticVersion> parseSemanticVersion(std::string_view text);

// Major, minor and patch joined by points, then "-" and the pre-release part,
// then "+" and the build part, each when present: "v7.1" reads as "7.1.0".
std::string canonicalText(const SemanticVersion& version);

// Precedence: the numbers, then a pre-release below the same version without
// one, then the pre-release identifiers one by one (numeric ones by value and
// below alphanumeric ones, those in byte order; a shorter list of equal
// identifiers first). The build part plays no part, so two versions that differ
// only there compare equivalent.
std::weak_ordering comparePrecedence(const SemanticVersion& left, const SemanticVersion& right);

}  // namespace kovane::store
