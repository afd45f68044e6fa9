#pragma once

// Reads the first JSON value of a text and reports it as events to a handler.
// Written by hand because nlohmann-json's lexer reads and stores one character
// at a time, several times too slow for a task result of some megabytes; this
// one copies runs of plain characters at once and hands over keys without
// copying them. Invalid UTF-8 and lone surrogate escapes become U+FFFD.
//
// simdjson (Debian's 3.0.1) was measured against it on the 3.2 MB dump result of
// bench/json_parser.sh: tokenizing alone 5.6 ms here against 3.0 ms for its DOM,
// and decoding into the dump records 16.4 ms against 9.9 ms with its DOM feeding
// the same record builder. It is not used: it refuses a whole answer that holds
// invalid UTF-8 or a lone surrogate escape, and one nested deeper than its limit,
// where this reader replaces the bad text and stops at 10,000 levels with a
// clear error, so it would need this reader as a fallback anyway; and as a
// shared library it would be loaded by every command at start-up.
//
// The handler offers: null(), boolean(bool), number_integer(std::int64_t),
// number_unsigned(std::uint64_t), number_float(double, std::string_view text),
// number_beyond_range(std::string_view text) (an integer beyond 64 bits, or a
// number whose magnitude is beyond a double's range, too large or too small),
// string(std::string&) (a decoded value, which may be moved from),
// plainString(std::string_view) (a value without escapes, a view of the text), key(std::string_view),
// start_object(), end_object(), start_array(), end_array().

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kovane/json/byte_scan.hpp"
#include "kovane/util/utf8.hpp"

namespace kovane::json {

template <class Handler>
class JsonParser {
 public:
  JsonParser(std::string_view text, Handler& handler) : text_(text), handler_(handler) {}

  // Parses the first value; returns the syntax error, empty when the value is
  // well-formed. What follows the value is not read.
  std::string run() {
    enum class Step { Value, Key, AfterValue };
    Step step = Step::Value;
    for (;;) {
      if (!error_.empty()) return error_;
      skipBlanks();
      if (step == Step::Value) {
        if (atEnd()) return endOfInput();
        char c = text_[at_];
        if (c == '{') {
          ++at_;
          handler_.start_object();
          skipBlanks();
          if (!atEnd() && text_[at_] == '}') {
            ++at_;
            handler_.end_object();
            step = Step::AfterValue;
          } else {
            if (!push(false)) return error_;
            step = Step::Key;
          }
        } else if (c == '[') {
          ++at_;
          handler_.start_array();
          skipBlanks();
          if (!atEnd() && text_[at_] == ']') {
            ++at_;
            handler_.end_array();
            step = Step::AfterValue;
          } else if (!push(true)) {
            return error_;
          }
        } else if (c == '"') {
          std::string_view plain;
          if (!readString(plain)) return error_;
          if (plain.data() != nullptr) {
            handler_.plainString(plain);
          } else {
            handler_.string(scratch_);
          }
          step = Step::AfterValue;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
          if (!readNumber()) return error_;
          step = Step::AfterValue;
        } else if (c == 't' || c == 'f' || c == 'n') {
          if (!readLiteral()) return error_;
          step = Step::AfterValue;
        } else {
          return fail("invalid character " + quote(c) + " looking for beginning of value");
        }
      } else if (step == Step::Key) {
        if (atEnd()) return endOfInput();
        if (text_[at_] != '"') {
          return fail("invalid character " + quote(text_[at_]) +
                      " looking for beginning of object key string");
        }
        std::string_view plain;
        if (!readString(plain)) return error_;
        handler_.key(plain.data() != nullptr ? plain : std::string_view(scratch_));
        skipBlanks();
        if (atEnd()) return endOfInput();
        if (text_[at_] != ':') return fail("invalid character " + quote(text_[at_]) + " after object key");
        ++at_;
        step = Step::Value;
      } else {
        if (containers_.empty()) return {};
        if (atEnd()) return endOfInput();
        char c = text_[at_];
        bool inArray = containers_.back();
        if (c == ',') {
          ++at_;
          step = inArray ? Step::Value : Step::Key;
        } else if (c == (inArray ? ']' : '}')) {
          ++at_;
          containers_.pop_back();
          if (inArray) {
            handler_.end_array();
          } else {
            handler_.end_object();
          }
        } else {
          return fail("invalid character " + quote(c) +
                      (inArray ? " after array element" : " after object key:value pair"));
        }
      }
    }
  }

 private:
  static constexpr std::size_t maxDepth = 10000;

