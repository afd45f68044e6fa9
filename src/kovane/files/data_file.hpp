#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "kovane/files/replacement_file.hpp"
#include "kovane/files/toml_record.hpp"
#include "kovane/platform/unique_fd.hpp"

namespace kovane::files {

// An open data file. Opened for reading it is the file itself. Opened for
// writing it is a replacement file, which EncodeTomlFile puts in place once the
// record is complete and on disk. Closing (destroying) a writer that was never
// completed removes its temporary file.
class DataFile {
 public:
  DataFile(DataFile&& other) noexcept = default;
  DataFile& operator=(DataFile&&) = delete;
  ~DataFile() = default;

  const std::filesystem::path& path() const { return path_; }
  bool readOnly() const { return readOnly_; }

 private:
  friend DataFile OpenOrCreateDataFile(const std::filesystem::path& path, bool readOnly);
  friend void decodeTomlFile(DataFile& file, std::span<const TomlSlot> slots);
  friend void encodeTomlFile(DataFile& file, std::span<const TomlValue> values);

  DataFile(platform::UniqueFd fd, std::filesystem::path path) : fd_(std::move(fd)), path_(std::move(path)) {}
  DataFile(ReplacementFile replacement, std::filesystem::path path)
      : replacement_(std::move(replacement)), path_(std::move(path)), readOnly_(false) {}

  platform::UniqueFd fd_;                       // when reading
  std::optional<ReplacementFile> replacement_;  // when writing; emptied once used
  std::filesystem::path path_;
  bool readOnly_ = true;
};

// Opens the data file for reading (creating it empty, 0640, when missing) or
// for writing a new record. The folder must exist. Failure ends the process.
DataFile OpenOrCreateDataFile(const std::filesystem::path& path, bool readOnly);

void decodeTomlFile(DataFile& file, std::span<const TomlSlot> slots);
void encodeTomlFile(DataFile& file, std::span<const TomlValue> values);

// Reads the whole file and fills the record's fields named in it. A syntax
// error or a value of the wrong type ends the process.
template <typename Record>
void DecodeTomlFile(DataFile& file, Record& record) {
  decodeTomlFile(file, tomlSlots(record));
}

// Writes the record as the file's whole new content and puts it in place.
// Failure ends the process and leaves the old content as it was.
template <typename Record>
void EncodeTomlFile(DataFile& file, const Record& record) {
  encodeTomlFile(file, tomlValues(record));
}

// A record read from its file; a missing file is created empty and reads as a default record.
template <typename Record>
Record readTomlRecord(const std::filesystem::path& path) {
  Record record{};
  DataFile file = OpenOrCreateDataFile(path, true);
  DecodeTomlFile(file, record);
  return record;
}

// Ends the process, before anything is written, when the values would not read back.
void refuseUnwritableValues(const std::filesystem::path& path, std::span<const TomlValue> values);

template <typename Record>
void writeTomlRecord(const std::filesystem::path& path, const Record& record) {
  refuseUnwritableValues(path, tomlValues(record));
  DataFile file = OpenOrCreateDataFile(path, false);
  EncodeTomlFile(file, record);
}

// Writes the record as a new file at `path`, complete before it appears there;
// false, with nothing changed, when `path` exists already (so that of two
// processes creating one record, exactly one does). Other failures end the process.
bool createTomlFile(const std::filesystem::path& path, std::span<const TomlValue> values);
template <typename Record>
bool createTomlRecord(const std::filesystem::path& path, const Record& record) {
  return createTomlFile(path, tomlValues(record));
}

}  // namespace kovane::files
