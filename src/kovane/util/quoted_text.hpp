#pragma once

#include <string>
#include <string_view>

namespace kovane::util {

// `text` in double quotes with backslash escapes, as the parser's error texts
// and the questions show a rejected value: quotes, backslashes, characters that
// are not printable and bytes that are not UTF-8 are escaped; other characters
// stay as they are.
std::string quotedText(std::string_view text);

// `text` as it may safely reach a terminal: control characters other than tab
// and line feed (C0, DEL, C1, so also ESC) are shown as \x1b or \u009b, and bytes
// that are not UTF-8 as \xff, so that a text from a server cannot move the
// cursor, recolour or retitle the user's terminal. Everything else is kept.
std::string escapeControls(std::string_view text);

// escapeControls for a text shown within one line of the tool's own: a line
// feed is escaped too (\x0a), so that the text cannot start a line that looks
// like one of the tool's.
std::string escapeControlsInLine(std::string_view text);

}  // namespace kovane::util
