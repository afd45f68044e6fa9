#include "kovane/remote/private_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "support/temp_dir.hpp"

namespace kovane::remote {
namespace {

mode_t modeOf(const std::filesystem::path& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0);
  return status.st_mode & 07777;
}

TEST(PrivateFile, IsWrittenForItsOwnerAloneWhateverTheUmaskAndWhatWasThere) {
  testing::TempDir folder;
  std::filesystem::path path = folder.path() / "credentials";
  for (mode_t mask : {0000, 0022, 0077, 0777}) {
    std::ofstream(path) << "old";
    ::chmod(path.c_str(), 0666);
    mode_t previous = ::umask(mask);
    std::string error = writePrivateFile(path, "new");
    ::umask(previous);
    EXPECT_EQ(error, "");
    EXPECT_EQ(modeOf(path), 0600u) << std::oct << mask;
    EXPECT_EQ(readPrivateFile(path, "The file").text, "new");
  }
  // No temporary file is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

TEST(PrivateFile, IsReadOnlyWhenNeitherGroupNorOthersMayReadIt) {
  testing::TempDir folder;
  std::filesystem::path path = folder.path() / "auth";
  std::ofstream(path) << "user:password\n";
  struct Case {
    mode_t mode;
    bool read;
  };
  for (const Case& c : {Case{0600, true},
                        {0400, true},
                        {0602, true},
                        {0620, true},
                        {0700, true},
                        {0640, false},
                        {0604, false},
                        {0644, false},
                        {0444, false}}) {
    ::chmod(path.c_str(), c.mode);
    PrivateFileText read = readPrivateFile(path, "The auth file");
    EXPECT_EQ(read.text, c.read ? "user:password\n" : "") << std::oct << c.mode;
    EXPECT_EQ(read.error.empty(), c.read) << std::oct << c.mode;
    if (!c.read) {
      char mode[8];
      std::snprintf(mode, sizeof mode, "%04o", c.mode);
      EXPECT_EQ(read.error, "The auth file " + path.string() + " may be read by others (mode " + mode +
                                "): make it private with chmod 600");
    }
  }
}

TEST(PrivateFile, RefusesWhatIsNoFileOrTooLargeWithoutItsText) {
  testing::TempDir folder;
  PrivateFileText missing = readPrivateFile(folder.path() / "missing", "The file");
  EXPECT_TRUE(missing.missing);
  ::chmod(folder.path().c_str(), 0700);
  PrivateFileText notAFile = readPrivateFile(folder.path(), "The file");
  EXPECT_FALSE(notAFile.missing);
  EXPECT_EQ(notAFile.error, "The file " + folder.path().string() + " is not a regular file");

  std::filesystem::path large = folder.path() / "large";
  std::ofstream(large) << std::string(70 * 1024, 'x');
  ::chmod(large.c_str(), 0600);
  PrivateFileText tooLarge = readPrivateFile(large, "The file");
  EXPECT_EQ(tooLarge.text, "");
  EXPECT_EQ(tooLarge.error, "The file " + large.string() + " is larger than 65536 bytes");
}

}  // namespace
}  // namespace kovane::remote
