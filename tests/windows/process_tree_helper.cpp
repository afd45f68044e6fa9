// A process tree for the Windows process tests, run under wine:
//   process_tree_helper root FOLDER    starts `child`, writes FOLDER\root.pid, and ends
//   process_tree_helper child FOLDER   starts `grandchild`, writes FOLDER\child.pid, and waits
//   process_tree_helper grandchild FOLDER   writes FOLDER\grandchild.pid and waits
// Each pid file is written once the process it names has started the next one.
#include <windows.h>

#include <fstream>
#include <string>

namespace {

void startSelf(const std::wstring& role, const std::wstring& folder) {
  wchar_t self[MAX_PATH];
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring line = L"\"" + std::wstring(self) + L"\" " + role + L" \"" + folder + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (::CreateProcessW(self, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started)) {
    ::CloseHandle(started.hThread);
    ::CloseHandle(started.hProcess);
  }
}

void writePid(const std::wstring& folder, const std::wstring& role) {
  std::wstring path = folder + L"\\" + role + L".pid";
  std::wstring part = path + L".part";
  {
    std::ofstream out(part.c_str());
    out << ::GetCurrentProcessId();
  }
  ::MoveFileExW(part.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return 2;
  std::wstring role = argv[1];
  std::wstring folder = argv[2];
  if (role == L"root") {
    startSelf(L"child", folder);
    writePid(folder, role);
    return 0;
  }
  if (role == L"child") startSelf(L"grandchild", folder);
  writePid(folder, role);
  ::Sleep(120'000);
  return 0;
}
