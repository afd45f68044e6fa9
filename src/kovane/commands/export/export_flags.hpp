#pragma once

#include <cstdint>
#include <string>

#include "kovane/context/context_fwd.hpp"

namespace kovane::commands::export_ {

// The export's name, shared by `export create` and `export import`.
std::string assessTargetName(const std::string& value, std::uint8_t attempt);
// A repository path is "<repo-name>:<branch-name>:<node-path>", exactly two colons.
std::string assessRepoPath(const std::string& value, std::uint8_t attempt);

// Asks for the name when the flag left it out; a given name is taken as it stands.
void ensureNameFlag(context::Context& context, std::string& name);
// Completes the repository path, testing a value given with the flag too.
void ensurePathFlag(context::Context& context, std::string& path);

}  // namespace kovane::commands::export_
