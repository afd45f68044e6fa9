/*
 * Writes a file's new content under a temporary name and gives it the target's name only at the
 * end. The calls go create, then setMode and write as needed, then one commit or commitNew. A
 * non-empty `temporary_` means there is still a file to remove, which the destructor acts on.
 * After a failure `fd_` is reset, and a further call ends in EBADF.
 */
#include "kovane/files/replacement_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <random>
#include <utility>

#include <fmt/format.h>

#include "kovane/platform/os_error.hpp"

namespace kovane::files {
namespace {

constexpr std::size_t writeBlock = 4096;

std::filesystem::path folderOf(const std::filesystem::path& path) {
  auto folder = path.parent_path();
  // A bare file name has an empty parent, which open would refuse; its folder is the current one.
  return folder.empty() ? std::filesystem::path(".") : folder;
}

// Makes the rename itself durable. Some file systems cannot sync a folder; the
// file is in place by then, so that is no reason to report a failure.
void syncFolder(const std::filesystem::path& folder) {
  platform::UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd) ::fsync(fd.get());
}

}  // namespace

std::optional<ReplacementFile> ReplacementFile::create(const std::filesystem::path& target, mode_t mode,
                                                       std::string& error) {
  // A fresh name beside the target; O_EXCL makes the creation itself the test.
  thread_local std::mt19937_64 random{std::random_device{}()};
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path temporary = target;
    temporary += fmt::format(".tmp-{:012x}", random() & 0xffffffffffffULL);
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) return ReplacementFile(platform::UniqueFd(fd), target, std::move(temporary));
    // Only a name already taken is worth another try with a fresh one.
    if (errno != EEXIST) break;
  }
  error = platform::osError("open", target, errno);
  return std::nullopt;
}

// `temporary_` is exchanged for an empty path because a moved-from path has no guaranteed content;
// otherwise the destructor of `other` could remove the file this object now owns.
ReplacementFile::ReplacementFile(ReplacementFile&& other) noexcept
    : fd_(std::move(other.fd_)),
      target_(std::move(other.target_)),
      temporary_(std::exchange(other.temporary_, {})) {}

ReplacementFile::~ReplacementFile() {
  if (!temporary_.empty()) {
    fd_.reset();
    ::unlink(temporary_.c_str());
  }
}

// `error` arrives as a value, so the reset and unlink here may change errno without spoiling the
// message.
std::string ReplacementFile::fail(std::string_view operation, int error) {
  fd_.reset();
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
  return platform::osError(operation, target_, error);
}

std::string ReplacementFile::setMode(mode_t mode) {
  if (!fd_) return fail("chmod", EBADF);
  if (::fchmod(fd_.get(), mode) != 0) return fail("chmod", errno);
  return {};
}

std::string ReplacementFile::write(std::string_view text) {
  if (!fd_) return fail("write", EBADF);
  while (!text.empty()) {
    ssize_t written = ::write(fd_.get(), text.data(), std::min(text.size(), writeBlock));
    if (written < 0) {
      if (errno == EINTR) continue;
      return fail("write", errno);
    }
    // write may take less than offered, so only what was written is dropped from the front.
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

std::string ReplacementFile::commit() {
  if (!fd_) return fail("write", EBADF);
  // The data must be on disk before the rename, or a crash could leave the target's name on an
  // incomplete file.
  if (::fsync(fd_.get()) != 0) return fail("sync", errno);
  if (fd_.close() != 0) return fail("close", errno);
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) return fail("rename", errno);
  temporary_.clear();
  syncFolder(folderOf(target_));
  return {};
}

std::string ReplacementFile::commitNew(bool& existed) {
  existed = false;
  if (!fd_) return fail("write", EBADF);
  if (::fsync(fd_.get()) != 0) return fail("sync", errno);
  if (fd_.close() != 0) return fail("close", errno);
  // link() never replaces: of two processes claiming one name, one gets EEXIST.
  if (::link(temporary_.c_str(), target_.c_str()) != 0) {
    const int error = errno;
    std::string failure = fail("link", error);
    existed = error == EEXIST;
    // A taken name gives the empty text, as success does, so a caller must look at `existed` too.
    return existed ? std::string{} : failure;
  }
  ::unlink(temporary_.c_str());
  temporary_.clear();
  syncFolder(folderOf(target_));
  return {};
}

}  // namespace kovane::files
