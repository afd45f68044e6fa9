#include "kovane/store/distro.hpp"
#include "kovane/terminal/debug_trace.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <future>
#include <optional>

#include <fmt/format.h>

#include "kovane/archive/staged_unpacking.hpp"
#include "kovane/archive/unzip.hpp"
#include "kovane/context/context.hpp"
#include "kovane/files/remove_tree.hpp"
#include "kovane/files/temporary_folder.hpp"
#include "kovane/platform/os.hpp"
#include "kovane/platform/os_error.hpp"
#include "kovane/platform/process_exit.hpp"
#include "kovane/platform/unique_fd.hpp"
#include "kovane/prompt/prompts.hpp"
#include "kovane/store/distro_cache.hpp"
#include "kovane/store/distro_download.hpp"
#include "kovane/store/distro_name.hpp"
#include "kovane/store/distros_lock.hpp"
#include "kovane/store/semantic_version.hpp"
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

// An archive unpacked into a temporary folder beside the distributions, its
// top folder not yet in place.
struct ExtractedDistro {
  files::TemporaryFolder unpacking;
  fs::path top;  // the folder named after the archive, inside `unpacking`
};

// Uses no seam, so that it can run beside the command's own work.
ExtractedDistro extractDistro(const fs::path& distros, const fs::path& archive,
                              archive::StagedUnpacking* staged) {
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
  fs::path unpacked = unpacking->path() / top;
  struct stat status {};
  if (::lstat(unpacked.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
    terminal::Fatal(fmt::format("the archive's top entry '{}' is no folder", top), installFailure);
  }
  return {std::move(*unpacking), std::move(unpacked)};
}

// extractDistro for an archive that is already whole, through the staging of a
// download: its deflated entries are inflated whole with libdeflate and checked
// against the directory all the same, for some 25 % less CPU than the plain
// extraction's zlib stream takes for a 254 MB distribution.
ExtractedDistro extractWhole(const fs::path& distros, const fs::path& archive) {
  std::string stagingError;
  std::optional<files::TemporaryFolder> staging =
      files::TemporaryFolder::create(distros, unpackingPrefix, stagingError);
  struct stat status {};
  std::optional<archive::StagedUnpacking> staged;
  if (staging && ::stat(archive.c_str(), &status) == 0) {
    staged.emplace(archive, staging->path());
    staged->grew(static_cast<std::uint64_t>(status.st_size));
    staged->complete();
  }
  return extractDistro(distros, archive, staged ? &*staged : nullptr);
}

fs::path installExtracted(const fs::path& distros, const ExtractedDistro& extracted) {
  const fs::path folder = distros / extracted.top.filename();
  if (::rename(extracted.top.c_str(), folder.c_str()) != 0) {
    terminal::Fatal(platform::osError("rename", folder, errno), installFailure);
  }
  return folder;
}

}  // namespace

