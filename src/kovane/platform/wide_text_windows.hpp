#pragma once

// Windows speaks UTF-16; the tool's texts are UTF-8.

#include <string>
#include <string_view>

namespace kovane::platform {

std::wstring WideText(std::string_view text);
std::string narrowText(std::wstring_view text);

}  // namespace kovane::platform
