/*
 * Finds the user's home folder from an ordered list of sources: the first non-empty one wins, so
 * an empty variable counts as an unset one. GetHomeDir looks nothing up itself but asks the Paths
 * it is given.
 */
#include "kovane/files/home_dir.hpp"

#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>
#include <cerrno>

#include <vector>
#endif

namespace kovane::files {
namespace {

#ifndef _WIN32
std::string passwordDatabaseHome() {
  long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  // ERANGE means the entry's strings did not fit, so the buffer doubles (say 16384 to 32768)
  // before the next try; any other failure ends the loop with `found` null.
  while (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE) {
    buffer.resize(buffer.size() * 2);
  }
  // Copied out because pw_dir points into `buffer`, which goes when the function returns.
  return found != nullptr && found->pw_dir != nullptr ? std::string(found->pw_dir) : std::string();
}
#endif

}  // namespace

HomeDirLookup findHomeDir(const platform::Environment& environment) {
  if (std::string home = environment.value("HOME"); !home.empty()) return {home, {}};
#ifdef _WIN32
  if (std::string profile = environment.value("USERPROFILE"); !profile.empty()) return {profile, {}};
  std::string drive = environment.value("HOMEDRIVE");
  std::string path = environment.value("HOMEPATH");
  if (!drive.empty() && !path.empty()) return {drive + path, {}};
  return {{}, "HOMEDRIVE, HOMEPATH, or USERPROFILE are blank"};
#else
  if (std::string home = passwordDatabaseHome(); !home.empty()) return {home, {}};
  return {{}, "$HOME is not defined and the password database has no home folder for this user"};
#endif
}

std::string GetHomeDir(Paths& paths) { return paths.home().string(); }

}  // namespace kovane::files
