#include "kovane/archive/unzip.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fstream>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <span>
#include <system_error>
#include <thread>
#include <tuple>
#include <unordered_map>

#include <fmt/format.h>

#include "kovane/archive/zip_archive.hpp"
#include "kovane/files/folder_walker.hpp"
#include "kovane/platform/available_cores.hpp"
#include "kovane/platform/os_error.hpp"
#include "kovane/terminal/console.hpp"

namespace kovane::archive {
namespace {

constexpr std::size_t noEntry = std::numeric_limits<std::size_t>::max();
constexpr std::size_t copyBufferSize = 128 * 1024;
constexpr std::size_t longestLinkTarget = 4096;
// Each worker holds its own copy of the archive's directory (libzip keeps some
// 350 bytes an entry), a copy buffer and the inflater's state. Their number is
// held down so that together they stay within this budget.
constexpr std::size_t workerMemoryBudget = 12 * 1024 * 1024;
constexpr std::size_t directoryBytesPerEntry = 360;
constexpr std::size_t workerFixedBytes = copyBufferSize + 64 * 1024;

enum class EntryKind { Folder, File, Link };

struct EntryMode {
  EntryKind kind = EntryKind::File;
  mode_t permissions = 0666;
};

// A failure as the entry at `index` meets it; the lowest index is reported.
struct Failure {
  std::size_t index = noEntry;
  std::string message;
  std::string err;
};

// A regular file, laid out empty, whose data a worker then writes.
struct FileJob {
  std::size_t index = 0;
  std::vector<std::string> components;  // its path below the destination
  mode_t mode = 0;
  std::uint64_t compressedSize = 0;
  // What the data must decode to, when libzip tells it all: a staged copy is
  // taken only for data that matches it.
  std::optional<EntryRecord> expected;
  // The size the directory declares: no more is ever written.
  std::optional<std::uint64_t> declaredSize;
  // False when a later entry takes the same path: the data is still read, so a
  // corrupt entry fails as it would, but not written.
  bool keep = true;
};

Failure refusal(std::size_t index, std::string_view name, std::string reason) {
  return {index, fmt::format("Refusing archive entry '{}': ", name), std::move(reason)};
}

// The steps of a "/"-separated path, without empty and "." steps.
std::vector<std::string_view> stepsOf(std::string_view path) {
  std::vector<std::string_view> steps;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = std::min(path.find('/', start), path.size());
    std::string_view step = path.substr(start, end - start);
    if (!step.empty() && step != ".") steps.push_back(step);
    start = end + 1;
  }
  return steps;
}

// The name's path below the destination, normalised; nullopt when it is
// absolute or its ".." steps climb above the destination.
std::optional<std::vector<std::string>> componentsOf(std::string_view name) {
  if (name.starts_with('/')) return std::nullopt;
  std::vector<std::string> components;
  for (std::string_view step : stepsOf(name)) {
    if (step != "..") {
      components.emplace_back(step);
    } else if (components.empty()) {
      return std::nullopt;
    } else {
      components.pop_back();
    }
  }
  return components;
}

// Whether a link at `link` (below the destination) to `target` lands inside the
// destination. Its ".." steps must all come first: after a named step the link
// could pass through another link, and where ".." leads would depend on it.
bool linkStaysInside(std::span<const std::string> link, std::string_view target) {
  if (target.empty() || target.starts_with('/')) return false;
  std::size_t depth = link.size() - 1;
  bool descended = false;
  for (std::string_view step : stepsOf(target)) {
    if (step != "..") {
      descended = true;
    } else if (descended || depth == 0) {
      return false;
    } else {
      --depth;
    }
  }
  return true;
}

EntryMode entryMode(std::string_view name, zip_uint8_t system, zip_uint32_t attributes) {
  const bool unix = system == ZIP_OPSYS_UNIX || system == ZIP_OPSYS_OS_X;
  if (name.ends_with('/')) {
    auto mode = static_cast<mode_t>(attributes >> 16) & 0777;
    return {EntryKind::Folder, unix && mode != 0 ? mode : mode_t{0777}};
  }
  switch (system) {
    case ZIP_OPSYS_UNIX:
    case ZIP_OPSYS_OS_X: {
      auto mode = static_cast<mode_t>(attributes >> 16);
      if (S_ISLNK(mode)) return {EntryKind::Link, 0};
      if (S_ISDIR(mode)) return {EntryKind::Folder, (mode & 0777) != 0 ? mode & 0777 : mode_t{0777}};
      // Set-user-ID, set-group-ID and sticky bits are never applied.
      if ((mode & 0777) != 0) return {EntryKind::File, mode & 0777};
      break;
    }
    case ZIP_OPSYS_DOS:
    case ZIP_OPSYS_WINDOWS_NTFS:
    case ZIP_OPSYS_MVS:  // what some Windows tools record for NTFS
    case ZIP_OPSYS_VFAT:
      if ((attributes & 0x10) != 0) return {EntryKind::Folder, 0777};
      return {EntryKind::File, (attributes & 0x01) != 0 ? mode_t{0444} : mode_t{0666}};
    default:
      break;
  }
  return {};  // nothing interpretable: read and write for all, less the mask
}

// Read from /proc where possible: umask() itself changes the mask for a moment,
// for every thread of the process.
mode_t fileCreationMask() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("Umask:")) return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
  }
  mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

