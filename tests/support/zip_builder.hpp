#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kovane::testing {

// Writes ZIP archives for tests: fake distributions and hostile archives alike.
// Entries are written in the order they are added, with names exactly as given
// (".." steps and absolute names included), as a Unix archiver records them.
//
//   ZipBuilder().folder("top").file("top/bin/run", "#!/bin/sh\n", 0755).link("top/l", "bin").write(path);
class ZipBuilder {
 public:
  enum class Compression { Deflate, Store };

  // A folder entry; a "/" is added to the name unless it ends with one.
  ZipBuilder& folder(std::string name, unsigned mode = 0755);
  ZipBuilder& file(std::string name, std::string content, unsigned mode = 0644,
                   Compression compression = Compression::Deflate);
  ZipBuilder& link(std::string name, std::string target);
  // An entry with the creating system and external attributes given as they are
  // stored (for MS-DOS attributes, or none at all).
  ZipBuilder& raw(std::string name, std::string content, std::uint8_t system, std::uint32_t attributes);

  // Writes the archive, replacing any file there; throws std::runtime_error on failure.
  void write(const std::filesystem::path& archive) const;

 private:
  struct Entry {
    std::string name;
    std::string content;
    std::uint8_t system;
    std::uint32_t attributes;
    Compression compression;
    bool folder;
  };
  std::vector<Entry> entries_;
};

// Changes one byte of `storedContent` inside the archive file, so that the entry
// holding it (added with Compression::Store) fails its checksum when read.
void corruptStoredContent(const std::filesystem::path& archive, std::string_view storedContent);

}  // namespace kovane::testing
