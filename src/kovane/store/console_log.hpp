#pragma once

#include <filesystem>
#include <string>

#include "kovane/context/context_fwd.hpp"

// A detached server's console log: what it writes on its standard output and
// error, in `~/.kovane/sandboxes/<name>/logs/console.log`. Each start moves the
// previous log to `console.log.1`, keeping one; a log is readable by the user
// alone, since servers print secrets as they start.
namespace kovane::store {

inline constexpr std::size_t consoleExcerptLines = 20;

// Empty for a name that is no sandbox name.
std::filesystem::path getConsoleLogPath(context::Context& context, const std::string& name);

// Makes room for a start's log: creates the logs folder and moves the previous
// log aside. The path to log to, or, when that cannot be done (said in a
// warning), the empty path: the start then goes on without a log.
std::filesystem::path prepareConsoleLog(context::Context& context, const std::string& name);

}  // namespace kovane::store
