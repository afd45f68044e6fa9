/*
 * Opens, reads and writes TOML record files, ending the process on failure. Readers get the file
 * itself; writers get a replacement that is committed only after the encoded record is written, so
 * a failed write leaves the old content. A DataFile serves one direction: decoding needs a reader,
 * encoding a writer not used before. createTomlFile works without a DataFile, because it must
 * learn whether the path already existed.
 */
#include "kovane/files/data_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "kovane/platform/os_error.hpp"
#include "kovane/terminal/console.hpp"

namespace kovane::files {
namespace {

constexpr mode_t dataFileMode = 0640;
constexpr std::size_t bufferSize = 4096;

}  // namespace

DataFile OpenOrCreateDataFile(const std::filesystem::path& path, bool readOnly) {
  if (readOnly) {
    // Without O_EXCL an existing file opens as it is; dataFileMode counts only for a new one.
    int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, dataFileMode);
    if (fd < 0) terminal::Fatal(platform::osError("open", path, errno), "Could not open file: ");
    return DataFile(platform::UniqueFd(fd), path);
  }
  std::string error;
  std::optional<ReplacementFile> replacement = ReplacementFile::create(path, dataFileMode, error);
  if (!replacement) terminal::Fatal(error, "Could not open file: ");
  return DataFile(std::move(*replacement), path);
}

void decodeTomlFile(DataFile& file, std::span<const TomlSlot> slots) {
  constexpr std::string_view message = "Could not parse toml file: ";
  if (!file.readOnly_ || !file.fd_)
    terminal::Fatal("read " + file.path_.string() + ": not open for reading", message);
  std::string document;
  char buffer[bufferSize];
  for (;;) {
    ssize_t count = ::read(file.fd_.get(), buffer, sizeof buffer);
    if (count == 0) break;
    if (count < 0) {
      if (errno == EINTR) continue;
      terminal::Fatal(platform::osError("read", file.path_, errno), message);
    }
    document.append(buffer, static_cast<std::size_t>(count));
  }
  std::string error = decodeTomlRecord(document, slots);
  if (!error.empty()) terminal::Fatal(file.path_.string() + ": " + error, message);
}

void encodeTomlFile(DataFile& file, std::span<const TomlValue> values) {
  constexpr std::string_view message = "Could not encode toml file: ";
  if (!file.replacement_) {
    terminal::Fatal("write " + file.path_.string() + ": not open for writing", message);
  }
  // Taken out of the DataFile, so that a second call stops at the check above.
  std::optional<ReplacementFile> replacement = std::exchange(file.replacement_, std::nullopt);
  std::string error = replacement->write(encodeTomlRecord(values));
  if (error.empty()) error = replacement->commit();
  // Fatal returns when the text is empty, so the success path passes through here too.
  terminal::Fatal(error, message);
}

void refuseUnwritableValues(const std::filesystem::path& path, std::span<const TomlValue> values) {
  std::string reason = unwritableTomlValue(values);
  if (!reason.empty()) terminal::Fatal(path.string() + ": " + reason, "Could not encode toml file:");
}

bool createTomlFile(const std::filesystem::path& path, std::span<const TomlValue> values) {
  constexpr std::string_view message = "Could not encode toml file: ";
  // Checked before create, so a refused record never gets as far as a replacement file.
  refuseUnwritableValues(path, values);
  std::string error;
  std::optional<ReplacementFile> file = ReplacementFile::create(path, dataFileMode, error);
  if (!file) terminal::Fatal(error, "Could not open file: ");
  error = file->write(encodeTomlRecord(values));
  bool existed = false;
  // An existing path is no error here: it is reported through existed, and the caller gets false.
  if (error.empty()) error = file->commitNew(existed);
  terminal::Fatal(error, message);
  return !existed;
}

}  // namespace kovane::files