  bool atEnd() const { return at_ >= text_.size(); }

  void skipBlanks() {
    while (at_ < text_.size()) {
      char c = text_[at_];
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
      ++at_;
    }
  }

  bool push(bool isArray) {
    if (containers_.size() >= maxDepth) {
      error_ = "exceeded max depth";
      return false;
    }
    containers_.push_back(isArray);
    return true;
  }

  std::string fail(std::string message) {
    error_ = std::move(message);
    return error_;
  }
  std::string endOfInput() { return fail("unexpected end of JSON input"); }

  static std::string quote(char c) {
    switch (c) {
      case '\'':
        return "'\\''";
      case '\n':
        return "'\\n'";
      case '\r':
        return "'\\r'";
      case '\t':
        return "'\\t'";
      default:
        break;
    }
    auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) return std::string("'") + c + "'";
    static constexpr char hex[] = "0123456789abcdef";
    return std::string("'\\x") + hex[byte >> 4] + hex[byte & 15] + "'";
  }

  static int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // Four hex digits after "\u"; -1 when they are not.
  int readHex4() {
    if (at_ + 4 > text_.size()) return -2;
    int value = 0;
    for (int i = 0; i < 4; ++i) {
      int digit = hexValue(text_[at_ + static_cast<std::size_t>(i)]);
      if (digit < 0) return -1;
      value = value * 16 + digit;
    }
    at_ += 4;
    return value;
  }

  // Reads a string at the opening quote. A string without escapes or invalid
  // bytes is given as `plain`, a view of the text; any other is left decoded
  // in scratch_ with `plain` null.
  bool readString(std::string_view& plain) {
    const char* const data = text_.data();
    const std::size_t size = text_.size();
    const std::size_t start = ++at_;
    std::size_t i = start;
    std::size_t runStart = start;
    bool decoding = false;
    auto startDecoding = [&] {
      if (!decoding) {
        decoding = true;
        scratch_.clear();
      }
      // A long string is at most as long as the rest of the text: one allocation instead of many.
      // So too a first run that is long: growing by doubling from there would
      // hold the string about three times over while it moves.
      const std::size_t needed = scratch_.size() + (i - runStart);
      if (needed > scratch_.capacity() && (scratch_.capacity() >= 64 * 1024 || needed >= 64 * 1024)) {
        scratch_.reserve(scratch_.size() + (size - runStart));
      }
      scratch_.append(data + runStart, i - runStart);
    };
    for (;;) {
      while (i + 8 <= size) {
        std::uint64_t word = bytes::load8(data + i);
        std::uint64_t special =
            bytes::hasControlOrHigh(word) | bytes::hasByte(word, '"') | bytes::hasByte(word, '\\');
        if (special != 0) {
          i += bytes::firstFlagged(special);
          break;
        }
        i += 8;
      }
      // The last few bytes of the text, one at a time.
      while (i < size) {
        auto c = static_cast<unsigned char>(data[i]);
        if (c < 0x20 || c == '"' || c == '\\' || c >= 0x80) break;
        ++i;
      }
      if (i >= size) {
        error_ = "unexpected end of JSON input";
        return false;
      }
      auto c = static_cast<unsigned char>(data[i]);
      if (c == '"') {
        if (decoding) {
          scratch_.append(data + runStart, i - runStart);
          plain = {};
        } else {
          plain = text_.substr(start, i - start);
        }
        at_ = i + 1;
        return true;
      }
      if (c == '\\') {
        startDecoding();
        char simple = i + 1 < size ? simpleEscape(data[i + 1]) : 0;
        if (simple != 0) {
          scratch_ += simple;
          i += 2;
        } else {
          at_ = i;
          if (!readEscape()) return false;
          i = at_;
        }
        runStart = i;
        continue;
      }
      if (c < 0x20) {
        error_ = "invalid character " + quote(static_cast<char>(c)) + " in string literal";
        return false;
      }
      unsigned code = 0;
      std::size_t length = util::utf8SequenceLength(text_, i, code);
      if (length != 0) {
        i += length;
        continue;
      }
      startDecoding();
      util::appendUtf8(scratch_, 0xFFFD);
      runStart = ++i;
    }
  }

  // The character a one-letter escape stands for; 0 for "u" and invalid ones.
  static char simpleEscape(char letter) {
    switch (letter) {
      case '"':
      case '\\':
      case '/':
        return letter;
      case 'b':
        return '\b';
      case 'f':
        return '\f';
      case 'n':
        return '\n';
      case 'r':
        return '\r';
      case 't':
        return '\t';
      default:
        return 0;
    }
  }

