#pragma once

#include <string>

namespace kovane::testing {

// The bytes the styled questions draw with, as a test expects them.
inline const std::string hideCursor = "\x1b[?25l";
inline const std::string showCursor = "\x1b[?25h";
// The green, bold question mark that opens every styled question.
inline const std::string qMark = "\x1b[1;92m?\x1b[0m ";

}  // namespace kovane::testing
