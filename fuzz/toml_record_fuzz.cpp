// The data files' TOML records: any file decodes without a crash, and a record
// written by encodeTomlRecord reads back as the same record, whether it came
// from a decoded file or straight from the input's bytes.
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "kovane/files/toml_record.hpp"
#include "kovane/util/utf8.hpp"

namespace {

using kovane::files::TomlSlot;
using kovane::files::TomlValue;

struct Record {
  std::string name{};
  std::string path{};
  std::int64_t pid = 0;

  std::array<TomlSlot, 3> slots() { return {{{"name", &name}, {"path", &path}, {"PID", &pid}}}; }
  std::array<TomlValue, 3> values() const { return {{{"name", name}, {"path", path}, {"PID", pid}}}; }
  bool operator==(const Record&) const = default;
};

std::string describe(const Record& record) {
  return "name=" + record.name + "\npath=" + record.path + "\nPID=" + std::to_string(record.pid);
}

bool isUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    if (static_cast<unsigned char>(text[at]) < 0x80) {
      ++at;
      continue;
    }
    unsigned code = 0;
    std::size_t length = kovane::util::utf8SequenceLength(text, at, code);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

void checkRoundTrip(const Record& record) {
  auto values = record.values();
  std::string encoded = kovane::files::encodeTomlRecord(values);
  Record decoded;
  decoded.pid = record.pid ^ 1;  // every field must be set by the file
  auto slots = decoded.slots();
  std::string error = kovane::files::decodeTomlRecord(encoded, slots);
  kovane::fuzz::check(error.empty(), "an encoded record decodes", error + "\n" + encoded);
  kovane::fuzz::check(decoded == record, "decode(encode(x)) == x", describe(record) + "\n--\n" + encoded);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);

  // The input as a data file.
  Record fromFile;
  auto slots = fromFile.slots();
  if (kovane::files::decodeTomlRecord(input, slots).empty()) checkRoundTrip(fromFile);

  // The input as the values of a record: an 8-byte number, then two texts split
  // at the first NUL. Data files hold UTF-8 text only.
  Record fromBytes;
  if (input.size() >= sizeof fromBytes.pid) {
    std::memcpy(&fromBytes.pid, input.data(), sizeof fromBytes.pid);
    input.remove_prefix(sizeof fromBytes.pid);
  }
  std::size_t split = input.find('\0');
  fromBytes.name = std::string(input.substr(0, split));
  if (split != std::string_view::npos) fromBytes.path = std::string(input.substr(split + 1));
  if (isUtf8(fromBytes.name) && isUtf8(fromBytes.path)) checkRoundTrip(fromBytes);
  return 0;
}
