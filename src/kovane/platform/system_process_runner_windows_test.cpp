// Runs under wine. Where wine differs from Windows it is said at the test.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "kovane/platform/process_list.hpp"
#include "kovane/platform/system_process_runner.hpp"

namespace kovane::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

fs::path ownFolder() {
  wchar_t self[MAX_PATH];
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  return fs::path(self).parent_path();
}

// A scratch folder, with a blank in its name, removed with the object.
class ScratchFolder {
 public:
  // The process id keeps test programs running side by side apart, and the counter keeps folders
  // within one program apart.
  ScratchFolder() {
    path_ = fs::temp_directory_path() /
            ("kovane test " + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(counter_++));
    fs::create_directories(path_);
  }
  ~ScratchFolder() {
    // A removal that fails, say because a process still holds a file open, is passed over:
    // throwing from a destructor would end the test program.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  static inline int counter_ = 0;
  fs::path path_;
};

// Binary mode keeps "\r\n" as it stands for the comparisons below. A file that cannot be opened
// reads as empty text, so a missing one shows up as a mismatch.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The stream is a temporary, so the file is flushed and closed when the statement ends, before a
// script in it is started.
void writeFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Waits up to ten seconds for a helper's pid file; 0 when none came.
std::uint32_t pidFrom(const fs::path& file) {
  for (int i = 0; i < 1000 && !fs::exists(file); ++i) std::this_thread::sleep_for(10ms);
  return fs::exists(file) ? static_cast<std::uint32_t>(std::stoul(readFile(file))) : 0;
}

bool isRunning(std::uint32_t pid) {
  HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, pid);
  if (process == nullptr) return false;
  // An ended process can still be opened while someone holds a handle to it, so opening proves
  // nothing. The handle is signalled once the process ends; a wait of zero that times out means it
  // still runs.
  bool running = ::WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  ::CloseHandle(process);
  return running;
}

// The result points into `processes` and holds only as long as that vector is kept unchanged; null
// when the pid is not listed.
const ProcessInfo* findProcess(const std::vector<ProcessInfo>& processes, std::uint32_t pid) {
  for (const ProcessInfo& process : processes) {
    if (process.Pid == pid) return &process;
  }
  return nullptr;
}

// Ends whatever a test started, also when it fails.
class EndsOnExit {
 public:
  explicit EndsOnExit(std::vector<std::uint32_t> pids) : pids_(std::move(pids)) {}
  ~EndsOnExit() {
    for (std::uint32_t pid : pids_) {
      // A pid of 0, which pidFrom gives for a helper that never reported, cannot be opened and is
      // passed over.
      if (HANDLE process = ::OpenProcess(PROCESS_TERMINATE, FALSE, pid)) {
        ::TerminateProcess(process, 1);
        ::CloseHandle(process);
      }
    }
  }

 private:
  std::vector<std::uint32_t> pids_;
};

TEST(WindowsProcesses, TheSnapshotListsEachProcessWithItsParentAndExecutable) {
  ScratchFolder folder;
  SystemProcessRunner runner;
  StartResult started = runner.Start({.program = ownFolder() / "process_tree_helper.exe",
                                      .arguments = {"grandchild", folder.path().string()}});
  ASSERT_TRUE(started.ok()) << started.error;
  auto child = static_cast<std::uint32_t>(started.child->pid());
  EndsOnExit cleanup({child});
  ASSERT_NE(pidFrom(folder.path() / "grandchild.pid"), 0u);

  std::string error;
  std::vector<ProcessInfo> processes = GetProcs(error);
  ASSERT_EQ(error, "");
  const ProcessInfo* self = findProcess(processes, ::GetCurrentProcessId());
  ASSERT_NE(self, nullptr);
  // Under wine this test program, started from Linux, shows no parent (0).
  EXPECT_EQ(self->Name, "kovane_windows_tests.exe");
  const ProcessInfo* entry = findProcess(processes, child);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->Name, "process_tree_helper.exe");
  EXPECT_EQ(entry->PPid, ::GetCurrentProcessId());
}

TEST(WindowsProcesses, AStartScriptWithBlanksInItsPathGetsItsArgumentsUnchangedAndItsStatusIsReturned) {
  ScratchFolder folder;
  fs::path script = folder.path() / "start me.bat";
  // `%*` is the argument text as received and `%~dp0` the script's own folder, quoted for its
  // blank. No blank stands before `>`, since echo would write it too.
  writeFile(script, "@echo off\r\necho %*> \"%~dp0arguments.txt\"\r\nexit /b 3\r\n");
  SystemProcessRunner runner;
  StartResult started = runner.Start(
      {.program = script, .arguments = {"-dev", "\"-Dzolt.home=C:\\my sandbox\\home\""}, .asScript = true});
  ASSERT_TRUE(started.ok()) << started.error;
  EXPECT_EQ(started.child->wait(), 3);
  EXPECT_EQ(readFile(folder.path() / "arguments.txt"), "-dev \"-Dzolt.home=C:\\my sandbox\\home\"\r\n");
}

