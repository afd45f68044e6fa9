// A disk that fails a write, a sync or a rename: the command ends with status 1
// and a message that names the file, nothing is left half written, and what
// was there before stays.
#include <cerrno>
#include <cstring>

#include "fault_fixture.hpp"
#include "support/zip_builder.hpp"

namespace kovane::testing {
namespace {

using FailingCalls = FaultTest;

// One fault to inject. The first three fields go to failing(), which hands them to the shim;
// operation is the word expected in the driver's message, which differs from call for fsync,
// reported as "sync".
struct Fault {
  const char* call;
  int error;
  long long after;  // bytes written before a write fails
  const char* operation;
};

// With 20 the shim passes the first 20 bytes on as a short write and fails the next write, so both
// an untouched and a partly written file are covered. The fsync and rename rows keep after at 0,
// since the shim reads it for write alone.
const Fault faults[] = {
    {"write", ENOSPC, 0, "write"}, {"write", ENOSPC, 20, "write"},  // half the record is on disk already
    {"write", EIO, 0, "write"},    {"fsync", EIO, 0, "sync"},      {"rename", EACCES, 0, "rename"},
};

std::string reason(int error) { return std::strerror(error); }

TEST_F(FailingCalls, ADataFileWriteKeepsTheOldRecordWhole) {
  const std::string old = "running = \"old\"\nPID = 7\n";
  for (const Fault& fault : faults) {
    std::filesystem::path path = folder.path() / ".kovane";
    // The old content is put back in each round, so every fault starts from the same state
    // whatever the round before it did.
    writeText(path, old);
    // The shim matches ".kovane" anywhere in a path, so a file beside the record is hit too if its
    // name contains that text. For rename, a match on either path is enough.
    RunResult result = runDriver({"write-record", path.string(), "new-sandbox-name", "4242"},
                                 failing(fault.call, ".kovane", fault.error, fault.after));
    EXPECT_EQ(result.status, 1) << fault.call;
    EXPECT_EQ(result.err, "Could not encode toml file:  " + std::string(fault.operation) + " " +
                              path.string() + ": " + reason(fault.error) + "\n")
        << fault.call;
    EXPECT_EQ(readText(path), old) << fault.call;
    // The folder is also the driver's HOME, so a leftover temporary file shows up here whether it
    // was put beside the record or straight into the home folder.
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{".kovane"}) << fault.call;
  }
}

TEST_F(FailingCalls, AGradlePropertiesRewriteKeepsTheOldFileWhole) {
  const std::string old = "group=old.group\nversion=0.1\nkept=1\n";
  for (const Fault& fault : faults) {
    std::filesystem::path path = folder.path() / "gradle.properties";
    writeText(path, old);
    RunResult result = runDriver({"gradle", path.string(), "com.kovane.app.demo", "2.0.0"},
                                 failing(fault.call, "gradle.properties", fault.error, fault.after));
    EXPECT_EQ(result.status, 1) << fault.call;
    EXPECT_EQ(result.err, "Error writing to gradle.properties file " + std::string(fault.operation) + " " +
                              path.string() + ": " + reason(fault.error) + "\n")
        << fault.call;
    EXPECT_EQ(readText(path), old) << fault.call;
    // Together with the content check above, this shows that the failed rewrite changed neither
    // the file nor the folder around it.
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"gradle.properties"}) << fault.call;
  }
}

TEST_F(FailingCalls, AnExtractionNamesTheEntryItCouldNotWrite) {
  std::filesystem::path archive = folder.path() / "distro.zip";
  // The small entry is added before the big one, and its path does not match "top/big", so its
  // writes go through.
  ZipBuilder().folder("top").file("top/small", "x").file("top/big", std::string(300000, 'b')).write(archive);
  std::filesystem::path destination = folder.path() / "out";
  // With 0 the first write to the big entry fails; with 100000 a third of its 300000 bytes goes
  // through first. The shim's byte count lives in the driver process, so it starts at zero in each
  // round, while the destination folder is reused.
  for (long long after : {0LL, 100000LL}) {
    RunResult result = runDriver({"unzip", archive.string(), destination.string()},
                                 failing("write", "top/big", ENOSPC, after));
    EXPECT_EQ(result.status, 1) << after;
    EXPECT_EQ(result.err, "Could not write file 'top/big write " + (destination / "top/big").string() +
                              ": No space left on device\n")
        << after;
    EXPECT_EQ(readText(destination / "top/small"), "x");
  }
}

}  // namespace
}  // namespace kovane::testing
