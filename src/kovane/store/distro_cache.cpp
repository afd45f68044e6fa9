/*
 * Keeps distribution archives on disk within a byte limit, using small text records beside the
 * files instead of an index. DistroCache::open finds the root through cacheFolder and takes an
 * exclusive flock that the returned object holds, so its other members run under that lock. A
 * record is what makes a file usable: find and partial report nothing when the record or its key
 * field is missing, and neither hashes the file; fileDigest is a separate step. The record's
 * modification time doubles as the last use, set by markUsed and read by evict. The saved version
 * list lives outside the lock.
 */
#include "kovane/store/distro_cache.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fstream>
#include <sstream>
#include <system_error>

#include <fmt/format.h>

#include "kovane/context/context.hpp"
#include "kovane/files/replacement_file.hpp"
#include "kovane/platform/environment.hpp"
#include "kovane/platform/os_error.hpp"
#include "kovane/platform/process_exit.hpp"
#include "kovane/terminal/console.hpp"

namespace kovane::store {
namespace {

namespace fs = std::filesystem;

constexpr const char* lockFailure = "Could not lock the distribution cache: ";
constexpr std::string_view recordSuffix = ".record";
constexpr std::string_view partialSuffix = ".part";

// A signal that arrives during the wait makes flock fail with EINTR, which is not a refusal, so
// the call is repeated. Other failures are returned with errno untouched for the caller to
// inspect.
int lockInterruptibly(int fd, int operation) {
  int result = 0;
  do {
    result = ::flock(fd, operation);
  } while (result != 0 && errno == EINTR);
  return result;
}

// A record's "<key> <value>" lines; a file that is not there or unreadable holds none.
std::vector<std::pair<std::string, std::string>> readRecord(const fs::path& path) {
  std::vector<std::pair<std::string, std::string>> fields;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::size_t space = line.find(' ');
    if (space != std::string::npos) fields.emplace_back(line.substr(0, space), line.substr(space + 1));
  }
  return fields;
}

// The first field of that name wins. A missing field and an empty one both give the empty text,
// and find and partial treat both as absent.
std::string fieldOf(const std::vector<std::pair<std::string, std::string>>& fields, std::string_view key) {
  for (const auto& [name, value] : fields) {
    if (name == key) return value;
  }
  return {};
}

// A value goes on one line: a line break would make a field of its own.
bool oneLine(std::string_view value) { return value.find_first_of("\r\n") == std::string_view::npos; }

// Commit is reached only after a write without error; the first error text that is not empty
// becomes the failure.
util::Result<void> writeRecord(const fs::path& path, const std::string& text) {
  std::string error;
  auto file = files::ReplacementFile::create(path, 0644, error);
  if (!file) return util::Failure{error};
  if (error = file->write(text); !error.empty()) return util::Failure{error};
  if (error = file->commit(); !error.empty()) return util::Failure{error};
  return {};
}

// The result is ignored, so removing a file that is already gone is no error. A symbolic link is
// itself removed, not its target.
void removeFile(const fs::path& path) { ::unlink(path.c_str()); }

}  // namespace

std::optional<fs::path> cacheFolder(context::Context& context) {
  // Unset and set-but-empty must stay distinct here: the first falls through to the XDG rules, the
  // second turns the cache off.
  if (auto chosen = context.environment.get("KOVANE_CLI_CACHE_DIR")) {
    if (chosen->empty()) return std::nullopt;
    return fs::path(*chosen);
  }
  std::string xdg = context.environment.value("XDG_CACHE_HOME");
  // A relative value is to be ignored, as the base-directory rules say.
  if (!xdg.empty() && fs::path(xdg).is_absolute()) return fs::path(xdg) / "kovane";
  return context.paths.home() / ".cache" / "kovane";
}

