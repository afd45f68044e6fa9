#pragma once

#include <optional>
#include <string>

#include "kovane/terminal/terminal.hpp"

namespace kovane::terminal {

// Control characters that the questions react to.
namespace keys {
inline constexpr unsigned char interrupt = 3;        // Ctrl+C
inline constexpr unsigned char endOfInput = 4;       // Ctrl+D
inline constexpr unsigned char backspace = 8;        // Ctrl+H
inline constexpr unsigned char lineFeed = 10;        // Ctrl+J
inline constexpr unsigned char carriageReturn = 13;  // Enter
inline constexpr unsigned char next = 14;            // Ctrl+N
inline constexpr unsigned char previous = 16;        // Ctrl+P
inline constexpr unsigned char clearWord = 23;       // Ctrl+W
inline constexpr unsigned char cut = 24;             // Ctrl+X
inline constexpr unsigned char escape = 27;
inline constexpr unsigned char erase = 127;  // what most terminals send for Backspace
}  // namespace keys

// What Backspace does to a typed text: removes its last UTF-8 character.
void removeLastCharacter(std::string& text);

// One key as typed: a character (one UTF-8 sequence), a lone control byte, an
// arrow, or another escape sequence that nothing reacts to.
struct Key {
  enum class Kind { Character, Control, Up, Down, Left, Right, Escape, OtherSequence };
  Kind kind = Kind::Character;
  std::string text{};         // the character's bytes, for Character
  unsigned char control = 0;  // the byte, for Control

  static Key character(std::string text) { return {Kind::Character, std::move(text), 0}; }
  static Key controlKey(unsigned char byte) { return {Kind::Control, {}, byte}; }
  static Key of(Kind kind) { return {kind, {}, 0}; }
  bool is(unsigned char byte) const { return kind == Kind::Control && control == byte; }
};

// Turns the bytes of standard input in raw mode into keys. Arrows come as
// ESC [ A/B/C/D or ESC O A/B/C/D, their bytes together, as a terminal sends
// them. After an Esc each further byte of a sequence must follow within
// `escapeDelay`, as line editors have it; otherwise the Esc is a key of its own
// and what is typed later begins the next key. A byte that cannot continue a
// sequence is kept and read as the next key, so "Esc j" typed quickly is the
// Esc key followed by j.
class KeyDecoder {
 public:
  static constexpr std::chrono::milliseconds escapeDelay{50};

  explicit KeyDecoder(Terminal& terminal) : terminal_(terminal) {}

  // The next key; nullopt at the end of input.
  std::optional<Key> next();

 private:
  std::optional<unsigned char> readByte();
  // The next byte of an escape sequence, if it follows soon enough.
  std::optional<unsigned char> readSequenceByte();
  Key afterEscape();
  Key character(unsigned char lead);

  Terminal& terminal_;
  std::string pending_;  // bytes read ahead that belong to the following keys
};

}  // namespace kovane::terminal