  // At a backslash: appends the escaped character to scratch_.
  bool readEscape() {
    ++at_;
    if (atEnd()) {
      error_ = "unexpected end of JSON input";
      return false;
    }
    char c = text_[at_++];
    switch (c) {
      case '"':
      case '\\':
      case '/':
        scratch_ += c;
        return true;
      case 'b':
        scratch_ += '\b';
        return true;
      case 'f':
        scratch_ += '\f';
        return true;
      case 'n':
        scratch_ += '\n';
        return true;
      case 'r':
        scratch_ += '\r';
        return true;
      case 't':
        scratch_ += '\t';
        return true;
      case 'u':
        break;
      default:
        error_ = "invalid character " + quote(c) + " in string escape code";
        return false;
    }
    int code = readHex4();
    if (code < 0) {
      error_ = code == -2 ? "unexpected end of JSON input"
                          : "invalid character in \\u hexadecimal character escape";
      return false;
    }
    if (code >= 0xD800 && code <= 0xDBFF && at_ + 1 < text_.size() && text_[at_] == '\\' &&
        text_[at_ + 1] == 'u') {
      std::size_t save = at_;
      at_ += 2;
      int low = readHex4();
      if (low >= 0xDC00 && low <= 0xDFFF) {
        util::appendUtf8(scratch_, 0x10000 + ((static_cast<unsigned>(code) - 0xD800) << 10) +
                                       (static_cast<unsigned>(low) - 0xDC00));
        return true;
      }
      at_ = save;
    }
    util::appendUtf8(scratch_, code >= 0xD800 && code <= 0xDFFF ? 0xFFFD : static_cast<unsigned>(code));
    return true;
  }

  bool digits() {
    std::size_t start = at_;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
    return at_ > start;
  }

  bool numberError() {
    error_ = atEnd() ? "unexpected end of JSON input"
                     : "invalid character " + quote(text_[at_]) + " in numeric literal";
    return false;
  }

  bool readNumber() {
    std::size_t start = at_;
    bool negative = text_[at_] == '-';
    if (negative) ++at_;
    if (atEnd()) return numberError();
    if (text_[at_] == '0') {
      ++at_;
    } else if (!digits()) {
      return numberError();
    }
    bool isFloat = false;
    if (!atEnd() && text_[at_] == '.') {
      ++at_;
      if (!digits()) return numberError();
      isFloat = true;
    }
    if (!atEnd() && (text_[at_] == 'e' || text_[at_] == 'E')) {
      ++at_;
      if (!atEnd() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
      if (!digits()) return numberError();
      isFloat = true;
    }
    std::string_view number = text_.substr(start, at_ - start);
    const char* first = number.data();
    const char* last = first + number.size();
    if (!isFloat) {
      // The grammar is checked: the only failure left is a value beyond 64 bits.
      if (negative) {
        std::int64_t value = 0;
        if (std::from_chars(first, last, value).ec == std::errc{}) {
          handler_.number_integer(value);
        } else {
          handler_.number_beyond_range(number);
        }
      } else {
        std::uint64_t value = 0;
        if (std::from_chars(first, last, value).ec == std::errc{}) {
          handler_.number_unsigned(value);
        } else {
          handler_.number_beyond_range(number);
        }
      }
      return true;
    }
    double value = 0;
    auto result = std::from_chars(first, last, value);
    if (result.ec == std::errc::result_out_of_range) {
      handler_.number_beyond_range(number);
    } else if (result.ec != std::errc{}) {
      return numberError();
    } else {
      handler_.number_float(value, number);
    }
    return true;
  }

  bool readLiteral() {
    std::string_view word = text_[at_] == 't' ? "true" : text_[at_] == 'f' ? "false" : "null";
    for (std::size_t i = 1; i < word.size(); ++i) {
      if (at_ + i >= text_.size()) {
        error_ = "unexpected end of JSON input";
        return false;
      }
      if (text_[at_ + i] != word[i]) {
        error_ = "invalid character " + quote(text_[at_ + i]) + " in literal " + std::string(word) +
                 " (expecting " + quote(word[i]) + ")";
        return false;
      }
    }
    at_ += word.size();
    if (word == "null") {
      handler_.null();
    } else {
      handler_.boolean(word == "true");
    }
    return true;
  }

  std::string_view text_;
  Handler& handler_;
  std::size_t at_ = 0;
  std::vector<bool> containers_;
  std::string scratch_;
  std::string error_;
};

}  // namespace kovane::json
