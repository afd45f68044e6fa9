/*
 * Runs the store against real folders below a test home and compares the paths, file contents and
 * terminal text that result. The fixture lays out the empty store, and each test then adds the
 * sandboxes, stray entries or links it needs. Calls that should end the process run inside
 * testing::fatalText, which hands back the final message, or an empty string when the call
 * returned normally.
 */
#include "kovane/store/store.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/fatal_text.hpp"
#include "support/file_text.hpp"
#include "support/test_context.hpp"

namespace kovane::store {
namespace {

namespace fs = std::filesystem;

class StoreTest : public ::testing::Test {
 protected:
  // Does what every start does; a test that needs a folder missing has to remove it again.
  StoreTest() { ensureDirStructure(context()); }

  context::Context& context() { return test.context(); }

  // Writes the data file by hand, so the reading and listing tests do not depend on
  // writeSandboxData. The distro goes between the quotes unescaped.
  void makeSandbox(const std::string& name, const std::string& distro) {
    fs::create_directories(sandboxes / name);
    testing::writeText(sandboxes / name / ".kovane", "distro = \"" + distro + "\"\n");
  }

  // Declared first because the paths below are initialised from it, in order of declaration.
  testing::TestContext test;
  fs::path home = test.paths.home();
  fs::path sandboxes = home / ".kovane" / "sandboxes";
  fs::path distros = home / ".kovane" / "distributions";
};

TEST_F(StoreTest, LaysOutBothFoldersBelowTheHomeFolder) {
  EXPECT_EQ(getSandboxesDir(context()), sandboxes);
  EXPECT_EQ(getDistrosDir(context()), distros);
  EXPECT_TRUE(fs::is_directory(sandboxes));
  EXPECT_TRUE(fs::is_directory(distros));
  // Only the owner's bits are compared, since the umask may take others away: 0755 becomes 0700
  // under a umask of 077, and both pass.
  EXPECT_EQ(fs::status(sandboxes).permissions() & fs::perms(0700), fs::perms(0700));
  ensureDirStructure(context());  // a second start changes nothing
  EXPECT_TRUE(fs::is_empty(sandboxes));
}

TEST_F(StoreTest, CreatesAFolderOnlyWhenItIsKnownNotToExist) {
  testing::writeText(home / "blocker", "a file where a folder should be");
  // stat succeeds on a plain file, so the path counts as existing and comes back unchanged.
  EXPECT_EQ(createFolderIfNotExist({home, "blocker"}), home / "blocker");
  // The existence test fails with "not a directory", not "does not exist": nothing is tried.
  EXPECT_EQ(testing::fatalText([&] { createFolderIfNotExist({home, "blocker", "below"}); }), "");
  EXPECT_EQ(createFolderIfNotExist({home, "a", "b", "c"}), home / "a/b/c");
  EXPECT_TRUE(fs::is_directory(home / "a/b/c"));
}

TEST_F(StoreTest, AFolderThatCannotBeCreatedEndsTheProcess) {
  // The constructor has already made this folder, and the link needs its place.
  fs::remove_all(home / ".kovane");
  fs::create_symlink(home / "nowhere",
                     home / ".kovane");  // a dangling link: "does not exist", yet in the way
  // The message names .kovane and not distributions, because makeFolders fails at the parent
  // first. The two spaces arise because the prefix ends in one and the error line adds another.
  EXPECT_EQ(testing::fatalText([&] { ensureDirStructure(context()); }),
            "Could not create dir:  mkdir " + (home / ".kovane").string() + ": File exists\n");
}

TEST_F(StoreTest, RecordsAreWrittenAndReadAsTheirFilesHoldThem) {
  // Starts with an empty distro, so the text compared below shows that the write replaced the
  // file.
  makeSandbox("abc", "");
  writeSandboxData(context(), {"abc", "windows-sdk-7.0.0"});
  EXPECT_EQ(testing::readText(sandboxes / "abc/.kovane"), "distro = \"windows-sdk-7.0.0\"\n");
  Sandbox read = ReadSandboxData(context(), "abc");
  EXPECT_EQ(read.Name, "abc");
  EXPECT_EQ(read.Distro, "windows-sdk-7.0.0");

  writeSandboxesData(context(), "Sandbox1", 512);
  EXPECT_EQ(testing::readText(sandboxes / ".kovane"), "running = \"Sandbox1\"\nPID = 512\n");
  // Clearing the record keeps both keys in the file with empty values.
  writeSandboxesData(context(), "", 0);
  EXPECT_EQ(testing::readText(sandboxes / ".kovane"), "running = \"\"\nPID = 0\n");
}

TEST_F(StoreTest, AMissingRunningRecordReadsEmptyAndIsLeftBehind) {
  SandboxesData data = ReadSandboxesData(context());
  EXPECT_EQ(data.Running, "");
  EXPECT_EQ(data.PID, 0);
  EXPECT_TRUE(fs::is_regular_file(sandboxes / ".kovane"));
}

TEST_F(StoreTest, ASandboxWhoseFolderIsGoneEndsTheRead) {
  // "gone" is a valid name, so it passes the name check and fails only on opening. Just the start
  // is compared, as the rest holds the path and the system's reason.
  EXPECT_TRUE(testing::fatalText([&] {
                ReadSandboxData(context(), "gone");
              }).starts_with("Could not open file:  open "));
}

TEST_F(StoreTest, ActiveHomeIsTheRunningSandboxsElseZoltHome) {
  EXPECT_EQ(GetActiveHomePath(context()), "");
  test.environment.set("ZOLT_HOME", "/srv/zolt-home");
  EXPECT_EQ(GetActiveHomePath(context()), "/srv/zolt-home");
  // ZOLT_HOME is still set, so this shows that the running sandbox comes first. Neither the PID of
  // 0 nor the missing abc folder matters, as only a path is built.
  writeSandboxesData(context(), "abc", 0);
  EXPECT_EQ(GetActiveHomePath(context()), sandboxes / "abc" / "home");
  EXPECT_EQ(GetSandboxHomePath(context(), "x"), sandboxes / "x" / "home");
  EXPECT_FALSE(fs::exists(sandboxes / "x"));
}

TEST_F(StoreTest, ExistsNeedsAFolderWithADataFile) {
  makeSandbox("real", "linux-sdk-7.0.0");
  fs::create_directories(sandboxes / "empty");
  testing::writeText(sandboxes / "plain", "x");
  struct Case {
    std::string name;
    bool exists;
  };
  // "empty" passes the folder test but has no data file, while "plain" and "missing" already fail
  // the folder test.
  const Case cases[] = {{"real", true}, {"empty", false}, {"plain", false}, {"missing", false}};
  for (const auto& c : cases) EXPECT_EQ(Exists(context(), c.name), c.exists) << c.name;
}

// A name that is not one plain folder name is no sandbox: nothing is read,
// written or deleted through it, and above all not the running record.
TEST_F(StoreTest, NamesThatAreNoPlainFolderNameAreNoSandbox) {
  writeSandboxesData(context(), "abc", 7);
  makeSandbox("abc", "linux-sdk-7.0.0");
  // With "..", the paths would resolve to this folder and to the data file written next. Both
  // exist, so a skipped name check would show as a successful read or a changed file.
  fs::create_directories(home / ".kovane" / "home");
  testing::writeText(home / ".kovane" / ".kovane", "distro = \"outside\"\n");
  // The length of 5 keeps the NUL and the x; without it the string would end at "abc", which is a
  // valid sandbox. "", "." and "abc/.." would all lead to the running record.
  const std::string names[] = {"",    ".", "..", "abc/..", "../sandboxes", "a/b", std::string("abc\0x", 5),
                               "/tmp"};
  for (const auto& name : names) {
    EXPECT_FALSE(isSandboxName(name)) << name;
    EXPECT_FALSE(Exists(context(), name)) << name;
    EXPECT_EQ(GetSandboxHomePath(context(), name), fs::path()) << name;
    EXPECT_EQ(testing::fatalText([&] {
                writeSandboxData(context(), {name, "evil"});
              }),
              "Could not open file:  '" + name + "' is not a sandbox name\n");
    EXPECT_EQ(testing::fatalText([&] { ReadSandboxData(context(), name); }),
              "Could not open file:  '" + name + "' is not a sandbox name\n");
  }
  EXPECT_EQ(testing::readText(sandboxes / ".kovane"), "running = \"abc\"\nPID = 7\n");
  EXPECT_EQ(testing::readText(home / ".kovane" / ".kovane"), "distro = \"outside\"\n");
  // Dots, spaces and a leading dash are allowed; "..." is an ordinary name, unlike "..".
  for (const std::string name : {"abc", "Sandbox 1", "a.b", "...", "-x"})
    EXPECT_TRUE(isSandboxName(name)) << name;

  writeSandboxesData(context(), "..", 0);
  EXPECT_EQ(GetActiveHomePath(context()), fs::path());
}

TEST_F(StoreTest, ListsSandboxesInByteOrderPassingOverStrayEntries) {
  makeSandbox("abc", "windows-sdk-7.0.0");
  makeSandbox("Sandbox1", "windows-sdk-7.0.0");
  makeSandbox("blank", "");
  // An empty data file still makes a sandbox; it is listed with an empty distro.
  testing::writeText(sandboxes / "blank/.kovane", "");
  fs::create_directories(sandboxes / "notes");
  testing::writeText(sandboxes / "readme.txt", "plain file");
  fs::create_directory_symlink(sandboxes / "abc", sandboxes / "linked");
  // Called for its side effect: it leaves the running record in the folder, which the listing must
  // pass over.
  ReadSandboxesData(context());

  std::vector<Sandbox> listed = listSandboxes(context());
  ASSERT_EQ(listed.size(), 3u);
  // Upper case sorts first in byte order: 'S' is 0x53 and 'a' is 0x61.
  EXPECT_EQ(listed[0].Name, "Sandbox1");
  EXPECT_EQ(listed[1].Name, "abc");
  EXPECT_EQ(listed[1].Distro, "windows-sdk-7.0.0");
  EXPECT_EQ(listed[2].Name, "blank");
  EXPECT_EQ(listed[2].Distro, "");
  // Only a real folder without a data file is reported; the plain file, the link and the running
  // record are passed over silently.
  EXPECT_EQ(test.terminal.err(), "Warning: 'notes' is not a valid sandbox folder.\n");
  EXPECT_TRUE(fs::exists(sandboxes / "notes"));
  EXPECT_TRUE(fs::exists(sandboxes / "readme.txt"));
}

TEST_F(StoreTest, AnUnreadableSandboxesFolderEndsTheListing) {
  fs::remove_all(sandboxes);
  EXPECT_EQ(testing::fatalText([&] { listSandboxes(context()); }),
            "Could not list sandboxes:  open " + sandboxes.string() + ": No such file or directory\n");
}

TEST_F(StoreTest, SandboxesUsingADistroMatchItExactly) {
  makeSandbox("a", "linux-sdk-7.0.0");
  makeSandbox("b", "linux-sdk-7.0.0-B1");
  makeSandbox("c", "linux-sdk-7.0.0");
  // Differs only in case, and "b" only by a suffix, so neither may match.
  makeSandbox("d", "LINUX-SDK-7.0.0");
  std::vector<Sandbox> using7 = getSandboxesUsingDistro(context(), "linux-sdk-7.0.0");
  ASSERT_EQ(using7.size(), 2u);
  EXPECT_EQ(using7[0].Name, "a");
  EXPECT_EQ(using7[1].Name, "c");
  EXPECT_TRUE(getSandboxesUsingDistro(context(), "mac-sdk-7.0.0").empty());
}

TEST_F(StoreTest, ListingDistrosDeletesEverythingThatIsNoDistro) {
  fs::create_directories(distros / "kovane-zolt-linux-sdk-7.0.0/bin");
  fs::create_directories(distros / "kovane-zolt-linux-sdk-7.1.0");
  fs::create_directories(distros / "my-own-folder/inner");
  // Has the prefix of a distribution name but is a file, so it must go as well.
  testing::writeText(distros / "kovane-zolt-linux-sdk-7.2.0.zip", "half an archive");
  fs::create_directories(home / "elsewhere");
  testing::writeText(home / "elsewhere/keep", "x");
  // The name is well formed, yet a link does not count as a distribution.
  fs::create_directory_symlink(home / "elsewhere", distros / "kovane-zolt-linux-sdk-9.0.0");

  EXPECT_EQ(listDistros(context()),
            (std::vector<std::string>{"kovane-zolt-linux-sdk-7.0.0", "kovane-zolt-linux-sdk-7.1.0"}));
  EXPECT_FALSE(fs::exists(distros / "my-own-folder"));
  EXPECT_FALSE(fs::exists(distros / "kovane-zolt-linux-sdk-7.2.0.zip"));
  EXPECT_FALSE(fs::is_symlink(distros / "kovane-zolt-linux-sdk-9.0.0"));
  EXPECT_EQ(testing::readText(home / "elsewhere/keep"), "x");  // a link is removed, not what it points to
  EXPECT_EQ(test.terminal.err(), "");

  // A missing folder gives a warning and an empty list here, where listSandboxes ends the process.
  fs::remove_all(distros);
  EXPECT_EQ(listDistros(context()), std::vector<std::string>{});
  EXPECT_EQ(test.terminal.err(),
            "Could not list distros:  open " + distros.string() + ": No such file or directory\n");
}

}  // namespace
}  // namespace kovane::store
