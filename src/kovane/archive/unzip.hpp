#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "kovane/archive/staged_unpacking.hpp"

namespace kovane::archive {

// Extracts every entry of the ZIP archive below `destination` and returns the
// entry names as stored, in the archive's order; any failure ends the process
// with a message naming the archive, folder or entry. Entries are streamed to
// disk by `threads` workers (0: one per available core), each with its own
// archive handle; folders, links and empty files are laid out first, in the
// archive's order, so the outcome and the reported failure are those of
// extracting one entry after the other.
//
// Nothing is written outside the destination: names that leave it, links whose
// target leaves it and writes through any symbolic link (made by the archive or
// found in the destination) are refused. Set-ID and sticky bits are dropped and
// the file-creation mask applies. Files are not synced one by one.
//
// No entry is written past the size the directory declares for it (it fails at
// the first byte beyond), and when the declared sizes added up exceed the free
// space of the destination's file system, nothing is written at all.
//
// With `staged`, complete, a file's data is moved from there when it was
// staged whole and matches the entry; anything else is read from the archive.
//
// `extras` asks for what a restore of the tool's own backups needs beyond that.
struct UnzipExtras {
  // Folder entries make their folders (empty ones too), with the entry's
  // permission bits less the mask once every file is in.
  bool createFolders = false;
  // Counts the bytes of file data written, for a progress bar.
  std::atomic<std::uint64_t>* bytesWritten = nullptr;
};
std::vector<std::string> Unzip(const std::filesystem::path& archive, const std::filesystem::path& destination,
                               unsigned threads = 0, StagedUnpacking* staged = nullptr,
                               const UnzipExtras& extras = {});

}  // namespace kovane::archive
