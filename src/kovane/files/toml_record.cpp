#include "kovane/files/toml_record.hpp"

// The implementation of toml++ is compiled here rather than taken from its
// shared library, so that starting the program loads no further library; its
// formatters (records are written by encodeTomlRecord) would also need libm.
#define TOML_IMPLEMENTATION
#define TOML_ENABLE_FORMATTERS 0
// toml++ 3.3 asserts, in builds without NDEBUG, that a table header starts with
// a key, and so aborts on a damaged file where its parser would go on to report
// the syntax error. Its internal assertions are off, as with NDEBUG.
#define TOML_ASSERT(expr) static_assert(true)
#include <toml++/toml.h>

#include <fmt/format.h>

#include "kovane/util/utf8.hpp"

#include <algorithm>
#include <optional>
#include <utility>

namespace kovane::files {

void appendTomlString(std::string& out, std::string_view text) {
  out.push_back('"');
  for (char c : text) {
    switch (c) {
      case '\t':
        out.append("\\t");
        break;
      case '\n':
        out.append("\\n");
        break;
      case '\r':
        out.append("\\r");
        break;
      case '"':
        out.append("\\\"");
        break;
      case '\\':
        out.append("\\\\");
        break;
      default:
        // Other control characters are not allowed raw in a TOML string: written
        // as they are, the file could not be read back.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
          out.append(fmt::format("\\u{:04X}", static_cast<unsigned char>(c)));
        } else {
          out.push_back(c);
        }
    }
  }
  out.push_back('"');
}

namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

const toml::node* findKey(const toml::table& table, std::string_view key) {
  if (const toml::node* exact = table.get(key)) return exact;
  for (const auto& [name, node] : table) {
    if (equalsIgnoringCase(name.str(), key)) return &node;
  }
  return nullptr;
}

std::string typeName(const toml::node& node) {
  std::ostringstream name;
  name << node.type();
  return name.str();
}

// toml++ 3.3 reaches an unreachable branch (undefined behaviour) when it asks
// whether some characters past ASCII are white space: outside strings and
// comments, where TOML allows none anyway, and after a backslash in a string.
// Such a document is refused before it is parsed. Strings are told apart as in
// any valid document: a quote opens one only where a key or a value starts;
// inside a bare key or value (a number, a date, true) it is an error that
// toml++ finds only after reading the whole word. A date followed by a blank
// and a single digit, which toml++ takes for the start of a time and then
// misreads what follows, leaves the rest of its line outside any string or
// comment. Returns the offset of the first such character, or nullopt.
std::optional<std::size_t> nonAsciiWhereTomlAllowsNone(std::string_view document) {
  enum class Expect { Key, Value, Other };
  enum class Word { None, Key, Value };
  auto isNonAscii = [&](std::size_t at) { return static_cast<unsigned char>(document[at]) >= 0x80; };
  auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  Expect expect = Expect::Key;
  Word word = Word::None;
  std::size_t wordStart = 0;
  bool restOfLineBare = false;
  std::string nesting;  // '[' arrays, '{' inline tables, 'h' table headers
  auto endsWord = [&](char c) {
    if (isBlank(c) || c == '#' || c == ',' || c == ']' || c == '}') return true;
    return word == Word::Key && (c == '=' || c == '.');
  };
  for (std::size_t at = 0; at < document.size(); ++at) {
    if (isNonAscii(at)) return at;
    char c = document[at];
    if (restOfLineBare && c != '\n') continue;
    restOfLineBare = false;
    if (word != Word::None) {
      if (!endsWord(c)) continue;
      auto isDigit = [&](std::size_t i) {
        return i < document.size() && document[i] >= '0' && document[i] <= '9';
      };
      if (word == Word::Value && c == ' ' && at - wordStart == 10 && document[wordStart + 4] == '-' &&
          document[wordStart + 7] == '-' && isDigit(at + 1) && !isDigit(at + 2)) {
        restOfLineBare = true;
      }
      word = Word::None;
      expect = Expect::Other;
    }
    switch (c) {
      case '\n':
        if (nesting.empty() || nesting.back() == 'h') {
          nesting.clear();
          expect = Expect::Key;
        }
        break;
      case '#':
        at = std::min(document.find('\n', at), document.size()) - 1;
        break;
      case ' ':
      case '\t':
      case '\r':
        break;
      case '=':
        expect = Expect::Value;
        break;
      case '.':
        expect = Expect::Key;
        break;
      case '[':
        nesting.push_back(expect == Expect::Value ? '[' : 'h');
        if (expect == Expect::Other) expect = Expect::Key;
        break;
      case '{':
        nesting.push_back('{');
        expect = Expect::Key;
        break;
      case ',':
        expect = nesting.empty() ? Expect::Other : nesting.back() == '[' ? Expect::Value : Expect::Key;
        break;
      case ']':
      case '}':
        if (!nesting.empty()) nesting.pop_back();
        expect = Expect::Other;
        break;
      case '"':
      case '\'': {
        if (expect == Expect::Other) break;  // an error where toml++ stops
        std::string_view quote =
            document.substr(at, 3) == std::string(3, c) ? document.substr(at, 3) : document.substr(at, 1);
        std::size_t end = at + quote.size();
        while (end < document.size() && document.compare(end, quote.size(), quote) != 0) {
          if (document[end] == '\n' && quote.size() == 1) break;  // an unclosed string; toml++ says so
          if (c == '"' && document[end] == '\\') {
            // An escape, or a line-ending backslash and the blanks it skips.
            std::size_t next = end + 1;
            while (quote.size() == 3 && next < document.size() && isBlank(document[next])) ++next;
            if (next < document.size() && isNonAscii(next)) return next;
            end = std::max(end + 1, next - 1);
          }
          ++end;
        }
        if (end < document.size() && document[end] == '\n') {
          at = end - 1;
        } else {
          at = std::min(end + quote.size(), document.size()) - 1;
        }
        expect = Expect::Other;
        break;
      }
      default:
        if (expect != Expect::Other) word = expect == Expect::Key ? Word::Key : Word::Value;
        wordStart = at;
        break;
    }
  }
  return std::nullopt;
}

