#pragma once

#include "kovane/cli/command.hpp"
#include "kovane/util/context.hpp"

namespace kovane::commands::sandbox {

// Assembling the group also makes sure the store's folders exist.
cli::Command group(util::Context& context);

}  // namespace kovane::commands::sandbox
