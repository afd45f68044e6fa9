#include "kovane/commands/project/jar_path.hpp"

#include <algorithm>
#include <string>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "kovane/context/context.hpp"
#include "kovane/files/current_folder.hpp"
#include "kovane/platform/os_error.hpp"
#include "kovane/platform/process_exit.hpp"
#include "kovane/terminal/console.hpp"

namespace kovane::commands::project {
namespace {

// The extension is the part from the last dot, so ".jar" alone has one too.
bool hasJarExtension(const std::string& name) {
  // In "app.jar.bak" the last dot starts ".bak", so the name is not taken.
  std::size_t dot = name.rfind('.');
  return dot != std::string::npos && name.compare(dot, std::string::npos, ".jar") == 0;
}

}  // namespace

std::filesystem::path findJarPath(context::Context& context) {
  const std::filesystem::path folder = std::filesystem::path("build") / "libs";
  std::vector<std::string> names;
  std::error_code error;
  std::filesystem::directory_iterator entries(files::resolveFromCurrentFolder(context.paths, folder.string()),
                                              error);
  for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
    names.push_back(entries->path().filename().string());
  }
  if (error) {
    terminal::Fatal(platform::osError("open", folder, error.value()),
                    fmt::format("Could not read '{}' folder", folder.string()));
  }
  std::sort(names.begin(), names.end());
  auto jar = std::find_if(names.begin(), names.end(), hasJarExtension);
  if (jar == names.end()) throw platform::ProcessExit(1, "Could not find file to install\n");
  return folder / *jar;
}

}  // namespace kovane::commands::project
