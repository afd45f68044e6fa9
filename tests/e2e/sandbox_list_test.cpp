/*
 * Checks what `sandbox list` prints for sandbox folders and a running record that the tests write
 * by hand. The listing for people goes to standard error and the JSON for programs to standard
 * output, so both streams are compared each time it matters. No distribution is installed and no
 * server started, because the listing works from the data files alone.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "support/binary_runner.hpp"

namespace kovane::testing {
namespace {

namespace fs = std::filesystem;

class SandboxList : public ::testing::Test {
 protected:
  // The tool has run once in this home before a test begins.
  SandboxList() { runner.run({"--version"}); }

  void makeSandbox(const std::string& name, const std::string& distro) {
    fs::create_directories(sandboxes / name);
    std::ofstream(sandboxes / name / ".kovane") << "distro = \"" << distro << "\"\n";
  }

  // The mark follows the name in this record. The ID the tests give, 512, belongs to nothing they
  // started.
  void setRunning(const std::string& name, int pid) {
    std::ofstream(sandboxes / ".kovane") << "running = \"" << name << "\"\nPID = " << pid << "\n";
  }

  BinaryRunner runner;
  fs::path sandboxes = runner.home() / ".kovane" / "sandboxes";
};

TEST_F(SandboxList, PrintsNothingWithoutSandboxes) {
  RunResult result = runner.run({"sandbox", "list"});
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(fs::is_regular_file(sandboxes / ".kovane"));  // the running record, read and left behind empty
}

TEST_F(SandboxList, MarksTheRunningSandboxInByteOrderOfName) {
  // Capital letters come before small ones in byte order ('S' is 83, 'a' is 97), so Sandbox1 is
  // listed first although it is made second.
  makeSandbox("abc", "windows-sdk-7.0.0");
  makeSandbox("Sandbox1", "windows-sdk-7.0.0");
  setRunning("abc", 512);
  for (const char* name : {"list", "ls"}) {
    RunResult result = runner.run({"sandbox", name});
    EXPECT_EQ(result.out, "") << name;
    EXPECT_EQ(result.err, "  Sandbox1 ( windows-sdk-7.0.0 )\n* abc ( windows-sdk-7.0.0 )\n") << name;
    EXPECT_EQ(result.status, 0) << name;
  }
}

TEST_F(SandboxList, ForProgramsIsOneArrayOfNameDistroAndRunning) {
  runner.setEnv("KOVANE_CLI_OUTPUT", "json");
  // Without sandboxes a program still gets a valid, empty array, where the listing for people
  // prints nothing.
  EXPECT_EQ(runner.run({"sandbox", "ls"}).out, "[]\n");
  makeSandbox("abc", "windows-sdk-7.0.0");
  makeSandbox("Sandbox1", "linux-sdk-7.1.0");
  setRunning("abc", 512);
  RunResult result = runner.run({"sandbox", "list"});
  EXPECT_EQ(result.out,
            "[{\"name\":\"Sandbox1\",\"distro\":\"linux-sdk-7.1.0\",\"running\":false},"
            "{\"name\":\"abc\",\"distro\":\"windows-sdk-7.0.0\",\"running\":true}]\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
}

TEST_F(SandboxList, WarnsAboutFoldersWithoutDataFileAndPassesOverPlainFiles) {
  makeSandbox("one", "linux-sdk-7.1.0-B1");
  fs::create_directories(sandboxes / "empty-folder");
  std::ofstream(sandboxes / "notes.txt") << "a plain file";
  fs::create_directories(sandboxes / "blank");
  // Opening the file is enough to create it empty. The folder then counts as a sandbox whose
  // distribution is blank, unlike "empty-folder", which has no data file.
  std::ofstream(sandboxes / "blank" / ".kovane");
  // An empty name stands for no running sandbox, so no line below has a star.
  setRunning("", 0);
  RunResult result = runner.run({"sandbox", "ls"});
  EXPECT_EQ(result.err,
            "Warning: 'empty-folder' is not a valid sandbox folder.\n"  // met while listing, before any line
            "  blank (  )\n"
            "  one ( linux-sdk-7.1.0-B1 )\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(fs::exists(sandboxes / "empty-folder"));
  EXPECT_TRUE(fs::exists(sandboxes / "notes.txt"));
}

}  // namespace
}  // namespace kovane::testing
