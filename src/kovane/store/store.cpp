/*
 * Maps sandbox and distribution names to paths below the home folder, and lists, reads and writes
 * what lies there. No record is kept in memory, so each call looks at the disk again. A sandbox
 * name has to pass isSandboxName before it becomes part of a path. Failures are gathered as text
 * and handed to terminal::Fatal, which throws when the text is not empty, or to terminal::Warn,
 * which lets the work go on. ensureDirStructure has to run first, because listing a missing
 * sandboxes folder ends the process.
 */
#include "kovane/store/store.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include <fmt/format.h>

#include "kovane/context/context.hpp"
#include "kovane/files/data_file.hpp"
#include "kovane/files/home_dir.hpp"
#include "kovane/platform/os_error.hpp"
#include "kovane/store/distro_name.hpp"
#include "kovane/terminal/console.hpp"

namespace kovane::store {
namespace {

namespace fs = std::filesystem;

// isStoreName also uses this as the prefix of reserved names, so a change here alters which
// sandbox names are refused.
constexpr const char* dataFileName = ".kovane";

// Like `mkdir -p` with the given bits; 0 or the errno of the failure, with the
// path that failed in `failed`.
int makeFolders(const fs::path& path, mode_t mode, fs::path& failed) {
  struct stat status {};
  // stat follows links, so a link to a folder counts as a folder. If only /h exists, a call for
  // /h/a/b climbs to /h, then makes /h/a and /h/a/b as the calls return.
  if (::stat(path.c_str(), &status) == 0) {
    if (S_ISDIR(status.st_mode)) return 0;
    failed = path;
    return ENOTDIR;
  }
  fs::path parent = path.parent_path();
  // The root is its own parent, and a relative path of one part has an empty one; both end the
  // recursion.
  if (!parent.empty() && parent != path) {
    if (int error = makeFolders(parent, mode, failed)) return error;
  }
  if (::mkdir(path.c_str(), mode) != 0) {
    // Saved now because the stat call below may overwrite errno.
    int error = errno;
    // Another process may have made the folder since the first stat, which is no failure. A plain
    // file or a dangling link in the way still is one.
    if (error == EEXIST && ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) return 0;
    failed = path;
    return error;
  }
  return 0;
}

// Looks at the entry itself without following links, so a link to a folder is no folder here. An
// entry that cannot be examined gives false.
bool isFolderEntry(const fs::directory_entry& entry) {
  std::error_code error;
  return fs::is_directory(entry.symlink_status(error));
}

// The folder's entries in ascending byte order of name.
std::vector<fs::directory_entry> sortedEntries(const fs::path& folder, std::string& failure) {
  std::vector<fs::directory_entry> entries;
  std::error_code error;
  fs::directory_iterator it(folder, error);
  // An error while stepping also ends the loop; the entries gathered so far are then dropped
  // rather than returned as a partial list.
  for (; !error && it != fs::directory_iterator(); it.increment(error)) entries.push_back(*it);
  if (error) {
    failure = fmt::format("open {}: {}", folder.string(), error.message());
    return {};
  }
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    return a.path().filename().string() < b.path().filename().string();
  });
  return entries;
}

// Does not check the name: callers test isSandboxName first, as an absolute name or one with ".."
// would lead out of the sandboxes folder.
fs::path sandboxFolder(context::Context& context, const std::string& name) {
  return getSandboxesDir(context) / name;
}

}  // namespace

fs::path sandboxDataPath(context::Context& context, const std::string& name) {
  if (!isSandboxName(name)) {
    // The text is never empty, so this always throws and the return below sees only valid names.
    terminal::Fatal(fmt::format("'{}' is not a sandbox name", name), "Could not open file: ");
  }
  return sandboxFolder(context, name) / dataFileName;
}

fs::path getDistrosDir(context::Context& context) {
  return fs::path(files::GetHomeDir(context.paths)) / ".kovane" / "distributions";
}

fs::path getSandboxesDir(context::Context& context) {
  return fs::path(files::GetHomeDir(context.paths)) / ".kovane" / "sandboxes";
}

fs::path createFolderIfNotExist(std::initializer_list<fs::path> segments) {
  fs::path path;
  // An absolute segment replaces everything joined before it, so only the first may be absolute.
  for (const auto& segment : segments) path /= segment;
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0 && errno == ENOENT) {
    fs::path failed;
    if (int error = makeFolders(path, 0755, failed)) {
      terminal::Fatal(platform::osError("mkdir", failed, error), "Could not create dir: ");
    }
  }
  return path;
}

void ensureDirStructure(context::Context& context) {
  std::string home = files::GetHomeDir(context.paths);
  createFolderIfNotExist({home, ".kovane", "distributions"});
  createFolderIfNotExist({home, ".kovane", "sandboxes"});
}

bool isStoreName(std::string_view name) { return name.starts_with(dataFileName); }

