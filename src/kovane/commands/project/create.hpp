#pragma once

#include <filesystem>
#include <string>

#include "kovane/command/command.hpp"
#include "kovane/context/context_fwd.hpp"

namespace kovane::commands::project {

struct CreateOptions {
  std::string auth;
  std::string branch;
  std::string checkout;
  std::string destination;
  std::string repository;
  std::string version;
  std::string name;
  bool dryRun = false;
};

CreateOptions parseCreateOptions(const command::ParsedCommand& parsed);
void runCreate(context::Context& context, const CreateOptions& options);
command::Command createCommand();

// The clone URL of a repository text: a text with "://" as it is, an
// "organisation/repository" pair on the git hosting service at `gitBaseUrl`,
// any other name one of the vendor's repositories there.
std::string repositoryUrl(std::string_view text, std::string_view gitBaseUrl);

// The inputs of a creation, each completed by a question while its flag or
// argument does not give an acceptable value. A question abandoned without an
// acceptable answer ends the process with status 1 before anything is written.
// The repository comes from the flag, else the marketplace's starters (which
// may fill `commit` with the starter's newest 7-compatible commit), else a
// typed custom repository.
std::string ensureGitRepositoryUri(context::Context& context, const CreateOptions& options,
                                   std::string& commit);
std::string ensureNameArg(context::Context& context, const CreateOptions& options);
std::string ensureDestination(context::Context& context, const CreateOptions& options,
                              const std::string& name);
std::string ensureVersion(context::Context& context, const CreateOptions& options);

}  // namespace kovane::commands::project
