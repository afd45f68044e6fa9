/*
 * Decodes a raw byte stream into keys with one token of work per call: next() takes a byte and
 * hands it to the escape branch, the control branch or the UTF-8 branch. Bytes that turn out not
 * to belong to the current key go back to the front of pending_, and both read helpers empty
 * pending_ before they touch the terminal, so typed order is kept. Only bytes after an Esc are
 * read with a time limit; the others are waited for.
 */
#include "kovane/terminal/key_decoder.hpp"

namespace kovane::terminal {
namespace {

// Bounds how many bytes are skipped after the first parameter byte, so a sequence without a final
// byte cannot swallow input without end.
constexpr std::size_t longestSequence = 16;

// Continuation bytes have the bit pattern 10xxxxxx, 0x80 to 0xBF.
bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Bytes that follow a UTF-8 lead byte; -1 for a byte that cannot lead.
int continuationCount(unsigned char lead) {
  // 0xC0 and 0xC1 could only begin overlong forms, so two-byte leads start at 0xC2.
  if (lead >= 0xC2 && lead <= 0xDF) return 1;
  if (lead >= 0xE0 && lead <= 0xEF) return 2;
  // Leads above 0xF4 would encode values beyond U+10FFFF.
  if (lead >= 0xF0 && lead <= 0xF4) return 3;
  return -1;
}

}  // namespace

void removeLastCharacter(std::string& text) {
  while (!text.empty()) {
    bool continuation = isContinuation(static_cast<unsigned char>(text.back()));
    text.pop_back();
    // Stops once the lead or ASCII byte is gone: for "a\xc3\xa9" it drops 0xA9, then 0xC3, and
    // leaves "a". Empty text stays empty.
    if (!continuation) break;
  }
}

std::optional<unsigned char> KeyDecoder::readByte() {
  if (!pending_.empty()) {
    auto byte = static_cast<unsigned char>(pending_.front());
    pending_.erase(0, 1);
    return byte;
  }
  return terminal_.readByte();
}

std::optional<unsigned char> KeyDecoder::readSequenceByte() {
  // Put-back bytes have already arrived, so they need no time limit.
  if (!pending_.empty()) return readByte();
  return terminal_.readByteWithin(escapeDelay);
}

std::optional<Key> KeyDecoder::next() {
  auto byte = readByte();
  if (!byte) return std::nullopt;
  // Must come before the control test, since 27 is also below 0x20.
  if (*byte == keys::escape) return afterEscape();
  if (*byte < 0x20 || *byte == keys::erase) return Key::controlKey(*byte);
  return character(*byte);
}

Key KeyDecoder::afterEscape() {
  auto introducer = readSequenceByte();
  if (!introducer) return Key::of(Key::Kind::Escape);
  if (*introducer != '[' && *introducer != 'O') {
    // Put back at the front, ahead of bytes still pending. In ESC ESC [ A the second ESC returns
    // this way and then starts the Up arrow.
    pending_.insert(pending_.begin(), static_cast<char>(*introducer));
    return Key::of(Key::Kind::Escape);
  }
  auto final = readSequenceByte();
  if (!final) {
    pending_.insert(pending_.begin(), static_cast<char>(*introducer));
    return Key::of(Key::Kind::Escape);
  }
  switch (*final) {
    case 'A':
      return Key::of(Key::Kind::Up);
    case 'B':
      return Key::of(Key::Kind::Down);
    case 'C':
      return Key::of(Key::Kind::Right);
    case 'D':
      return Key::of(Key::Kind::Left);
    default:
      break;
  }
  // A digit or semicolon means the sequence goes on: for ESC [ 3 ~ the loop below reads on to "~",
  // so that "~" is not taken for typed text.
  bool parameter = (*final >= '0' && *final <= '9') || *final == ';';
  if (*introducer == '[' && parameter) {
    // Home, End, Delete, function keys: ESC [ parameters, then a final byte.
    for (std::size_t length = 0; length < longestSequence; ++length) {
      auto more = readSequenceByte();
      if (!more || (*more >= 0x40 && *more <= 0x7E)) break;
    }
    return Key::of(Key::Kind::OtherSequence);
  }
  if (*final >= 0x40 && *final <= 0x7E) return Key::of(Key::Kind::OtherSequence);
  // Both bytes return in typed order: ESC [ CR gives Esc, then "[", then the control key 13.
  pending_.insert(pending_.begin(), {static_cast<char>(*introducer), static_cast<char>(*final)});
  return Key::of(Key::Kind::Escape);
}

Key KeyDecoder::character(unsigned char lead) {
  std::string text(1, static_cast<char>(lead));
  int count = lead < 0x80 ? 0 : continuationCount(lead);
  // A stray continuation byte or an impossible lead uses up just itself.
  if (count < 0) return Key::of(Key::Kind::OtherSequence);
  for (int index = 0; index < count; ++index) {
    auto more = readByte();
    if (!more) return Key::of(Key::Kind::OtherSequence);
    if (!isContinuation(*more)) {
      // The byte that broke the character may be a key of its own: 0xC3 followed by "a" gives
      // OtherSequence, then "a".
      pending_.insert(pending_.begin(), static_cast<char>(*more));
      return Key::of(Key::Kind::OtherSequence);
    }
    text.push_back(static_cast<char>(*more));
  }
  return Key::character(std::move(text));
}

}  // namespace kovane::terminal
