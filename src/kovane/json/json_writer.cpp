#include "kovane/json/json_writer.hpp"

#include <charconv>
#include <cmath>

#include "kovane/json/byte_scan.hpp"
#include "kovane/json/raw_number.hpp"
#include "kovane/util/utf8.hpp"

namespace kovane::json {
namespace {

constexpr char hexDigits[] = "0123456789abcdef";

void appendUnicodeEscape(std::string& out, unsigned code) {
  const char escape[] = {'\\',
                         'u',
                         hexDigits[(code >> 12) & 0xF],
                         hexDigits[(code >> 8) & 0xF],
                         hexDigits[(code >> 4) & 0xF],
                         hexDigits[code & 0xF]};
  out.append(escape, sizeof escape);
}

}  // namespace

void appendJsonString(std::string& out, std::string_view text) {
  out.reserve(out.size() + text.size() + 2);
  out += '"';
  appendEscaped(out, text);
  out += '"';
}

void appendEscaped(std::string& out, std::string_view text) {
  std::size_t runStart = 0;
  std::size_t i = 0;
  auto flush = [&] { out.append(text.data() + runStart, i - runStart); };
  while (i < text.size()) {
    if (i + 8 <= text.size()) {
      std::uint64_t word = bytes::load8(text.data() + i);
      std::uint64_t special = bytes::hasControlOrHigh(word) | bytes::hasByte(word, '"') |
                              bytes::hasByte(word, '\\') | bytes::hasByte(word, '<') |
                              bytes::hasByte(word, '>') | bytes::hasByte(word, '&');
      if (special == 0) {
        i += 8;
        continue;
      }
      i += bytes::firstFlagged(special);
    }
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\' && c != '<' && c != '>' && c != '&') {
      ++i;
      continue;
    }
    if (c >= 0x80) {
      unsigned code = 0;
      std::size_t length = util::utf8SequenceLength(text, i, code);
      if (length != 0 && code != 0x2028 && code != 0x2029) {
        i += length;
        continue;
      }
      flush();
      appendUnicodeEscape(out, length == 0 ? 0xFFFD : code);
      i += length == 0 ? 1 : length;
      runStart = i;
      continue;
    }
    flush();
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      default:
        appendUnicodeEscape(out, c);
    }
    ++i;
    runStart = i;
  }
  flush();
}

void JsonWriter::newLine(std::size_t depth) {
  if (indent_ == 0) return;
  static const std::string blanks(1024, ' ');
  std::size_t width = depth * static_cast<std::size_t>(indent_);
  out_ += '\n';
  // With an indent of 4 the shared blanks last to depth 256; deeper levels build their own.
  if (width <= blanks.size()) {
    out_.append(blanks, 0, width);
  } else {
    out_.append(width, ' ');
  }
}

void JsonWriter::beforeValue() {
  // The size is checked only between values, so the text can exceed the chunk by a whole string,
  // and the last piece stays in out_ for the caller to write.
  if (sink_ && out_.size() >= chunk_) sink_(out_);
  // key has already written the comma, the line break and the count for this member.
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (levels_.empty()) return;
  Level& level = levels_.back();
  if (level.count > 0) out_ += ',';
  newLine(levels_.size());
  ++level.count;
}

void JsonWriter::null() {
  beforeValue();
  out_ += "null";
}

void JsonWriter::boolean(bool value) {
  beforeValue();
  out_ += value ? "true" : "false";
}

void JsonWriter::integer(std::int64_t value) {
  beforeValue();
  // The longest 64-bit integers take 20 characters, sign included, so the conversion cannot run
  // out of room.
  char buffer[24];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out_.append(buffer, result.ptr);
}

void JsonWriter::unsignedInteger(std::uint64_t value) {
  beforeValue();
  char buffer[24];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out_.append(buffer, result.ptr);
}

