#include "kovane/util/quoted_text.hpp"

#include <fmt/format.h>

namespace kovane::util {
namespace {

// Length of the UTF-8 sequence that starts at `text[position]`, or 0 when the
// bytes there are not a well-formed sequence.
std::size_t sequenceLength(std::string_view text, std::size_t position, char32_t& codePoint) {
  auto byte = static_cast<unsigned char>(text[position]);
  std::size_t length = 0;
  char32_t minimum = 0;
  if (byte < 0x80) {
    codePoint = byte;
    return 1;
  }
  if ((byte & 0xE0) == 0xC0) {
    length = 2;
    codePoint = byte & 0x1F;
    minimum = 0x80;
  } else if ((byte & 0xF0) == 0xE0) {
    length = 3;
    codePoint = byte & 0x0F;
    minimum = 0x800;
  } else if ((byte & 0xF8) == 0xF0) {
    length = 4;
    codePoint = byte & 0x07;
    minimum = 0x10000;
  } else {
    return 0;
  }
  if (position + length > text.size()) return 0;
  for (std::size_t index = 1; index < length; ++index) {
    auto next = static_cast<unsigned char>(text[position + index]);
    if ((next & 0xC0) != 0x80) return 0;
    codePoint = (codePoint << 6) | (next & 0x3F);
  }
  bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
  if (codePoint < minimum || codePoint > 0x10FFFF || surrogate) return 0;
  return length;
}

}  // namespace

std::string quotedText(std::string_view text) {
  std::string result = "\"";
  std::size_t position = 0;
  while (position < text.size()) {
    char32_t codePoint = 0;
    std::size_t length = sequenceLength(text, position, codePoint);
    if (length == 0) {
      result += fmt::format("\\x{:02x}", static_cast<unsigned char>(text[position]));
      ++position;
      continue;
    }
    switch (codePoint) {
      case '"':
        result += "\\\"";
        break;
      case '\\':
        result += "\\\\";
        break;
      case '\a':
        result += "\\a";
        break;
      case '\b':
        result += "\\b";
        break;
      case '\f':
        result += "\\f";
        break;
      case '\n':
        result += "\\n";
        break;
      case '\r':
        result += "\\r";
        break;
      case '\t':
        result += "\\t";
        break;
      case '\v':
        result += "\\v";
        break;
      default:
        if (codePoint < 0x20 || codePoint == 0x7F) {
          result += fmt::format("\\x{:02x}", static_cast<unsigned>(codePoint));
        } else if (codePoint >= 0x80 && codePoint < 0xA0) {
          result += fmt::format("\\u{:04x}", static_cast<unsigned>(codePoint));
        } else {
          result.append(text.substr(position, length));
        }
    }
    position += length;
  }
  return result + "\"";
}

}  // namespace kovane::util
