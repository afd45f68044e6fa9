/*
 * Prints either the text or the plan, never both.
 */
#include "kovane/terminal/dry_run.hpp"

#include "kovane/terminal/output_mode.hpp"

namespace kovane::terminal {

void printPlan(Terminal& terminal, const platform::Environment& environment, std::string_view text,
               const nlohmann::json& plan) {
  if (jsonOutput(environment)) {
    // Indent -1 keeps the document on one line; the replace handler substitutes invalid UTF-8,
    // where the default one would throw.
    terminal.write(Stream::Out, plan.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
  } else {
    terminal.write(Stream::Out, text);
  }
}

}  // namespace kovane::terminal
