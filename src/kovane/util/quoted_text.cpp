/*
 * Makes text fit to be shown by walking it one UTF-8 sequence at a time and replacing what must
 * not appear raw with a backslash escape. Both loops step with sequenceLength, where 0 marks a bad
 * byte: that byte alone is escaped and the walk resumes at the next one. quotedText escapes
 * backslashes as well, so its escapes stay distinct from the same characters in the input; the
 * escapeControls pair leaves backslashes alone, so its output cannot be turned back into the
 * original.
 */
#include "kovane/util/quoted_text.hpp"

#include <fmt/format.h>

#include "kovane/util/unicode.hpp"
#include "kovane/util/utf8.hpp"

namespace kovane::util {
namespace {

// The code point at `position` and its length; 0 for a byte that does not
// start a well-formed UTF-8 sequence.
std::size_t sequenceLength(std::string_view text, std::size_t position, char32_t& codePoint) {
  auto byte = static_cast<unsigned char>(text[position]);
  // ASCII is settled here because utf8SequenceLength takes only lead bytes from 0x80 up and would
  // give 0 for it.
  if (byte < 0x80) {
    codePoint = byte;
    return 1;
  }
  unsigned code = 0;
  std::size_t length = utf8SequenceLength(text, position, code);
  // Also set when the length is 0, possibly to a half-decoded value, so callers test the length
  // first.
  codePoint = code;
  return length;
}

// Judges decoded code points, not bytes: U+009B arrives as the bytes C2 9B, while a lone 9B never
// gets this far.
bool isControl(char32_t codePoint) { return codePoint < 0x20 || (codePoint >= 0x7F && codePoint < 0xA0); }

std::string escapeControlsKeeping(std::string_view text, bool keepLineEnds) {
  std::string result;
  result.reserve(text.size());
  std::size_t position = 0;
  while (position < text.size()) {
    char32_t codePoint = 0;
    std::size_t length = sequenceLength(text, position, codePoint);
    // A sequence cut short at the end, E4 B8, comes out as \xe4\xb8: E4 lacks its third byte, then
    // B8 cannot start a sequence.
    if (length == 0) {
      result += fmt::format("\\x{:02x}", static_cast<unsigned char>(text[position]));
      ++position;
      continue;
    }
    if (isControl(codePoint) && codePoint != '\t' && (codePoint != '\n' || !keepLineEnds)) {
      auto code = static_cast<unsigned>(codePoint);
      result += code < 0x80 ? fmt::format("\\x{:02x}", code) : fmt::format("\\u{:04x}", code);
    } else {
      result.append(text.substr(position, length));
    }
    position += length;
  }
  return result;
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
        } else if (!isPrintable(codePoint)) {
          // Invisible or look-alike characters (no-break space, zero-width space, BOM) show as their code.
          result += codePoint < 0x10000 ? fmt::format("\\u{:04x}", static_cast<unsigned>(codePoint))
                                        : fmt::format("\\U{:08x}", static_cast<unsigned>(codePoint));
        } else {
          result.append(text.substr(position, length));
        }
    }
    position += length;
  }
  return result + "\"";
}

std::string escapeControls(std::string_view text) { return escapeControlsKeeping(text, true); }

std::string escapeControlsInLine(std::string_view text) { return escapeControlsKeeping(text, false); }

}  // namespace kovane::util