namespace {

// Downloads the archive into the distributions folder, unpacks it and deletes it: no cache.
EnsuredDistro downloadAndUnpack(context::Context& context, const std::string& version) {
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

// Why the kept archive may not be used, given its SHA-256 (`sha256`) and the
// checksum the repository publishes, if any; none when both match.
std::optional<std::string> cachedArchiveFault(const fs::path& path, const CachedArchive& cached,
                                              const util::Result<std::string>& sha256,
                                              const std::optional<ExpectedDigest>& published) {
  if (!sha256) return sha256.error();
  if (*sha256 != cached.Sha256)
    return fmt::format("its SHA-256 digest is {}, the cache recorded {}", *sha256, cached.Sha256);
  if (!published) return std::nullopt;
  std::string actual = *sha256;
  if (published->algorithm != files::DigestAlgorithm::Sha256) {
    auto other = fileDigest(path, published->algorithm);
    if (!other) return other.error();
    actual = *other;
  }
  if (actual != published->hex) {
    return fmt::format("its {} digest is {}, the repository gives {}",
                       files::digestName(published->algorithm), actual, published->hex);
  }
  return std::nullopt;
}

// Puts the cache's archive in place as a distribution, then keeps the cache to its size.
EnsuredDistro unpackCached(context::Context& context, const DistroCache& cache, const std::string& longName,
                           archive::StagedUnpacking* staged, bool downloaded) {
  fs::path folder = unzipDistro(context, cache.archivePath(longName), staged);
  cache.markUsed(longName);
  cache.evict(cacheLimit(context));
  return {folder, downloaded};
}

// The kept archive is read twice at once: for its digest on one thread and
// unpacked into a temporary folder on the others, while the repository's
// checksum is fetched. Only an archive that verifies is installed; one that
// does not is deleted, whatever its extraction gave, and none is returned.
std::optional<EnsuredDistro> installCached(context::Context& context, const DistroCache& cache,
                                           const CachedArchive& cached, const std::string& longName,
                                           const std::string& version) {
  const fs::path path = cache.archivePath(longName);
  const fs::path distros = getDistrosDir(context);
  auto sha256 =
      std::async(std::launch::async, [path] { return fileDigest(path, files::DigestAlgorithm::Sha256); });
  auto extraction = std::async(std::launch::async, [distros, path] { return extractWhole(distros, path); });
  std::optional<ExpectedDigest> published;
  if (!offlineMode(context.environment)) {
    auto fetched = fetchDistroChecksum(context, platform::GetCurrentOs(), version);
    if (fetched) published = *fetched;
  }
  if (auto fault = cachedArchiveFault(path, cached, sha256.get(), published)) {
    try {
      (void)extraction.get();
    } catch (const platform::ProcessExit&) {
      // A damaged archive may well fail to unpack: the failed verification is what is said.
    }
    context.err(fmt::format("The cached archive of distro '{}' failed verification ({}): it is deleted\n",
                            version, *fault));
    cache.forget(longName);
    return std::nullopt;
  }
  terminal::progressLine(context.terminal, context.environment,
                         fmt::format("Using the cached archive {}\n", path.string()));
  terminal::progressLine(context.terminal, context.environment, "Unzipping distro...");
  context.terminal.flush();  // shown while the extraction finishes
  fs::path folder = installExtracted(distros, extraction.get());
  terminal::progressLine(context.terminal, context.environment, "Done\n");
  cache.markUsed(longName);
  cache.evict(cacheLimit(context));
  return EnsuredDistro{folder, false};
}

// Copies `file` to `to`, in the kernel (a shared extent where the file system has them).
void copyArchive(const fs::path& file, const fs::path& to) {
  std::error_code error;
  fs::copy_file(file, to, fs::copy_options::overwrite_existing, error);
  if (error) terminal::Fatal(platform::osError("copy", file, error.value()), installFailure);
}

EnsuredDistro installFromFile(context::Context& context, const std::optional<DistroCache>& cache,
                              const std::string& longName, const fs::path& file) {
  terminal::progressLine(context.terminal, context.environment,
                         fmt::format("Installing distro from {}\n", file.string()));
  if (!cache) return {unzipDistro(context, file), false};
  // The copy in the cache is what is unpacked and recorded: the file may change meanwhile.
  const fs::path part = cache->partialPath(longName);
  cache->forgetPartial(longName);
  copyArchive(file, part);
  const fs::path archive = cache->archivePath(longName);
  cache->forget(longName);
  if (::rename(part.c_str(), archive.c_str()) != 0) {
    int error = errno;
    cache->forgetPartial(longName);
    terminal::Fatal(platform::osError("rename", archive, error), installFailure);
  }
  // The digest for the cache's record, computed while the archive is unpacked;
  // without its record the archive is no archive of the cache.
  auto sha256 = std::async(std::launch::async,
                           [archive] { return fileDigest(archive, files::DigestAlgorithm::Sha256); });
  fs::path folder;
  try {
    folder = unzipDistro(context, archive);
  } catch (const platform::ProcessExit&) {
    // An archive that cannot be installed is no archive to keep.
    sha256.wait();
    cache->forget(longName);
    throw;
  }
  auto digest = sha256.get();
  if (!digest) {
    terminal::Warn(context.terminal, digest.error(), "Could not keep the distro's archive in the cache: ");
    cache->forget(longName);
    return {folder, false};
  }
  cache->keep(context, longName, {*digest, "file://" + fs::absolute(file).string()});
  cache->markUsed(longName);
  cache->evict(cacheLimit(context));
  return {folder, false};
}

}  // namespace

EnsuredDistro EnsureDistroExists(context::Context& context, const std::string& distro,
                                 const std::filesystem::path& archiveFile) {
  const std::string version = parseDistroVersion(distro, true);
  DistrosLock lock(context);
  for (const std::string& name : listDistros(context)) {
    if (parseDistroVersion(name, false) == version) {
      terminal::traceDecision(
          context.terminal, context.environment,
          fmt::format("distribution '{}': folder {}", distro, (getDistrosDir(context) / name).string()));
      return {getDistrosDir(context) / name, false};
    }
  }
  const std::string os = platform::GetCurrentOs();
  const std::string longName = formatDistroVersion(version, os, false);
  std::optional<DistroCache> cache = DistroCache::open(context);
  if (!archiveFile.empty()) return installFromFile(context, cache, longName, archiveFile);
  if (!cache) {
    if (offlineMode(context.environment))
      refuseOffline(fmt::format("Could not install distro '{}': the cache is off", version));
    return downloadAndUnpack(context, version);
  }

  if (auto cached = cache->find(longName)) {
    if (auto ensured = installCached(context, *cache, *cached, longName, version)) return std::move(*ensured);
  }
  if (offlineMode(context.environment))
    refuseOffline(fmt::format("Could not install distro '{}': the cache holds no archive of it", version));

  const fs::path part = cache->partialPath(longName);
  std::string stagingError;
  std::optional<files::TemporaryFolder> staging =
      files::TemporaryFolder::create(getDistrosDir(context), unpackingPrefix, stagingError);
  std::optional<archive::StagedUnpacking> staged;
  if (staging) staged.emplace(part, staging->path());
  DownloadedDistro downloaded =
      downloadDistroTo(context, os, version, {part, &*cache, longName}, [&](std::uint64_t size) {
        if (staged) staged->grew(size);
      });
  // Staging has the archive open: its name may change now.
  if (staged) staged->complete();
  const fs::path archive = cache->archivePath(longName);
  if (::rename(part.c_str(), archive.c_str()) != 0) {
    int error = errno;
    cache->forgetPartial(longName);
    terminal::Fatal(platform::osError("rename", archive, error), installFailure);
  }
  cache->forgetPartialRecord(longName);
  cache->keep(context, longName, {downloaded.sha256, downloaded.url});
  try {
    return unpackCached(context, *cache, longName, staged ? &*staged : nullptr, true);
  } catch (const platform::ProcessExit&) {
    cache->forget(longName);
    throw;
  }
}

fs::path unzipDistro(context::Context& context, const fs::path& archive, archive::StagedUnpacking* staged) {
  terminal::progressLine(context.terminal, context.environment, "Unzipping distro...");
  context.terminal.flush();  // shown while the extraction runs
  const fs::path distros = getDistrosDir(context);
  fs::path folder = installExtracted(
      distros, staged ? extractDistro(distros, archive, staged) : extractWhole(distros, archive));
  terminal::progressLine(context.terminal, context.environment, "Done\n");
  return folder;
}

std::string distroFileVersion(const fs::path& file, const std::string& requested) {
  const std::string os = platform::GetCurrentOs();
  const std::string name = file.filename().string();
  const std::string version =
      name.ends_with(".zip") ? parseDistroVersion(name.substr(0, name.size() - 4), false) : std::string{};
  const std::string canonical =
      version.empty() ? std::string{} : formatDistroVersion(version, os, false) + ".zip";
  if (version.empty() || canonical != name) {
    terminal::Fatal(fmt::format("the file's name '{}' is no distribution's name ({})", name,
                                formatDistroVersion("<version>", os, false) + ".zip"),
                    installFailure);
  }
  if (!requested.empty()) {
    auto wanted = parseSemanticVersion(requested);
    auto brought = parseSemanticVersion(version);
    if (!wanted || !brought || comparePrecedence(*wanted, *brought) != 0) {
      terminal::Fatal(fmt::format("the file '{}' brings version {}, not {}", name, version, requested),
                      installFailure);
    }
  }
  std::error_code error;
  if (!fs::is_regular_file(file, error))
    terminal::Fatal(fmt::format("'{}' is no file", file.string()), installFailure);
  return version;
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

fs::path getDistroFolder(context::Context& context, const std::string& distro) {
  return distroFolder(context, distro);
}

fs::path GetDistroJdkPath(context::Context& context, const std::string& distro) {
  return distroFolder(context, distro) / "jdk";
}

}  // namespace kovane::store