std::uint64_t cacheLimit(context::Context& context) {
  std::string text = context.environment.value("KOVANE_CLI_CACHE_MAX");
  if (text.empty()) return defaultCacheLimit;
  std::uint64_t bytes = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), bytes);
  // Parsing must consume the whole text: "12MB" stops at the M and is refused, as are a sign, a
  // leading space and a number beyond 64 bits. "0" is valid and makes evict delete until no bytes
  // are left.
  if (error != std::errc{} || end != text.data() + text.size()) {
    terminal::Fatal(fmt::format("'{}' is not a whole number of bytes", text),
                    "Invalid KOVANE_CLI_CACHE_MAX:");
  }
  return bytes;
}

void saveVersionList(context::Context& context, std::string_view os,
                     const std::vector<std::string>& versions) {
  std::optional<fs::path> root = cacheFolder(context);
  if (!root) return;
  std::error_code error;
  fs::create_directories(*root, error);
  std::string text;
  for (const std::string& version : versions) {
    // A version holding a line break would be read back as two versions, so it is left out.
    if (oneLine(version)) text += version + "\n";
  }
  // Only for offline use later: a failure here costs nothing now.
  (void)writeRecord(*root / ("versions-" + std::string(os)), text);
}

// The file's modification time serves as the time of the answer. An empty file gives a list
// without versions, which differs from no list at all.
std::optional<SavedVersionList> savedVersionList(context::Context& context, std::string_view os) {
  std::optional<fs::path> root = cacheFolder(context);
  if (!root) return std::nullopt;
  const fs::path path = *root / ("versions-" + std::string(os));
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  SavedVersionList list;
  list.saved =
      std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
          std::chrono::seconds(status.st_mtim.tv_sec) + std::chrono::nanoseconds(status.st_mtim.tv_nsec)));
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty()) list.versions.push_back(line);
  }
  return list;
}

// The default limit is written out in the text below, so it must change together with
// defaultCacheLimit (2 << 30 = 2147483648). Only the folder setting marks empty as a value, since
// an empty limit just means the default.
std::vector<command::Setting> cacheSettings() {
  return {
      {.name = "KOVANE_CLI_CACHE_DIR",
       .usage = "The folder where downloaded distribution archives are kept, each with its SHA-256 and "
                "source, so that a distribution deleted by `sandbox delete` is installed again without a "
                "download (after checking the archive against its digest and the repository's checksum) "
                "and a download cut short goes on where it stopped. Set and empty: no cache, every "
                "distribution is downloaded and its archive deleted once unpacked.",
       .whenUnset = "`$XDG_CACHE_HOME/kovane`, else `~/.cache/kovane`",
       .emptyIsAValue = true},
      {.name = "KOVANE_CLI_CACHE_MAX",
       .usage = "The most bytes the cache keeps; the least recently used archives are deleted first. Any "
                "other value than a whole number ends the command with status 1.",
       .whenUnset = "2147483648 (2 GiB)"},
      {.name = "KOVANE_CLI_OFFLINE",
       .usage =
           "Set and not empty: nothing is asked of the network. The version search is answered from "
           "the last answer kept in the cache, distributions come only from the cache or "
           "`--distro-file`, and any other request to a host other than this machine ends the command with "
           "status 1.",
       .whenUnset = "online"},
  };
}

// The file is hashed in pieces of 1 MiB, so its size does not matter to memory. A symbolic link as
// the last part of the path is refused by O_NOFOLLOW.
util::Result<std::string> fileDigest(const fs::path& path, files::DigestAlgorithm algorithm) {
  std::string error;
  std::unique_ptr<files::Digest> digest = files::Digest::create(algorithm, error);
  if (!digest) return util::Failure{error};
  platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd) return util::Failure{platform::osError("open", path, errno)};
  std::vector<char> buffer(1 << 20);
  for (;;) {
    ssize_t count = ::read(fd.get(), buffer.data(), buffer.size());
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return util::Failure{platform::osError("read", path, errno)};
    if (count == 0) break;
    digest->update(buffer.data(), static_cast<std::size_t>(count));
  }
  return digest->finish();
}

