#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "kovane/commands/project/project_data.hpp"
#include "kovane/context/context_fwd.hpp"

namespace kovane::commands::project {

// Resolves the project's link to a sandbox before a command uses it: the
// project data with a sandbox that exists, its distribution present and its
// server home copied, or nullopt when the user declined to create a sandbox.
//
// `sandboxArgument` is the command's first positional argument (nullopt when
// it has none, or when there is no command line, as after project creation).
// A project without a valid link asks for a sandbox (or `creationQuestion`
// when none exists) and records the choice. A given argument picks the
// sandbox of that name, or asks, for this run only: a valid link stays as it is.
// Ends the process with status 0 outside a project folder.
std::optional<ProjectData> ensureProjectDataExists(context::Context& context,
                                                   const std::optional<std::string>& sandboxArgument,
                                                   const std::filesystem::path& folder,
                                                   std::string_view creationQuestion);

// Whether the project in `folder` has no link to a sandbox that exists, so that
// ensureProjectDataExists would ask for one. Ends the process with status 0
// outside a project folder, as ensureProjectDataExists does.
bool needsSandboxLink(context::Context& context, const std::filesystem::path& folder);

}  // namespace kovane::commands::project
