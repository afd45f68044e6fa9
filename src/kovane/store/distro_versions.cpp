/*
 * Turns a requested version, or one picked from a prompt, into the version text a command uses.
 * ensureVersionCorrect drives the rest: it parses the request, gets the listing from
 * getAllVersions, returns at once on an exact match, and otherwise prompts with
 * findLatestVersion's result preselected. An online listing is saved after filtering and the
 * offline branch hands that saved list on, so both paths yield filtered entries. Entries keep the
 * repository's spelling, while a matched request and the latest version are given in canonical
 * form, which is why the two have to be reconciled before the prompt.
 */
#include "kovane/store/distro_versions.hpp"

#include <algorithm>
#include <cctype>

#include <fmt/format.h>

#include "kovane/context/context.hpp"
#include "kovane/http/offline_mode.hpp"
#include "kovane/platform/os.hpp"
#include "kovane/prompt/prompts.hpp"
#include "kovane/remote/response.hpp"
#include "kovane/remote/settings.hpp"
#include "kovane/store/artifact_request.hpp"
#include "kovane/store/distro_cache.hpp"
#include "kovane/store/distro_name.hpp"
#include "kovane/store/semantic_version.hpp"
#include "kovane/terminal/console.hpp"
#include "kovane/terminal/no_input.hpp"
#include "kovane/util/index_of.hpp"
#include "kovane/util/text.hpp"

namespace kovane::store {
namespace {

constexpr int versionsPerPage = 10;
constexpr std::string_view versionQuestion = "Kovane Zolt distribution:";

// The whole pre-release part has to be the word, in upper or lower case: "snapshot" counts,
// "SNAPSHOT.1" does not.
bool isSnapshot(const SemanticVersion& version) {
  std::string upper = version.PreRelease;
  // The parameter is unsigned because std::toupper is undefined for negative values, which a plain
  // char can hold.
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return upper == "SNAPSHOT";
}

}  // namespace

std::string versionSearchUrl(context::Context& context, std::string_view os) {
  return fmt::format("{}/api/search/versions?g=com.kovane.zolt&a=kovane-zolt-{}-sdk",
                     remote::artifactsUrl(context.environment), os);
}

std::string ageText(std::chrono::system_clock::duration age) {
  // A saved time later than the clock's now gives a negative age; it is shown as "0 seconds".
  const auto seconds =
      std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::seconds>(age).count());
  auto unit = [](std::int64_t count, std::string_view name) {
    return fmt::format("{} {}{}", count, name, count == 1 ? "" : "s");
  };
  // Whole division drops the remainder, so the age is rounded down: 7199 seconds is 7199 / 3600 =
  // 1, "1 hour", and 7200 is "2 hours".
  if (seconds < 60) return unit(seconds, "second");
  if (seconds < 3600) return unit(seconds / 60, "minute");
  if (seconds < 86400) return unit(seconds / 3600, "hour");
  return unit(seconds / 86400, "day");
}

std::vector<VersionResult> getAllVersions(context::Context& context, std::string_view os) {
  if (http::offlineMode(context.environment)) {
    std::optional<SavedVersionList> saved = savedVersionList(context, os);
    // The code below dereferences saved, so it relies on refuseOffline not returning.
    if (!saved) {
      http::refuseOffline(
          "Could not load the distribution versions: the cache keeps no version list from an earlier search");
    }
    context.err(
        fmt::format("Offline: the version list saved {} ago\n", ageText(context.clock.now() - saved->saved)));
    std::vector<VersionResult> kept;
    // These texts were filtered before they were saved, so they are not parsed again. The saved
    // list holds no Integration value; false fills it in.
    for (std::string& version : saved->versions) kept.push_back({std::move(version), false});
    return kept;
  }
  http::HttpRequest request = artifactRequest(versionSearchUrl(context, os),
                                              "Could not load latest version for os: " + std::string(os));
  auto answer = remote::fetchRecord<VersionsResult>(context, request, "Loading", remote::longestListing);
  std::vector<VersionResult> kept;
  // An answer without Results counts as an empty listing. value_or returns a temporary that lives
  // as long as the loop, so entries can be moved out of it.
  for (VersionResult& entry : answer.Results.value_or(std::vector<VersionResult>{})) {
    auto version = parseSemanticVersion(entry.Version);
    if (!version) {
      terminal::Warn(context.terminal, invalidSemanticVersion,
                     "Could not parse distro version: " + entry.Version);
      continue;
    }
    if (isSnapshot(*version)) continue;
    kept.push_back(std::move(entry));
  }
  std::vector<std::string> texts;
  for (const VersionResult& entry : kept) texts.push_back(entry.Version);
  // What is saved is the filtered list, because the offline branch returns it without looking for
  // snapshots or unparsable texts.
  saveVersionList(context, os, texts);
  return kept;
}

std::string findLatestVersion(context::Context& context, const std::vector<VersionResult>& list) {
  std::optional<SemanticVersion> best;
  for (const VersionResult& entry : list) {
    auto version = parseSemanticVersion(entry.Version);
    if (!version) {
      terminal::Warn(context.terminal, invalidSemanticVersion,
                     "Could not parse remote distro version: " + entry.Version);
      continue;
    }
    // The strict comparison keeps the earlier of two equal versions. With 7.0.0, 7.1.0 and 6.9.0
    // listed, best changes once more after the first, to 7.1.0.
    if (!best || comparePrecedence(*best, *version) < 0) best = std::move(version);
  }
  // This text can differ from the listed spelling, so a caller cannot expect to find it in the
  // list.
  return best ? canonicalText(*best) : std::string{};
}

std::string ensureVersionCorrect(context::Context& context, const std::string& requested) {
  std::optional<SemanticVersion> wanted;
  // A blank request goes to the question without a message; one that does not parse is reported
  // first and then also leads to the question.
  if (!util::isBlank(requested)) {
    wanted = parseSemanticVersion(requested);
    if (!wanted) context.err(fmt::format("'{}' is not a valid distro version.", requested));
  }
  // Without a version to look for the answer is a choice: refused before the listing is asked for.
  if (!wanted) terminal::refuseQuestionWithoutInput(context.environment, versionQuestion, "--version");
  const std::string os = platform::GetCurrentOs();
  std::vector<VersionResult> versions = getAllVersions(context, os);
  std::vector<std::string> options;
  options.reserve(versions.size());
  for (const VersionResult& entry : versions) options.push_back(formatDistroVersion(entry.Version, os, true));

  if (wanted) {
    // The canonical request is compared with the listed text as it stands. A valid version with no
    // such entry falls through to the prompt.
    std::string canonical = canonicalText(*wanted);
    if (std::any_of(versions.begin(), versions.end(),
                    [&](const VersionResult& entry) { return entry.Version == canonical; })) {
      return canonical;
    }
  }
  std::string preselected = formatDistroVersion(findLatestVersion(context, versions), os, true);
  // The latest version listed in a form that is not canonical has no option of
  // its canonical name: the first option is preselected, and an accepted
  // preselection must then give that option rather than an unlisted version.
  if (util::IndexOf(preselected, options) < 0 && !options.empty()) preselected = options.front();
  prompt::Selection selection = prompt::promptSelect(context.prompter, versionQuestion, options, preselected,
                                                     versionsPerPage, "--version");
  if (!selection.ok()) terminal::Fatal(selection.error, "Distribution select error: ");
  // The choice is a formatted name, not a version, so it is parsed back with the same flag the
  // options were formatted with.
  return parseDistroVersion(selection.choice, true);
}

}  // namespace kovane::store
