/*
 * Adds up terminal columns by decoding UTF-8 and asking wcwidth about each character outside ASCII
 * that is no control. wcwidth follows the calling thread's locale, so a guard object switches that
 * to C.UTF-8 for the length of a count and then switches it back. The locale itself is opened at
 * first use and shared by all counts.
 */
#include "kovane/terminal/text_columns.hpp"

#include <locale.h>
#include <wchar.h>

#include "kovane/util/utf8.hpp"

namespace kovane::terminal {
namespace {

bool isControl(char32_t character) { return character < 0x20 || (character >= 0x7F && character < 0xA0); }

// The C.UTF-8 character classes, opened once and kept for the process.
class Utf8Locale {
 public:
  Utf8Locale() : locale_(::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr))) {}
  ~Utf8Locale() {
    if (locale_ != static_cast<locale_t>(nullptr)) ::freelocale(locale_);
  }
  Utf8Locale(const Utf8Locale&) = delete;
  Utf8Locale& operator=(const Utf8Locale&) = delete;

  static const Utf8Locale& get() {
    // C++ initialises a local static once, even when several threads get here together.
    static const Utf8Locale instance;
    return instance;
  }
  locale_t handle() const { return locale_; }

 private:
  locale_t locale_;
};

// Holds the C.UTF-8 locale as this thread's locale, so that wcwidth counts by it.
class UsingUtf8Locale {
 public:
  UsingUtf8Locale() {
    locale_t utf8 = Utf8Locale::get().handle();
    // uselocale changes the calling thread only and returns the locale it had. That is never null
    // on success, so previous_ also tells whether the switch took place.
    if (utf8 != static_cast<locale_t>(nullptr)) previous_ = ::uselocale(utf8);
  }
  ~UsingUtf8Locale() {
    if (previous_ != static_cast<locale_t>(nullptr)) ::uselocale(previous_);
  }
  UsingUtf8Locale(const UsingUtf8Locale&) = delete;
  UsingUtf8Locale& operator=(const UsingUtf8Locale&) = delete;

  bool active() const { return previous_ != static_cast<locale_t>(nullptr); }

 private:
  locale_t previous_ = static_cast<locale_t>(nullptr);
};

int columnsIn(const UsingUtf8Locale& locale, char32_t character) {
  if (character >= 0x20 && character < 0x7F) return 1;
  // Must come before wcwidth, which returns -1 for controls; they would then count as one column.
  if (isControl(character)) return 0;
  if (!locale.active()) return 1;
  int columns = ::wcwidth(static_cast<wchar_t>(character));
  // Unassigned and other unprintable characters: terminals show them as one cell.
  return columns < 0 ? 1 : columns;
}

}  // namespace

int characterColumns(char32_t character) {
  UsingUtf8Locale locale;
  return columnsIn(locale, character);
}

std::size_t textColumns(std::string_view text) {
  // Switched once for the whole text, not for each character.
  UsingUtf8Locale locale;
  std::size_t columns = 0;
  std::size_t position = 0;
  while (position < text.size()) {
    auto byte = static_cast<unsigned char>(text[position]);
    unsigned code = byte;
    std::size_t length = byte < 0x80 ? 1 : util::utf8SequenceLength(text, position, code);
    // No valid sequence starts here: count the byte as one column and try again at the next, so
    // "\xff" followed by "a" gives 2.
    if (length == 0) {
      ++columns;
      ++position;
      continue;
    }
    // "中文" is two sequences of three bytes with 2 columns each, 4 in all.
    columns += static_cast<std::size_t>(columnsIn(locale, code));
    position += length;
  }
  return columns;
}

}  // namespace kovane::terminal
