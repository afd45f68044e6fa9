// Written here rather than taken from a library: Debian packages no C++
// semantic-version library, and the rules the tool relies on (an optional "v",
// one to three numbers with missing ones counted as 0) are wider than strict
// Semantic Versioning, so a strict parser would refuse texts such as "7.1" that
// repositories publish.
#include "kovane/store/semantic_version.hpp"

#include <algorithm>
#include <charconv>
#include <tuple>
#include <vector>

#include "kovane/util/text.hpp"

namespace kovane::store {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isIdentifierChar(char c) {
  return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}
bool isNumeric(std::string_view identifier) { return std::ranges::all_of(identifier, isDigit); }

// Reads one run of digits at the front of `text` into `value`; none, or one
// too large for 64 bits, fails.
bool takeNumber(std::string_view& text, std::uint64_t& value) {
  const auto digits = static_cast<std::size_t>(std::ranges::find_if_not(text, isDigit) - text.begin());
  if (digits == 0) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + digits, value);
  if (error != std::errc{} || end != text.data() + digits) return false;
  text.remove_prefix(digits);
  return true;
}

// Point-separated identifiers, none of them empty.
bool isIdentifierList(std::string_view text) {
  if (text.empty()) return false;
  for (const auto& identifier : util::splitAll(text, '.')) {
    if (identifier.empty() || !std::ranges::all_of(identifier, isIdentifierChar)) return false;
  }
  return true;
}

// Numeric identifiers by value without converting them (they may exceed 64
// bits): leading zeros aside, the longer number is the larger.
std::weak_ordering compareNumeric(std::string_view left, std::string_view right) {
  const auto significant = [](std::string_view number) {
    const auto first = number.find_first_not_of('0');
    return first == std::string_view::npos ? std::string_view{} : number.substr(first);
  };
  left = significant(left);
  right = significant(right);
  if (left.size() != right.size()) return left.size() <=> right.size();
  return left.compare(right) <=> 0;
}

std::weak_ordering compareIdentifier(std::string_view left, std::string_view right) {
  const bool leftNumeric = isNumeric(left);
  const bool rightNumeric = isNumeric(right);
  if (leftNumeric && rightNumeric) return compareNumeric(left, right);
  if (leftNumeric != rightNumeric)
    return leftNumeric ? std::weak_ordering::less : std::weak_ordering::greater;
  return left.compare(right) <=> 0;
}

}  // namespace

std::optional<SemanticVersion> parseSemanticVersion(std::string_view text) {
  if (text.starts_with('v')) text.remove_prefix(1);
  SemanticVersion version;
  std::uint64_t* const numbers[] = {&version.Major, &version.Minor, &version.Patch};
  for (std::size_t index = 0; index < 3; ++index) {
    if (index > 0) {
      if (!text.starts_with('.')) break;
      text.remove_prefix(1);
    }
    if (!takeNumber(text, *numbers[index])) return std::nullopt;
  }
  const auto plus = text.find('+');
  std::string_view preRelease = text.substr(0, plus);
  const std::string_view build = plus == std::string_view::npos ? std::string_view{} : text.substr(plus + 1);
  if (plus != std::string_view::npos && !isIdentifierList(build)) return std::nullopt;
  if (!preRelease.empty()) {
    if (!preRelease.starts_with('-')) return std::nullopt;
    preRelease.remove_prefix(1);
    if (!isIdentifierList(preRelease)) return std::nullopt;
  }
  version.PreRelease = std::string(preRelease);
  version.Build = std::string(build);
  return version;
}

std::string canonicalText(const SemanticVersion& version) {
  std::string text = std::to_string(version.Major) + '.' + std::to_string(version.Minor) + '.' +
                     std::to_string(version.Patch);
  if (!version.PreRelease.empty()) text += '-' + version.PreRelease;
  if (!version.Build.empty()) text += '+' + version.Build;
  return text;
}

std::weak_ordering comparePrecedence(const SemanticVersion& left, const SemanticVersion& right) {
  if (const auto order =
          std::tie(left.Major, left.Minor, left.Patch) <=> std::tie(right.Major, right.Minor, right.Patch);
      order != 0) {
    return order;
  }
  if (left.PreRelease.empty() && right.PreRelease.empty()) return std::weak_ordering::equivalent;
  if (left.PreRelease.empty()) return std::weak_ordering::greater;
  if (right.PreRelease.empty()) return std::weak_ordering::less;
  const auto leftIdentifiers = util::splitAll(left.PreRelease, '.');
  const auto rightIdentifiers = util::splitAll(right.PreRelease, '.');
  const auto common = std::min(leftIdentifiers.size(), rightIdentifiers.size());
  for (std::size_t index = 0; index < common; ++index) {
    if (const auto order = compareIdentifier(leftIdentifiers[index], rightIdentifiers[index]); order != 0) {
      return order;
    }
  }
  return leftIdentifiers.size() <=> rightIdentifiers.size();
}

}  // namespace kovane::store
