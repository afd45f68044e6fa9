// A data file written over and over, killed at random points: every kill
// leaves the last complete record in place, never a mix of two or a part.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <random>
#include <thread>

#include "fault_fixture.hpp"
#include "kovane/files/toml_record.hpp"
#include "kovane/store/store.hpp"
#include "record_name.hpp"

extern char** environ;

namespace kovane::testing {
namespace {

using KilledWrites = FaultTest;

constexpr std::size_t nameSize = 6000;  // two write blocks, so that a kill can fall between them

TEST_F(KilledWrites, EveryKillLeavesTheLastCompleteRecord) {
  std::filesystem::path path = folder.path() / ".kovane";
  writeText(path, "running = \"" + recordName(0, nameSize) + "\"\nPID = 0\n");
  std::mt19937 random(20261220);
  std::int64_t last = 0;
  int killedMidway = 0;
  for (int run = 0; run < 200; ++run) {
    std::string driver = KOVANE_FAULT_DRIVER;
    std::string file = path.string();
    std::vector<char*> argv{driver.data(), const_cast<char*>("rewrite-records"), file.data(),
                            const_cast<char*>("6000"), nullptr};
    pid_t child = 0;
    ASSERT_EQ(::posix_spawn(&child, driver.c_str(), nullptr, nullptr, argv.data(), environ), 0);
    // Once the driver has put a record in place (so that a slow start does not use
    // up the run), it is killed at a random point of the writes that follow.
    std::string before = readText(path);
    for (int wait = 0; wait < 10000 && readText(path) == before; ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 5000));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (WIFSIGNALED(status)) ++killedMidway;

    store::SandboxesData record;
    std::string text = readText(path);
    ASSERT_EQ(files::decodeTomlRecord(text, files::tomlSlots(record)), "") << "run " << run << ":\n" << text;
    EXPECT_GE(record.PID, last) << "run " << run << ": a record was lost";
    EXPECT_EQ(record.Running, recordName(record.PID, nameSize)) << "run " << run << ": a record was mixed";
    last = record.PID;
  }
  EXPECT_EQ(killedMidway, 200);
  EXPECT_GT(last, 0) << "no write completed before a kill";
}

}  // namespace
}  // namespace kovane::testing
