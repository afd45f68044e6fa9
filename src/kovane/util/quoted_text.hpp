#pragma once

#include <string>
#include <string_view>

namespace kovane::util {

// `text` in double quotes with backslash escapes, as the parser's error texts
// show a rejected value: quotes, backslashes, control characters and bytes that
// are not UTF-8 are escaped; other characters stay as they are.
std::string quotedText(std::string_view text);

}  // namespace kovane::util
