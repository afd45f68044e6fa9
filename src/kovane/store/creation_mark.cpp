#include "kovane/store/creation_mark.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include <fmt/format.h>

#include "kovane/context/context.hpp"
#include "kovane/files/remove_tree.hpp"
#include "kovane/files/toml_record.hpp"
#include "kovane/platform/os.hpp"
#include "kovane/platform/os_error.hpp"
#include "kovane/platform/unique_fd.hpp"
#include "kovane/store/store.hpp"
#include "kovane/terminal/console.hpp"

namespace kovane::store {
namespace {

namespace fs = std::filesystem;

constexpr const char* markName = ".kovane-creating";

struct CreationMarkData {
  std::int64_t PID = 0;
  std::string started{};  // platform::ProcessIdentity::started
  std::string host{};
  std::int64_t madeFolder = 0;

  static constexpr std::array tomlFields{
      files::TomlField<CreationMarkData>{"PID", &CreationMarkData::PID},
      files::TomlField<CreationMarkData>{"started", &CreationMarkData::started},
      files::TomlField<CreationMarkData>{"host", &CreationMarkData::host},
      files::TomlField<CreationMarkData>{"madeFolder", &CreationMarkData::madeFolder}};
};

fs::path markPath(context::Context& context, const std::string& name) {
  return getSandboxesDir(context) / name / markName;
}

// The mark as it stands, read without creating it (its create may be removing it).
std::optional<CreationMarkData> readMark(const fs::path& path) {
  platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd) return std::nullopt;
  std::string text;
  char buffer[512];
  for (;;) {
    ssize_t count = ::read(fd.get(), buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    text.append(buffer, static_cast<std::size_t>(count));
    if (text.size() > 64 * 1024) return std::nullopt;  // no mark of ours
  }
  CreationMarkData mark;
  if (!files::decodeTomlRecord(text, files::tomlSlots(mark)).empty()) return std::nullopt;
  return mark;
}

bool entryExists(const fs::path& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0;
}

struct Abandoned {
  std::string name;
  bool madeFolder = false;
};

// The sandboxes marked by a create of this host that no longer runs.
std::vector<Abandoned> abandonedCreates(context::Context& context, const fs::path& sandboxes) {
  std::vector<Abandoned> found;
  const std::string host = platform::hostName();
  std::error_code error;
  for (fs::directory_iterator it(sandboxes, error); !error && it != fs::directory_iterator();
       it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (!isSandboxName(name) || !isSandbox(*it, sandboxes)) continue;
    std::optional<CreationMarkData> data = readMark(it->path() / markName);
    // A mark of another host's process (a home shared between machines) cannot be checked here.
    if (!data || data->host != host) continue;
    if (data->PID > 0 && context.processes.stillRuns({data->PID, data->started, false})) continue;
    found.push_back({name, data->madeFolder == 1});
  }
  return found;
}

}  // namespace

void markCreation(context::Context& context, const std::string& name, bool madeFolder) {
  platform::ProcessIdentity self = context.processes.self();
  const CreationMarkData data{self.pid, self.started, platform::hostName(), madeFolder ? 1 : 0};
  const auto values = files::tomlValues(data);
  if (!files::unwritableTomlValue(values).empty()) return;
  const std::string text = files::encodeTomlRecord(values);
  // A new file, not synced: a mark cut short or lost reads as none, and the
  // sandbox is then only what it was without marks.
  const fs::path path = markPath(context, name);
  ::unlink(path.c_str());
  platform::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (!fd) return;
  std::string_view rest = text;
  while (!rest.empty()) {
    ssize_t count = ::write(fd.get(), rest.data(), rest.size());
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return;
    rest.remove_prefix(static_cast<std::size_t>(count));
  }
}

void clearCreationMark(context::Context& context, const std::string& name) {
  ::unlink(markPath(context, name).c_str());
}

std::vector<std::string> reclaimAbandonedCreates(context::Context& context) {
  const fs::path sandboxes = getSandboxesDir(context);
  if (abandonedCreates(context, sandboxes).empty()) return {};  // as good as always: no lock taken
  // Two creates taking back one sandbox at once: the second, once the first is
  // done, finds the sandbox gone or made again (by a create that runs, or one
  // not yet marked) and leaves it.
  const fs::path lockPath = sandboxes / ".kovane-reclaim.lock";
  platform::UniqueFd lock(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (!lock) return {};
  int locked = 0;
  do {
    locked = ::flock(lock.get(), LOCK_EX);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) return {};

  std::vector<std::string> reclaimed;
  for (const Abandoned& abandoned : abandonedCreates(context, sandboxes)) {
    const fs::path folder = sandboxes / abandoned.name;
    const fs::path mark = folder / markName;
    if (entryExists(folder / "home")) {
      ::unlink(mark.c_str());  // killed after its home was in place: the sandbox is complete
      continue;
    }
    std::string failure;
    if (abandoned.madeFolder) {
      failure = files::removeTree(folder);
    } else {
      // A folder that was there before the create keeps all but the data file (and the mark);
      // a partial home copy in it goes at the next create of the name.
      const fs::path dataFile = sandboxDataPath(context, abandoned.name);
      if (::unlink(dataFile.c_str()) != 0 && errno != ENOENT)
        failure = platform::osError("remove", dataFile, errno);
      ::unlink(mark.c_str());
    }
    if (!failure.empty()) {
      terminal::Warn(
          context.terminal, failure,
          fmt::format("Could not remove the sandbox '{}' a create left unfinished: ", abandoned.name));
      continue;
    }
    context.err(
        fmt::format("Removed the sandbox '{}' that a create which did not finish left\n", abandoned.name));
    reclaimed.push_back(abandoned.name);
  }
  return reclaimed;
}

}  // namespace kovane::store
