#pragma once

#include "kovane/command/command.hpp"
#include "kovane/context/context_fwd.hpp"

namespace kovane::commands::sandbox {

// Assembling the group also makes sure the store's folders exist.
command::Command group(context::Context& context);

}  // namespace kovane::commands::sandbox
