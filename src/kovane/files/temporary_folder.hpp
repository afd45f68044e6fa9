#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kovane::files {

// A folder made with a unique name, removed with everything in it (never
// through a symbolic link) when the object goes, unless its content was moved
// out before. Release only: whatever the caller moved out of it stays.
class TemporaryFolder {
 public:
  // A new folder `parent`/`prefix` followed by six random characters (0700);
  // nullopt with `error` set when it cannot be made.
  static std::optional<TemporaryFolder> create(const std::filesystem::path& parent, std::string_view prefix,
                                               std::string& error);

  TemporaryFolder(TemporaryFolder&& other) noexcept;
  TemporaryFolder& operator=(TemporaryFolder&&) = delete;
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  ~TemporaryFolder();

  const std::filesystem::path& path() const { return path_; }

 private:
  explicit TemporaryFolder(std::filesystem::path path) : path_(std::move(path)) {}

  std::filesystem::path path_;
};

}  // namespace kovane::files
