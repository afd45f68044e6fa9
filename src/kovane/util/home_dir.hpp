#pragma once

#include <string>

#include "kovane/util/context.hpp"
#include "kovane/util/environment.hpp"

namespace kovane::util {

// The home folder or, when none can be found, why.
struct HomeDirLookup {
  std::string path{};
  std::string error{};
};

// Windows: HOME, else USERPROFILE, else HOMEDRIVE followed by HOMEPATH.
// Elsewhere: HOME, else the user's entry in the password database.
HomeDirLookup findHomeDir(const Environment& environment);

// The user's home folder as found above, worked out once per process. When none
// is found the process ends with "Could not get user home dir: ".
std::string GetHomeDir(Context& context);

}  // namespace kovane::util
