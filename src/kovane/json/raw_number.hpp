#pragma once

// nlohmann-json has no kind of value for a number that neither a 64-bit integer
// nor a double holds (an integer of thirty digits, 1e400). A value kept whole,
// such as a task's result, keeps such a number as the text the server sent, in
// a binary value of a subtype of its own (JSON text never produces a binary
// value), and the writer writes that text back unchanged.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace kovane::json {

inline constexpr std::uint64_t rawNumberSubtype = 0x4E55;

// The number as its JSON text; `text` must be a well-formed JSON number.
inline nlohmann::json rawNumberValue(std::string_view text) {
  return nlohmann::json::binary(nlohmann::json::binary_t::container_type(text.begin(), text.end()),
                                rawNumberSubtype);
}

// The text of a number kept by rawNumberValue; nullopt for any other value.
inline std::optional<std::string> rawNumberText(const nlohmann::json& value) {
  if (!value.is_binary() || !value.get_binary().has_subtype() ||
      value.get_binary().subtype() != rawNumberSubtype) {
    return std::nullopt;
  }
  const auto& bytes = value.get_binary();
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace kovane::json
