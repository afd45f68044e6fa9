#pragma once

#include <string_view>

#include "kovane/platform/environment.hpp"
#include "kovane/terminal/terminal.hpp"

// KOVANE_CLI_DEBUG: `http` writes a trace of every HTTP request (and of git's
// connections and requests) on standard error; `1` adds the decisions taken on
// the way (which remote, credentials source, certificates, proxy, distribution
// folder and record). Any other value, or none, traces nothing.
namespace kovane::terminal {

bool traceHttp(const platform::Environment& environment);
bool traceDecisions(const platform::Environment& environment);

// With decisions traced, writes "debug: " and the text as one line on standard error.
void traceDecision(Terminal& terminal, const platform::Environment& environment, std::string_view text);

}  // namespace kovane::terminal
