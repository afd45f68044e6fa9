#pragma once

#include "kovane/cli/command.hpp"
#include "kovane/context/context.hpp"

namespace kovane::commands::sandbox {

// Assembling the group also makes sure the store's folders exist.
cli::Command group(context::Context& context);

}  // namespace kovane::commands::sandbox
