/*
 * Runs ParallelDeflater over real files in a temporary folder and compares what comes back with
 * what was written. Deflated results are inflated again with the same libdeflate table, so the
 * tests judge content rather than exact compressed bytes. One test covers the choice between
 * deflating and storing, the release of data and a missing file; the other asks for files out of
 * order across more than one window.
 */
#include "kovane/archive/parallel_deflater.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "support/file_text.hpp"
#include "support/temp_dir.hpp"

namespace kovane::archive {
namespace {

namespace fs = std::filesystem;

// What the result stands for: its data inflated, or as it is when stored.
std::string contentOf(const DeflateLibrary& deflate, const ParallelDeflater::Result& result) {
  if (!result.deflated) return {result.data.begin(), result.data.end()};
  // Sized from the result's own record, so a `size` that is too small makes the decompression
  // fail.
  std::string out(result.size, '\0');
  libdeflate_decompressor* decompressor = deflate.allocDecompressor();
  std::size_t in = 0;
  std::size_t produced = 0;
  auto status = deflate.decompress(decompressor, result.data.data(), result.data.size(), out.data(),
                                   out.size(), &in, &produced);
  deflate.freeDecompressor(decompressor);
  EXPECT_EQ(status, LIBDEFLATE_SUCCESS);
  // Needed besides the status: when given a place for the produced count, libdeflate also reports
  // success for output shorter than the buffer.
  EXPECT_EQ(produced, result.size);
  return out;
}

// `deflate` stays null when the library cannot be loaded, so each test asserts it before use. The
// deflater is local to the test body, so its threads are joined before the fixture's folder is
// destroyed.
class ParallelDeflaterTest : public ::testing::Test {
 protected:
  ParallelDeflaterTest() {
    std::string error;
    deflate = loadDeflateLibrary(error);
  }
  const DeflateLibrary* deflate = nullptr;
  testing::TempDir folder;
};

TEST_F(ParallelDeflaterTest, EachFileComesBackWithItsSizeAndChecksumDeflatedOnlyWhereThatShrinksIt) {
  ASSERT_NE(deflate, nullptr);
  std::string noise(20000, '\0');
  std::uint32_t state = 7;
  // A fixed generator whose state wraps at 32 bits, so each run gets the same poorly compressible
  // bytes. From 7 the first state is 3429651764, and its bits 16 to 23 give the byte 108.
  for (char& byte : noise) byte = static_cast<char>((state = state * 1103515245 + 12345) >> 16);
  struct Case {
    const char* name;
    std::string content;
    bool deflated;
  };
  // A lone byte stays stored because even the shortest deflate stream for it takes more than one
  // byte.
  const Case cases[] = {
      {"empty", "", false},
      {"text", std::string(100000, 'a') + "end", true},
      {"noise", noise, false},
      {"one byte", "x", false},
  };
  std::vector<fs::path> files;
  for (const Case& c : cases) {
    testing::writeText(folder.path() / c.name, c.content);
    files.push_back(folder.path() / c.name);
  }
  files.push_back(folder.path() / "missing");
  ParallelDeflater deflater(*deflate, files, 3);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const ParallelDeflater::Result& result = deflater.waitFor(i);
    EXPECT_EQ(result.error, 0) << cases[i].name;
    EXPECT_EQ(result.deflated, cases[i].deflated) << cases[i].name;
    EXPECT_EQ(result.size, cases[i].content.size()) << cases[i].name;
    EXPECT_EQ(result.crc, deflate->crc32(0, cases[i].content.data(), cases[i].content.size()))
        << cases[i].name;
    EXPECT_EQ(result.storedSize, result.data.size()) << cases[i].name;
    EXPECT_EQ(contentOf(*deflate, result), cases[i].content) << cases[i].name;
    // Copied, because `result` refers to the very slot that release changes.
    const std::uint64_t stored = result.storedSize;
    deflater.release(i);
    // The data goes; what the writer's later look at the entry needs stays.
    EXPECT_TRUE(result.data.empty());
    EXPECT_EQ(result.storedSize, stored) << cases[i].name;
  }
  // The missing file follows the four cases, at index 4. Its failure reaches the writer as a
  // finished result instead of blocking waitFor.
  EXPECT_EQ(deflater.waitFor(std::size(cases)).error, ENOENT);
}

// The writer may ask for any file first: the window moves to it rather than
// waiting for files nobody takes, and files behind it stay until released.
TEST_F(ParallelDeflaterTest, AFileFarBeyondTheWindowIsReachedWithoutReleasingTheOnesBefore) {
  ASSERT_NE(deflate, nullptr);
  std::vector<fs::path> files;
  // More than twice the 256 files the window allows, so file 599 is out of reach until waitFor
  // raises wanted_.
  for (int i = 0; i < 600; ++i) {
    fs::path path = folder.path() / ("f" + std::to_string(i));
    testing::writeText(path, std::to_string(i));
    files.push_back(path);
  }
  ParallelDeflater deflater(*deflate, files, 2);
  EXPECT_EQ(contentOf(*deflate, deflater.waitFor(599)), "599");
  EXPECT_EQ(contentOf(*deflate, deflater.waitFor(0)), "0");
  EXPECT_EQ(contentOf(*deflate, deflater.waitFor(300)), "300");
}

}  // namespace
}  // namespace kovane::archive
