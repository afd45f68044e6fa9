// Backups of sandboxes and their restore: the round trip keeps the tree, an
// existing name is refused, a hostile archive is unpacked by the rules of a
// distribution's, and a restore that fails or is killed leaves no sandbox.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "sandbox_fixture.hpp"
#include "support/raw_zip.hpp"
#include "support/tree_listing.hpp"
#include "support/zip_builder.hpp"

extern char** environ;

namespace kovane::testing {
namespace {

namespace fs = std::filesystem;

class SandboxBackup : public SandboxCommandTest {
 protected:
  SandboxBackup() {
    ::umask(022);
    makeSandbox("box");
    const fs::path home = sandboxes / "box/home";
    fs::create_directories(home / "repo/blobs");
    fs::create_directories(home / "logs");  // empty
    writeText(home / "config.cfg", "port = 8080\n");
    writeText(home / "repo/blobs/private.key", "secret\n");
    fs::permissions(home / "repo/blobs/private.key", fs::perms::owner_read | fs::perms::owner_write);
    writeText(home / "run.sh", "#!/bin/sh\n");
    fs::permissions(home / "run.sh", fs::perms(0755));
    fs::permissions(home / "repo/blobs", fs::perms(0700));
    std::string big(3 << 20, 'x');
    for (std::size_t i = 0; i < big.size(); i += 97) big[i] = static_cast<char>('a' + i % 26);
    writeText(home / "repo/index.bin", big);
    fs::create_symlink("config.cfg", home / "current.cfg");
    fs::create_symlink("repo/blobs", home / "blobs");
  }

  fs::path archivePath() const { return runner.home() / "box.zip"; }

