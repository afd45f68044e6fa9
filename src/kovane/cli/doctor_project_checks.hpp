#pragma once

#include <vector>

#include "kovane/commands/doctor/check.hpp"
#include "kovane/context/context_fwd.hpp"

namespace kovane::cli {

// The doctor's checks of the current folder: when it is a project, that its
// Gradle wrapper can be run and that the sandbox it is linked to exists (one
// skipped check elsewhere). They join what the project group knows to the
// doctor, so the command tree hands them over. Nothing on disk changes: a
// missing project data file is not created.
std::vector<commands::doctor::Check> projectChecks(context::Context& context);

}  // namespace kovane::cli
