#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "fakes/fake_distribution.hpp"
#include "sandbox_fixture.hpp"
#include "support/eventually.hpp"
#include "support/file_text.hpp"

namespace kovane::testing {
namespace {

namespace fs = std::filesystem;

const std::string removedLine(const std::string& name) {
  return "Removed the sandbox '" + name + "' that a create which did not finish left\n";
}

std::string thisHost() {
  char name[256] = {};
  ::gethostname(name, sizeof name - 1);
  return name;
}

// The ID of a process that has ended.
pid_t endedProcess() {
  pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return pid;
}

// Creates whose run ended before the sandbox had its home, and what the next create makes of them.
class KilledCreate : public SandboxCommandTest {
 protected:
  KilledCreate() {
    repository.setVersions({"7.0.0"});
    repository.addArchive("linux", "7.0.0", archive);
    repository.setFault("linux", "7.0.0", ArchiveFault::Stall);
    repository.setStall(archive.size() / 2);
  }

  fs::path partial() const {
    return runner.home() / ".cache/kovane/distributions/kovane-zolt-linux-sdk-7.0.0.zip.part";
  }
  // `sandbox create NAME` on a terminal, its download stalled half-way.
  std::unique_ptr<PtySession> stalledCreate(const std::string& name) {
    auto session = onTerminal({"sandbox", "create", name, "-v", "7.0.0"});
    EXPECT_TRUE(eventually([&] {
      struct stat status {};
      return ::stat(partial().c_str(), &status) == 0 &&
             static_cast<std::size_t>(status.st_size) >= archive.size() / 2;
    })) << session->error();
    return session;
  }
  void writeMark(const std::string& name, pid_t pid, const std::string& host, bool madeFolder) {
    writeText(sandboxes / name / ".kovane-creating",
              "PID = " + std::to_string(pid) + "\nstarted = \"ended\"\nhost = \"" + host +
                  "\"\nmadeFolder = " + (madeFolder ? "1" : "0") + "\n");
  }

  const std::string archive = fakeDistributionArchive("linux", "7.0.0");
};

TEST_F(KilledCreate, TheSameCreateRunAgainTakesItsNameBackAndFinishes) {
  struct Case {
    std::string name;
    std::function<void(PtySession&)> stop;
    int status;
  };
  const Case cases[] = {
      {"killed", [](PtySession& session) { session.signal(SIGKILL); }, 128 + SIGKILL},
      {"ctrl-c", [](PtySession& session) { session.send("\x03"); }, 128 + SIGINT},
      {"terminated", [](PtySession& session) { session.signal(SIGTERM); }, 128 + SIGTERM},
  };
  for (const Case& c : cases) {
    fs::remove_all(runner.home() / ".cache");  // the archive kept by the case before
    repository.setFault("linux", "7.0.0", ArchiveFault::Stall);
    auto session = stalledCreate(c.name);
    c.stop(*session);
    EXPECT_EQ(session->wait(), c.status) << c.name;
    ASSERT_TRUE(fs::exists(sandboxes / c.name / ".kovane")) << c.name << ": nothing was left to take back";
    ASSERT_FALSE(fs::exists(sandboxes / c.name / "home")) << c.name;

    repository.setFault("linux", "7.0.0", ArchiveFault::None);
    RunResult again = runner.run({"sandbox", "create", c.name, "-v", "7.0.0"});
    EXPECT_EQ(again.status, 0) << c.name << ": " << again.err;
    EXPECT_TRUE(again.err.starts_with(removedLine(c.name))) << c.name << ": " << again.err;
    EXPECT_EQ(readText(sandboxes / c.name / "home/config/zolt.properties"), "zolt.http.port=8080\n")
        << c.name;
    EXPECT_EQ(entriesOf(sandboxes / c.name), (std::vector<std::string>{".kovane", "home"})) << c.name;
    RunResult deleted = runner.run({"sandbox", "delete", c.name}, "y\ny\n");
    ASSERT_EQ(deleted.status, 0) << deleted.err;
  }
}

TEST_F(KilledCreate, ASandboxWhoseCreateRunsIsCompleteOrIsAnotherHostsIsLeftAlone) {
  // The create of "busy" runs on, stalled (it took back nothing: there was nothing yet).
  auto busy = stalledCreate("busy");
  // Complete but for its mark: killed after its home was in place.
  makeSandbox("complete");
  fs::create_directories(sandboxes / "complete/home");
  writeMark("complete", endedProcess(), thisHost(), true);
  // Another machine sharing this home may still be creating it.
  makeSandbox("elsewhere");
  writeMark("elsewhere", endedProcess(), "another-host", true);
  // A folder that was there before its create: only what the create made goes.
  makeSandbox("kept-folder");
  writeText(sandboxes / "kept-folder/notes.txt", "mine\n");
  writeMark("kept-folder", endedProcess(), thisHost(), false);

  // A second create of the running one's name is refused and changes nothing of it.
  RunResult second = runner.run({"sandbox", "create", "busy", "-v", "7.0.0"});
  EXPECT_EQ(second.status, 1) << second.err;
  EXPECT_EQ(second.err, removedLine("kept-folder") +
                            "Warning: 'kept-folder' is not a valid sandbox folder.\n" +
                            "Could not create sandbox: Sandbox with name 'busy' already exists: \n");
  EXPECT_TRUE(fs::exists(sandboxes / "busy/.kovane-creating"));
  EXPECT_TRUE(fs::exists(sandboxes / "complete/home"));
  EXPECT_FALSE(fs::exists(sandboxes / "complete/.kovane-creating"));
  EXPECT_TRUE(fs::exists(sandboxes / "elsewhere/.kovane-creating"));
  EXPECT_EQ(entriesOf(sandboxes / "kept-folder"), std::vector<std::string>{"notes.txt"});
  busy->signal(SIGKILL);
  EXPECT_EQ(busy->wait(), 128 + SIGKILL);
}

}  // namespace
}  // namespace kovane::testing