void JsonWriter::floating(double value) {
  if (!std::isfinite(value)) {
    if (error_.empty()) error_ = "unsupported value: " + std::string(std::isnan(value) ? "NaN" : "infinity");
    // null() calls beforeValue itself, so this branch must leave before the call below or the
    // separator would be written twice.
    null();
    return;
  }
  beforeValue();
  char buffer[64];
  double magnitude = std::fabs(value);
  // Plain notation in the usual range, exponent notation beyond, shortest digits in both.
  bool plain = magnitude == 0 || (magnitude >= 1e-6 && magnitude < 1e21);
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                              plain ? std::chars_format::fixed : std::chars_format::scientific);
  std::string text(buffer, result.ptr);
  if (!plain) {
    // 1e-07 becomes 1e-7.
    std::size_t e = text.find('e');
    // The character at e + 2 is the first exponent digit, after the sign. In 1e-07 it is the
    // padding zero and goes; in 1e+21 it is '2' and stays.
    if (e != std::string::npos && e + 2 < text.size() && text[e + 2] == '0') text.erase(e + 2, 1);
  }
  out_ += text;
}

void JsonWriter::rawNumber(std::string_view text) {
  beforeValue();
  out_ += text;
}

void JsonWriter::string(std::string_view text) {
  beforeValue();
  if (!sink_ || text.size() <= chunk_) {
    appendJsonString(out_, text);
    return;
  }
  // A long text goes to the sink in slices, so that neither it nor its
  // escaped form is held whole once more.
  out_ += '"';
  while (!text.empty()) {
    std::size_t cut = std::min(chunk_, text.size());
    // A UTF-8 sequence stays in one slice, so that it is judged whole.
    while (cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) ++cut;
    appendEscaped(out_, text.substr(0, cut));
    text.remove_prefix(cut);
    if (out_.size() >= chunk_) sink_(out_);
  }
  out_ += '"';
}

void JsonWriter::beginObject() {
  beforeValue();
  out_ += '{';
  levels_.push_back({true, 0});
}

// Needs an open object, since the innermost level is read without a check for an empty stack.
void JsonWriter::key(std::string_view name) {
  Level& level = levels_.back();
  if (level.count > 0) out_ += ',';
  newLine(levels_.size());
  ++level.count;
  appendJsonString(out_, name);
  out_ += indent_ == 0 ? ":" : ": ";
  afterKey_ = true;
}

void JsonWriter::close(char bracket) {
  Level level = levels_.back();
  // The level is popped before the line break so that the bracket lines up with the parent's
  // depth. An empty container gets no break and prints as {} or [].
  levels_.pop_back();
  if (level.count > 0) newLine(levels_.size());
  out_ += bracket;
}

void JsonWriter::endObject() { close('}'); }

void JsonWriter::beginArray() {
  beforeValue();
  out_ += '[';
  levels_.push_back({false, 0});
}

void JsonWriter::endArray() { close(']'); }

namespace detail {

void writeNlohmann(JsonWriter& writer, const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::boolean:
      writer.boolean(value.get<bool>());
      break;
    case nlohmann::json::value_t::number_integer:
      writer.integer(value.get<std::int64_t>());
      break;
    case nlohmann::json::value_t::number_unsigned:
      writer.unsignedInteger(value.get<std::uint64_t>());
      break;
    case nlohmann::json::value_t::number_float:
      writer.floating(value.get<double>());
      break;
    case nlohmann::json::value_t::string:
      writer.string(value.get_ref<const std::string&>());
      break;
    case nlohmann::json::value_t::object:
      writer.beginObject();
      for (auto member = value.begin(); member != value.end(); ++member) {
        writer.key(member.key());
        writeNlohmann(writer, member.value());
      }
      writer.endObject();
      break;
    case nlohmann::json::value_t::array:
      writer.beginArray();
      for (const auto& element : value) writeNlohmann(writer, element);
      writer.endArray();
      break;
    case nlohmann::json::value_t::binary:
      if (auto number = rawNumberText(value)) {
        writer.rawNumber(*number);
      } else {
        writer.null();
      }
      break;
    default:
      writer.null();
  }
}

}  // namespace detail

std::string encodeRequestBody(const nlohmann::json& body) {
  std::string out = encodeCompact(body);
  out += '\n';
  return out;
}

}  // namespace kovane::json
