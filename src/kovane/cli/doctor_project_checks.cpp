#include "kovane/cli/doctor_project_checks.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <fmt/format.h>

#include "kovane/commands/project/project_data.hpp"
#include "kovane/commands/project/project_folder.hpp"
#include "kovane/context/context.hpp"
#include "kovane/files/toml_record.hpp"
#include "kovane/store/store.hpp"
#include "kovane/util/quoted_text.hpp"

namespace kovane::cli {
namespace {

namespace fs = std::filesystem;
using commands::doctor::Check;
using commands::doctor::CheckResult;

constexpr const char* wrapperCheck = "project wrapper";
constexpr const char* linkCheck = "project sandbox";

// The project's link as its data file holds it; a missing file is no link.
struct Link {
  std::string sandbox{};
  std::string error{};  // the file is there but does not parse
};

Link readLink(const fs::path& folder) {
  Link link;
  std::ifstream in(commands::project::projectDataPath(folder), std::ios::binary);
  if (!in) return link;
  std::stringstream text;
  text << in.rdbuf();
  commands::project::ProjectData data;
  link.error = files::decodeTomlRecord(text.str(), files::tomlSlots(data));
  link.sandbox = data.Sandbox;
  return link;
}

CheckResult linkResult(const fs::path& dataFile, const Link& link, bool exists) {
  if (!link.error.empty()) {
    return commands::doctor::failed(
        linkCheck, fmt::format("{} does not parse: {}", dataFile.string(), link.error),
        fmt::format("rm {}, then kovane project sandbox NAME", dataFile.string()));
  }
  if (link.sandbox.empty()) {
    return commands::doctor::passed(linkCheck,
                                    "not linked to a sandbox: the next project command asks for one");
  }
  const std::string name = util::escapeControlsInLine(link.sandbox);
  if (exists)
    return commands::doctor::passed(linkCheck, fmt::format("linked to sandbox '{}', which exists", name));
  return commands::doctor::failed(
      linkCheck, fmt::format("linked to sandbox '{}', which does not exist", name),
      fmt::format("kovane sandbox create {}, or kovane project sandbox NAME to link another", name));
}

}  // namespace

std::vector<Check> projectChecks(context::Context& context) {
  const fs::path folder = context.paths.currentFolder();
  const std::string gradlew = commands::project::getOsGradlewFile();
  const fs::path wrapper = folder / fs::path(gradlew).filename();
  if (!commands::project::isProjectFolder(folder, gradlew)) {
    CheckResult here = commands::doctor::skipped(
        wrapperCheck,
        fmt::format("{} is no project folder (no {})", folder.string(), wrapper.filename().string()));
    return {{wrapperCheck, [here] { return here; }}};
  }
  const Link link = readLink(folder);
  // The store is read here, on the calling thread, as every check's context is.
  const bool exists = !link.sandbox.empty() && store::Exists(context, link.sandbox);
  const fs::path dataFile = commands::project::projectDataPath(folder);
  return {
      {wrapperCheck,
       [wrapper] {
         if (::access(wrapper.c_str(), X_OK) == 0) {
           return commands::doctor::passed(wrapperCheck, fmt::format("{} can be run", wrapper.string()));
         }
         return commands::doctor::failed(
             wrapperCheck, fmt::format("{} cannot be run: {}", wrapper.string(), std::strerror(errno)),
             fmt::format("chmod +x {}", wrapper.string()));
       }},
      {linkCheck, [dataFile, link, exists] { return linkResult(dataFile, link, exists); }},
  };
}

}  // namespace kovane::cli
