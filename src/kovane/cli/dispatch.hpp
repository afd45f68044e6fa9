#pragma once

#include "kovane/command/command.hpp"
#include "kovane/context/context_fwd.hpp"

namespace kovane::cli {

// Runs one command line (argv[0] is the invocation path) against the top level
// `application` and returns the exit status. Help, version and completion output
// go to standard output; an unknown help topic ends with status 3 through
// platform::ProcessExit; a refused command line is shown with its help page and then
// thrown as UsageError. Secret flag values are blanked in argv once read.
int dispatch(context::Context& context, const command::Command& application, int argc, char** argv);

// The last element of the path the program was started by.
std::string invocationNameOf(std::string_view path);

}  // namespace kovane::cli
