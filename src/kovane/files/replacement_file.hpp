#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "kovane/platform/unique_fd.hpp"

namespace kovane::files {

// The new content of a file, written to a fresh temporary file beside it and
// renamed over it once complete and on disk, so that a crash, a kill or a full
// disk never leaves a half-written file behind. The rename replaces whatever
// the path names, a symbolic link included, and never writes through it.
// Destroying a replacement that was never committed removes its temporary file.
class ReplacementFile {
 public:
  // Creates the temporary file with `mode` (less the umask); nullopt with the
  // error's text in `error` when it cannot be created.
  static std::optional<ReplacementFile> create(const std::filesystem::path& target, mode_t mode,
                                               std::string& error);

  ReplacementFile(ReplacementFile&& other) noexcept;
  ReplacementFile& operator=(ReplacementFile&&) = delete;
  ~ReplacementFile();

  const std::filesystem::path& target() const { return target_; }

  // Each gives the empty text, or the failure's text ("write <target>: <reason>").
  // After a failure the temporary file is gone and the target is as it was.
  std::string setMode(mode_t mode);
  std::string write(std::string_view text);
  // Syncs, closes and renames the temporary file over the target.
  std::string commit();
  // Syncs, closes and links the temporary file to the target only when the
  // target does not exist (sets `existed` otherwise, leaving it untouched):
  // the creation of a complete file that claims its name.
  std::string commitNew(bool& existed);

 private:
  ReplacementFile(platform::UniqueFd fd, std::filesystem::path target, std::filesystem::path temporary)
      : fd_(std::move(fd)), target_(std::move(target)), temporary_(std::move(temporary)) {}
  std::string fail(std::string_view operation, int error);

  platform::UniqueFd fd_;
  std::filesystem::path target_;
  std::filesystem::path temporary_;  // empty once renamed into place or removed
};

}  // namespace kovane::files
