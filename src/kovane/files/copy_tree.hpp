#pragma once

#include <filesystem>
#include <string>

namespace kovane::files {

// Copies the folder `source` as a whole tree to `target`, which must not exist
// yet: each folder and file with its source's permission bits (read, write and
// execute; set-ID and sticky bits are dropped), each file with its content,
// each symbolic link with the same target. Links are never followed, so
// nothing outside `source` is read. Other kinds of entries (sockets, pipes,
// devices) are passed over. Files are copied while the walk goes on, by up to
// `threads` workers (0: one per available core; one more for every 64 files
// found) inside the kernel: a reflink where the file system shares blocks,
// else copy_file_range, else read and write. Stops at the first
// failure, in the order of a walk one entry after the other, and returns its
// error text; empty on success. What was copied up to a failure stays.
std::string copyTree(const std::filesystem::path& source, const std::filesystem::path& target,
                     unsigned threads = 0);

}  // namespace kovane::files
