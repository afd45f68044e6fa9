/*
 * Answers character questions by binary search in generated tables and builds case-insensitive
 * search on top of them. foldCase decodes each character, maps it with SimpleCaseFold and encodes
 * it again; containsIgnoringCase folds both texts and compares the results byte by byte. The
 * searches need sorted tables, which the assertions check at compile time.
 */
#include "kovane/util/unicode.hpp"

#include <algorithm>
#include <iterator>

#include "kovane/unicode_tables.hpp"
#include "kovane/util/utf8.hpp"

namespace kovane::util {
namespace {

namespace tables = unicode_tables;

// std::lower_bound in SimpleCaseFold relies on this order; a table out of order would make it miss
// entries silently.
static_assert(std::is_sorted(std::begin(tables::simpleFolds), std::end(tables::simpleFolds),
                             [](const tables::Fold& a, const tables::Fold& b) { return a.from < b.from; }));
static_assert(std::is_sorted(std::begin(tables::whiteSpace), std::end(tables::whiteSpace),
                             [](const tables::Range& a, const tables::Range& b) {
                               // Stops the build when a range ends before the one ahead of it
                               // starts, the order inRanges searches by.
                               return a.last < b.first;
                             }));
static_assert(std::is_sorted(std::begin(tables::unprintable), std::end(tables::unprintable),
                             [](const tables::Range& a, const tables::Range& b) {
                               return a.last < b.first;
                             }));

template <std::size_t size>
bool inRanges(const tables::Range (&ranges)[size], char32_t character) {
  const tables::Range* end = ranges + size;
  // Finds the first range ending at or after the character, which then belongs to it only if the
  // range has already started. With ranges 9-13 and 32-32, 20 finds 32-32 and fails the second
  // check.
  const tables::Range* found = std::lower_bound(
      ranges, end, character, [](const tables::Range& range, char32_t value) { return range.last < value; });
  return found != end && found->first <= character;
}

}  // namespace

char32_t SimpleCaseFold(char32_t character) {
  const tables::Fold* end = std::end(tables::simpleFolds);
  const tables::Fold* found =
      std::lower_bound(std::begin(tables::simpleFolds), end, character,
                       [](const tables::Fold& fold, char32_t value) { return fold.from < value; });
  // lower_bound stops at the first entry not below the character, which may be a different one,
  // hence the equality test.
  return found != end && found->from == character ? found->to : character;
}

bool isWhiteSpace(char32_t character) { return inRanges(tables::whiteSpace, character); }

bool isPrintable(char32_t character) { return !inRanges(tables::unprintable, character); }

std::string foldCase(std::string_view text) {
  std::string folded;
  folded.reserve(text.size());
  std::size_t position = 0;
  while (position < text.size()) {
    auto byte = static_cast<unsigned char>(text[position]);
    if (byte < 0x80) {
      folded += static_cast<char>(SimpleCaseFold(byte));
      ++position;
      continue;
    }
    unsigned code = 0;
    std::size_t length = utf8SequenceLength(text, position, code);
    if (length == 0) {
      // Kept unfolded, so a broken byte matches only the same byte.
      folded += text[position++];
      continue;
    }
    // The folded form can differ in length: U+212A takes three bytes and its fold k one, so
    // positions in the result do not map back to `text`.
    appendUtf8(folded, static_cast<unsigned>(SimpleCaseFold(code)));
    position += length;
  }
  return folded;
}

bool containsIgnoringCase(std::string_view text, std::string_view part) {
  // An empty part is found at position 0 and so counts as contained.
  return foldCase(text).find(foldCase(part)) != std::string::npos;
}

}  // namespace kovane::util
