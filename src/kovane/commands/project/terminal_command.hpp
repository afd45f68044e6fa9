#pragma once

#include <string>
#include <string_view>

#include "kovane/platform/environment.hpp"
#include "kovane/platform/process_runner.hpp"

namespace kovane::commands::project {

// The child that opens the project shell on the system named `os`, not yet
// started: on "mac" a new Terminal window on the folder, on "windows" a new
// console window in it (each through a launcher that ends at once, its streams
// not connected); elsewhere the user's SHELL ("bash" when unset or empty) in the
// tool's own streams. Every argument goes to the program as one argument and
// passes through no shell on the way.
platform::StartOptions createNewTerminalCommand(std::string_view os, const platform::Environment& environment,
                                                const std::string& currentFolder);

}  // namespace kovane::commands::project