class Extraction {
 public:
  Extraction(const ZipLibrary& zip, std::filesystem::path archive, std::filesystem::path destination,
             StagedUnpacking* staged, const UnzipExtras& extras)
      : zip_(zip),
        staged_(staged),
        extras_(extras),
        archivePath_(std::move(archive)),
        destination_(std::move(destination)),
        main_(zip, archivePath_),
        mask_(fileCreationMask()) {}

  const ZipArchive& mainArchive() const { return main_; }

  // The sizes the directory declares for the entries, added up.
  std::uint64_t declaredBytes() const {
    const zip_int64_t count = zip_.getNumEntries(main_.get(), 0);
    std::uint64_t total = 0;
    for (zip_int64_t index = 0; index < count; ++index) {
      zip_stat_t stat{};
      if (zip_.statIndex(main_.get(), static_cast<zip_uint64_t>(index), 0, &stat) != 0 ||
          (stat.valid & ZIP_STAT_SIZE) == 0)
        continue;
      total = stat.size > std::numeric_limits<std::uint64_t>::max() - total
                  ? std::numeric_limits<std::uint64_t>::max()
                  : total + stat.size;
    }
    return total;
  }

  // Lays out every entry in the archive's order: folders, links and empty
  // files. Stops at the first failure.
  std::optional<Failure> layOut(std::vector<std::string>& names) {
    zip_int64_t count = zip_.getNumEntries(main_.get(), 0);
    names.reserve(static_cast<std::size_t>(std::max<zip_int64_t>(count, 0)));
    for (std::size_t index = 0; index < static_cast<std::size_t>(std::max<zip_int64_t>(count, 0)); ++index) {
      const char* name = zip_.getName(main_.get(), index, ZIP_FL_ENC_RAW);
      if (name == nullptr) return Failure{index, "Could not read file ''", zip_.strerror(main_.get())};
      names.emplace_back(name);
      if (auto failure = layOut(index, names.back())) return failure;
    }
    return std::nullopt;
  }

