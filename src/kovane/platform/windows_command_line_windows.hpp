#pragma once

// Windows hands a child one command line, which the child splits itself. A
// start script runs through the command interpreter with its arguments as they
// stand (the sandbox start passes the home folder already in double quotes);
// any other program gets each argument quoted so that it splits back into the
// same arguments.

#include <string>

#include "kovane/platform/process_runner.hpp"

namespace kovane::platform {

struct WindowsCommandLine {
  // The program to search for along the executable search path, e.g. "cmd".
  std::wstring program{};
  std::wstring commandLine{};
};

// " /c @ \"<script>\" <arguments joined by blanks>" for "cmd" when `options.asScript`,
// else the program and each argument, quoted where needed.
WindowsCommandLine commandLineOf(const StartOptions& options);

// One argument quoted as the C runtime's command-line splitting reads it back.
std::wstring quoteArgument(const std::wstring& argument);

}  // namespace kovane::platform
