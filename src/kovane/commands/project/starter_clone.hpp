#pragma once

#include <filesystem>
#include <string>

#include "kovane/context/context_fwd.hpp"
#include "kovane/remote/auth.hpp"

namespace kovane::commands::project {

// The folder inside the destination that the starter is cloned into first.
inline constexpr const char* temporaryCloneFolder = ".InitAppTemporaryDirectory";

// Fills `destination` with the starter's files: clones `url` into the
// temporary folder inside it, removes the git data and the starter's own
// README.md and .gitignore, moves the rest (files, folders, modes, links) up
// into the destination and removes the temporary folder. A failure ends the
// process.
void cloneAndProcessRepo(context::Context& context, const std::string& url,
                         const std::filesystem::path& destination, const remote::Credentials& credentials,
                         const std::string& branch, const std::string& commit);

// Clones `url` into `folder` with the remote's progress on standard error.
// With a branch or a commit, fetches every reference of "origin" and checks
// out the commit when the repository has it, else the local branch when it
// exists, else refs/heads/master. Credentials go to the remote only when one
// of the two is not empty. A failure ends the process.
void gitClone(context::Context& context, const std::string& url, const std::filesystem::path& folder,
              const remote::Credentials& credentials, const std::string& branch, const std::string& commit);

// Removes the folder's ".git", "README.md" and ".gitignore" at its top level,
// each when present; files of these names further down stay.
void clearGitData(const std::filesystem::path& folder);

}  // namespace kovane::commands::project
