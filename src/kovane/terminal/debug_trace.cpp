/*
 * Asks the environment at each call and compares whole values, so "1" turns on both traces, "http"
 * only the HTTP one, and "HTTP" or "true" neither.
 */
#include "kovane/terminal/debug_trace.hpp"

#include <string>

namespace kovane::terminal {

bool traceHttp(const platform::Environment& environment) {
  std::string value = environment.value("KOVANE_CLI_DEBUG");
  return value == "http" || value == "1";
}

bool traceDecisions(const platform::Environment& environment) {
  return environment.value("KOVANE_CLI_DEBUG") == "1";
}

void traceDecision(Terminal& terminal, const platform::Environment& environment, std::string_view text) {
  if (!traceDecisions(environment)) return;
  terminal.write(Stream::Err, "debug: " + std::string(text) + "\n");
}

}  // namespace kovane::terminal
