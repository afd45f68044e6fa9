#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "kovane/platform/environment.hpp"
#include "kovane/terminal/terminal.hpp"

namespace kovane::terminal {

// Judges the current text: the empty message accepts it; any other message is
// at once the prompt to show before the next line is read. `attempt` is 0 for
// the starting value, then 1, 2, ... for each line read.
using Assess = std::function<std::string(const std::string& current, std::uint8_t attempt)>;

// Re-prompting line reader on standard error / standard input. In no-input
// mode (no_input.hpp) a text that is not accepted at once ends the process,
// naming `answeredBy`, what gives the value instead ("-r").
std::string PromptUntilTrue(Terminal& terminal, const platform::Environment& environment, std::string value,
                            const Assess& assess, std::string_view answeredBy = {});
// The same, reading its lines without echo when standard input is a terminal.
std::string promptUntilTrueSecret(Terminal& terminal, const platform::Environment& environment,
                                  std::string value, const Assess& assess, std::string_view answeredBy = {});

// With a non-empty `err`, the line of `message`, a blank and `err`: Warn writes
// it on standard error and returns; Fatal ends the process with status 1 and
// that line, which the entry point prints (so Fatal needs no terminal).
void Warn(Terminal& terminal, std::string_view err, std::string_view message);
void Fatal(std::string_view err, std::string_view message);
void checkError(Terminal& terminal, std::string_view err, std::string_view message, bool exitAfter);

}  // namespace kovane::terminal