bool isSandboxName(std::string_view name) {
  if (name.empty() || name == "." || name == ".." || isStoreName(name)) return false;
#ifdef _WIN32
  if (name.find('\\') != std::string_view::npos) return false;
#endif
  // A string can hold a NUL, but a system call stops reading there: "abc\0x" would reach the
  // folder "abc".
  return name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

bool isSandbox(const fs::directory_entry& entry, const fs::path& folder) {
  std::error_code error;
  return isFolderEntry(entry) && fs::exists(folder / entry.path().filename() / dataFileName, error);
}

std::vector<Sandbox> listSandboxes(context::Context& context) {
  fs::path folder = getSandboxesDir(context);
  std::string failure;
  std::vector<fs::directory_entry> entries = sortedEntries(folder, failure);
  // Does nothing when failure is empty. An empty folder is no failure and gives an empty list.
  terminal::Fatal(failure, "Could not list sandboxes: ");
  std::vector<Sandbox> sandboxes;
  for (const auto& entry : entries) {
    if (!isFolderEntry(entry)) continue;  // the running record, or any other plain file
    std::string name = entry.path().filename().string();
    // The name is tested before ReadSandboxData, which would end the whole listing over one folder
    // with a reserved name such as ".kovane-x".
    if (!isSandboxName(name) || !isSandbox(entry, folder)) {
      context.err(fmt::format("Warning: '{}' is not a valid sandbox folder.\n", name));
      continue;
    }
    sandboxes.push_back(ReadSandboxData(context, name));
  }
  return sandboxes;
}

std::vector<std::string> listDistros(context::Context& context) {
  std::string failure;
  std::vector<fs::directory_entry> entries = sortedEntries(getDistrosDir(context), failure);
  // Only a warning: the entries are empty after a failure, so the loop below neither lists nor
  // deletes anything.
  terminal::Warn(context.terminal, failure, "Could not list distros: ");
  std::vector<std::string> distros;
  for (const auto& entry : entries) {
    if (isDistro(entry)) {
      distros.push_back(entry.path().filename().string());
      continue;
    }
    // A leftover archive of an interrupted download, or a folder of another name.
    std::error_code error;
    // Removes a link itself and not its target. An entry that has vanished meanwhile sets no
    // error.
    fs::remove_all(entry.path(), error);
    if (error) {
      terminal::Warn(context.terminal, fmt::format("remove {}: {}", entry.path().string(), error.message()),
                     "Could not remove invalid distro: ");
    }
  }
  return distros;
}

Sandbox ReadSandboxData(context::Context& context, const std::string& name) {
  auto data = files::readTomlRecord<SandboxData>(sandboxDataPath(context, name));
  return {name, data.Distro};
}

void writeSandboxData(context::Context& context, const Sandbox& sandbox) {
  files::writeTomlRecord(sandboxDataPath(context, sandbox.Name), SandboxData{sandbox.Distro});
}

bool claimSandboxData(context::Context& context, const Sandbox& sandbox) {
  return files::createTomlRecord(sandboxDataPath(context, sandbox.Name), SandboxData{sandbox.Distro});
}

SandboxesData ReadSandboxesData(context::Context& context) {
  return files::readTomlRecord<SandboxesData>(getSandboxesDir(context) / dataFileName);
}

// An empty running name stands for no running sandbox, which is how GetActiveHomePath reads it.
void writeSandboxesData(context::Context& context, const std::string& running, std::int64_t pid) {
  files::writeTomlRecord(getSandboxesDir(context) / dataFileName, SandboxesData{running, pid});
}

fs::path GetSandboxHomePath(context::Context& context, const std::string& name) {
  if (!isSandboxName(name)) return {};
  return sandboxFolder(context, name) / "home";
}

fs::path GetActiveHomePath(context::Context& context) {
  SandboxesData running = ReadSandboxesData(context);
  // A recorded name that is no sandbox name, such as "..", gives an empty path here and does not
  // fall back to ZOLT_HOME.
  if (!running.Running.empty()) return GetSandboxHomePath(context, running.Running);
  return context.environment.value("ZOLT_HOME");
}

bool Exists(context::Context& context, const std::string& name) {
  if (!isSandboxName(name)) return false;
  std::error_code error;
  fs::path folder = sandboxFolder(context, name);
  // Both tests follow links, so a link to a sandbox folder exists here although listSandboxes
  // passes it over.
  return fs::is_directory(folder, error) && fs::exists(folder / dataFileName, error);
}

std::vector<Sandbox> getSandboxesUsingDistro(context::Context& context, const std::string& distro) {
  std::vector<Sandbox> matching;
  // Goes through the full listing, so it also prints the warnings for stray folders and ends the
  // process when the folder cannot be read.
  for (const Sandbox& sandbox : listSandboxes(context)) {
    if (ReadSandboxData(context, sandbox.Name).Distro == distro) matching.push_back(sandbox);
  }
  return matching;
}

}  // namespace kovane::store
