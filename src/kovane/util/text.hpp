#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kovane::util {

// The value without the Unicode white space (blanks, tabs, line ends, the
// no-break and ideographic spaces, ...) at either end.
std::string_view TrimSpace(std::string_view text);
inline bool IsBlank(std::string_view text) { return TrimSpace(text).empty(); }

// The pieces between every occurrence of `separator`; a text without it is one
// piece, and the empty text is one empty piece.
std::vector<std::string> SplitAll(std::string_view text, char separator);

}  // namespace kovane::util
