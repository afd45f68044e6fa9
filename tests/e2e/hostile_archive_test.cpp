// Distribution archives built as an attacker would build them, served by the
// substitute repository: the tool installs what libzip reads for each name,
// or refuses the archive, and never fills the disk.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <functional>

#include "fakes/fake_distribution.hpp"
#include "sandbox_fixture.hpp"
#include "support/raw_zip.hpp"

namespace kovane::testing {
namespace {

namespace fs = std::filesystem;

// Serves specially built archives as version 7.0.0, runs "sandbox create" on them and checks the
// status, the error text and what landed in the distro and sandbox folders. RawZip writes an
// archive piece by piece: local() adds an entry and returns where it lies, directory() lists such
// entries, and end() or zip64End() adds a record pointing to a directory, so a test can make the
// parts disagree. ZipBuilder supplies the archives whose contents, not their structure, are
// unusual. A refused archive must leave no distro behind.
const std::string top = "kovane-zolt-linux-sdk-7.0.0/";

class HostileArchive : public SandboxCommandTest {
 protected:
  HostileArchive() { repository.setVersions({"7.0.0"}); }

  RunResult create(const std::string& name = "demo") {
    return runner.run({"sandbox", "create", name, "-v", "7.0.0"});
  }

  fs::path distro() const { return distros / "kovane-zolt-linux-sdk-7.0.0"; }
};

// Two stored files of one length and one CRC-32: told apart by their offsets alone.
struct LookAlikes {
  std::string script = "#!/bin/sh\nexec sleep 0\n";
  std::string readme;
  LookAlikes() {
    // This first pass settles the length: withCrc adds four bytes that bring the checksum to the
    // wanted value, so the 17 characters become 21.
    readme = withCrc("Read me, not run!", crc32Of(script));
    // The script takes the same length, going from 23 bytes to 21, and its checksum changes with
    // it.
    script.resize(readme.size(), '#');
    // The four bytes computed for the old checksum are replaced by four for the final script, and
    // the length stays at 21. Done before the resize, this would leave the two checksums
    // different.
    readme = withCrc(readme.substr(0, readme.size() - 4), crc32Of(script));
  }
};

TEST_F(HostileArchive, EachNameGetsItsOwnDataWhateverTheDirectoriesSay) {
  const LookAlikes data;
  // If size or checksum differed, a reader that mixed up the two files could notice it from those,
  // and the cases below would prove little.
  ASSERT_EQ(data.script.size(), data.readme.size());
  ASSERT_EQ(crc32Of(data.script), crc32Of(data.readme));
  // The entries, then directories built from them in the order given.
  auto entries = [&](RawZip& zip) {
    // The order matters: the script becomes entry 3 and the readme entry 4, the two that swapped()
    // exchanges.
    std::vector<RawLocal> locals{zip.local(RawEntry::folder(top)), zip.local(RawEntry::folder(top + "bin/")),
                                 zip.local(RawEntry::folder(top + "home/"))};
    locals.push_back(zip.local(RawEntry::stored(top + "bin/server.sh", data.script, 0100755)));
    locals.push_back(zip.local(RawEntry::stored(top + "home/README.txt", data.readme)));
    return locals;
  };
  auto swapped = [](std::vector<RawLocal> locals) {
    // Each RawLocal keeps its name together with its offset, so a swapped directory is still right
    // on its own. A reader that takes the name from one directory and the offset at the same index
    // from the other puts the readme's data into server.sh.
    std::swap(locals[3], locals[4]);
    return locals;
  };
  struct Case {
    const char* what;
    std::function<void(RawZip&)> build;
  };
  const Case cases[] = {
      {"two directories with their end records, in different orders",
       [&](RawZip& zip) {
         auto locals = entries(zip);
         zip.directory(locals);
         zip.directory(swapped(locals));
       }},
      {"an end record whose comment holds the last one",
       [&](RawZip& zip) {
         auto locals = entries(zip);
         auto plain = zip.directory(locals, false);
         // directory() returns where it began, so the size must be taken before anything else is
         // appended.
         auto plainSize = zip.size() - plain;
         // A directory record is 46 bytes plus its name, given no extra field or comment. The five
         // names have 177 characters together, so the comment length is 22 + 5 * 46 + 177 = 429
         // and the first end record's comment reaches exactly to the end of the archive.
         std::size_t following = 22;  // the other directory and its end record
         for (const RawLocal& local : locals) following += 46 + local.entry.name.size();
         zip.end(plain, plainSize, 5, static_cast<std::uint16_t>(following));
         zip.directory(swapped(locals));
       }},
      {"a ZIP64 locator before a plain end record",
       [&](RawZip& zip) {
         auto locals = entries(zip);
         auto plain = zip.directory(locals, false);
         auto plainSize = zip.size() - plain;
         auto other = zip.directory(swapped(locals), false);
         // The ZIP64 record describes the swapped directory and the plain end record the first
         // one, so the record a reader follows decides which directory it gets.
         zip.zip64End(other, zip.size() - other, 5);
         zip.end(plain, plainSize, 5);
       }},
      {"a directory that does not end where its end record says",
       [&](RawZip& zip) {
         auto locals = entries(zip);
         auto other = zip.directory(swapped(locals), false);
         zip.directory(locals, false);
         // The offset is that of the swapped directory, but the size spans both, 2 * 407 = 814
         // bytes, for a count of 5 entries. Five records read from that offset end halfway through
         // the declared size.
         zip.end(other, zip.size() - other, 5);
       }},
      {"an entry whose data holds another entry's local header",
       [&](RawZip& zip) {
         std::vector<RawLocal> locals{zip.local(RawEntry::folder(top)),
                                      zip.local(RawEntry::folder(top + "bin/")),
                                      zip.local(RawEntry::folder(top + "home/"))};
         locals.push_back(zip.local(RawEntry::stored(top + "bin/server.sh", data.script, 0100755)));
         // Only a local header and its data are needed as the contents of outer, so inner gets no
         // directory.
         RawZip inner;
         inner.local(RawEntry::stored(top + "home/README.txt", data.readme));
         const auto outer = zip.local(RawEntry::stored(top + "home/outer", inner.bytes()));
         // A local header is 30 bytes plus the name, and the data follows it. Outer's name has 38
         // characters, so the nested header lies 68 bytes after the start of outer's own.
         RawLocal nested{RawEntry::stored(top + "home/README.txt", data.readme),
                         outer.offset + 30 + outer.entry.name.size()};
         locals.push_back(outer);
         locals.push_back(nested);
         zip.directory(locals);
       }},
  };
  int round = 0;
  for (const Case& c : cases) {
    RawZip zip;
    c.build(zip);
    repository.addArchive("linux", "7.0.0", zip.bytes());
    const std::string name = "demo" + std::to_string(round++);
    RunResult result = create(name);
    if (result.status != 0) {
      // Refusing the archive is sound too, as long as nothing is installed.
      EXPECT_EQ(result.status, 1) << c.what;
      EXPECT_FALSE(fs::exists(distro())) << c.what;
      continue;
    }
    EXPECT_EQ(readText(distro() / "bin/server.sh"), data.script) << c.what;
    EXPECT_EQ(fs::status(distro() / "bin/server.sh").permissions() & fs::perms::owner_exec,
              fs::perms::owner_exec)
        << c.what;
    EXPECT_EQ(readText(distro() / "home/README.txt"), data.readme) << c.what;
    // The sandbox has its own copy of the distro's home folder, which a mix-up would reach as
    // well.
    EXPECT_EQ(readText(sandboxes / name / "home/README.txt"), data.readme) << c.what;
    // The two answers remove the sandbox and then its distro. A distro left in place could pass
    // for the next case's result, so the test stops if it is still there.
    RunResult removed = runner.run({"sandbox", "delete", name}, "y\ny\n");
    ASSERT_FALSE(fs::exists(distro())) << removed.err;
  }
}

TEST_F(HostileArchive, AnEntryInflatingPastItsSizeFailsThere) {
  RawZip zip;
  std::vector<RawLocal> locals{zip.local(RawEntry::folder(top))};
  RawEntry bomb = RawEntry::deflated(top + "lib/zolt.jar", std::string(64 << 20, '\0'));
  // Set after compressing and before local(), so the entry is written with the small size while
  // its data stays whole.
  bomb.size = 1024;  // declared; the data inflates to 64 MiB
  locals.push_back(zip.local(bomb));
  zip.directory(locals);
  repository.addArchive("linux", "7.0.0", zip.bytes());

  RunResult result = create();
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(result.err.ends_with("Could not write file '" + top +
                                   "lib/zolt.jar it inflates to more than its declared 1024 bytes\n"))
      << result.err;
  // The failure comes while a file is being written, and neither the part already unpacked nor a
  // sandbox may remain.
  EXPECT_EQ(entriesOf(distros), std::vector<std::string>{});
  EXPECT_EQ(entriesOf(sandboxes), std::vector<std::string>{});
}

TEST_F(HostileArchive, AnArchiveDeclaringMoreThanTheDiskHoldsIsNotUnpacked) {
  RawZip zip;
  std::vector<RawLocal> locals{zip.local(RawEntry::folder(top))};
  RawEntry huge = RawEntry::deflated(top + "lib/zolt.jar", "small");
  // This is the 1152921504606846976 of the message. The data itself is five characters, so only
  // the declared size can cause the refusal.
  huge.size = std::uint64_t{1} << 60;
  locals.push_back(zip.local(huge));
  zip.directory(locals);
  repository.addArchive("linux", "7.0.0", zip.bytes());

  RunResult result = create();
  EXPECT_EQ(result.status, 1);
  const std::string expected =
      "Could not unzip the archive: its entries take 1152921504606846976 bytes unpacked, "
      "but the file system holding " +
      (distros.string() + "/.unpacking-");
  // The end of the temporary folder's name and the number of free bytes vary, so the message is
  // checked by the fixed pieces around them.
  EXPECT_NE(result.err.find(expected), std::string::npos) << result.err;
  EXPECT_TRUE(result.err.ends_with(" bytes free\n")) << result.err;
  EXPECT_EQ(entriesOf(distros), std::vector<std::string>{});
}

TEST_F(HostileArchive, OnlyTheFolderOfTheArchivesOwnNameIsInstalled) {
  // As `jar` makes it: its manifest first, another top-level file among the entries.
  ZipBuilder jarMade =
      ZipBuilder().folder("META-INF").file("META-INF/MANIFEST.MF", "Manifest-Version: 1.0\n");
  repository.addArchive(
      "linux", "7.0.0",
      archiveBytes(fakeDistribution("linux", "7.0.0", jarMade).file("README", "not installed")));
  RunResult result = create();
  EXPECT_EQ(result.status, 0) << result.err;
  // META-INF and README lie beside the distribution's folder in the archive, and neither may turn
  // up here.
  EXPECT_EQ(entriesOf(distros), std::vector<std::string>{"kovane-zolt-linux-sdk-7.0.0"});
  EXPECT_TRUE(fs::exists(distro() / "jdk/bin/java"));
  EXPECT_EQ(readText(sandboxes / "demo/home/config/zolt.properties"), "zolt.http.port=8080\n");
}

TEST_F(HostileArchive, AnArchiveWithoutTheFolderOfItsOwnNameIsRefused) {
  struct Case {
    const char* what;
    std::string archive;
  };
  // In the last case the expected folder does exist, but below zolt/, which does not make it a top
  // folder.
  const Case cases[] = {
      {"another flavour", fakeDistributionArchive("mac", "7.0.0")},
      {"another version", fakeDistributionArchive("linux", "7.0.1")},
      {"the name inside another folder",
       archiveBytes(ZipBuilder().folder("zolt").file("zolt/" + top + "bin/server.sh", "x"))},
  };
  for (const Case& c : cases) {
    // Whatever it holds, the archive is served as linux 7.0.0, so the refusal has to come from its
    // contents.
    repository.addArchive("linux", "7.0.0", c.archive);
    RunResult result = create();
    EXPECT_EQ(result.status, 1) << c.what;
    EXPECT_TRUE(
        result.err.ends_with("Could not install distro:  the archive has no top folder "
                             "'kovane-zolt-linux-sdk-7.0.0', the distribution of version 7.0.0\n"))
        << c.what << ": " << result.err;
    EXPECT_EQ(entriesOf(distros), std::vector<std::string>{}) << c.what;
    EXPECT_EQ(entriesOf(sandboxes), std::vector<std::string>{}) << c.what;
  }
}

// A link leading out of the distribution would make the tool hand the system's
// files to Gradle and the server as the distribution's, and a later update or
// delete of the distribution could write or remove through it.
TEST_F(HostileArchive, AJavaRuntimeLinkedOutsideIsRefused) {
  repository.addArchive("linux", "7.0.0",
                        archiveBytes(ZipBuilder()
                                         .folder(top)
                                         .file(top + "bin/server.sh", "#!/bin/sh\n", 0755)
                                         .link(top + "jdk", "/usr/lib/jvm/default-java")
                                         .folder(top + "home")));
  RunResult result = create();
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(result.err.ends_with("Refusing archive entry '" + top +
                                   "jdk':  its link target '/usr/lib/jvm/default-java' leads outside the "
                                   "destination folder\n"))
      << result.err;
  // server.sh precedes the link in the archive, so nothing from before the refused entry may
  // remain either.
  EXPECT_EQ(entriesOf(distros), std::vector<std::string>{});
}

}  // namespace
}  // namespace kovane::testing