  // The sandboxes folder without the running-sandbox record.
  std::vector<std::string> sandboxNames() const {
    std::vector<std::string> names = entriesOf(sandboxes);
    std::erase(names, ".kovane");
    return names;
  }
};

TEST_F(SandboxBackup, RestoreGivesBackTheTreeWithLinksModesAndContents) {
  // Beside the fixture's: what deflating does not shrink (stored), nothing at
  // all, and a file too large to be deflated ahead whole (left to libzip).
  const fs::path home = sandboxes / "box/home";
  std::string noise(64 << 10, '\0');
  std::uint32_t state = 12345;
  for (char& byte : noise) byte = static_cast<char>((state = state * 1103515245 + 12345) >> 16);
  writeText(home / "noise.bin", noise);
  writeText(home / "empty", "");
  std::string large(33 << 20, 'l');
  for (std::size_t i = 0; i < large.size(); i += 4093) large[i] = static_cast<char>(i % 251);
  writeText(home / "repo/large.bin", large);
  const std::string before = treeListing(sandboxes / "box");
  RunResult backup = runner.run({"sandbox", "backup", "box", "--output", archivePath().string()});
  ASSERT_EQ(backup.status, 0) << backup.err;
  EXPECT_EQ(backup.err, "Sandbox 'box' backed up to '" + archivePath().string() + "'.\n");
  EXPECT_TRUE(backup.out.ends_with("100.00%\n")) << backup.out;
  EXPECT_EQ(treeListing(sandboxes / "box"), before);  // the backup changes nothing

  RunResult copy = runner.run({"sandbox", "restore", archivePath().string(), "copy"});
  ASSERT_EQ(copy.status, 0) << copy.err;
  EXPECT_EQ(copy.err, "Sandbox 'copy' restored.\n");
  EXPECT_TRUE(copy.out.starts_with("\rRestoring sandbox ")) << copy.out;
  EXPECT_EQ(treeListing(sandboxes / "copy"), before);

  // Under its own name once the original is gone.
  fs::remove_all(sandboxes / "box");
  RunResult same = runner.run({"sandbox", "restore", archivePath().string()});
  ASSERT_EQ(same.status, 0) << same.err;
  EXPECT_EQ(same.err, "Sandbox 'box' restored.\n");
  EXPECT_EQ(treeListing(sandboxes / "box"), before);
  EXPECT_EQ(sandboxNames(), (std::vector<std::string>{"box", "copy"}));
}

TEST_F(SandboxBackup, DefaultArchiveGoesToTheBackupsFolderWithTheTimeInItsName) {
  RunResult backup = runner.run({"sandbox", "backup", "box"});
  ASSERT_EQ(backup.status, 0) << backup.err;
  std::vector<std::string> names = entriesOf(runner.home() / ".kovane/backups");
  ASSERT_EQ(names.size(), 1u);
  EXPECT_TRUE(names[0].starts_with("box-2") && names[0].ends_with("Z.zip") && names[0].size() == 24)
      << names[0];
  EXPECT_EQ(backup.err, "Sandbox 'box' backed up to '" +
                            (runner.home() / ".kovane/backups" / names[0]).string() + "'.\n");
}

TEST_F(SandboxBackup, ARunningSandboxIsBackedUpOnlyWhenAskedTo) {
  writeText(sandboxes / ".kovane", "running = \"box\"\nPID = 1\n");
  RunResult refused = runner.run({"sandbox", "backup", "box", "-o", archivePath().string()});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(
      refused.err,
      "Sandbox 'box' is running: stop it first, or give --running for a copy that may be inconsistent\n");
  EXPECT_FALSE(fs::exists(archivePath()));

  RunResult taken = runner.run({"sandbox", "backup", "box", "--running", "-o", archivePath().string()});
  EXPECT_EQ(taken.status, 0);
  EXPECT_EQ(taken.err,
            "Sandbox 'box' is running: the copy may be inconsistent\nSandbox 'box' backed up to '" +
                archivePath().string() + "'.\n");
  EXPECT_TRUE(fs::exists(archivePath()));
}

TEST_F(SandboxBackup, AnExistingNameIsRefusedAndLeftAlone) {
  ASSERT_EQ(runner.run({"sandbox", "backup", "box", "-o", archivePath().string()}).status, 0);
  makeSandbox("other", "linux-sdk-7.1.0");
  const std::string other = treeListing(sandboxes / "other");
  for (std::string name : {"box", "other"}) {
    RunResult result = runner.run({"sandbox", "restore", archivePath().string(), name});
    EXPECT_EQ(result.status, 1) << name;
    EXPECT_EQ(result.err,
              "Could not restore sandbox '" + name +
                  "': a sandbox of that name exists (delete it, or restore under another name)\n");
  }
  EXPECT_EQ(treeListing(sandboxes / "other"), other);
  EXPECT_EQ(sandboxNames(), (std::vector<std::string>{"box", "other"}));
}

// Archives no backup would be, made as an attacker makes them: each is refused
// and leaves neither a sandbox nor a file outside the sandboxes folder.
TEST_F(SandboxBackup, AHostileArchiveLeavesNothing) {
  const std::string data = "distro = \"linux-sdk-7.0.0\"\n";
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> write;
    std::string message;
  };
  const fs::path outside = runner.home() / "outside";
  const Case cases[] = {
      {"a name climbing out of the sandbox",
       [&](const fs::path& path) {
         ZipBuilder().file("evil/.kovane", data).file("evil/../../../outside", "pwned").write(path);
       },
       "Refusing archive entry 'evil/../../../outside':  it would be written outside the destination "
       "folder\n"},
      {"a link leading out, then a file written through it",
       [&](const fs::path& path) {
         ZipBuilder()
             .file("evil/.kovane", data)
             .link("evil/home", "../../../..")
             .file("evil/home/outside", "pwned")
             .write(path);
       },
       "Refusing archive entry 'evil/home':  its link target '../../../..' leads outside the destination "
       "folder\n"},
      {"an absolute name",
       [&](const fs::path& path) {
         ZipBuilder().file("evil/.kovane", data).file(outside.string(), "pwned").write(path);
       },
       "'BACKUP' is no sandbox backup: entry '" + outside.string() +
           "' lies outside its top folder 'evil'\n"},
      {"a second top folder",
       [&](const fs::path& path) { ZipBuilder().file("evil/.kovane", data).file("other/x", "").write(path); },
       "'BACKUP' is no sandbox backup: entry 'other/x' lies outside its top folder 'evil'\n"},
      {"a top folder that is the store's own",
       [&](const fs::path& path) { ZipBuilder().file(".kovane/.kovane", data).write(path); },
       "'BACKUP' is no sandbox backup: its top folder '.kovane' names no sandbox\n"},
      {"no data file",
       [&](const fs::path& path) { ZipBuilder().folder("evil").file("evil/home/a", "a").write(path); },
       "'BACKUP' is no sandbox backup: 'evil/.kovane' is not there\n"},
      {"an entry inflating past its declared size",
       [&](const fs::path& path) {
         RawZip zip;
         std::vector<RawLocal> locals{zip.local(RawEntry::stored("evil/.kovane", data))};
         RawEntry bomb = RawEntry::deflated("evil/home/bomb", std::string(1 << 20, 'z'));
         bomb.size = 10;
         locals.push_back(zip.local(bomb));
         zip.directory(locals);
         writeText(path, zip.bytes());
       },
       "Could not write file 'evil/home/bomb it inflates to more than its declared 10 bytes\n"},
      {"not an archive", [&](const fs::path& path) { writeText(path, "PK but no more"); },
       "Could not open zip file:  Not a zip archive\n"},
  };
  for (const Case& c : cases) {
    const fs::path archive = runner.home() / "hostile.zip";
    c.write(archive);
    RunResult result = runner.run({"sandbox", "restore", archive.string()});
    std::string message = c.message;
    if (auto at = message.find("BACKUP"); at != std::string::npos) message.replace(at, 6, archive.string());
    EXPECT_EQ(result.status, 1) << c.what;
    EXPECT_EQ(result.err, message) << c.what;
    EXPECT_EQ(sandboxNames(), (std::vector<std::string>{"box"})) << c.what;
    EXPECT_FALSE(fs::exists(fs::symlink_status(outside))) << c.what;
    EXPECT_FALSE(fs::exists(fs::symlink_status(sandboxes.parent_path() / "outside"))) << c.what;
  }
}

TEST_F(SandboxBackup, SetIdBitsAreDroppedOnRestore) {
  ZipBuilder()
      .file("evil/.kovane", "distro = \"linux-sdk-7.0.0\"\n")
      .file("evil/home/tool", "#!/bin/sh\n", 06755)
      .folder("evil/home/shared", 01777)
      .write(archivePath());
  RunResult result = runner.run({"sandbox", "restore", archivePath().string()});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(fs::status(sandboxes / "evil/home/tool").permissions(), fs::perms(0755));
  EXPECT_EQ(fs::status(sandboxes / "evil/home/shared").permissions(), fs::perms(0755));
}

TEST_F(SandboxBackup, ARestoreKilledHalfwayLeavesNoSandboxAndTheNextOneCleansUp) {
  // Highly compressible, so that the archive is small and the restore long.
  ZipBuilder builder;
  builder.file("big/.kovane", "distro = \"linux-sdk-7.0.0\"\n");
  for (int i = 0; i < 12; ++i) builder.file("big/home/part" + std::to_string(i), std::string(64 << 20, '\0'));
  builder.write(archivePath());

  std::vector<std::string> words{KOVANE_BINARY, "sandbox", "restore", archivePath().string()};
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<std::string> variables{"HOME=" + runner.home().string(), "PATH=/usr/bin:/bin"};
  std::vector<char*> envp;
  for (auto& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  ASSERT_EQ(::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()), 0);
  posix_spawn_file_actions_destroy(&actions);

  // Killed once some data is in the temporary folder.
  auto halfway = [&] {
    for (const auto& entry :
         fs::recursive_directory_iterator(sandboxes, fs::directory_options::skip_permission_denied)) {
      std::error_code error;
      if (entry.is_regular_file(error) && entry.path().filename().string().starts_with("part") &&
          entry.file_size(error) > 0)
        return true;
    }
    return false;
  };
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  bool reached = false;
  while (!reached && std::chrono::steady_clock::now() < limit) {
    try {
      reached = halfway();
    } catch (const fs::filesystem_error&) {
    }
    if (!reached) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(reached) << "the restore never wrote its data";
  ASSERT_TRUE(WIFSIGNALED(status)) << "the restore ended before it was killed";

  RunResult list = runner.run({"sandbox", "list"});
  EXPECT_EQ(list.status, 0);
  EXPECT_EQ(list.out.find("big"), std::string::npos) << list.out;
  EXPECT_FALSE(fs::exists(sandboxes / "big"));

  // The next restore removes what the killed one left and restores whole.
  ZipBuilder().file("small/.kovane", "distro = \"linux-sdk-7.0.0\"\n").write(runner.home() / "small.zip");
  RunResult next = runner.run({"sandbox", "restore", (runner.home() / "small.zip").string()});
  EXPECT_EQ(next.status, 0) << next.err;
  EXPECT_EQ(sandboxNames(), (std::vector<std::string>{"box", "small"}));
}

}  // namespace
}  // namespace kovane::testing