std::optional<DistroCache> DistroCache::open(context::Context& context) {
  std::optional<fs::path> root = cacheFolder(context);
  if (!root) return std::nullopt;
  const fs::path folder = *root / "distributions";
  std::error_code error;
  fs::create_directories(folder, error);
  // A cache that cannot be made (a read-only home, say) is only a cost: the distribution comes without it.
  constexpr const char* unusable = "Not using the distribution cache: ";
  if (error) {
    terminal::Warn(context.terminal, platform::osError("mkdir", folder, error.value()), unusable);
    return std::nullopt;
  }
  const fs::path lockPath = *root / "distributions.lock";
  // An flock belongs to the open file description, so a child program that inherited the
  // descriptor would keep the cache locked after this process let go; O_CLOEXEC prevents that.
  platform::UniqueFd lock(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (!lock) {
    terminal::Warn(context.terminal, platform::osError("open", lockPath, errno), unusable);
    return std::nullopt;
  }
  // The first try does not block, so the waiting message appears only when another process really
  // holds the lock. EWOULDBLOCK means just that; any other error is fatal.
  if (lockInterruptibly(lock.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK) terminal::Fatal(platform::osError("lock", lockPath, errno), lockFailure);
    context.err("Waiting for another kovane process to finish with the distribution cache...\n");
    if (lockInterruptibly(lock.get(), LOCK_EX) != 0)
      terminal::Fatal(platform::osError("lock", lockPath, errno), lockFailure);
  }
  // The descriptor moves into the object, and closing it there releases the lock.
  return DistroCache(folder, std::move(lock));
}

fs::path DistroCache::archivePath(std::string_view longName) const {
  return folder_ / (std::string(longName) + ".zip");
}

fs::path DistroCache::partialPath(std::string_view longName) const {
  return folder_ / (std::string(longName) + ".zip" + std::string(partialSuffix));
}

std::optional<CachedArchive> DistroCache::find(std::string_view longName) const {
  const fs::path archive = archivePath(longName);
  struct stat status {};
  // lstat does not follow links, so a symbolic link under the archive's name does not count as
  // kept.
  if (::lstat(archive.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  auto fields = readRecord(archive.string() + std::string(recordSuffix));
  CachedArchive found{fieldOf(fields, "sha256"), fieldOf(fields, "source")};
  if (found.Sha256.empty()) return std::nullopt;
  return found;
}

void DistroCache::keep(context::Context& context, std::string_view longName,
                       const CachedArchive& archive) const {
  const fs::path record = archivePath(longName).string() + std::string(recordSuffix);
  // A source with a line break is recorded as empty rather than losing the record: find needs only
  // the sha256 field.
  std::string source = oneLine(archive.Source) ? archive.Source : std::string{};
  auto written = writeRecord(record, fmt::format("sha256 {}\nsource {}\n", archive.Sha256, source));
  if (!written) terminal::Warn(context.terminal, written.error(), "Could not record the cached distro: ");
}

void DistroCache::forget(std::string_view longName) const {
  const fs::path archive = archivePath(longName);
  // The record goes first: a process killed between the two steps leaves an archive without a
  // record, which find ignores. The other order could leave an old digest to describe a later
  // archive of the same name.
  removeFile(archive.string() + std::string(recordSuffix));
  removeFile(archive);
}

// Null times mean now. Only the record is touched, because evict prefers its time to the
// archive's; without a record nothing happens.
void DistroCache::markUsed(std::string_view longName) const {
  const fs::path record = archivePath(longName).string() + std::string(recordSuffix);
  ::utimensat(AT_FDCWD, record.c_str(), nullptr, AT_SYMLINK_NOFOLLOW);
}

std::optional<PartialDownload> DistroCache::partial(std::string_view longName) const {
  const fs::path part = partialPath(longName);
  struct stat status {};
  if (::lstat(part.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  auto fields = readRecord(part.string() + std::string(recordSuffix));
  PartialDownload found{fieldOf(fields, "source"), fieldOf(fields, "validator")};
  // The validator is what lets a resumed request prove the file is unchanged, so a partial file
  // without one is reported as absent. An empty source is still returned.
  if (found.Validator.empty()) return std::nullopt;
  return found;
}

void DistroCache::keepPartial(std::string_view longName, const PartialDownload& partial) const {
  const fs::path record = partialPath(longName).string() + std::string(recordSuffix);
  if (!oneLine(partial.Source) || !oneLine(partial.Validator)) {
    // Any earlier record is deleted too, since it would otherwise go on describing the file with
    // old values.
    forgetPartialRecord(longName);
    return;
  }
  // Without its record a partial file is never resumed, only replaced.
  (void)writeRecord(record, fmt::format("source {}\nvalidator {}\n", partial.Source, partial.Validator));
}

void DistroCache::forgetPartial(std::string_view longName) const {
  forgetPartialRecord(longName);
  removeFile(partialPath(longName));
}

void DistroCache::forgetPartialRecord(std::string_view longName) const {
  removeFile(partialPath(longName).string() + std::string(recordSuffix));
}

// Works on a snapshot of the folder: list, sort, then delete from the front. A name can appear
// twice in the result when both its archive and its partial download go.
std::vector<std::string> DistroCache::evict(std::uint64_t limit) const {
  struct Kept {
    std::string longName;
    bool partial = false;
    std::uint64_t size = 0;
    timespec used{};
  };
  std::vector<Kept> kept;
  std::uint64_t total = 0;
  std::error_code error;
  for (fs::directory_iterator it(folder_, error); !error && it != fs::directory_iterator();
       it.increment(error)) {
    const std::string name = it->path().filename().string();
    Kept entry;
    if (name.ends_with(".zip")) {
      entry.longName = name.substr(0, name.size() - 4);
    } else if (name.ends_with(std::string(".zip") + std::string(partialSuffix))) {
      // For "a.zip.part", 10 characters less 4 and 5 leave "a". Records end in neither suffix, so
      // they are skipped and their bytes are not counted.
      entry.longName = name.substr(0, name.size() - 4 - partialSuffix.size());
      entry.partial = true;
    } else {
      continue;
    }
    struct stat status {};
    if (::lstat(it->path().c_str(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
    entry.size = static_cast<std::uint64_t>(status.st_size);
    entry.used = status.st_mtim;
    struct stat recordStatus {};
    const std::string record = it->path().string() + std::string(recordSuffix);
    // Without a record the file's own modification time stands in as its last use.
    if (::lstat(record.c_str(), &recordStatus) == 0) entry.used = recordStatus.st_mtim;
    total += entry.size;
    kept.push_back(std::move(entry));
  }
  std::sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) {
    // When just one of the two is partial, it sorts first whatever its age; otherwise the older
    // time does, with nanoseconds deciding within one second.
    if (a.partial != b.partial) return a.partial;
    if (a.used.tv_sec != b.used.tv_sec) return a.used.tv_sec < b.used.tv_sec;
    return a.used.tv_nsec < b.used.tv_nsec;
  });
  std::vector<std::string> evicted;
  for (const Kept& entry : kept) {
    // With a limit of 100, a partial of 30 and archives of 50 (older) and 60 (newer), the total of
    // 140 falls to 110, then to 60, and the newer archive stays. A total equal to the limit is
    // accepted, while a single archive larger than the limit is deleted even if just used.
    if (total <= limit) break;
    if (entry.partial) {
      forgetPartial(entry.longName);
    } else {
      forget(entry.longName);
    }
    total -= entry.size;
    evicted.push_back(entry.longName);
  }
  return evicted;
}

}  // namespace kovane::store
