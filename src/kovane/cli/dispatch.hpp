#pragma once

#include "kovane/util/context.hpp"

namespace kovane::cli {

// Runs one command line (argv[0] is the invocation path) and returns the exit
// status. Ends of the process requested below it arrive as util::ProcessExit.
int dispatch(util::Context& context, int argc, char** argv);

}  // namespace kovane::cli
