/*
 * Declares the options and steps of "sandbox start"; a fresh StartOptions has `detach` off and an
 * empty name.
 */
#pragma once

#include <string>

#include "kovane/cli/command.hpp"
#include "kovane/context/context.hpp"

namespace kovane::commands::sandbox {

struct StartOptions {
  bool detach = false;
  std::string name;
};

StartOptions parseStartOptions(const cli::ParsedCommand& parsed);
void runStart(context::Context& context, const StartOptions& options);
cli::Command startCommand();

}  // namespace kovane::commands::sandbox
