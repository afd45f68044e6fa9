#pragma once

#include <filesystem>
#include <string>

#include "kovane/context/context_fwd.hpp"
#include "kovane/remote/auth.hpp"

namespace kovane::commands::project {

// What `project create --dry-run` shows: the starter is cloned (a read) into a
// temporary folder outside the home folder, which goes again, and the plan
// names the project's folder, the files the project would get and the lines
// of its gradle.properties that would change, as a diff. Nothing is written
// where the project would be.
void showCreatePlan(context::Context& context, const std::string& url, const std::filesystem::path& folder,
                    const remote::Credentials& credentials, const std::string& branch,
                    const std::string& commit, const std::string& name, const std::string& version);

}  // namespace kovane::commands::project
