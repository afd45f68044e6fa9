#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// Flat records kept in the tool's TOML data files. A record describes its
// fields once, in file order, as a static `tomlFields` array:
//
//   struct SandboxData {
//     std::string Distro{};
//     static constexpr std::array tomlFields{files::TomlField<SandboxData>{"distro", &SandboxData::Distro}};
//   };
//
// and the data-file functions read and write any such record.
namespace kovane::files {

template <typename Record>
struct TomlField {
  std::string_view key;
  std::variant<std::string Record::*, std::int64_t Record::*> member;
};

// A field's value, to be written.
struct TomlValue {
  std::string_view key;
  std::variant<std::string_view, std::int64_t> value;
};

// A field of one record, to be filled.
struct TomlSlot {
  std::string_view key;
  std::variant<std::string*, std::int64_t*> target;
};

template <typename Record>
std::vector<TomlValue> tomlValues(const Record& record) {
  std::vector<TomlValue> values;
  for (const auto& field : Record::tomlFields) {
    std::visit([&](auto member) { values.push_back({field.key, record.*member}); }, field.member);
  }
  return values;
}

template <typename Record>
std::vector<TomlSlot> tomlSlots(Record& record) {
  std::vector<TomlSlot> slots;
  for (const auto& field : Record::tomlFields) {
    std::visit([&](auto member) { slots.push_back({field.key, &(record.*member)}); }, field.member);
  }
  return slots;
}

// Appends `text` as a TOML basic string: quoted, with every control character escaped.
void appendTomlString(std::string& out, std::string_view text);

// One line `key = value` per field, in field order.
std::string encodeTomlRecord(std::span<const TomlValue> values);

// Why the values cannot be written so that they read back: a text that is
// not valid UTF-8 (TOML holds nothing else); the empty text when they can.
std::string unwritableTomlValue(std::span<const TomlValue> values);

// Fills the slots named by the document's keys: the exact key first, else one
// that differs only in letter case; other keys are ignored, unnamed slots keep
// their value. Returns the reason when the document does not parse or a value
// does not fit its slot, otherwise the empty text.
std::string decodeTomlRecord(std::string_view document, std::span<const TomlSlot> slots);

}  // namespace kovane::files
