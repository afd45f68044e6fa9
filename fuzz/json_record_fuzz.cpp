// Answer decoding: any text decodes into the records without a crash (keys in
// any letter case, deep nesting, invalid UTF-8), and what decodes prints as
// JSON that decodes again to the same record.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "kovane/commands/dump/dump_records.hpp"
#include "kovane/commands/export/records.hpp"
#include "kovane/commands/repo/records.hpp"
#include "kovane/commands/snapshot/records.hpp"
#include "kovane/json/json_reader.hpp"
#include "kovane/json/json_writer.hpp"
#include "kovane/remote/response.hpp"
#include "kovane/remote/task.hpp"

namespace {

using kovane::json::List;

struct Entry {
  std::string Id{};
  List<std::string> Branches{};
  std::int8_t small{};
  KOVANE_FIELDS(Entry, Id, Branches, small)
};

// Every kind of member a record may have.
struct Sample {
  std::string name{};
  std::uint32_t count{};
  std::int64_t delta{};
  std::uint64_t size{};
  double ratio{};
  bool failed{};
  kovane::json::Timestamp when{};
  List<Entry> entries{};
  std::vector<Entry> plain{};
  std::map<std::string, std::string> labels{};
  std::map<std::string, Entry> nested{};
  nlohmann::json extra{};
  kovane::remote::TaskStatus task{};
  KOVANE_FIELDS(Sample, name, count, delta, size, ratio, failed, when, entries, plain, labels, nested, extra,
                task)
};

// Decoding prints the same as decoding the printed form: the printed form holds
// everything that was decoded, under keys that decode to the same fields.
template <class T>
void checkDecodesAndReprints(std::string_view input) {
  T first{};
  if (!kovane::json::decodeJson(input, first).empty()) return;
  std::string printed = kovane::json::PrettyPrintJSON(first);
  if (printed.starts_with("Not a valid JSON: ")) return;  // a non-finite number
  T second{};
  std::string error = kovane::json::decodeJson(printed, second);
  kovane::fuzz::check(error.empty(), "a printed record decodes", error + "\n" + printed);
  std::string reprinted = kovane::json::PrettyPrintJSON(second);
  kovane::fuzz::check(reprinted == printed, "a printed record decodes to the same record",
                      printed + "\n--\n" + reprinted);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  checkDecodesAndReprints<Sample>(input);
  checkDecodesAndReprints<kovane::remote::TaskStatus>(input);
  checkDecodesAndReprints<kovane::remote::KovaneError>(input);
  checkDecodesAndReprints<nlohmann::json>(input);
  checkDecodesAndReprints<std::map<std::string, Sample>>(input);
  checkDecodesAndReprints<std::vector<Entry>>(input);
  checkDecodesAndReprints<kovane::commands::dump::LoadDumpResponse>(input);
  checkDecodesAndReprints<kovane::commands::repo::ReindexResponse>(input);
  checkDecodesAndReprints<kovane::commands::snapshot::SnapshotList>(input);
  return 0;
}
