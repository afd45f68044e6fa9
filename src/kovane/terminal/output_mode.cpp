/*
 * Matches "json" exactly, so "JSON" counts as output for people; progressLine adds no line end to
 * its text.
 */
#include "kovane/terminal/output_mode.hpp"

namespace kovane::terminal {

bool jsonOutput(const platform::Environment& environment) {
  return environment.value("KOVANE_CLI_OUTPUT") == "json";
}

void progressLine(Terminal& terminal, const platform::Environment& environment, std::string_view text) {
  if (!jsonOutput(environment)) terminal.write(Stream::Err, text);
}

}  // namespace kovane::terminal
