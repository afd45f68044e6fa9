#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

#include "kovane/platform/environment.hpp"
#include "kovane/terminal/terminal.hpp"

namespace kovane::terminal {

// Prints what a dry run found a command would do: for people the lines of
// `text` on standard output; for programs (KOVANE_CLI_OUTPUT=json) the plan
// alone, as one compact JSON document and a line end.
void printPlan(Terminal& terminal, const platform::Environment& environment, std::string_view text,
               const nlohmann::json& plan);

}  // namespace kovane::terminal
