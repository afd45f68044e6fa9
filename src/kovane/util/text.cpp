#include "kovane/util/text.hpp"

#include "kovane/util/unicode.hpp"
#include "kovane/util/utf8.hpp"

namespace kovane::util {

std::string_view trimSpace(std::string_view text) {
  // The text from its first character that is not white space to the end of its last such character.
  std::size_t first = std::string_view::npos;
  std::size_t end = 0;
  std::size_t position = 0;
  while (position < text.size()) {
    auto byte = static_cast<unsigned char>(text[position]);
    unsigned code = byte;
    std::size_t length = byte < 0x80 ? 1 : utf8SequenceLength(text, position, code);
    // A byte that is not UTF-8 is content.
    bool space = length != 0 && isWhiteSpace(code);
    if (length == 0) length = 1;
    if (!space) {
      if (first == std::string_view::npos) first = position;
      end = position + length;
    }
    position += length;
  }
  if (first == std::string_view::npos) return {};
  return text.substr(first, end - first);
}

std::vector<std::string> splitAll(std::string_view text, char separator) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  while (true) {
    std::size_t end = text.find(separator, start);
    pieces.emplace_back(
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return pieces;
    start = end + 1;
  }
}

}  // namespace kovane::util
