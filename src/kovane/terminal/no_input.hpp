#pragma once

#include <string>
#include <string_view>

#include "kovane/platform/environment.hpp"
#include "kovane/terminal/terminal.hpp"

namespace kovane::terminal {

// For scripts and CI jobs: with KOVANE_CLI_NO_INPUT set and not empty, no
// question waits for an answer. A yes/no question takes its default, or yes
// when KOVANE_CLI_ASSUME_YES is set and not empty too; any other question ends
// the command before it is asked.
bool noInput(const platform::Environment& environment);

// In no-input mode, ends the process with status 1 and a line that names the
// question (`question` without its closing ": ") and `answeredBy`, what gives
// the answer instead ("-r", "the first argument"; may be empty). Otherwise returns.
void refuseQuestionWithoutInput(const platform::Environment& environment, std::string_view question,
                                std::string_view answeredBy);

// The no-input answer to a yes/no question, after one line on standard error
// that says which question was answered and how.
bool answerWithoutInput(Terminal& terminal, const platform::Environment& environment,
                        std::string_view question, bool defaultValue);

}  // namespace kovane::terminal
