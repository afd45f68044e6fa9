#include "kovane/commands/project/sandbox_link.hpp"

#include <fmt/format.h>

#include "kovane/commands/project/project_folder.hpp"
#include "kovane/context/context.hpp"
#include "kovane/store/distro.hpp"
#include "kovane/store/sandbox_creation.hpp"
#include "kovane/store/store.hpp"

namespace kovane::commands::project {

std::optional<ProjectData> ensureProjectDataExists(context::Context& context,
                                                   const std::optional<std::string>& sandboxArgument,
                                                   const std::filesystem::path& folder,
                                                   std::string_view creationQuestion) {
  const bool needsLink = needsSandboxLink(context, folder);
  ProjectData data = readProjectData(folder);

  store::Sandbox sandbox;
  bool created = false;
  if (needsLink || sandboxArgument) {
    store::EnsuredSandbox ensured =
        store::EnsureSandboxExists(context, sandboxArgument.value_or(std::string{}), creationQuestion,
                                   "A sandbox is required for your project, select one:", false);
    if (!ensured.Picked) return std::nullopt;
    sandbox = *ensured.Picked;
    created = ensured.Created;
    data.Sandbox = sandbox.Name;
    if (needsLink) writeProjectData(data, folder);
  } else {
    sandbox = store::ReadSandboxData(context, data.Sandbox);
  }
  context.err("\n");

  store::EnsuredDistro distro = store::EnsureDistroExists(context, sandbox.Distro);
  if (created || distro.Downloaded) {
    store::CopyHomeFolder(context, distro.Path, data.Sandbox);
    if (created) context.err(fmt::format("Sandbox '{}' created.\n", data.Sandbox));
  }
  if (needsLink) context.err(fmt::format("Project linked to '{}'.\n", data.Sandbox));
  return data;
}

bool needsSandboxLink(context::Context& context, const std::filesystem::path& folder) {
  ensureValidProjectFolder(folder);
  ProjectData data = readProjectData(folder);
  return data.Sandbox.empty() || !store::Exists(context, data.Sandbox);
}

}  // namespace kovane::commands::project
