#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

#include <fmt/format.h>

#include "kovane/commands/doctor/checks.hpp"
#include "kovane/context/context.hpp"
#include "kovane/files/toml_record.hpp"
#include "kovane/platform/os.hpp"
#include "kovane/platform/unique_fd.hpp"
#include "kovane/store/running_process.hpp"
#include "kovane/store/store.hpp"

namespace kovane::commands::doctor {
namespace {

namespace fs = std::filesystem;

// The file's whole text; nullopt (and why) when it cannot be read. A missing file is `missing`.
std::optional<std::string> readText(const fs::path& path, std::string& error, bool& missing) {
  platform::UniqueFd owned(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  missing = !owned && errno == ENOENT;
  if (!owned) {
    error = std::strerror(errno);
    return std::nullopt;
  }
  const int fd = owned.get();
  std::string text;
  char buffer[4096];
  for (;;) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = std::strerror(errno);
      return std::nullopt;
    }
    if (got == 0) return text;
    text.append(buffer, static_cast<std::size_t>(got));
  }
}

std::string joined(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& item : items) out += (out.empty() ? "" : ", ") + item;
  return out;
}

// Opens the listing of a folder a check walks; the check's failure when it cannot be listed.
std::optional<CheckResult> openListing(const std::string& name, const fs::path& folder,
                                       fs::directory_iterator& entries) {
  std::error_code error;
  entries = fs::directory_iterator(folder, error);
  if (!error) return std::nullopt;
  return failed(name, fmt::format("{} cannot be listed: {}", folder.string(), error.message()),
                fmt::format("chmod u+rwx {}", folder.string()));
}

CheckResult storeFolder(const fs::path& store) {
  const std::string name = "store";
  std::error_code error;
  if (!fs::is_directory(store, error))
    return failed(name, fmt::format("{} is missing", store.string()), "run any kovane command to create it");
  std::string pattern = (store / ".doctor-XXXXXX").string();
  platform::UniqueFd probe(::mkstemp(pattern.data()));
  if (!probe) {
    return failed(name, fmt::format("{} cannot be written: {}", store.string(), std::strerror(errno)),
                  fmt::format("chmod u+rwx {}", store.string()));
  }
  ::unlink(pattern.c_str());
  return passed(name, fmt::format("{} can be written", store.string()));
}

CheckResult sandboxes(const fs::path& folder) {
  const std::string name = "sandboxes";
  std::vector<std::string> stray;
  std::vector<std::string> unreadable;
  std::size_t count = 0;
  fs::directory_iterator entries;
  if (auto unlisted = openListing(name, folder, entries)) return *unlisted;
  for (const fs::directory_entry& entry : entries) {
    std::string entryName = entry.path().filename().string();
    std::error_code status;
    bool isFolder = entry.symlink_status(status).type() == fs::file_type::directory;
    if (store::isStoreName(entryName)) continue;
    if (!isFolder || !store::isSandboxName(entryName) || !fs::exists(entry.path() / ".kovane", status)) {
      stray.push_back(entry.path().string());
      continue;
    }
    ++count;
    std::string why;
    bool missing = false;
    if (!readText(entry.path() / ".kovane", why, missing))
      unreadable.push_back(fmt::format("{} ({})", (entry.path() / ".kovane").string(), why));
  }
  if (!unreadable.empty()) {
    return failed(name, "cannot be read: " + joined(unreadable),
                  "chmod u+rw on each data file named, or delete its sandbox");
  }
  if (!stray.empty())
    return failed(name, "stray entries: " + joined(stray), "move or remove each entry named");
  return passed(name,
                fmt::format("{} sandbox{}, every data file can be read", count, count == 1 ? "" : "es"));
}

CheckResult runningRecord(context::Context& context, const fs::path& path) {
  const std::string name = "running record";
  std::string why;
  bool missing = false;
  auto text = readText(path, why, missing);
  if (!text) {
    if (missing) return passed(name, "no sandbox is recorded as running");
    return failed(name, fmt::format("{} cannot be read: {}", path.string(), why),
                  fmt::format("chmod u+rw {}", path.string()));
  }
  store::SandboxesData record;
  std::string decodeError = files::decodeTomlRecord(*text, files::tomlSlots(record));
  if (!decodeError.empty()) {
    return failed(name, fmt::format("{} does not parse: {}", path.string(), decodeError),
                  fmt::format("rm {}", path.string()));
  }
  if (record.Running.empty() || record.PID == 0) return passed(name, "no sandbox is recorded as running");
  auto identity = store::keptIdentity(context, record.PID);
  if (!identity) {
    return passed(name, fmt::format("sandbox '{}' is recorded as running (process {}; no identity kept)",
                                    record.Running, record.PID));
  }
  if (!context.processes.stillRuns(*identity)) {
    return failed(name,
                  fmt::format("stale: sandbox '{}' is recorded as running, but process {} of its start has "
                              "ended",
                              record.Running, record.PID),
                  "kovane sandbox list (clears the stale record)");
  }
  return passed(name, fmt::format("sandbox '{}' runs (process {})", record.Running, record.PID));
}

CheckResult distributions(const fs::path& folder, bool windows) {
  const std::string name = "distributions";
  std::vector<std::string> broken;
  std::vector<std::string> stray;
  std::size_t count = 0;
  fs::directory_iterator entries;
  if (auto unlisted = openListing(name, folder, entries)) return *unlisted;
  for (const fs::directory_entry& entry : entries) {
    std::error_code status;
    if (entry.symlink_status(status).type() != fs::file_type::directory) {
      stray.push_back(entry.path().string());
      continue;
    }
    ++count;
    const fs::path script = entry.path() / "bin" / (windows ? "server.bat" : "server.sh");
    if (!fs::is_regular_file(script, status)) broken.push_back(script.string() + " is missing");
    if (!fs::is_directory(entry.path() / "jdk", status))
      broken.push_back((entry.path() / "jdk").string() + " is missing");
  }
  if (!broken.empty()) {
    return failed(name, joined(broken),
                  "remove the distribution's folder; it is downloaded again when a sandbox needs it");
  }
  if (!stray.empty()) return failed(name, "stray entries: " + joined(stray), "remove each entry named");
  return passed(name, fmt::format("{} present, each with its server script and jdk folder", count));
}

}  // namespace

std::vector<Check> storeChecks(context::Context& context) {
  const fs::path store = context.paths.store();
  const fs::path sandboxesFolder = store::getSandboxesDir(context);
  const fs::path distrosFolder = store::getDistrosDir(context);
  const bool windows = platform::GetCurrentOs() == "windows";
  return {
      {"store", [store] { return storeFolder(store); }},
      {"sandboxes", [sandboxesFolder] { return sandboxes(sandboxesFolder); }},
      {"running record",
       [&context, record = sandboxesFolder / ".kovane"] { return runningRecord(context, record); }},
      {"distributions", [distrosFolder, windows] { return distributions(distrosFolder, windows); }},
  };
}

}  // namespace kovane::commands::doctor
