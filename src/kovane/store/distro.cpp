#include "kovane/store/distro.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>

#include <fmt/format.h>

#include "kovane/archive/staged_unpacking.hpp"
#include "kovane/archive/unzip.hpp"
#include "kovane/context/context.hpp"
#include "kovane/files/remove_tree.hpp"
#include "kovane/files/temporary_folder.hpp"
#include "kovane/platform/os.hpp"
#include "kovane/platform/os_error.hpp"
#include "kovane/platform/unique_fd.hpp"
#include "kovane/prompt/prompts.hpp"
#include "kovane/store/distro_download.hpp"
#include "kovane/store/distro_name.hpp"
#include "kovane/store/distros_lock.hpp"
#include "kovane/store/store.hpp"
#include "kovane/terminal/console.hpp"
#include "kovane/terminal/output_mode.hpp"

namespace kovane::store {
namespace {

namespace fs = std::filesystem;

constexpr const char* installFailure = "Could not install distro: ";
// Not a long distribution name, so that a killed run's leftover is a stray entry.
constexpr const char* unpackingPrefix = ".unpacking-";

// The first step of an entry name: its top folder ("./" steps aside).
std::string topFolderOf(const std::string& name) {
  std::size_t start = 0;
  for (;;) {
    std::size_t end = name.find('/', start);
    std::string step = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!step.empty() && step != ".") return step;
    if (end == std::string::npos) return {};
    start = end + 1;
  }
}

// The downloaded archive is only a step on the way: an extraction that fails
// leaves no archive behind either.
struct DownloadedArchive {
  fs::path path;
  bool removed = false;
  ~DownloadedArchive() {
    if (!removed) ::unlink(path.c_str());
  }
};

fs::path distroFolder(context::Context& context, const std::string& distro) {
  return getDistrosDir(context) /
         formatDistroVersion(parseDistroVersion(distro, true), platform::GetCurrentOs(), false);
}

}  // namespace

EnsuredDistro EnsureDistroExists(context::Context& context, const std::string& distro) {
  const std::string version = parseDistroVersion(distro, true);
  DistrosLock lock(context);
  for (const std::string& name : listDistros(context)) {
    if (parseDistroVersion(name, false) == version) return {getDistrosDir(context) / name, false};
  }
  // The archive's entries are unpacked while it downloads, into a folder of
  // their own that, like the extraction's, is a stray entry if the run is killed.
  std::string stagingError;
  std::optional<files::TemporaryFolder> staging =
      files::TemporaryFolder::create(getDistrosDir(context), unpackingPrefix, stagingError);
  std::optional<archive::StagedUnpacking> staged;
  if (staging) staged.emplace(distroArchivePath(context, platform::GetCurrentOs(), version), staging->path());
  DownloadedArchive archive{
      downloadDistro(context, platform::GetCurrentOs(), version, [&](std::uint64_t size) {
        if (staged) staged->grew(size);
      })};
  if (staged) staged->complete();
  fs::path folder = unzipDistro(context, archive.path, staged ? &*staged : nullptr);
  // A file's pages are freed at its last close, not when its name goes: the
  // name goes now, and the last descriptor closes on a thread of its own.
  platform::UniqueFd lastReference(::open(archive.path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  archive.removed = true;
  if (::unlink(archive.path.c_str()) != 0 && errno != ENOENT) {
    terminal::Warn(context.terminal, platform::osError("remove", archive.path, errno),
                   "Could not delete distro zip file: ");
  }
  staged.reset();  // its own descriptor of the archive closes first
  EnsuredDistro ensured{folder, true};
  if (lastReference)
    ensured.archiveRelease = std::jthread([fd = std::move(lastReference)]() mutable { fd.reset(); });
  return ensured;
}

fs::path unzipDistro(context::Context& context, const fs::path& archive, archive::StagedUnpacking* staged) {
  terminal::progressLine(context.terminal, context.environment, "Unzipping distro...");
  context.terminal.flush();  // shown while the extraction runs
  const fs::path distros = archive.parent_path();
  std::string error;
  auto unpacking = files::TemporaryFolder::create(distros, unpackingPrefix, error);
  if (!unpacking) terminal::Fatal(error, installFailure);

  std::vector<std::string> names = archive::Unzip(archive, unpacking->path(), 0, staged);
  if (names.empty()) terminal::Fatal("the archive holds no entries", installFailure);
  // The folder every later command looks for (the Java runtime and the home
  // template included) is the archive's own long name, for this machine: a
  // folder of another flavour or version would be found by none of them.
  // Other top-level entries (a jar tool's META-INF/, say) are not installed.
  const std::string top = archive.stem().string();
  const bool holdsTop = std::any_of(names.begin(), names.end(),
                                    [&](const std::string& name) { return topFolderOf(name) == top; });
  if (!holdsTop) {
    const std::string version = parseDistroVersion(top, false);
    terminal::Fatal(
        fmt::format("the archive has no top folder '{}', the distribution of version {}", top, version),
        installFailure);
  }
  const fs::path unpacked = unpacking->path() / top;
  struct stat status {};
  if (::lstat(unpacked.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
    terminal::Fatal(fmt::format("the archive's top entry '{}' is no folder", top), installFailure);
  }
  const fs::path folder = distros / top;
  if (::rename(unpacked.c_str(), folder.c_str()) != 0) {
    terminal::Fatal(platform::osError("rename", folder, errno), installFailure);
  }
  terminal::progressLine(context.terminal, context.environment, "Done\n");
  return folder;
}

void deleteDistro(context::Context& context, const std::string& distro) {
  DistrosLock lock(context);
  std::string failure = files::removeTree(distroFolder(context, distro));
  terminal::Warn(context.terminal, failure, fmt::format("Could not delete distro '{}' folder: ", distro));
}

bool acceptToDeleteDistro(context::Context& context, const std::string& distro) {
  return prompt::PromptBool(
      context.prompter, fmt::format("Distro '{}' is not used any more. Do you want to delete it ?", distro),
      true);
}

fs::path GetDistroJdkPath(context::Context& context, const std::string& distro) {
  return distroFolder(context, distro) / "jdk";
}

}  // namespace kovane::store
