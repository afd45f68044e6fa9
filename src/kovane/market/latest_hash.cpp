/*
 * Picks the git tag of the highest version number among the entries that support server version
 * 7.0.0 or later, reading the entries once in list order with isSupports7 as the filter.
 */
#include "kovane/market/latest_hash.hpp"

#include <optional>

#include "kovane/context/context.hpp"
#include "kovane/store/semantic_version.hpp"
#include "kovane/terminal/console.hpp"

namespace kovane::market {

bool isSupports7(context::Context& context, const std::vector<std::string>& supportedVersions) {
  const store::SemanticVersion reference{.Major = 7};
  for (const std::string& text : supportedVersions) {
    std::optional<store::SemanticVersion> version = store::parseSemanticVersion(text);
    if (!version) {
      terminal::Warn(context.terminal, store::invalidSemanticVersion,
                     "Could not parse version '" + text + "'");
      continue;
    }
    if (store::comparePrecedence(*version, reference) >= 0) return true;
  }
  return false;
}

std::string findLatestHash(context::Context& context, const std::vector<StarterVersion>& versions) {
  std::string result;
  std::optional<store::SemanticVersion> chosenNumber;
  for (const StarterVersion& entry : versions) {
    std::optional<store::SemanticVersion> number = store::parseSemanticVersion(entry.VersionNumber);
    if (!number) {
      terminal::Warn(context.terminal, store::invalidSemanticVersion,
                     "Could not parse version number: " + entry.VersionNumber);
    }
    if (!isSupports7(context, entry.SupportedVersions)) continue;
    // Both numbers must be present to be compared. While chosenNumber is empty the next test takes
    // the entry whatever its number, so for supporting entries numbered "abc", "1.2.0" and
    // "1.10.0" each replaces the one before and the tag of 1.10.0 is returned.
    bool newer = number && chosenNumber && store::comparePrecedence(*number, *chosenNumber) > 0;
    if (!chosenNumber || newer) {
      chosenNumber = number;
      result = entry.GitTag;
    }
  }
  return result;
}

}  // namespace kovane::market
