#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kovane::util {

// Position of the first entry equal to `text` (letter case counts), or -1.
inline std::ptrdiff_t IndexOf(std::string_view text, const std::vector<std::string>& list) {
  auto found = std::find(list.begin(), list.end(), text);
  return found == list.end() ? -1 : found - list.begin();
}

}  // namespace kovane::util
