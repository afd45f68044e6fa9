#include "kovane/files/data_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <random>
#include <utility>

#include <fmt/format.h>

#include "kovane/platform/os_error.hpp"
#include "kovane/terminal/console.hpp"

namespace kovane::files {
namespace {

constexpr mode_t dataFileMode = 0640;
constexpr std::size_t bufferSize = 4096;

std::filesystem::path folderOf(const std::filesystem::path& path) {
  auto folder = path.parent_path();
  return folder.empty() ? std::filesystem::path(".") : folder;
}

// A fresh name beside the data file; O_EXCL makes the creation itself the test.
platform::UniqueFd createTemporary(const std::filesystem::path& path, std::filesystem::path& temporary,
                                   int& error) {
  thread_local std::mt19937_64 random{std::random_device{}()};
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = path;
    temporary += fmt::format(".tmp-{:012x}", random() & 0xffffffffffffULL);
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, dataFileMode);
    if (fd >= 0) return platform::UniqueFd(fd);
    if (errno != EEXIST) break;
  }
  error = errno;
  temporary.clear();
  return {};
}

// 0 when every byte is written, else the errno of the failed write.
int writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t written = ::write(fd, text.data(), std::min(text.size(), bufferSize));
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

// Makes the rename itself durable. Some file systems cannot sync a folder; the
// record is in place by then, so that is no reason to report a failure.
void syncFolder(const std::filesystem::path& folder) {
  platform::UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd) ::fsync(fd.get());
}

}  // namespace

DataFile::DataFile(DataFile&& other) noexcept
    : fd_(std::move(other.fd_)),
      path_(std::move(other.path_)),
      temporary_(std::exchange(other.temporary_, {})),
      readOnly_(other.readOnly_) {}

DataFile::~DataFile() {
  if (!temporary_.empty()) {
    fd_.reset();
    ::unlink(temporary_.c_str());
  }
}

DataFile OpenOrCreateDataFile(context::Context& context, const std::filesystem::path& path, bool readOnly) {
  if (readOnly) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, dataFileMode);
    if (fd < 0) terminal::Fatal(context, platform::osError("open", path, errno), "Could not open file: ");
    return DataFile(platform::UniqueFd(fd), path, {}, true);
  }
  std::filesystem::path temporary;
  int error = 0;
  platform::UniqueFd fd = createTemporary(path, temporary, error);
  if (!fd) terminal::Fatal(context, platform::osError("open", path, error), "Could not open file: ");
  return DataFile(std::move(fd), path, std::move(temporary), false);
}

void decodeTomlFile(context::Context& context, DataFile& file, std::span<const TomlSlot> slots) {
  constexpr std::string_view message = "Could not parse toml file: ";
  if (!file.readOnly_ || !file.fd_)
    terminal::Fatal(context, "read " + file.path_.string() + ": not open for reading", message);
  std::string document;
  char buffer[bufferSize];
  for (;;) {
    ssize_t count = ::read(file.fd_.get(), buffer, sizeof buffer);
    if (count == 0) break;
    if (count < 0) {
      if (errno == EINTR) continue;
      terminal::Fatal(context, platform::osError("read", file.path_, errno), message);
    }
    document.append(buffer, static_cast<std::size_t>(count));
  }
  std::string error = decodeTomlRecord(document, slots);
  if (!error.empty()) terminal::Fatal(context, file.path_.string() + ": " + error, message);
}

void encodeTomlFile(context::Context& context, DataFile& file, std::span<const TomlValue> values) {
  constexpr std::string_view message = "Could not encode toml file: ";
  if (file.readOnly_ || !file.fd_) {
    terminal::Fatal(context, "write " + file.path_.string() + ": not open for writing", message);
  }
  auto fail = [&](std::string_view operation, int error) {
    file.fd_.reset();
    ::unlink(file.temporary_.c_str());
    file.temporary_.clear();
    terminal::Fatal(context, platform::osError(operation, file.path_, error), message);
  };
  if (int error = writeAll(file.fd_.get(), encodeTomlRecord(values))) fail("write", error);
  if (::fsync(file.fd_.get()) != 0) fail("sync", errno);
  if (file.fd_.close() != 0) fail("close", errno);
  if (::rename(file.temporary_.c_str(), file.path_.c_str()) != 0) fail("rename", errno);
  file.temporary_.clear();
  syncFolder(folderOf(file.path_));
}

}  // namespace kovane::files
