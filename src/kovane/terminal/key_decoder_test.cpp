/*
 * Feeds byte strings through a KeyDecoder on a fake terminal and compares the keys as short
 * labels. Each table row is a byte string with the labels expected for it, in order, and
 * decodeAll() runs the decoder until the end of input, so a lost or an extra key fails the row.
 * The deletion of a last character is tested apart, on a plain string.
 */
#include "kovane/terminal/key_decoder.hpp"

#include <gtest/gtest.h>

#include "support/test_context.hpp"

namespace kovane::terminal {
namespace {

// Typed characters are quoted and control bytes are written as "^" and the decimal value, so a
// typed "up" could not pass for the arrow, and Enter reads "^13".
std::string describe(const Key& key) {
  switch (key.kind) {
    case Key::Kind::Character:
      return "'" + key.text + "'";
    case Key::Kind::Control:
      return "^" + std::to_string(key.control);
    case Key::Kind::Up:
      return "up";
    case Key::Kind::Down:
      return "down";
    case Key::Kind::Left:
      return "left";
    case Key::Kind::Right:
      return "right";
    case Key::Kind::Escape:
      return "esc";
    case Key::Kind::OtherSequence:
      return "other";
  }
  // Reached only for a value outside the enumeration; the switch has no default, which lets
  // compilers warn when a new kind is not handled.
  return "?";
}

// Every key the bytes decode into, until the end of input.
std::vector<std::string> decodeAll(const std::string& bytes) {
  testing::FakeTerminal terminal;
  terminal.setInput(bytes);
  // One decoder serves the whole string, because put-back bytes live in it between calls to
  // next().
  KeyDecoder decoder(terminal);
  std::vector<std::string> keys;
  while (auto key = decoder.next()) keys.push_back(describe(*key));
  return keys;
}

struct DecodeCase {
  // Becomes part of the test's name, so it must be unique and made of letters, digits or
  // underscores, as GoogleTest requires.
  const char* name;
  std::string bytes;
  std::vector<std::string> keys;
};

class KeyDecoderTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(KeyDecoderTest, Decodes) { EXPECT_EQ(decodeAll(GetParam().bytes), GetParam().keys); }

// The rows cover complete sequences, sequences cut off at the end of input, and bytes that break a
// sequence and must come back as keys. In "ParameterSequences" the letter after ESC [ 1 ; 5 C has
// to survive, which proves that skipping stops at the final byte. The literal with 0xC3 is split
// in two because a hex escape takes in every hex digit after it, and "a" is one.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyDecoderTest,
    ::testing::Values(DecodeCase{"CsiArrows", "\x1b[A\x1b[B\x1b[C\x1b[D", {"up", "down", "right", "left"}},
                      DecodeCase{"Ss3Arrows", "\x1bOA\x1bOB", {"up", "down"}},
                      DecodeCase{"ControlBytes",
                                 "\x03\x04\x08\r\n\x0e\x10\x17\x18\x7f",
                                 {"^3", "^4", "^8", "^13", "^10", "^14", "^16", "^23", "^24", "^127"}},
                      DecodeCase{"EscFollowedByLetters", "\x1bjk", {"esc", "'j'", "'k'"}},
                      DecodeCase{"EscAtEndOfInput", "\x1b", {"esc"}},
                      DecodeCase{"EscThenEsc", "\x1b\x1b[A", {"esc", "up"}},
                      DecodeCase{"EscBracketAtEnd", "\x1b[", {"esc", "'['"}},
                      DecodeCase{"EscBracketThenControl", "\x1b[\r", {"esc", "'['", "^13"}},
                      DecodeCase{"ParameterSequences", "\x1b[3~\x1b[1;5Ca", {"other", "other", "'a'"}},
                      DecodeCase{"Ss3FunctionKey", "\x1bOPx", {"other", "'x'"}},
                      DecodeCase{"Utf8Characters",
                                 "\xc3\xa9\xe2\x82\xac\xf0\x9f\x99\x82",
                                 {"'\xc3\xa9'", "'\xe2\x82\xac'", "'\xf0\x9f\x99\x82'"}},
                      DecodeCase{"BrokenUtf8KeepsTheNextKey",
                                 "\xc3"
                                 "a\xff",
                                 {"other", "'a'", "other"}},
                      DecodeCase{"TruncatedUtf8AtEnd", "\xe2\x82", {"other"}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(RemoveLastCharacter, RemovesAWholeUtf8Character) {
  // Holds characters of one, two and four bytes, removed from the end one call at a time.
  std::string text = "a\xc3\xa9\xf0\x9f\x99\x82";
  removeLastCharacter(text);
  EXPECT_EQ(text, "a\xc3\xa9");
  removeLastCharacter(text);
  EXPECT_EQ(text, "a");
  removeLastCharacter(text);
  // This call meets an empty string, which must stay empty.
  removeLastCharacter(text);
  EXPECT_EQ(text, "");
}

}  // namespace
}  // namespace kovane::terminal
