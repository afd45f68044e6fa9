#pragma once

namespace kovane::cli {

// The whole program: builds the real context, runs the command line and
// returns the exit status.
int runMain(int argc, char** argv);

}  // namespace kovane::cli