// The line and character of an offset, both counted from 1.
std::pair<std::size_t, std::size_t> positionOf(std::string_view document, std::size_t offset) {
  std::size_t line = 1;
  std::size_t column = 1;
  for (std::size_t at = 0; at < offset; ++at) {
    if (document[at] == '\n') {
      ++line;
      column = 1;
    } else if ((static_cast<unsigned char>(document[at]) & 0xC0) != 0x80) {
      ++column;
    }
  }
  return {line, column};
}

}  // namespace

std::string encodeTomlRecord(std::span<const TomlValue> values) {
  std::string out;
  for (const auto& field : values) {
    out.append(field.key).append(" = ");
    if (const auto* text = std::get_if<std::string_view>(&field.value)) {
      appendTomlString(out, *text);
    } else {
      out.append(std::to_string(std::get<std::int64_t>(field.value)));
    }
    out.push_back('\n');
  }
  return out;
}

std::string unwritableTomlValue(std::span<const TomlValue> values) {
  for (const auto& field : values) {
    const auto* text = std::get_if<std::string_view>(&field.value);
    if (text != nullptr && !util::isValidUtf8(*text))
      return fmt::format("the value of '{}' is not valid UTF-8", field.key);
  }
  return {};
}

std::string decodeTomlRecord(std::string_view document, std::span<const TomlSlot> slots) {
  if (auto offset = nonAsciiWhereTomlAllowsNone(document)) {
    auto [line, column] = positionOf(document, *offset);
    return fmt::format("non-ASCII character where TOML allows none (line {}, column {})", line, column);
  }
  toml::table table;
  try {
    table = toml::parse(document);
  } catch (const toml::parse_error& error) {
    const auto& begin = error.source().begin;
    return fmt::format("{} (line {}, column {})", error.description(), begin.line, begin.column);
  }
  for (const auto& slot : slots) {
    const toml::node* node = findKey(table, slot.key);
    if (node == nullptr) continue;
    if (auto* const* text = std::get_if<std::string*>(&slot.target)) {
      const auto* value = node->as_string();
      if (value == nullptr) return fmt::format("'{}' holds a {}, not a string", slot.key, typeName(*node));
      **text = value->get();
    } else {
      const auto* value = node->as_integer();
      if (value == nullptr) return fmt::format("'{}' holds a {}, not an integer", slot.key, typeName(*node));
      *std::get<std::int64_t*>(slot.target) = value->get();
    }
  }
  return {};
}

}  // namespace kovane::files
