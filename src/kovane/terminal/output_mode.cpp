/*
 * Reads the output mode from the environment on each call and drops progress lines in JSON mode.
 */
#include "kovane/terminal/output_mode.hpp"

namespace kovane::terminal {

bool JsonOutput(const platform::Environment& environment) {
  // The comparison is exact: "JSON" does not count.
  return environment.value("KOVANE_CLI_OUTPUT") == "json";
}

bool JsonOutput(const context::Context& context) { return JsonOutput(context.environment); }

void ProgressLine(const context::Context& context, std::string_view text) {
  if (!JsonOutput(context)) context.err(text);
}

}  // namespace kovane::terminal
