#pragma once

// Writes JSON the way every answer record and request body of the system is
// shown or sent: record fields in declared order, map keys sorted, "<", ">"
// and "&" as \u003c, \u003e and \u0026, invalid UTF-8 as \ufffd, timestamps as
// RFC 3339. Written by hand because nlohmann-json offers neither the escaping
// nor declared field order; values are written straight into the output, so
// that a result of several megabytes prints quickly.

#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "kovane/json/record.hpp"
#include "kovane/json/timestamp.hpp"

namespace kovane::json {

class JsonWriter {
 public:
  // indent 0: compact; otherwise that many blanks per level, one member or
  // element to a line.
  JsonWriter(std::string& out, int indent) : out_(out), indent_(indent) {}

  // Hands the text written so far to `sink` (and empties it) whenever it has
  // grown past `chunk` bytes, so that a large value is not held whole.
  void flushInto(std::function<void(std::string&)> sink, std::size_t chunk) {
    sink_ = std::move(sink);
    chunk_ = chunk;
  }

  void null();
  void boolean(bool value);
  void integer(std::int64_t value);
  void unsignedInteger(std::uint64_t value);
  // Non-finite numbers cannot be written: they set error() and write null.
  void floating(double value);
  // A number as the text it was read from (json/raw_number.hpp), written unchanged.
  void rawNumber(std::string_view text);
  void string(std::string_view text);

  void beginObject();
  void key(std::string_view name);
  void endObject();
  void beginArray();
  void endArray();

  // The first value that could not be encoded, empty when all could.
  const std::string& error() const { return error_; }

 private:
  void beforeValue();
  void newLine(std::size_t depth);
  void close(char bracket);

  struct Level {
    bool isObject;
    std::size_t count;
  };

  std::string& out_;
  int indent_;
  std::function<void(std::string&)> sink_;
  std::size_t chunk_ = 0;
  std::vector<Level> levels_;
  bool afterKey_ = false;
  std::string error_;
};

// Writes `text` as a JSON string (quotes included) with the escaping above.
void appendJsonString(std::string& out, std::string_view text);
// The same without the quotes.
void appendEscaped(std::string& out, std::string_view text);

template <class T>
void writeJson(JsonWriter& writer, const T& value);

namespace detail {

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
struct IsStringMap : std::false_type {};
template <class V, class C, class A>
struct IsStringMap<std::map<std::string, V, C, A>> : std::true_type {};

void writeNlohmann(JsonWriter& writer, const nlohmann::json& value);

}  // namespace detail

template <class T>
void writeJson(JsonWriter& writer, const T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    writer.boolean(value);
  } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
    writer.integer(value);
  } else if constexpr (std::is_integral_v<T>) {
    writer.unsignedInteger(value);
  } else if constexpr (std::is_floating_point_v<T>) {
    writer.floating(static_cast<double>(value));
  } else if constexpr (std::is_same_v<T, nlohmann::json>) {
    detail::writeNlohmann(writer, value);
  } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view>) {
    writer.string(value);
  } else if constexpr (std::is_same_v<T, json::Timestamp>) {
    writer.string(value.text());
  } else if constexpr (detail::IsOptional<T>::value) {
    if (value) {
      writeJson(writer, *value);
    } else {
      writer.null();
    }
  } else if constexpr (detail::IsVector<T>::value) {
    writer.beginArray();
    for (const auto& element : value) writeJson(writer, element);
    writer.endArray();
  } else if constexpr (detail::IsStringMap<T>::value) {
    writer.beginObject();
    for (const auto& [name, element] : value) {
      writer.key(name);
      writeJson(writer, element);
    }
    writer.endObject();
  } else if constexpr (json::Record<T>) {
    writer.beginObject();
    std::apply(
        [&](const auto&... fields) {
          ((writer.key(fields.key), writeJson(writer, value.*(fields.member))), ...);
        },
        T::fields());
    writer.endObject();
  } else {
    static_assert(sizeof(T) == 0, "this type has no JSON form");
  }
}

// The value as compact JSON, without a line end.
template <class T>
std::string encodeCompact(const T& value) {
  std::string out;
  JsonWriter writer(out, 0);
  writeJson(writer, value);
  return out;
}

// The value as JSON indented by four blanks, ending with one line end. A value
// that cannot be encoded gives "Not a valid JSON: " and the reason instead.
template <class T>
std::string PrettyPrintJSON(const T& value) {
  std::string out;
  JsonWriter writer(out, 4);
  writeJson(writer, value);
  if (!writer.error().empty()) return "Not a valid JSON: " + writer.error();
  out.push_back('\n');
  return out;
}

// A request body: compact, keys in ascending byte order (nlohmann::json keeps
// its object keys so), ending with one line end.
std::string encodeRequestBody(const nlohmann::json& body);

}  // namespace kovane::json
