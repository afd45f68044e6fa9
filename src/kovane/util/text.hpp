#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kovane::util {

// The value without the Unicode white space (blanks, tabs, line ends, the
// no-break and ideographic spaces, ...) at either end.
std::string_view trimSpace(std::string_view text);
inline bool isBlank(std::string_view text) { return trimSpace(text).empty(); }

// The pieces between every occurrence of `separator`; a text without it is one
// piece, and the empty text is one empty piece.
std::vector<std::string> splitAll(std::string_view text, char separator);

}  // namespace kovane::util
