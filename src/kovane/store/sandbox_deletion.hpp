#pragma once

#include <string>

#include "kovane/context/context_fwd.hpp"

namespace kovane::store {

// Deletes the sandbox's folder with everything in it, never through a symbolic
// link; a failure is a warning and the command goes on.
void deleteSandbox(context::Context& context, const std::string& name);

}  // namespace kovane::store
