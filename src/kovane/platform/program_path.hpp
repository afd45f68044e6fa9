#pragma once

#include <filesystem>
#include <string_view>

namespace kovane::platform {

// The process runner starts a program by its path; a bare program name (the
// project shell's "bash") is found here the way execvp finds it, since the
// C library offers that search only as part of starting the program.
//
// The program a name runs, as a shell finds it: a name holding a slash is a
// path as it stands; any other is looked for in each folder of `searchPath`
// (the PATH variable's value; an empty entry is the current folder, an empty
// value has no folders), the first executable file found. Empty when there is none.
std::filesystem::path findProgram(std::string_view name, std::string_view searchPath);

}  // namespace kovane::platform
