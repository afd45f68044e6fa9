#pragma once

#include "kovane/command/command.hpp"
#include "kovane/context/context_fwd.hpp"

namespace kovane::cli {

// The top level of the program: every command group in the order it is listed.
// Assembling the sandbox group also makes sure the store's folders exist.
command::Command buildApplication(context::Context& context);

}  // namespace kovane::cli
