#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace kovane::terminal {

// Columns a text takes on a terminal: one per UTF-8 character.
inline std::size_t textColumns(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(
      text.begin(), text.end(), [](char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }));
}

}  // namespace kovane::terminal
