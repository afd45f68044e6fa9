// The machine's process list on Windows, read from a process snapshot. The four
// kernel32 functions are looked up by name at first use rather than linked, so
// that the snapshot's entry layout is the one declared here, field for field.
#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include <cstddef>
#include <cstdint>
#include <system_error>

#include "kovane/platform/process_list.hpp"
#include "kovane/platform/wide_text_windows.hpp"

namespace kovane::platform {
namespace {

// The wide-character process entry, as the snapshot functions fill it.
struct ProcessEntry32 {
  std::uint32_t DwSize;
  std::uint32_t CntUsage;
  std::uint32_t Th32ProcessID;
  std::uintptr_t Th32DefaultHeapID;
  std::uint32_t Th32ModuleID;
  std::uint32_t CntThreads;
  std::uint32_t Th32ParentProcessID;
  std::int32_t PcPriClassBase;
  std::uint32_t DwFlags;
  wchar_t SzExeFile[260];
};

static_assert(sizeof(ProcessEntry32) == sizeof(PROCESSENTRY32W));
static_assert(offsetof(ProcessEntry32, Th32ParentProcessID) ==
              offsetof(PROCESSENTRY32W, th32ParentProcessID));
static_assert(offsetof(ProcessEntry32, SzExeFile) == offsetof(PROCESSENTRY32W, szExeFile));

constexpr DWORD snapshotProcesses = 2;  // TH32CS_SNAPPROCESS

using CreateSnapshotFunction = HANDLE(WINAPI*)(DWORD flags, DWORD processId);
using ProcessEntryFunction = BOOL(WINAPI*)(HANDLE snapshot, ProcessEntry32* entry);
using CloseHandleFunction = BOOL(WINAPI*)(HANDLE handle);

struct Kernel32 {
  CreateSnapshotFunction CreateToolhelp32Snapshot = nullptr;
  ProcessEntryFunction Process32FirstW = nullptr;
  ProcessEntryFunction Process32NextW = nullptr;
  CloseHandleFunction CloseHandle = nullptr;
  DWORD error = 0;
};

template <class Function>
Function lookUp(HMODULE module, const char* name) {
  // GetProcAddress hands out every function under one type; each is used under its own.
  return reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

const Kernel32& kernel32() {
  static const Kernel32 functions = [] {
    Kernel32 found;
    HMODULE module = ::LoadLibraryW(L"kernel32.dll");
    if (module == nullptr) {
      found.error = ::GetLastError();
      return found;
    }
    found.CreateToolhelp32Snapshot = lookUp<CreateSnapshotFunction>(module, "CreateToolhelp32Snapshot");
    found.Process32FirstW = lookUp<ProcessEntryFunction>(module, "Process32FirstW");
    found.Process32NextW = lookUp<ProcessEntryFunction>(module, "Process32NextW");
    found.CloseHandle = lookUp<CloseHandleFunction>(module, "CloseHandle");
    if (!found.CreateToolhelp32Snapshot || !found.Process32FirstW || !found.Process32NextW ||
        !found.CloseHandle) {
      found.error = ::GetLastError();
    }
    return found;
  }();
  return functions;
}

std::string systemMessage(DWORD error) { return std::system_category().message(static_cast<int>(error)); }

// Closes the snapshot through the looked-up CloseHandle on every way out.
class Snapshot {
 public:
  Snapshot(const Kernel32& functions, HANDLE handle) : functions_(functions), handle_(handle) {}
  ~Snapshot() { functions_.CloseHandle(handle_); }
  Snapshot(const Snapshot&) = delete;
  Snapshot& operator=(const Snapshot&) = delete;
  HANDLE get() const { return handle_; }

 private:
  const Kernel32& functions_;
  HANDLE handle_;
};

ProcessInfo infoOf(const ProcessEntry32& entry) {
  std::size_t length = 0;
  while (length < std::size(entry.SzExeFile) && entry.SzExeFile[length] != L'\0') ++length;
  return {narrowText(std::wstring_view(entry.SzExeFile, length)), entry.Th32ProcessID,
          entry.Th32ParentProcessID};
}

}  // namespace

std::vector<ProcessInfo> GetProcs(std::string& error) {
  error.clear();
  const Kernel32& functions = kernel32();
  if (functions.error != 0) {
    error = systemMessage(functions.error);
    return {};
  }
  HANDLE handle = functions.CreateToolhelp32Snapshot(snapshotProcesses, 0);
  if (handle == INVALID_HANDLE_VALUE) {
    error = systemMessage(::GetLastError());
    return {};
  }
  Snapshot snapshot(functions, handle);
  ProcessEntry32 entry{};
  entry.DwSize = sizeof entry;
  if (!functions.Process32FirstW(snapshot.get(), &entry)) {
    error = systemMessage(::GetLastError());
    return {};
  }
  std::vector<ProcessInfo> processes;
  do {
    processes.push_back(infoOf(entry));
  } while (functions.Process32NextW(snapshot.get(), &entry));
  return processes;
}

}  // namespace kovane::platform
