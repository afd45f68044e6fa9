#pragma once

#include <functional>

#include "kovane/context/context_fwd.hpp"

namespace kovane::cli {

// The whole program: builds the real context and the command tree, runs the
// command line and returns the exit status.
int runMain(int argc, char** argv);

// Runs `body` and turns what ends it into an exit status: a platform::ProcessExit
// writes its text to standard error and gives its status; any other error is
// logged on standard error with the date and time and gives status 1.
int runGuarded(context::Context& context, const std::function<int()>& body);

}  // namespace kovane::cli
