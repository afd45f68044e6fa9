/*
 * Checks that record files are created, replaced and read back whole, using real files in the
 * test's home folder. Fatal exits are captured as text by fatalText so that their messages can be
 * compared. Folder listings show that no temporary file stays behind, and a file-size limit and a
 * killed child process cut writes off part way.
 */
#include "kovane/files/data_file.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>

#include "support/fatal_text.hpp"
#include "support/file_size_limit.hpp"
#include "support/file_text.hpp"
#include "support/folder_entries.hpp"
#include "support/test_context.hpp"

namespace kovane::files {
namespace {

namespace fs = std::filesystem;

struct Record {
  std::string Running{};
  std::int64_t PID = 0;

  // The order here is also the order of the lines written: "running", then "PID".
  static constexpr std::array tomlFields{TomlField<Record>{"running", &Record::Running},
                                         TomlField<Record>{"PID", &Record::PID}};
};

using testing::entriesOf;

// folder takes its value from test, so it must stay declared after it.
class DataFileTest : public ::testing::Test {
 protected:
  context::Context& context() { return test.context(); }
  fs::path path() const { return folder / ".kovane"; }

  testing::TestContext test;
  fs::path folder = test.paths.home();
};

// The mask is fixed for the call: 022 takes away only write bits of group and others, which 0640
// does not have, so the mode stays 0640.
TEST_F(DataFileTest, ReadingAMissingFileCreatesItEmptyWithMode0640) {
  ::mode_t old = ::umask(022);
  Record record = readTomlRecord<Record>(path());
  ::umask(old);
  EXPECT_EQ(record.Running, "");
  EXPECT_EQ(record.PID, 0);
  ASSERT_TRUE(fs::exists(path()));
  EXPECT_EQ(fs::file_size(path()), 0u);
  EXPECT_EQ(fs::status(path()).permissions(), fs::perms(0640));
}

TEST_F(DataFileTest, WritesExactlyTheRecordAndReadsItBack) {
  writeTomlRecord(path(), Record{"Sandbox1", 512});
  EXPECT_EQ(testing::readText(path()), "running = \"Sandbox1\"\nPID = 512\n");
  Record back = readTomlRecord<Record>(path());
  EXPECT_EQ(back.Running, "Sandbox1");
  EXPECT_EQ(back.PID, 512);
  EXPECT_EQ(entriesOf(folder), std::vector<std::string>{".kovane"});
}

// The old file is longer and has mode 0600, so the exact text and mode 0640 show that a new file
// took its place.
TEST_F(DataFileTest, AShorterRecordLeavesNoTraceOfTheLongerOne) {
  testing::writeText(path(),
                     "running = \"a-very-long-sandbox-name-indeed\"\nPID = 123456789\n# trailing comment\n");
  ::chmod(path().c_str(), 0600);
  ::mode_t old = ::umask(022);
  writeTomlRecord(path(), Record{});
  ::umask(old);
  EXPECT_EQ(testing::readText(path()), "running = \"\"\nPID = 0\n");
  EXPECT_EQ(fs::status(path()).permissions(), fs::perms(0640));
}

// Neither key has its field's exact spelling, and the unknown key is passed over without ending
// the process.
TEST_F(DataFileTest, KeyThatDiffersOnlyInCaseFillsTheField) {
  testing::writeText(path(), "pid = 42\nRunning = \"x\"\nunknown = true\n");
  Record record = readTomlRecord<Record>(path());
  EXPECT_EQ(record.PID, 42);
  EXPECT_EQ(record.Running, "x");
}

TEST_F(DataFileTest, FailuresEndTheProcessWithTheirMessage) {
  fs::path missing = folder / "no-such-folder" / ".kovane";
  // Two spaces follow the colon: the prefix ends in one and Fatal adds another.
  EXPECT_EQ(testing::fatalText([&] { OpenOrCreateDataFile(missing, true); }),
            "Could not open file:  open " + missing.string() + ": No such file or directory\n");
  EXPECT_EQ(testing::fatalText([&] { OpenOrCreateDataFile(missing, false); }),
            "Could not open file:  open " + missing.string() + ": No such file or directory\n");

  testing::writeText(path(), "running = \"unterminated\n");
  EXPECT_TRUE(testing::fatalText([&] {
                readTomlRecord<Record>(path());
              }).starts_with("Could not parse toml file:  " + path().string() + ": "));
  // Valid TOML of the wrong type: the quoted number is a string and is not converted.
  testing::writeText(path(), "PID = \"512\"\n");
  EXPECT_EQ(testing::fatalText([&] { readTomlRecord<Record>(path()); }),
            "Could not parse toml file:  " + path().string() + ": 'PID' holds a string, not an integer\n");
}

// The writer goes out of scope with no record encoded, so its destruction has to remove the
// temporary file.
TEST_F(DataFileTest, AWriterClosedBeforeItsRecordIsWrittenLeavesTheOldFile) {
  testing::writeText(path(), "running = \"old\"\nPID = 1\n");
  { DataFile writer = OpenOrCreateDataFile(path(), false); }
  EXPECT_EQ(testing::readText(path()), "running = \"old\"\nPID = 1\n");
  EXPECT_EQ(entriesOf(folder), std::vector<std::string>{".kovane"});
}

// A full disk stand-in: a file-size limit makes the write fail part way.
TEST_F(DataFileTest, AWriteThatFailsPartWayLeavesTheOldFileAndNoTemporary) {
  testing::writeText(path(), "running = \"old\"\nPID = 1\n");
  // 20000 bytes cannot fit under the limit of 5000, so the write fails before anything is
  // committed.
  Record big{std::string(20000, 'x'), 2};
  std::string text;
  {
    testing::FileSizeLimit limit(5000);
    text = testing::fatalText([&] { writeTomlRecord(path(), big); });
  }

  EXPECT_EQ(text, "Could not encode toml file:  write " + path().string() + ": File too large\n");
  EXPECT_EQ(testing::readText(path()), "running = \"old\"\nPID = 1\n");
  EXPECT_EQ(entriesOf(folder), std::vector<std::string>{".kovane"});
}

// A process killed at any moment while it rewrites the record leaves one whole
// record, the old or the new, never an empty or half-written file.
TEST_F(DataFileTest, AKillDuringWritesLeavesAWholeRecord) {
  // Length, letter and PID all differ, so a mixture of the two records would match neither.
  const Record records[] = {{std::string(3000, 'a'), 1}, {std::string(7000, 'b'), 2}};
  writeTomlRecord(path(), records[0]);
  for (int round = 0; round < 5; ++round) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(ready[0]);
      // The loop has no exit, so the child cannot run on into the parent's checks.
      for (long i = 0;; ++i) {
        writeTomlRecord(path(), records[i % 2]);
        // The byte is sent after 21 writes in round 0, 28 in round 1 and 49 in round 4, which
        // varies the moment of the kill.
        if (i == 20 + round * 7) (void)!::write(ready[1], "x", 1);
      }
    }
    ::close(ready[1]);
    char byte;
    // Waits until the child is busy writing. The parent has closed its own write end, so a child
    // that ends early gives 0 here instead of a hang.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);

    Record back = readTomlRecord<Record>(path());
    EXPECT_TRUE((back.Running == records[0].Running && back.PID == 1) ||
                (back.Running == records[1].Running && back.PID == 2))
        << "round " << round << ": " << testing::readText(path()).size() << " bytes";
  }
}

}  // namespace
}  // namespace kovane::files
