#include "kovane/remote/auth_file.hpp"

#include <filesystem>

#include "kovane/remote/private_file.hpp"
#include "kovane/terminal/console.hpp"

namespace kovane::remote {

Credentials readAuthFile(context::Context& context, const std::string& path) {
  std::filesystem::path file(path);
  if (file.is_relative()) file = context.paths.currentFolder() / file;
  PrivateFileText read = readPrivateFile(file, "The auth file");
  if (!read.error.empty()) terminal::Fatal(read.error, "Could not use the auth file:");
  std::string_view line(read.text);
  line = line.substr(0, line.find('\n'));
  if (line.ends_with('\r')) line.remove_suffix(1);
  std::size_t colon = line.find(':');
  if (colon == std::string_view::npos)
    terminal::Fatal(file.string() + " holds no user:password on its first line",
                    "Could not use the auth file:");
  return Credentials{std::string(line.substr(0, colon)), std::string(line.substr(colon + 1))};
}

}  // namespace kovane::remote
