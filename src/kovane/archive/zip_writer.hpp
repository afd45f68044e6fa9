#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "kovane/util/result.hpp"

namespace kovane::archive {

// One entry of a tree to be archived.
struct TreeEntry {
  enum class Kind { Folder, File, Link };
  Kind kind = Kind::File;
  std::string name;            // in the archive, "/"-separated, a folder's ending in "/"
  std::filesystem::path path;  // on disk
  mode_t mode = 0;             // permission bits
  std::uint64_t size = 0;      // a file's bytes
  std::string linkTarget;      // a link's target, as stored
};

// The entries of `folder` and everything below it, under the name `top`,
// folders before what they hold, each folder's entries in byte order of name.
// Links are listed as links, never followed; sockets, pipes and devices are
// passed over.
util::Result<std::vector<TreeEntry>> listTree(const std::filesystem::path& folder, std::string_view top);

// Writes the entries as a new ZIP archive at `output` with libzip (files
// deflated; Unix modes in the external attributes, so links and modes come
// back on unpacking). libzip writes a temporary file beside `output` and
// renames it into place, so `output` is either the old file or the whole new
// archive. `progress` gets the fraction done, from 0 to 1.
util::Result<void> writeZip(const std::vector<TreeEntry>& entries, const std::filesystem::path& output,
                            const std::function<void(double)>& progress = {});

}  // namespace kovane::archive