  // Writes the files' data, `threads` at a time; the failure of the lowest
  // entry below `stopAt` wins.
  std::optional<Failure> writeFiles(unsigned threads, std::size_t stopAt,
                                    const std::vector<std::string>& names) {
    if (jobs_.empty()) return std::nullopt;
    names_ = &names;
    std::size_t perWorker = names.size() * directoryBytesPerEntry + workerFixedBytes;
    threads = static_cast<unsigned>(std::min<std::size_t>(
        {threads, jobs_.size(), std::max<std::size_t>(1, workerMemoryBudget / perWorker)}));
    // Largest first, so that no big file starts last and holds up the end.
    order_.resize(jobs_.size());
    for (std::size_t i = 0; i < order_.size(); ++i) order_[i] = i;
    std::stable_sort(order_.begin(), order_.end(), [&](std::size_t a, std::size_t b) {
      return jobs_[a].compressedSize > jobs_[b].compressedSize;
    });
    firstFailure_ = stopAt;
    {
      std::vector<std::jthread> workers;
      for (unsigned i = 1; i < threads; ++i) {
        // Each worker beyond the first opens its own handle when it first has
        // an entry to read from the archive: with every entry staged, none
        // does. One that cannot be opened leaves such entries to this thread.
        workers.emplace_back([this] {
          std::optional<ZipArchive> handle;
          work([&]() -> const ZipArchive* {
            if (!handle) handle.emplace(zip_, archivePath_);
            return handle->isOpen() ? &*handle : nullptr;
          });
        });
      }
      work([this]() -> const ZipArchive* { return &main_; });
    }
    files::FolderWalker walker(destinationFd_.get());
    std::vector<char> buffer(copyBufferSize);
    for (std::size_t left : leftToMain_) {
      const FileJob& job = jobs_[left];
      if (job.index > firstFailure_.load()) continue;
      if (auto failure = writeFile(main_, walker, job, buffer)) record(std::move(*failure));
    }
    return failure_.index == noEntry ? std::nullopt : std::optional<Failure>(failure_);
  }

  // Gives the folders that folder entries made their modes, the deepest
  // first, once nothing more is written into them.
  std::optional<Failure> applyFolderModes(const std::vector<std::string>& names) {
    std::stable_sort(folderModes_.begin(), folderModes_.end(), [](const auto& a, const auto& b) {
      return std::get<1>(a).size() > std::get<1>(b).size();
    });
    for (const auto& [index, components, mode] : folderModes_) {
      files::WalkError walkError;
      int folder = walker_->open(components, false, walkError);
      std::filesystem::path target = destination_ / files::joinComponents(components);
      if (folder < 0) {
        if (walkError.kind == files::WalkError::Kind::Link) {
          return refusal(index, names.at(index), fmt::format("'{}' is a symbolic link", walkError.path));
        }
        return Failure{index, fmt::format("Could not create folder '{}': ", target.string()),
                       platform::osError("open", destination_ / walkError.path, walkError.error)};
      }
      if (::fchmod(folder, mode) != 0) {
        return Failure{index, fmt::format("Could not create folder '{}': ", target.string()),
                       platform::osError("chmod", target, errno)};
      }
    }
    return std::nullopt;
  }

 private:
  std::optional<Failure> layOut(std::size_t index, const std::string& name) {
    auto components = componentsOf(name);
    if (!components) return refusal(index, name, "it would be written outside the destination folder");
    zip_uint8_t system = ZIP_OPSYS_DEFAULT;
    zip_uint32_t attributes = 0;
    zip_.getExternalAttributes(main_.get(), index, 0, &system, &attributes);
    EntryMode mode = entryMode(name, system, attributes);
    if (components->empty() && mode.kind != EntryKind::Folder) {
      return refusal(index, name, "it names the destination folder itself");
    }
    std::filesystem::path target = destination_ / files::joinComponents(*components);
    if (auto failure = openDestination(index, target)) return failure;

    // The folder that holds the entry; a folder entry's own folder is not made.
    std::span<const std::string> parent(components->data(), components->empty() ? 0 : components->size() - 1);
    files::WalkError walkError;
    int folder = walker_->open(parent, true, walkError);
    if (folder < 0) {
      if (walkError.kind == files::WalkError::Kind::Link) {
        return refusal(index, name, fmt::format("'{}' is a symbolic link", walkError.path));
      }
      return Failure{index, fmt::format("Could not create folder '{}': ", target.string()),
                     platform::osError("mkdir", destination_ / walkError.path, walkError.error)};
    }
    ZipEntryReader reader(main_, index);
    if (!reader.isOpen())
      return Failure{index, fmt::format("Could not read file '{}'", name), reader.error()};
    if (mode.kind == EntryKind::Folder) {
      if (!extras_.createFolders || components->empty()) return std::nullopt;
      if (walker_->open(*components, true, walkError) < 0) {
        if (walkError.kind == files::WalkError::Kind::Link) {
          return refusal(index, name, fmt::format("'{}' is a symbolic link", walkError.path));
        }
        return Failure{index, fmt::format("Could not create folder '{}': ", target.string()),
                       platform::osError("mkdir", destination_ / walkError.path, walkError.error)};
      }
      folderModes_.emplace_back(index, std::move(*components), mode.permissions & ~mask_);
      return std::nullopt;
    }

    if (mode.kind == EntryKind::Link) return makeLink(index, name, *components, folder, reader);
    if (auto failure = createEmptyFile(index, name, *components, folder)) return failure;
    zip_stat_t stat{};
    zip_.statIndex(main_.get(), index, 0, &stat);
    occupy(files::joinComponents(*components), jobs_.size());
    FileJob job{index,
                std::move(*components),
                mode.permissions & ~mask_,
                (stat.valid & ZIP_STAT_COMP_SIZE) != 0 ? stat.comp_size : 0,
                std::nullopt,
                std::nullopt};
    constexpr zip_uint64_t described =
        ZIP_STAT_CRC | ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD;
    if ((stat.valid & described) == described) {
      job.expected = EntryRecord{0, stat.crc, stat.comp_size, stat.size, stat.comp_method, 0, name};
    }
    if ((stat.valid & ZIP_STAT_SIZE) != 0) job.declaredSize = stat.size;
    jobs_.push_back(std::move(job));
    return std::nullopt;
  }

