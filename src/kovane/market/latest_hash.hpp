#pragma once

#include <string>
#include <vector>

#include "kovane/context/context_fwd.hpp"
#include "kovane/market/starters.hpp"

namespace kovane::market {

// Whether one of the version texts is at least 7.0.0 (a pre-release of 7.0.0
// is not). A text that is not a version is warned about and skipped.
bool isSupports7(context::Context& context, const std::vector<std::string>& supportedVersions);

// The GitTag of the newest starter version that supports a 7.x server, or the
// empty text. Among equal numbers the first in list order wins; an entry whose
// number is not a version is warned about and counts only until an entry with
// a version number is chosen.
std::string findLatestHash(context::Context& context, const std::vector<StarterVersion>& versions);

}  // namespace kovane::market
