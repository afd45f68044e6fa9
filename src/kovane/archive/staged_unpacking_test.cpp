#include "kovane/archive/staged_unpacking.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include "kovane/archive/unzip.hpp"
#include "support/fatal_text.hpp"
#include "support/file_text.hpp"
#include "support/raw_zip.hpp"
#include "support/temp_dir.hpp"
#include "support/test_context.hpp"
#include "support/zip_builder.hpp"

namespace kovane::archive {
namespace {

namespace fs = std::filesystem;
using testing::ZipBuilder;

std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::size_t entriesIn(const fs::path& folder) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

class StagedUnpackingTest : public ::testing::Test {
 protected:
  // Writes `bytes` to the archive piece by piece, telling `staged` of each, as a download does.
  void download(const std::string& bytes, StagedUnpacking& staged, std::size_t piece = 4096) {
    std::ofstream out(archive, std::ios::binary);
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
      out.write(bytes.data() + at, static_cast<std::streamsize>(std::min(piece, bytes.size() - at)));
      out.flush();
      staged.grew(std::min(bytes.size(), at + piece));
    }
  }

  testing::TestContext test;
  testing::TempDir root;
  testing::TempDir staging;
  fs::path source = root.path() / "source.zip";
  fs::path archive = root.path() / "archive.zip";
  fs::path destination = root.path() / "dest";
};

// Every file entry is unpacked while the archive arrives; the extraction then
// only moves the staged files into place, and the tree is what the archive holds.
TEST_F(StagedUnpackingTest, UnpacksWhileTheArchiveArrivesAndTheExtractionMovesTheFiles) {
  std::string large;
  for (int i = 0; large.size() < 300000; ++i) large += "line " + std::to_string(i * 7919 % 1000) + "\n";
  ZipBuilder()
      .folder("top")
      .file("top/bin/run", "#!/bin/sh\n", 0755)
      .file("top/lib/large", large)
      .file("top/stored", "stored text", 0640, ZipBuilder::Compression::Store)
      .file("top/empty", "")
      .write(source);
  StagedUnpacking staged(archive, staging.path(), 2);
  std::thread writer([&] { download(readAll(source), staged); });
  writer.join();
  staged.complete();
  EXPECT_EQ(staged.stagedCount(), 3u);  // the empty file has no data to unpack

  Unzip(archive, destination, 4, &staged);
  EXPECT_EQ(testing::readText(destination / "top/lib/large"), large);
  EXPECT_EQ(testing::readText(destination / "top/stored"), "stored text");
  EXPECT_EQ(fs::status(destination / "top/bin/run").permissions() & fs::perms::owner_exec,
            fs::perms::owner_exec);
  EXPECT_EQ(entriesIn(staging.path()), 0u);  // all moved, none unpacked twice
}

// A directory whose record disagrees with the local header the data was
// staged from is believed, as libzip believes it: the staged copy is not used.
TEST_F(StagedUnpackingTest, AStagedCopyIsNotUsedForAnEntryTheDirectoryDescribesOtherwise) {
  ZipBuilder().file("top/a", "alpha").file("top/b", "beta").write(source);
  std::string bytes = readAll(source);
  std::size_t central = bytes.find("PK\x01\x02");
  ASSERT_NE(central, std::string::npos);
  bytes[central + 16] = static_cast<char>(bytes[central + 16] ^ 1);  // entry a's CRC-32 in the directory
  StagedUnpacking staged(archive, staging.path(), 1);
  download(bytes, staged);
  staged.complete();
  EXPECT_EQ(staged.stagedCount(), 2u);
  EXPECT_EQ(testing::fatalText([&] { Unzip(archive, destination, 1, &staged); }),
            "Could not write file 'top/a CRC error\n");
}

// Deflated entries that lie about their data, as an attacker would build
// them, inflated whole (libdeflate) and as a stream (zlib, a budget of 0):
// neither stages any of them, and the extraction meets what it meets without
// staging, byte for byte; honest entries, small and large, are staged.
TEST_F(StagedUnpackingTest, AnEntryThatLiesAboutItsDataIsNeverStagedWholeOrStreamed) {
  std::string large;
  for (int i = 0; large.size() < 600000; ++i) large += "row " + std::to_string(i * 7919 % 100003) + "\n";
  using Lie = std::function<void(testing::RawEntry&)>;
  struct Case {
    const char* name;
    std::string content;
    Lie lie;
    bool staged;
  };
  const Case cases[] = {
      {"honest", "plain text\n", [](testing::RawEntry&) {}, true},
      {"honest and large", large, [](testing::RawEntry&) {}, true},
      {"inflates past its size", large, [](testing::RawEntry& e) { e.size -= 1; }, false},
      {"inflates short of its size", large, [](testing::RawEntry& e) { e.size += 1; }, false},
      {"data beyond the stream's end", large, [](testing::RawEntry& e) { e.data += "trailing"; }, false},
      {"stream cut short", large, [](testing::RawEntry& e) { e.data.resize(e.data.size() / 2); }, false},
      {"corrupt stream", large,
       [](testing::RawEntry& e) {
         for (std::size_t at = e.data.size() / 3; at < e.data.size() / 3 + 16; ++at) e.data[at] ^= 0x5a;
       },
       false},
      {"wrong CRC-32", large, [](testing::RawEntry& e) { e.crc ^= 1; }, false},
      {"empty stream declaring data", "", [](testing::RawEntry& e) { e.size = 10; }, false},
  };
  int index = 0;
  for (const Case& c : cases) {
    testing::RawEntry entry = testing::RawEntry::deflated("top/file", c.content);
    c.lie(entry);
    testing::RawZip zip;
    auto top = zip.local(testing::RawEntry::folder("top/"));
    auto file = zip.local(entry);
    zip.directory({top, file});
    testing::writeText(source, zip.bytes());
    const fs::path plain = root.path() / ("plain" + std::to_string(index));
    const std::string plainFailure = testing::fatalText([&] { Unzip(source, plain, 1, nullptr); });
    // As it downloads, and whole at once, as an archive kept in the cache or given as a file.
    for (const bool whole : {false, true}) {
      for (std::uint64_t budget : {StagedUnpacking::defaultWholeInflationBudget, std::uint64_t{0}}) {
        const std::string how =
            std::string(whole ? "whole" : "downloading") + ", budget " + std::to_string(budget);
        const fs::path folder = root.path() / ("staging" + std::to_string(index));
        const fs::path unpacked = root.path() / ("staged" + std::to_string(index++));
        fs::create_directories(folder);
        StagedUnpacking staged(archive, folder, 2, budget);
        download(zip.bytes(), staged, whole ? zip.bytes().size() : 4096);
        staged.complete();
        EXPECT_EQ(staged.stagedCount(), c.staged ? 1u : 0u) << c.name << ", " << how;
        EXPECT_EQ(testing::fatalText([&] { Unzip(archive, unpacked, 1, &staged); }), plainFailure)
            << c.name << ", " << how;
        if (plainFailure.empty()) {
          EXPECT_EQ(testing::readText(unpacked / "top/file"), testing::readText(plain / "top/file"))
              << c.name << ", " << how;
        }
      }
    }
  }
}

// Corrupt data, an archive cut short, and an extraction abandoned halfway:
// what cannot be staged is not, and nothing waits for bytes that never come.
TEST_F(StagedUnpackingTest, WhatCannotBeUnpackedIsNotStaged) {
  ZipBuilder()
      .file("good", "fine")
      .file("bad", "CORRUPT-THIS-STORED-CONTENT", 0644, ZipBuilder::Compression::Store)
      .write(source);
  testing::corruptStoredContent(source, "CORRUPT-THIS-STORED-CONTENT");
  const std::string bytes = readAll(source);
  {
    StagedUnpacking staged(archive, staging.path(), 2);
    download(bytes, staged);
    staged.complete();
    EXPECT_EQ(staged.stagedCount(), 1u);
    EXPECT_EQ(entriesIn(staging.path()), 1u);  // the corrupt entry's file was removed
  }
  for (const fs::path& leftover : fs::directory_iterator(staging.path())) fs::remove(leftover);
  {
    StagedUnpacking staged(archive, staging.path(), 2);
    download(bytes.substr(0, 31), staged);  // the first entry's data never arrives
    staged.complete();
    EXPECT_EQ(staged.stagedCount(), 0u);
  }
  auto start = std::chrono::steady_clock::now();
  {
    StagedUnpacking staged(archive, staging.path(), 2);
    download(bytes.substr(0, 31), staged);
  }  // neither completed nor whole: the threads stop with the object
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

}  // namespace
}  // namespace kovane::archive
