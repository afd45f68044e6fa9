#pragma once

#include <string>

#include "kovane/files/paths.hpp"
#include "kovane/platform/environment.hpp"

namespace kovane::files {

// The home folder or, when none can be found, why.
struct HomeDirLookup {
  std::string path{};
  std::string error{};
};

// Windows: HOME, else USERPROFILE, else HOMEDRIVE followed by HOMEPATH.
// Elsewhere: HOME, else the user's entry in the password database.
HomeDirLookup findHomeDir(const platform::Environment& environment);

// The user's home folder as `paths` gives it (HomePaths: as found above, worked out once per process). When
// none is found the process ends with "Could not get user home dir: ".
std::string GetHomeDir(Paths& paths);

}  // namespace kovane::files
