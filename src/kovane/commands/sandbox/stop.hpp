/*
 * Declares "sandbox stop", whose empty options type gives it the same parse and run steps as its
 * siblings.
 */
#pragma once

#include <string>

#include "kovane/cli/command.hpp"
#include "kovane/context/context.hpp"

namespace kovane::commands::sandbox {

struct StopOptions {};

StopOptions parseStopOptions(const cli::ParsedCommand& parsed);
void runStop(context::Context& context, const StopOptions& options);
cli::Command stopCommand();

}  // namespace kovane::commands::sandbox
