#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "kovane/context/context_fwd.hpp"
#include "kovane/json/record.hpp"

// The distribution versions the artifact repository publishes, and how a
// command settles the version it is to use.
namespace kovane::store {

struct VersionResult {
  std::string Version{};
  bool Integration = false;  // carried, not used
  KOVANE_FIELDS(VersionResult, Version, Integration)
};

// The answer of the repository's version search.
struct VersionsResult {
  json::List<VersionResult> Results{};
  KOVANE_FIELDS(VersionsResult, Results)
};

// The repository's version search for an operating-system flavour.
std::string versionSearchUrl(context::Context& context, std::string_view os);

// The published versions for the flavour, in the repository's order, less the
// texts that are no version (each warned about) and the snapshots. A failed
// request ends the process.
// In offline mode the list is the one the last search saved in the cache
// (one line on standard error gives its age); without one the process ends.
std::vector<VersionResult> getAllVersions(context::Context& context, std::string_view os);
// "3 hours", "1 minute": an age, in its largest whole unit.
std::string ageText(std::chrono::system_clock::duration age);
// The canonical text of the highest version listed (the first of equal ones);
// empty when none parses.
std::string findLatestVersion(context::Context& context, const std::vector<VersionResult>& list);
// The version text a command is to use: the requested one when it is
// published, else the one the user picks from the published versions.
std::string ensureVersionCorrect(context::Context& context, const std::string& requested);

}  // namespace kovane::store
