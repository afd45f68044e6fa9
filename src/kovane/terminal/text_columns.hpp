#pragma once

#include <cstddef>
#include <string_view>

namespace kovane::terminal {

// Columns a character takes on a terminal, as the C library's wcwidth counts
// them under the C.UTF-8 locale, whatever locale the user has: 2 for wide
// characters (CJK ideographs, most emoji), 0 for combining marks, other
// zero-width characters and controls, 1 for the rest. One column for every
// printable character when the C.UTF-8 locale is missing.
int characterColumns(char32_t character);

// Columns a UTF-8 text takes: the sum over its characters; a byte that is not
// UTF-8 takes one. Cursor and colour codes are not skipped.
std::size_t textColumns(std::string_view text);

}  // namespace kovane::terminal