TEST(WindowsProcesses, AMissingScriptIsNotStartedAndTheReasonNamesIt) {
  ScratchFolder folder;
  fs::path script = folder.path() / "absent.bat";
  SystemProcessRunner runner;
  StartResult started = runner.Start({.program = script, .asScript = true});
  ASSERT_FALSE(started.ok());
  // Searching backwards from position 0 can match only at the start, so the system's own reason
  // after the prefix is left open.
  EXPECT_EQ(started.error.rfind("fork/exec " + script.string() + ": ", 0), 0u) << started.error;
}

TEST(WindowsProcesses, ADetachedScriptRunsInAGroupOfItsOwnWithItsStreamsOnTheNullDevice) {
  ScratchFolder folder;
  fs::path script = folder.path() / "detached.bat";
  // Reading from the null device ends at once, so `set /p` leaves the value empty.
  writeFile(script,
            "@echo off\r\nset answer=none\r\nset /p answer=\r\necho [%answer%]> \"%~dp0marker.txt\"\r\n");
  SystemProcessRunner runner;
  StartResult started = runner.Start({.program = script, .detach = true, .asScript = true});
  ASSERT_TRUE(started.ok()) << started.error;
  EXPECT_TRUE(started.child->identity().leadsGroup);
  EXPECT_EQ(started.child->wait(), 0);
  // At the end of input `set /p` keeps the variable's earlier value, hence the "none" set by the
  // script's second line.
  EXPECT_EQ(readFile(folder.path() / "marker.txt"), "[none]\r\n");
}

TEST(WindowsProcesses, EndingTheTreeOfAnEndedRootStillReachesItsChildAndGrandchild) {
  ScratchFolder folder;
  SystemProcessRunner runner;
  StartResult started = runner.Start(
      {.program = ownFolder() / "process_tree_helper.exe", .arguments = {"root", folder.path().string()}});
  ASSERT_TRUE(started.ok()) << started.error;
  ProcessIdentity root = started.child->identity();
  // The root ends by itself with 0; waiting for that makes sure the tree is later looked up from a
  // process that no longer runs.
  EXPECT_EQ(started.child->wait(), 0);
  std::uint32_t child = pidFrom(folder.path() / "child.pid");
  std::uint32_t grandchild = pidFrom(folder.path() / "grandchild.pid");
  // Both pids are read before either is asserted, so a helper that did report is ended even when
  // the other is missing.
  EndsOnExit cleanup({child, grandchild});
  ASSERT_NE(child, 0u);
  ASSERT_NE(grandchild, 0u);

  // The children still name the ended root as their parent.
  std::string error;
  std::vector<ProcessInfo> processes = GetProcs(error);
  ASSERT_NE(findProcess(processes, child), nullptr);
  EXPECT_EQ(findProcess(processes, child)->PPid, static_cast<std::uint32_t>(root.pid));
  // The expected list begins with the ended root itself and goes on down the parent links, child
  // before grandchild.
  EXPECT_EQ(Getppids(static_cast<std::uint32_t>(root.pid), processes),
            (std::vector<std::uint32_t>{static_cast<std::uint32_t>(root.pid), child, grandchild}));

  EXPECT_EQ(runner.KillAll(root, 0ms), StopOutcome::Stopped);
  EXPECT_FALSE(isRunning(child));
  EXPECT_FALSE(isRunning(grandchild));
}

TEST(WindowsProcesses, AnIdentityWhoseProcessIsAnotherEndsNothing) {
  ScratchFolder folder;
  SystemProcessRunner runner;
  StartResult started = runner.Start({.program = ownFolder() / "process_tree_helper.exe",
                                      .arguments = {"grandchild", folder.path().string()}});
  ASSERT_TRUE(started.ok()) << started.error;
  ProcessIdentity unrelated = started.child->identity();
  EndsOnExit cleanup({static_cast<std::uint32_t>(unrelated.pid)});
  ASSERT_NE(pidFrom(folder.path() / "grandchild.pid"), 0u);

  ProcessIdentity recycled = unrelated;
  // Same pid, other start text: as Windows reuses pids, the pid alone must not be enough to end a
  // process.
  recycled.started = "1";
  EXPECT_EQ(runner.KillAll(recycled, 0ms), StopOutcome::Stale);
  EXPECT_TRUE(isRunning(static_cast<std::uint32_t>(unrelated.pid)));

  // These identities are given only a pid. The last is this test program, which would be ended
  // itself if the call went through.
  for (std::int64_t pid : {std::int64_t{0}, std::int64_t{4}, std::int64_t{-1},
                           static_cast<std::int64_t>(::GetCurrentProcessId())}) {
    EXPECT_EQ(runner.KillAll({.pid = pid}, 0ms), StopOutcome::Stale) << pid;
  }
  // The unchanged identity ends the same process, so the first refusal above came from the start
  // text alone.
  EXPECT_EQ(runner.KillAll(unrelated, 0ms), StopOutcome::Stopped);
  EXPECT_FALSE(isRunning(static_cast<std::uint32_t>(unrelated.pid)));
}

TEST(WindowsProcesses, SelfIsThisProcess) {
  SystemProcessRunner runner;
  ProcessIdentity self = runner.self();
  EXPECT_EQ(self.pid, static_cast<std::int64_t>(::GetCurrentProcessId()));
  EXPECT_FALSE(self.started.empty());
}

}  // namespace
}  // namespace kovane::platform
