/*
 * Decides whether a folder is a project by looking for the wrapper script of the running system,
 * and ends the process when it is not one.
 */
#include "kovane/commands/project/project_folder.hpp"

#include <sys/stat.h>

#include <cerrno>

#include "kovane/platform/os.hpp"
#include "kovane/platform/process_exit.hpp"

namespace kovane::commands::project {

std::string gradlewFileFor(std::string_view os) {
  if (os == "mac" || os == "linux") return "./gradlew";
  if (os == "windows") return "gradlew.bat";
  return "gradlew";
}

std::string getOsGradlewFile() { return gradlewFileFor(platform::GetCurrentOs()); }

bool isProjectFolder(const std::filesystem::path& folder, std::string_view gradlewFile) {
  std::string wrapper = folder.string();
  wrapper.append("/").append(gradlewFile);
  struct stat status {};
  // stat follows links, so a dangling link gives ENOENT and counts as missing, while a plain file
  // passed as the folder gives ENOTDIR and counts as present. errno is read only once stat has
  // failed.
  return ::stat(wrapper.c_str(), &status) == 0 || errno != ENOENT;
}

void ensureValidProjectFolder(const std::filesystem::path& folder) {
  if (!isProjectFolder(folder, getOsGradlewFile()))
    throw platform::ProcessExit(0, "Not a valid project folder\n");
}

}  // namespace kovane::commands::project
