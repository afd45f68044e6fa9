// Starting children and ending process trees on Windows. A process is known by
// its ID and its creation time: an ID names another process once the first has
// ended and its handles are closed, and a process is never older than its parent.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <system_error>
#include <utility>

#include "kovane/platform/process_list.hpp"
#include "kovane/platform/system_process_runner.hpp"
#include "kovane/platform/wide_text_windows.hpp"
#include "kovane/platform/windows_command_line_windows.hpp"

namespace kovane::platform {
namespace {

// Owns a kernel handle and closes it with the object.
class OwnedHandle {
 public:
  explicit OwnedHandle(HANDLE handle = nullptr)
      : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
  ~OwnedHandle() {
    if (handle_ != nullptr) ::CloseHandle(handle_);
  }
  OwnedHandle(OwnedHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  OwnedHandle& operator=(OwnedHandle&& other) noexcept {
    std::swap(handle_, other.handle_);
    return *this;
  }
  HANDLE get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }

 private:
  HANDLE handle_;
};

std::string systemMessage(DWORD error) { return std::system_category().message(static_cast<int>(error)); }

// The creation time in 100-nanosecond units since 1601; nullopt when it cannot be read.
std::optional<std::uint64_t> creationTime(HANDLE process) {
  FILETIME created{}, exited{}, kernel{}, user{};
  if (!::GetProcessTimes(process, &created, &exited, &kernel, &user)) return std::nullopt;
  return (static_cast<std::uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

ProcessIdentity identityOf(HANDLE process, DWORD pid, bool leadsGroup) {
  std::optional<std::uint64_t> created = creationTime(process);
  return {static_cast<std::int64_t>(pid), created ? std::to_string(*created) : std::string{}, leadsGroup};
}

// The first interrupt typed at the console while a child is awaited.
std::atomic<HANDLE> interruptEvent{nullptr};

BOOL WINAPI onConsoleInterrupt(DWORD kind) {
  if (kind != CTRL_C_EVENT && kind != CTRL_BREAK_EVENT) return FALSE;
  HANDLE event = interruptEvent.load();
  if (event == nullptr) return FALSE;
  ::SetEvent(event);
  return TRUE;
}

class WindowsChild : public ChildProcess {
 public:
  WindowsChild(OwnedHandle process, ProcessIdentity identity)
      : process_(std::move(process)), identity_(std::move(identity)) {}

  ProcessIdentity identity() const override { return identity_; }

  int wait() override {
    if (status_) return *status_;
    ::WaitForSingleObject(process_.get(), INFINITE);
    return *(status_ = exitCode());
  }

  std::optional<int> waitFor(std::chrono::milliseconds limit) override {
    if (status_) return status_;
    DWORD milliseconds = static_cast<DWORD>(std::clamp<std::int64_t>(limit.count(), 0, INFINITE - 1));
    if (::WaitForSingleObject(process_.get(), milliseconds) != WAIT_OBJECT_0) return std::nullopt;
    return status_ = exitCode();
  }

  void interrupt() override {
    // Ctrl+Break reaches a group of its own; Ctrl+C cannot be sent to one.
    if (!status_) ::GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, static_cast<DWORD>(identity_.pid));
  }

  int waitCatchingInterrupt(const std::function<void()>& onInterrupt) override {
    if (status_) return *status_;
    OwnedHandle event(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!event) return wait();
    interruptEvent.store(event.get());
    ::SetConsoleCtrlHandler(onConsoleInterrupt, TRUE);
    HANDLE handles[] = {process_.get(), event.get()};
    DWORD ready = ::WaitForMultipleObjects(2, handles, FALSE, INFINITE);
    // A later interrupt is no longer caught and ends the tool as usual.
    ::SetConsoleCtrlHandler(onConsoleInterrupt, FALSE);
    interruptEvent.store(nullptr);
    if (ready == WAIT_OBJECT_0 + 1) onInterrupt();
    return wait();
  }

 private:
  int exitCode() const {
    DWORD code = 1;
    if (!::GetExitCodeProcess(process_.get(), &code)) return 1;
    return static_cast<int>(code);
  }

  OwnedHandle process_;
  ProcessIdentity identity_;
  std::optional<int> status_;
};

// The environment block: "NAME=value" entries each ended by a zero, then one more zero.
std::wstring environmentBlock(const std::vector<std::string>& entries) {
  std::wstring block;
  for (const std::string& entry : entries) {
    block += WideText(entry);
    block.push_back(L'\0');
  }
  block.push_back(L'\0');
  return block;
}

std::optional<std::wstring> searchPath(const std::wstring& program) {
  wchar_t found[MAX_PATH];
  DWORD length = ::SearchPathW(nullptr, program.c_str(), L".exe", MAX_PATH, found, nullptr);
  if (length == 0 || length >= MAX_PATH) return std::nullopt;
  return std::wstring(found, length);
}

// Process IDs that never name a process of a start: the idle process and the system.
bool isProtected(std::uint32_t pid) { return pid == 0 || pid == 4 || pid == ::GetCurrentProcessId(); }

}  // namespace

StartResult SystemProcessRunner::Start(const StartOptions& options) {
  const std::filesystem::path& program = options.program;
  if (options.asScript && ::GetFileAttributesW(program.wstring().c_str()) == INVALID_FILE_ATTRIBUTES) {
    return {nullptr, "fork/exec " + program.string() + ": " + systemMessage(::GetLastError())};
  }
  WindowsCommandLine command = commandLineOf(options);
  std::optional<std::wstring> application = searchPath(command.program);
  if (!application) {
    return {nullptr, "fork/exec " + program.string() + ": " + systemMessage(ERROR_FILE_NOT_FOUND)};
  }

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  DWORD flags = CREATE_UNICODE_ENVIRONMENT;
  OwnedHandle nullDevice;
  OwnedHandle output;
  if (options.detach) {
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    nullDevice =
        OwnedHandle(::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  &inheritable, OPEN_EXISTING, 0, nullptr));
    if (!options.outputFile.empty()) {
      // Appended to; a new file inherits the user's own folder's access rights.
      output = OwnedHandle(::CreateFileW(options.outputFile.wstring().c_str(), FILE_APPEND_DATA | SYNCHRONIZE,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inheritable,
                                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
      if (!output) {
        return {nullptr, "open " + options.outputFile.string() + ": " + systemMessage(::GetLastError())};
      }
    }
    flags |= CREATE_NO_WINDOW | CREATE_NEW_PROCESS_GROUP;
    startup.dwFlags = STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES;
    startup.wShowWindow = SW_HIDE;
    startup.hStdInput = nullDevice.get();
    startup.hStdOutput = startup.hStdError = output ? output.get() : nullDevice.get();
  } else if (options.ownGroup) {
    flags |= CREATE_NEW_PROCESS_GROUP;
  }
  std::wstring commandLine = command.commandLine;
  std::optional<std::wstring> environment;
  if (options.environment) environment = environmentBlock(*options.environment);
  std::wstring workingFolder = options.workingFolder.wstring();

  PROCESS_INFORMATION started{};
  if (!::CreateProcessW(application->c_str(), commandLine.data(), nullptr, nullptr, TRUE, flags,
                        environment ? environment->data() : nullptr,
                        workingFolder.empty() ? nullptr : workingFolder.c_str(), &startup, &started)) {
    return {nullptr, "fork/exec " + program.string() + ": " + systemMessage(::GetLastError())};
  }
  OwnedHandle thread(started.hThread);
  OwnedHandle process(started.hProcess);
  ProcessIdentity identity = identityOf(process.get(), started.dwProcessId, options.detach);
  return {std::make_unique<WindowsChild>(std::move(process), std::move(identity)), {}};
}

ProcessIdentity SystemProcessRunner::self() const {
  return identityOf(::GetCurrentProcess(), ::GetCurrentProcessId(), false);
}

StopOutcome SystemProcessRunner::KillAll(const ProcessIdentity& root, std::chrono::milliseconds) {
  if (root.pid <= 0 || root.pid > UINT32_MAX || isProtected(static_cast<std::uint32_t>(root.pid))) {
    return StopOutcome::Stale;
  }
  const auto rootId = static_cast<std::uint32_t>(root.pid);
  std::optional<std::uint64_t> rootStart;
  if (!root.started.empty()) rootStart = std::stoull(root.started);

  // The root may have ended long ago; its children still name it as their
  // parent. Whatever holds its ID now must be the root itself.
  OwnedHandle rootProcess(
      ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, rootId));
  if (rootProcess && rootStart && creationTime(rootProcess.get()) != rootStart) return StopOutcome::Stale;

  // One snapshot before the first process is ended: the root first, then its
  // descendants generation by generation. A descendant is one of ours only if
  // it was created after the root; an older one got a recycled parent ID.
  std::vector<OwnedHandle> ending;
  bool found = false;
  bool survived = false;
  for (std::uint32_t pid : Getppids(rootId)) {
    if (isProtected(pid)) continue;
    OwnedHandle process =
        pid == rootId ? std::move(rootProcess)
                      : OwnedHandle(::OpenProcess(
                            PROCESS_TERMINATE | SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    if (!process) continue;
    if (pid != rootId && rootStart) {
      std::optional<std::uint64_t> created = creationTime(process.get());
      if (!created || *created < *rootStart) continue;
    }
    found = true;
    if (::TerminateProcess(process.get(), 1))
      ending.push_back(std::move(process));
    else
      survived = true;
  }
  if (!found) return StopOutcome::Stale;
  for (const OwnedHandle& process : ending) {
    if (::WaitForSingleObject(process.get(), 10'000) != WAIT_OBJECT_0) survived = true;
  }
  return survived ? StopOutcome::Survived : StopOutcome::Stopped;
}

bool SystemProcessRunner::stillRuns(const ProcessIdentity& root) {
  if (root.pid <= 0 || root.pid > UINT32_MAX || root.started.empty()) return false;
  const auto rootId = static_cast<std::uint32_t>(root.pid);
  const std::uint64_t rootStart = std::stoull(root.started);
  OwnedHandle rootProcess(::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, rootId));
  if (rootProcess) {
    if (creationTime(rootProcess.get()) != rootStart) return false;
    if (::WaitForSingleObject(rootProcess.get(), 0) == WAIT_TIMEOUT) return true;
  }
  if (!root.leadsGroup) return false;
  // The root has ended; a descendant created after it may still run.
  for (std::uint32_t pid : Getppids(rootId)) {
    if (pid == rootId || isProtected(pid)) continue;
    OwnedHandle process(::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    if (!process) continue;
    std::optional<std::uint64_t> created = creationTime(process.get());
    if (created && *created >= rootStart && ::WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT)
      return true;
  }
  return false;
}

std::optional<std::chrono::system_clock::time_point> SystemProcessRunner::startTime(
    const ProcessIdentity& identity) {
  if (identity.started.empty()) return std::nullopt;
  // 100-nanosecond units since 1601, which lies this many of them before 1970.
  constexpr std::uint64_t unixEpoch = 116444736000000000ULL;
  std::uint64_t created = std::stoull(identity.started);
  if (created < unixEpoch) return std::nullopt;
  return std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(
          std::chrono::microseconds((created - unixEpoch) / 10)));
}

}  // namespace kovane::platform
