/*
 * Checks extraction end to end: a case builds a small archive in a temporary root, extracts it
 * into `dest` and compares names, contents, modes, links or the exact fatal text. An `outside`
 * folder stands beside the destination as bait, and refusal cases compare a snapshot of everything
 * outside before and after. Cases reach the extraction through the fixture's helper, which chooses
 * between plain and staged, so they hold no knowledge of where the bytes came from. The root lasts
 * for the whole case, so a case that extracts repeatedly clears the destination itself where
 * leftovers would matter.
 */
#include "kovane/archive/unzip.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <set>
#include <system_error>

#include "support/fatal_text.hpp"
#include "support/file_text.hpp"
#include "support/temp_dir.hpp"
#include "support/test_context.hpp"
#include "support/zip_builder.hpp"

namespace kovane::archive {
namespace {

namespace fs = std::filesystem;
using testing::ZipBuilder;

// Looks at the path itself rather than at what a link points to. The zeroed struct makes a missing
// path read as mode 0, which no case here expects.
unsigned modeOf(const fs::path& path) {
  struct stat status {};
  ::lstat(path.c_str(), &status);
  // Keeps the set-ID and sticky bits besides the permissions, so 04755 left on a file would not
  // pass for 0755.
  return status.st_mode & 07777;
}

// Sets the file-creation mask for one test and restores it.
class Umask {
 public:
  // The mask belongs to the whole process, so it also holds for the extraction's worker threads.
  // umask() returns the mask it replaces, which is the one the destructor puts back.
  explicit Umask(::mode_t mask) : saved_(::umask(mask)) {}
  ~Umask() { ::umask(saved_); }

 private:
  ::mode_t saved_;
};

// Each case runs twice: extracting from the archive alone, and with a staged
// unpacking of it that the extraction takes its data from, which must change
// nothing of what is made or refused.
class UnzipTest : public ::testing::TestWithParam<bool> {
 protected:
  // Gives escaping entries a real file to hit: if one were overwritten, its text would no longer
  // be "untouched" in the snapshot.
  UnzipTest() {
    fs::create_directories(outside);
    testing::writeText(outside / "keep", "untouched");
  }

  // Extracts with the source the parameter selects. The staged run announces the archive's full
  // size at once and completes the staging before extracting, because Unzip takes only a completed
  // one.
  std::vector<std::string> unzip(unsigned threads = 0) {
    if (!GetParam()) return Unzip(archive, destination, threads);
    testing::TempDir staging;
    StagedUnpacking staged(archive, staging.path());
    std::error_code error;
    auto size = fs::file_size(archive, error);
    // An archive that is missing has no size to announce. Extraction still goes ahead, so that
    // both variants report the failure to open it.
    if (!error) staged.grew(size);
    staged.complete();
    return Unzip(archive, destination, threads, &staged);
  }

  // The text the extraction ends the process with, or "" when it succeeds.
  std::string failure(unsigned threads = 0) {
    return testing::fatalText([&] { unzip(threads); });
  }

  // Every path below the root outside the destination, with its content.
  std::set<std::string> outsideState() const {
    // A regular file is recorded as its path, "=" and its content, anything else by its path
    // alone. The fixture's own start state is "outside" and "outside/keep=untouched".
    std::set<std::string> state;
    for (auto it = fs::recursive_directory_iterator(root.path()); it != fs::recursive_directory_iterator();
         ++it) {
      if (it->path() == destination) {
        // Skipping the entry alone would still let the iterator descend into the destination on
        // its next step.
        it.disable_recursion_pending();
        continue;
      }
      if (it->path() == archive) continue;
      std::string line = fs::relative(it->path(), root.path()).string();
      // is_regular_file() follows links, so the second test is what keeps a link from being
      // recorded with its target's content.
      if (it->is_regular_file() && !it->is_symlink()) line += "=" + testing::readText(it->path());
      state.insert(line);
    }
    return state;
  }