  // The destination itself is made (with any missing parents, following links
  // on the way: it is the caller's path) when the first entry needs it.
  std::optional<Failure> openDestination(std::size_t index, const std::filesystem::path& target) {
    if (destinationFd_) return std::nullopt;
    std::error_code error;
    std::filesystem::create_directories(destination_, error);
    int fd = error ? -1 : ::open(destination_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
      std::string reason = error ? fmt::format("mkdir {}: {}", destination_.string(), error.message())
                                 : platform::osError("open", destination_, errno);
      return Failure{index, fmt::format("Could not create folder '{}': ", target.string()), reason};
    }
    destinationFd_.reset(fd);
    walker_.emplace(fd);
    return std::nullopt;
  }

  // Creates the file or empties the one there. A hard link found there is
  // replaced rather than emptied, so that no other name's content changes.
  std::optional<Failure> createEmptyFile(std::size_t index, const std::string& name,
                                         const std::vector<std::string>& components, int folder) {
    const std::string& leaf = components.back();
    auto failed = [&](int error) -> Failure {
      if (error == ELOOP)
        return refusal(index, name,
                       fmt::format("'{}' is a symbolic link", files::joinComponents(components)));
      return {index, fmt::format("Could not create file '{}", name),
              platform::osError("open", destination_ / files::joinComponents(components), error)};
    };
    // O_NONBLOCK: a FIFO found there must not hang the extraction.
    constexpr int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    platform::UniqueFd fd(::openat(folder, leaf.c_str(), flags, 0600));
    if (!fd) return failed(errno);
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0) return failed(errno);
    if (!S_ISREG(status.st_mode)) return failed(EEXIST);
    if (status.st_nlink > 1) {
      fd.reset();
      if (::unlinkat(folder, leaf.c_str(), 0) != 0) return failed(errno);
      fd.reset(::openat(folder, leaf.c_str(), flags | O_EXCL, 0600));
      if (!fd) return failed(errno);
    }
    if (::ftruncate(fd.get(), 0) != 0) return failed(errno);
    return std::nullopt;
  }

  std::optional<Failure> makeLink(std::size_t index, const std::string& name,
                                  const std::vector<std::string>& components, int folder,
                                  ZipEntryReader& reader) {
    std::string target;
    char buffer[1024];
    for (;;) {
      std::int64_t count = reader.read(buffer, sizeof buffer);
      if (count < 0) return Failure{index, fmt::format("Could not write file '{}", name), reader.error()};
      if (count == 0) break;
      target.append(buffer, static_cast<std::size_t>(count));
      if (target.size() > longestLinkTarget) return refusal(index, name, "its link target is too long");
    }
    if (!linkStaysInside(components, target)) {
      return refusal(index, name,
                     fmt::format("its link target '{}' leads outside the destination folder", target));
    }
    const std::string& leaf = components.back();
    std::filesystem::path path = destination_ / files::joinComponents(components);
    auto failed = [&](int error) {
      return Failure{index, fmt::format("Could not create file '{}", name),
                     platform::osError("symlink", path, error)};
    };
    // A file or link of an earlier extraction is replaced; a folder is not.
    struct stat status {};
    if (::fstatat(folder, leaf.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
      if (S_ISDIR(status.st_mode)) return failed(EEXIST);
      if (::unlinkat(folder, leaf.c_str(), 0) != 0) return failed(errno);
    }
    if (::symlinkat(target.c_str(), folder, leaf.c_str()) != 0) return failed(errno);
    occupy(files::joinComponents(components), noEntry);
    return std::nullopt;
  }

  // Records that `path` now holds the job `job` (noEntry: a link); an earlier
  // file at the same path is then written by nobody.
  void occupy(std::string path, std::size_t job) {
    auto [it, inserted] = occupants_.try_emplace(std::move(path), job);
    if (inserted) return;
    if (it->second != noEntry) jobs_[it->second].keep = false;
    it->second = job;
  }

  // Takes jobs until none is left; `archive` gives the worker's handle of
  // the archive, nullptr when it has none.
  void work(const std::function<const ZipArchive*()>& archive) {
    files::FolderWalker walker(destinationFd_.get());
    std::vector<char> buffer(copyBufferSize);
    for (;;) {
      std::size_t next = next_.fetch_add(1);
      if (next >= order_.size()) return;
      const FileJob& job = jobs_[order_[next]];
      // The sequential order would have stopped before reaching this entry.
      if (job.index > firstFailure_.load()) continue;
      if (moveStaged(walker, job)) continue;
      const ZipArchive* handle = archive();
      if (handle == nullptr) {
        std::lock_guard lock(failureMutex_);
        leftToMain_.push_back(order_[next]);
        continue;
      }
      if (auto failure = writeFile(*handle, walker, job, buffer)) record(std::move(*failure));
    }
  }

  // Moves the job's staged copy into place, when there is one to take.
  bool moveStaged(files::FolderWalker& walker, const FileJob& job) {
    if (!job.keep || staged_ == nullptr || !job.expected) return false;
    files::WalkError walkError;
    int folder = walker.open(std::span(job.components).first(job.components.size() - 1), false, walkError);
    return folder >= 0 &&
           staged_->moveInto(job.index, *job.expected, folder, job.components.back().c_str(), job.mode);
  }

  std::optional<Failure> writeFile(const ZipArchive& archive, files::FolderWalker& walker, const FileJob& job,
                                   std::vector<char>& buffer) {
    const std::string& name = names_->at(job.index);
    std::filesystem::path target = destination_ / files::joinComponents(job.components);
    ZipEntryReader reader(archive, job.index);
    if (!reader.isOpen())
      return Failure{job.index, fmt::format("Could not read file '{}'", name), reader.error()};
    platform::UniqueFd fd;
    if (job.keep) {
      auto createFailure = [&](std::string reason) {
        return Failure{job.index, fmt::format("Could not create file '{}", name), std::move(reason)};
      };
      files::WalkError walkError;
      int folder = walker.open(std::span(job.components).first(job.components.size() - 1), false, walkError);
      if (folder < 0)
        return createFailure(platform::osError("open", destination_ / walkError.path, walkError.error));
      // Created again when a staged copy could not be moved in after all.
      fd.reset(
          ::openat(folder, job.components.back().c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
      if (!fd) return createFailure(platform::osError("open", target, errno));
      if (::fchmod(fd.get(), job.mode) != 0) return createFailure(platform::osError("chmod", target, errno));
    }
    auto writeFailure = [&](std::string reason) {
      return Failure{job.index, fmt::format("Could not write file '{}", name), std::move(reason)};
    };
    std::uint64_t produced = 0;
    for (;;) {
      std::int64_t count = reader.read(buffer.data(), buffer.size());
      if (count < 0) return writeFailure(reader.error());
      if (count == 0) break;
      // An entry inflating past its size would be written until the disk is full.
      produced += static_cast<std::uint64_t>(count);
      if (job.declaredSize && produced > *job.declaredSize)
        return writeFailure(fmt::format("it inflates to more than its declared {} bytes", *job.declaredSize));
      if (!fd) continue;
      std::span<const char> pending(buffer.data(), static_cast<std::size_t>(count));
      while (!pending.empty()) {
        ssize_t written = ::write(fd.get(), pending.data(), pending.size());
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return writeFailure(platform::osError("write", target, errno));
        pending = pending.subspan(static_cast<std::size_t>(written));
        if (extras_.bytesWritten != nullptr)
          extras_.bytesWritten->fetch_add(static_cast<std::uint64_t>(written));
      }
    }
    if (fd && fd.close() != 0) return writeFailure(platform::osError("close", target, errno));
    return std::nullopt;
  }

  void record(Failure failure) {
    std::lock_guard lock(failureMutex_);
    if (failure.index >= failure_.index) return;
    failure_ = std::move(failure);
    if (failure_.index < firstFailure_.load()) firstFailure_.store(failure_.index);
  }

 private:
  const ZipLibrary& zip_;
  StagedUnpacking* staged_;
  UnzipExtras extras_;
  std::filesystem::path archivePath_;
  std::filesystem::path destination_;
  ZipArchive main_;
  mode_t mask_;
  platform::UniqueFd destinationFd_;
  std::optional<files::FolderWalker> walker_;
  std::vector<FileJob> jobs_;
  std::unordered_map<std::string, std::size_t> occupants_;
  std::vector<std::tuple<std::size_t, std::vector<std::string>, mode_t>> folderModes_;
  const std::vector<std::string>* names_ = nullptr;  // set while files are written

  std::vector<std::size_t> order_;
  std::atomic<std::size_t> next_{0};
  std::atomic<std::size_t> firstFailure_{noEntry};
  std::mutex failureMutex_;
  Failure failure_;
  std::vector<std::size_t> leftToMain_;  // jobs of workers without a handle
};

// Ends the process when the file system that will hold `destination` has less
// room than `needed` bytes, of which `present` are there already (staged, to
// be moved in): an archive that declares more than fits would otherwise fill
// the disk before failing.
void refuseWithoutRoom(const std::filesystem::path& destination, std::uint64_t needed,
                       std::uint64_t present) {
  std::filesystem::path folder = destination;
  struct statvfs space {};
  while (::statvfs(folder.c_str(), &space) != 0) {
    if (errno != ENOENT || !folder.has_relative_path()) return;  // nothing to measure: the writes will tell
    folder = folder.parent_path();
  }
  const std::uint64_t available = static_cast<std::uint64_t>(space.f_bavail) * space.f_frsize;
  if (available >= needed - std::min(needed, present)) return;
  terminal::Fatal(
      fmt::format("its entries take {} bytes unpacked, but the file system holding {} has {} bytes free",
                  needed, folder.string(), available),
      "Could not unzip the archive:");
}

}  // namespace

std::vector<std::string> Unzip(const std::filesystem::path& archive, const std::filesystem::path& destination,
                               unsigned threads, StagedUnpacking* staged, const UnzipExtras& extras) {
  std::string loadError;
  const ZipLibrary* zip = loadZipLibrary(loadError);
  if (zip == nullptr) {
    terminal::Fatal(loadError.empty() ? "libzip could not be loaded" : loadError,
                    "Could not open zip file: ");
    return {};
  }
  Extraction extraction(*zip, archive, destination, staged, extras);
  if (!extraction.mainArchive().isOpen()) {
    terminal::Fatal(extraction.mainArchive().error(), "Could not open zip file: ");
  }
  refuseWithoutRoom(destination, extraction.declaredBytes(), staged != nullptr ? staged->stagedBytes() : 0);
  std::vector<std::string> names;
  std::optional<Failure> laidOut = extraction.layOut(names);
  std::optional<Failure> written = extraction.writeFiles(threads == 0 ? platform::availableCores() : threads,
                                                         laidOut ? laidOut->index : noEntry, names);
  std::optional<Failure> failure = written ? written : laidOut;
  if (!failure) failure = extraction.applyFolderModes(names);
  if (failure) terminal::Fatal(failure->err, failure->message);
  return names;
}

}  // namespace kovane::archive
