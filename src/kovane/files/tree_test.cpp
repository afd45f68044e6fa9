/*
 * Exercises copyTree and removeTree on real files. Each test gets a newly built source tree in one
 * temporary folder, and a second temporary folder holds a file that a link inside the tree leads
 * towards. The copy tests compare contents, permission bits and link texts, or the error text a
 * failed copy returns. The removal test checks that the linked folder's file survives.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "kovane/files/copy_tree.hpp"
#include "kovane/files/remove_tree.hpp"
#include "support/file_text.hpp"
#include "support/temp_dir.hpp"

namespace kovane::files {
namespace {

namespace fs = std::filesystem;

// Uses lstat, so a link reports its own bits and not its target's; the mask drops the file type
// and keeps the permission, set-id and sticky bits.
mode_t modeOf(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

class Trees : public ::testing::Test {
 protected:
  // The permission changes come last: once a/b is 0550, an ordinary user can no longer create
  // entries in it.
  Trees() {
    // A tree with every kind of entry the copy keeps, bits of every kind, and
    // a link that leads out of it.
    fs::create_directories(source() / "a/b/c");
    testing::writeText(source() / "top.txt", "top\n");
    testing::writeText(source() / "a/run.sh", "#!/bin/sh\n");
    testing::writeText(source() / "a/b/c/deep", std::string(300000, 'd'));
    testing::writeText(source() / "a/b/empty", "");
    testing::writeText(source() / "a/b/locked", "r/o\n");
    testing::writeText(outside.path() / "precious", "keep me\n");
    fs::create_symlink("a/run.sh", source() / "link");
    fs::create_symlink(outside.path(), source() / "a/out");
    fs::create_symlink("dangling-target", source() / "dangling");
    ::chmod((source() / "a/run.sh").c_str(), 0755);
    ::chmod((source() / "a/b/locked").c_str(), 0400);
    ::chmod((source() / "a/b").c_str(), 0550);
    ::chmod((source() / "top.txt").c_str(), 0640);
  }
  // Deleting entries needs write permission on their folder, so a/b gets it back before the
  // TempDir members are destroyed, which happens after this body.
  ~Trees() override { ::chmod((source() / "a/b").c_str(), 0755); }

  fs::path source() const { return root.path() / "source"; }
  fs::path target() const { return root.path() / "target"; }

  testing::TempDir root;
  testing::TempDir outside;
};

TEST_F(Trees, ACopyKeepsContentBitsAndLinks) {
  for (unsigned threads : {1U, 4U, 0U}) {
    ASSERT_EQ(copyTree(source(), target(), threads), "") << threads;
    EXPECT_EQ(testing::readText(target() / "top.txt"), "top\n");
    EXPECT_EQ(testing::readText(target() / "a/b/c/deep"), std::string(300000, 'd'));
    EXPECT_EQ(testing::readText(target() / "a/b/empty"), "");
    EXPECT_EQ(testing::readText(target() / "a/b/locked"), "r/o\n");
    // a/b is 0550 in the source, so equal bits here show that a read-only folder was filled and
    // still ended up read-only.
    for (const char* path : {"top.txt", "a", "a/run.sh", "a/b", "a/b/locked", "a/b/c", "a/b/c/deep"})
      EXPECT_EQ(modeOf(target() / path), modeOf(source() / path)) << path << " with " << threads;
    // The link text is compared unresolved: a relative link must stay relative.
    EXPECT_EQ(fs::read_symlink(target() / "link"), "a/run.sh");
    EXPECT_EQ(fs::read_symlink(target() / "a/out"), outside.path());
    EXPECT_EQ(fs::read_symlink(target() / "dangling"), "dangling-target");
    ::chmod((target() / "a/b").c_str(), 0755);
    // The next round needs the target gone, as copyTree refuses an existing one.
    ASSERT_EQ(removeTree(target()), "");
  }
}

TEST_F(Trees, ACopyNeedsAFreshTargetAndAnExistingSource) {
  fs::create_directory(target());
  EXPECT_NE(copyTree(source(), target()).find("mkdir " + target().string() + ": File exists"),
            std::string::npos);
  EXPECT_NE(copyTree(root.path() / "missing", root.path() / "t2").find("No such file or directory"),
            std::string::npos);
  EXPECT_FALSE(fs::exists(root.path() / "t2"));
}

TEST_F(Trees, ACopyStopsAtAFileItCannotRead) {
  ::chmod((source() / "a/b").c_str(), 0755);
  ::chmod((source() / "a/b/locked").c_str(), 0000);
  // Root reads a file whatever its bits, so the expected failure could not occur.
  if (::access((source() / "a/b/locked").c_str(), R_OK) == 0) GTEST_SKIP() << "running as root";
  std::string failure = copyTree(source(), target(), 4);
  EXPECT_EQ(failure, "open " + (source() / "a/b/locked").string() + ": Permission denied");
}

TEST_F(Trees, RemovingNeverFollowsALink) {
  ::chmod((source() / "a/b").c_str(), 0755);
  EXPECT_EQ(removeTree(source()), "");
  // symlink_status does not follow links, so a link left dangling would still count as present.
  EXPECT_FALSE(fs::exists(fs::symlink_status(source())));
  EXPECT_EQ(testing::readText(outside.path() / "precious"), "keep me\n");

  // A link given itself is removed as a link.
  fs::create_directory_symlink(outside.path(), root.path() / "link-to-outside");
  EXPECT_EQ(removeTree(root.path() / "link-to-outside"), "");
  EXPECT_FALSE(fs::exists(fs::symlink_status(root.path() / "link-to-outside")));
  EXPECT_EQ(testing::readText(outside.path() / "precious"), "keep me\n");

  // A path that does not exist is no failure.
  EXPECT_EQ(removeTree(root.path() / "never-there"), "");
  testing::writeText(root.path() / "plain", "x");
  EXPECT_EQ(removeTree(root.path() / "plain"), "");
  EXPECT_FALSE(fs::exists(root.path() / "plain"));
}

}  // namespace
}  // namespace kovane::files
