#include "kovane/remote/private_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <fmt/format.h>

#include "kovane/files/replacement_file.hpp"
#include "kovane/platform/os_error.hpp"
#include "kovane/platform/unique_fd.hpp"

namespace kovane::remote {
namespace {

constexpr std::size_t sizeLimit = 64 * 1024;

}  // namespace

PrivateFileText readPrivateFile(const std::filesystem::path& path, std::string_view what) {
  PrivateFileText result;
  platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
  if (!fd) {
    result.missing = errno == ENOENT;
    result.error = platform::osError("open", path, errno);
    return result;
  }
  // The open file itself is judged, so that it cannot be swapped after the test.
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0) {
    result.error = platform::osError("stat", path, errno);
    return result;
  }
  if (!S_ISREG(status.st_mode)) {
    result.error = fmt::format("{} {} is not a regular file", what, path.string());
    return result;
  }
  if ((status.st_mode & (S_IRGRP | S_IROTH)) != 0) {
    result.error = fmt::format("{} {} may be read by others (mode {:04o}): make it private with chmod 600",
                               what, path.string(), status.st_mode & 07777);
    return result;
  }
  char buffer[4096];
  for (;;) {
    ssize_t count = ::read(fd.get(), buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) {
      result.error = platform::osError("read", path, errno);
      result.text.clear();
      return result;
    }
    if (count == 0) break;
    result.text.append(buffer, static_cast<std::size_t>(count));
    if (result.text.size() > sizeLimit) {
      result.error = fmt::format("{} {} is larger than {} bytes", what, path.string(), sizeLimit);
      result.text.clear();
      return result;
    }
  }
  return result;
}

std::string writePrivateFile(const std::filesystem::path& path, std::string_view text) {
  std::string error;
  auto replacement = files::ReplacementFile::create(path, S_IRUSR | S_IWUSR, error);
  if (!replacement) return error;
  // The umask may have taken the owner's own bits away.
  error = replacement->setMode(S_IRUSR | S_IWUSR);
  if (error.empty()) error = replacement->write(text);
  if (error.empty()) error = replacement->commit();
  return error;
}

}  // namespace kovane::remote
