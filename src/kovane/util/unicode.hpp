#pragma once

#include <string>
#include <string_view>

namespace kovane::util {

// The Unicode character properties that answers and names are judged by. The
// tables come from the Unicode data files of Debian's unicode-data package,
// turned into code at configure time (cmake/UnicodeTables.cmake): the C
// library's character classes depend on the locale, count the no-break spaces
// as no white space and format characters as printable, and ICU, which has
// these properties, would add a millisecond and a half to every start.

// The character's simple case folding (itself when it has none).
char32_t SimpleCaseFold(char32_t character);
bool isWhiteSpace(char32_t character);
// Letters, marks, numbers, punctuation, symbols and the ASCII space: what may
// be shown as it is.
bool isPrintable(char32_t character);

// The UTF-8 text with each character simply case-folded; bytes that are not
// UTF-8 are kept as they are.
std::string foldCase(std::string_view text);
// Whether `text` contains `part`, without regard to letter case.
bool containsIgnoringCase(std::string_view text, std::string_view part);

}  // namespace kovane::util