  // Expects the archive to be refused with this text and nothing written outside the destination.
  void expectRefused(const std::string& text) {
    // Taken after the case has set up its files and before the extraction, so only what the
    // extraction does can make a difference.
    auto before = outsideState();
    EXPECT_EQ(failure(), text);
    EXPECT_EQ(outsideState(), before);
  }

  testing::TestContext test;
  // Must stay ahead of the three paths, which are built from it in declaration order. The
  // destination is only named here, not created, so that cases can check that nothing was made.
  testing::TempDir root;
  fs::path archive = root.path() / "archive.zip";
  fs::path destination = root.path() / "dest";
  fs::path outside = root.path() / "outside";
};

TEST_P(UnzipTest, ExtractsFilesAndFoldersAndReturnsTheNamesInArchiveOrder) {
  // Under 022 the recorded modes 0755, 0644 and 0600 come through unchanged. "top/bin" has no
  // entry of its own; its expected 0755 is 0777 less the mask.
  Umask mask(022);
  ZipBuilder()
      .folder("top/")
      .file("top/bin/run", "#!/bin/sh\necho run\n", 0755)
      .file("top/lib/a.jar", std::string(200000, 'j'), 0644)
      .file("top/empty", "", 0600, ZipBuilder::Compression::Store)
      .write(archive);
  EXPECT_EQ(unzip(), (std::vector<std::string>{"top/", "top/bin/run", "top/lib/a.jar", "top/empty"}));
  EXPECT_EQ(testing::readText(destination / "top/bin/run"), "#!/bin/sh\necho run\n");
  EXPECT_EQ(testing::readText(destination / "top/lib/a.jar"), std::string(200000, 'j'));
  EXPECT_EQ(testing::readText(destination / "top/empty"), "");
  EXPECT_EQ(modeOf(destination / "top/bin/run"), 0755u);
  EXPECT_EQ(modeOf(destination / "top/lib/a.jar"), 0644u);
  EXPECT_EQ(modeOf(destination / "top/empty"), 0600u);
  EXPECT_EQ(modeOf(destination / "top/bin"), 0755u);
}

TEST_P(UnzipTest, AFolderEntryMakesOnlyItsParent) {
  // `createFolders` is off by default, so "top/empty/" brings about "top" but not the folder it
  // names.
  ZipBuilder().folder("top/").folder("top/empty/").file("top/file", "x").write(archive);
  unzip();
  EXPECT_TRUE(fs::is_directory(destination / "top"));
  EXPECT_FALSE(fs::exists(destination / "top/empty"));
}

// Archivers that record a folder by its attributes alone, without the "/".
TEST_P(UnzipTest, FolderAttributesMakeAFolderEntry) {
  // In DOS attributes 0x10 marks a folder. Unix modes sit in the upper 16 bits of the external
  // attributes, hence the shift. Both names lack the final "/", so only the attributes tell them
  // from empty files.
  ZipBuilder()
      .raw("top/dos-folder", "", ZIP_OPSYS_DOS, 0x10)
      .raw("top/unix-folder", "", ZIP_OPSYS_UNIX, (S_IFDIR | 0755u) << 16)
      .write(archive);
  unzip();
  EXPECT_TRUE(fs::is_directory(destination / "top"));
  EXPECT_FALSE(fs::exists(destination / "top/dos-folder"));
  EXPECT_FALSE(fs::exists(destination / "top/unix-folder"));
}

TEST_P(UnzipTest, AnArchiveWithoutEntriesMakesNothing) {
  ZipBuilder().write(archive);
  EXPECT_EQ(unzip(), std::vector<std::string>{});
  // Even the destination folder stays unmade when no entry needs it.
  EXPECT_FALSE(fs::exists(destination));
}

TEST_P(UnzipTest, ReplacesTheContentOfAFileAlreadyThere) {
  fs::create_directories(destination / "top");
  // Longer than the new content on purpose: without truncation or replacement, the old tail would
  // remain after "new".
  testing::writeText(destination / "top/file", "an older and much longer content");
  ZipBuilder().file("top/file", "new").write(archive);
  unzip();
  EXPECT_EQ(testing::readText(destination / "top/file"), "new");
}

TEST_P(UnzipTest, AppliesRecordedModesWithoutSetIdBitsAndUnderTheMask) {
  struct Case {
    std::string name;
    std::uint8_t system;
    std::uint32_t attributes;
    ::mode_t mask;
    unsigned mode;
  };
  // Set-ID and sticky bits go first, then the mask: 03777 under mask 0 gives 0777, and 0777 under
  // 027 gives 0750. Entries without usable Unix bits start from 0666, so 022 leaves 0644. The
  // read-only attribute 0x01 takes away the write bits, giving 0444. The Amiga case shows that
  // attributes of other systems are not read as a mode, even with every bit set.
  const Case cases[] = {
      {"exec", ZIP_OPSYS_UNIX, (S_IFREG | 0755u) << 16, 022, 0755},
      {"setuid", ZIP_OPSYS_UNIX, (S_IFREG | 04755u) << 16, 022, 0755},
      {"setgid-sticky", ZIP_OPSYS_UNIX, (S_IFREG | 03777u) << 16, 0, 0777},
      {"masked", ZIP_OPSYS_UNIX, (S_IFREG | 0777u) << 16, 027, 0750},
      {"readonly", ZIP_OPSYS_UNIX, (S_IFREG | 0444u) << 16, 022, 0444},
      {"no-bits", ZIP_OPSYS_UNIX, 0, 022, 0644},
      {"dos", ZIP_OPSYS_DOS, 0x20, 022, 0644},
      {"dos-readonly", ZIP_OPSYS_DOS, 0x21, 022, 0444},
      {"ntfs-readonly", ZIP_OPSYS_WINDOWS_NTFS, 0x01, 002, 0444},
      {"amiga", ZIP_OPSYS_AMIGA, 0xffffffff, 022, 0644},
  };
  for (const auto& c : cases) {
    // Lives for one pass of the loop, so each case starts from the mask the test began with.
    Umask mask(c.mask);
    fs::remove_all(destination);
    ZipBuilder().raw("f/" + c.name, "data", c.system, c.attributes).write(archive);
    unzip();
    EXPECT_EQ(modeOf(destination / "f" / c.name), c.mode) << c.name;
    EXPECT_EQ(testing::readText(destination / "f" / c.name), "data") << c.name;
  }
}

TEST_P(UnzipTest, RefusesNamesThatLeaveTheDestination) {
  // "top/../../evil" goes down one step and up two, ending one above the destination. One name
  // leads to a file that exists, and others are absolute. The harmless entry put before each shows
  // that a good start does not let the bad name through.
  const std::string names[] = {
      "../evil", "top/../../evil", "top/../../outside/keep", "./../evil", (outside / "evil").string(), "/",
  };
  for (const auto& name : names) {
    ZipBuilder().file("top/first", "1").file(name, "escaped").write(archive);
    expectRefused("Refusing archive entry '" + name +
                  "':  it would be written outside the destination folder\n");
  }
  // This path never climbs above the destination but ends exactly on it, where no file can go, so
  // it has its own message.
  ZipBuilder().file("top/..", "x").write(archive);
  expectRefused("Refusing archive entry 'top/..':  it names the destination folder itself\n");
}

TEST_P(UnzipTest, KeepsNamesWhoseStepsStayInside) {
  // Steps are resolved before the path is judged: "top/sub/../file" becomes "top/file", and
  // "./top//other" becomes "top/other".
  ZipBuilder().file("top/sub/../file", "a").file("./top//other", "b").file("top/a\\b", "c").write(archive);
  unzip();
  EXPECT_EQ(testing::readText(destination / "top/file"), "a");
  EXPECT_EQ(testing::readText(destination / "top/other"), "b");
  EXPECT_EQ(testing::readText(destination / "top/a\\b"), "c");  // a backslash is no separator here
}

TEST_P(UnzipTest, MakesLinksThatStayInside) {
  // A target counts from the folder that holds the link: "../lib/a.jar" in "top/bin" means
  // "top/lib/a.jar", and "." in "top" means "top" itself.
  ZipBuilder()
      .file("top/lib/a.jar", "jar")
      .link("top/current", "lib")
      .link("top/bin/a.jar", "../lib/a.jar")
      .link("top/self", ".")
      .write(archive);
  unzip();
  unzip();  // a second extraction over the first replaces its links
  // Reads the link's own text, which must be kept as recorded and not rewritten to a resolved
  // path.
  EXPECT_EQ(fs::read_symlink(destination / "top/current"), "lib");
  EXPECT_EQ(fs::read_symlink(destination / "top/bin/a.jar"), "../lib/a.jar");
  EXPECT_EQ(testing::readText(destination / "top/bin/a.jar"), "jar");
}

TEST_P(UnzipTest, RefusesLinksWhoseTargetLeavesTheDestination) {
  // The link sits in "top", one level down, so a single ".." would still be inside while "../.."
  // is one level above. "sub/../../.." goes down one and up three, with the same end.
  const std::string targets[] = {
      "../../outside", "/etc/passwd", (outside / "keep").string(), "../..", "sub/../../..", "",
  };
  for (const auto& target : targets) {
    fs::remove_all(destination);
    ZipBuilder().link("top/link", target).write(archive);
    expectRefused("Refusing archive entry 'top/link':  its link target '" + target +
                  "' leads outside the destination folder\n");
    // The refused link must not be left behind either; the snapshot would miss it, as it covers
    // only what lies outside the destination.
    EXPECT_FALSE(fs::is_symlink(destination / "top/link")) << target;
  }
}

TEST_P(UnzipTest, RefusesToWriteThroughALinkTheArchiveMade) {
  // With the real folder in place, a write through "top/l" would succeed, so only the refusal can
  // keep "top/sub/file" from appearing.
  fs::create_directories(destination / "top/sub");
  ZipBuilder().link("top/l", "sub").file("top/l/file", "through").write(archive);
  expectRefused("Refusing archive entry 'top/l/file':  'top/l' is a symbolic link\n");
  EXPECT_FALSE(fs::exists(destination / "top/sub/file"));

  fs::remove_all(destination);
  // Here the link is the last step of the path, not a folder on the way. The message quotes the
  // entry as stored, "top/./file", but the link by its resolved path.
  ZipBuilder()
      .file("top/sub/target", "t")
      .link("top/file", "sub/target")
      .file("top/./file", "over")
      .write(archive);
  expectRefused("Refusing archive entry 'top/./file':  'top/file' is a symbolic link\n");
  EXPECT_EQ(testing::readText(destination / "top/sub/target"), "t");
}

TEST_P(UnzipTest, RefusesToWriteThroughALinkAlreadyInTheDestination) {
  fs::create_directories(destination);
  // These links are there before the extraction and lead to the bait folder, so following one
  // would change the snapshot.
  fs::create_directory_symlink(outside, destination / "top");
  ZipBuilder().file("top/evil", "escaped").write(archive);
  expectRefused("Refusing archive entry 'top/evil':  'top' is a symbolic link\n");

  // Removes the link only, not the folder it points to.
  fs::remove(destination / "top");
  fs::create_symlink(outside / "keep", destination / "file");
  ZipBuilder().file("file", "escaped").write(archive);
  expectRefused("Refusing archive entry 'file':  'file' is a symbolic link\n");
}

TEST_P(UnzipTest, ReplacesAHardLinkRatherThanWritingThroughIt) {
  fs::create_directories(destination);
  // Both names share one file, and no link check can tell them apart. Writing in place would
  // change "outside/keep" too, so the entry has to get a new file.
  fs::create_hard_link(outside / "keep", destination / "file");
  ZipBuilder().file("file", "new").write(archive);
  auto before = outsideState();
  unzip();
  EXPECT_EQ(testing::readText(destination / "file"), "new");
  EXPECT_EQ(outsideState(), before);
}

TEST_P(UnzipTest, ReportsTheFailuresOfEntriesWithTheirMessages) {
  {
    // "top/a" is a file by the time the second entry needs it as a folder. The message quotes the
    // full folder path and then the step at which mkdir failed.
    ZipBuilder().file("top/a", "a").file("top/a/b", "b").write(archive);
    std::string folder = (destination / "top/a/b").string();
    EXPECT_EQ(failure(), "Could not create folder '" + folder + "':  mkdir " +
                             (destination / "top/a").string() + ": Not a directory\n");
  }
  {
    fs::remove_all(destination);
    fs::create_directories(destination / "top/dir");
    ZipBuilder().file("top/dir", "x").write(archive);
    EXPECT_EQ(failure(), "Could not create file 'top/dir open " + (destination / "top/dir").string() +
                             ": Is a directory\n");
  }
  {
    // A FIFO where a file should go must neither hang nor be written to.
    fs::remove_all(destination);
    fs::create_directories(destination);
    ASSERT_EQ(::mkfifo((destination / "pipe").c_str(), 0644), 0);
    ZipBuilder().file("pipe", "x").write(archive);
    // This is the error for opening a FIFO for writing without blocking while nobody reads it; a
    // blocking open would wait forever.
    EXPECT_EQ(failure(), "Could not create file 'pipe open " + (destination / "pipe").string() +
                             ": No such device or address\n");
  }
}

TEST_P(UnzipTest, ACorruptEntryFailsAsTheWriteOfThatEntry) {
  ZipBuilder()
      .file("top/good", "fine")
      .file("top/bad", "CORRUPT-THIS-STORED-CONTENT", 0644, ZipBuilder::Compression::Store)
      .write(archive);
  testing::corruptStoredContent(archive, "CORRUPT-THIS-STORED-CONTENT");
  EXPECT_EQ(failure(), "Could not write file 'top/bad CRC error\n");
  // The entry before the corrupt one is kept: a failure does not undo earlier files.
  EXPECT_EQ(testing::readText(destination / "top/good"), "fine");
}

TEST_P(UnzipTest, APathThatIsNoArchiveCannotBeOpened) {
  // A file that exists but is no archive comes first, then no file at all, as the two give
  // different reasons.
  testing::writeText(archive, "this is not a zip archive, just text long enough to have no end record\n");
  EXPECT_EQ(failure(), "Could not open zip file:  Not a zip archive\n");
  fs::remove(archive);
  EXPECT_EQ(failure(), "Could not open zip file:  No such file\n");
  EXPECT_FALSE(fs::exists(destination));
}

// With many workers the failure reported is the one met first in archive order,
// whether it shows while laying out or while writing data.
TEST_P(UnzipTest, ReportsTheFirstFailureInArchiveOrderWhateverTheWorkers) {
  struct Case {
    // Index of the entry with damaged data, which shows only when its data is read.
    std::size_t corrupt;
    // Index of the entry whose name climbs out, which can be refused without reading any data.
    std::size_t hostile;
    std::string text;
  };
  // With 10 and 30 the damaged data must win although the bad name can be noticed sooner; with 30
  // and 10 the bad name wins. 5 and 6 are neighbours that several workers may handle at the same
  // time.
  const Case cases[] = {
      {10, 30, "Could not write file 'f/10 CRC error\n"},
      {30, 10, "Refusing archive entry '../10':  it would be written outside the destination folder\n"},
      {5, 6, "Could not write file 'f/5 CRC error\n"},
  };
  for (const auto& c : cases) {
    ZipBuilder builder;
    for (std::size_t i = 0; i < 40; ++i) {
      // Sizes run from about 5000 to 44000 bytes, so workers finish at different times. Only the
      // damaged entry starts with "MARK-", so the text to corrupt occurs once.
      std::string content = "content-of-entry-" + std::to_string(i) + std::string(5000 + i * 997, 'z');
      if (i == c.corrupt) {
        builder.file("f/" + std::to_string(i), "MARK-" + content, 0644, ZipBuilder::Compression::Store);
      } else if (i == c.hostile) {
        builder.file("../" + std::to_string(i), content);
      } else {
        builder.file("f/" + std::to_string(i), content);
      }
    }
    builder.write(archive);
    testing::corruptStoredContent(archive, "MARK-content-of-entry-" + std::to_string(c.corrupt));
    for (unsigned threads : {1U, 2U, 8U}) {
      // Repeated because the workers' timing can differ from run to run.
      for (int run = 0; run < 3; ++run) {
        fs::remove_all(destination);
        EXPECT_EQ(failure(threads), c.text) << threads;
      }
    }
  }
}

TEST_P(UnzipTest, ManyWorkersGiveTheSameTreeAsOne) {
  ZipBuilder builder;
  for (int i = 0; i < 60; ++i) {
    // Entry 0 has no content, so the empty-file path is covered as well. Folders repeat every
    // seven files, so several workers need the same folder.
    builder.file("top/d" + std::to_string(i % 7) + "/f" + std::to_string(i),
                 std::string(1000 * i, 'a' + i % 26), i % 2 == 0 ? 0644 : 0755);
  }
  builder.link("top/link", "d1/f1").write(archive);
  for (unsigned threads : {1U, 8U}) {
    fs::remove_all(destination);
    std::vector<std::string> names = unzip(threads);
    // The 60 files and the link. It has to stop the test on a mismatch, as the loop below indexes
    // `names`.
    ASSERT_EQ(names.size(), 61u);
    for (int i = 0; i < 60; ++i) {
      fs::path file = destination / ("top/d" + std::to_string(i % 7)) / ("f" + std::to_string(i));
      EXPECT_EQ(names[static_cast<std::size_t>(i)], fs::relative(file, destination).string());
      EXPECT_EQ(testing::readText(file), std::string(1000 * i, 'a' + i % 26));
      EXPECT_EQ(modeOf(file), i % 2 == 0 ? 0644u : 0755u);
    }
  }
}

// Two entries naming one path: the later one wins, as one after the other would
// have it; the earlier one's data is still checked.
TEST_P(UnzipTest, TheLaterOfTwoEntriesForOnePathWins) {
  // The earlier "top/x" is far larger, so with eight workers it could finish last and must still
  // not replace "later". For "top/y" a link follows a file and takes its place; the opposite order
  // is refused.
  ZipBuilder()
      .file("top/x", std::string(100000, 'e'))
      .file("top/./x", "later")
      .file("top/y", "file")
      .link("top/./y", "x")
      .write(archive);
  unzip(8);
  EXPECT_EQ(testing::readText(destination / "top/x"), "later");
  EXPECT_EQ(fs::read_symlink(destination / "top/y"), "x");

  ZipBuilder()
      .file("top/x", "EARLIER-CORRUPT-CONTENT", 0644, ZipBuilder::Compression::Store)
      .file("top/./x", "later")
      .write(archive);
  testing::corruptStoredContent(archive, "EARLIER-CORRUPT-CONTENT");
  // The damaged data would not survive in the end, yet it must still fail the extraction.
  EXPECT_EQ(failure(8), "Could not write file 'top/x CRC error\n");
}

INSTANTIATE_TEST_SUITE_P(FromTheArchiveAndStaged, UnzipTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) {
                           // Becomes the end of each test's name, in place of a bare index.
                           return param.param ? "Staged" : "FromTheArchive";
                         });

}  // namespace
}  // namespace kovane::archive
