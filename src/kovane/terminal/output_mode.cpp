#include "kovane/terminal/output_mode.hpp"

namespace kovane::terminal {

bool JsonOutput(const platform::Environment& environment) {
  return environment.value("KOVANE_CLI_OUTPUT") == "json";
}

void ProgressLine(Terminal& terminal, const platform::Environment& environment, std::string_view text) {
  if (!JsonOutput(environment)) terminal.write(Stream::Err, text);
}

}  // namespace kovane::terminal
