/*
 * Lists a folder tree as archive entries and writes such a list out as a ZIP file through libzip.
 * writeZip first hands the files of moderate size to a ParallelDeflater, then registers a libzip
 * source for each file and link, and finally closes the archive, which is when libzip pulls the
 * data. serveDeflated connects the two: libzip calls it for a file's details and bytes, and it
 * answers from the deflater's result. Whatever the sources refer to must therefore live until the
 * close.
 */
#include "kovane/archive/zip_writer.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <system_error>

#include <fmt/format.h>

#include "kovane/archive/deflate_library.hpp"
#include "kovane/archive/parallel_deflater.hpp"
#include "kovane/archive/zip_library.hpp"
#include "kovane/platform/available_cores.hpp"

namespace kovane::archive {
namespace fs = std::filesystem;
namespace {

// Works depth first, appending to the one list shared by the whole recursion. A failure anywhere
// ends the walk and leaves the entries found so far in the list.
util::Result<void> listFolder(const fs::path& folder, const std::string& prefix,
                              std::vector<TreeEntry>& entries) {
  std::error_code error;
  std::vector<fs::path> children;
  // A failed open or step sets `error` instead of throwing and ends the loop, so the check after
  // it covers both.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    children.push_back(it->path());
  if (error)
    return util::Failure{fmt::format("Could not read folder '{}': {}", folder.string(), error.message())};
  // Directory iteration has no defined order; sorting makes the same tree give the same list. The
  // comparison is by bytes, so "B" comes before "a".
  std::sort(children.begin(), children.end(), [](const fs::path& a, const fs::path& b) {
    return a.filename().native() < b.filename().native();
  });
  for (const fs::path& child : children) {
    // lstat describes a link itself, so a link to a folder is not descended into and cannot lead
    // the walk in circles.
    struct stat status {};
    if (::lstat(child.c_str(), &status) != 0) {
      return util::Failure{fmt::format("Could not read '{}': {}", child.string(),
                                       std::error_code(errno, std::generic_category()).message())};
    }
    const std::string name = prefix + child.filename().string();
    // Drops the file type bits and keeps the permissions with setuid, setgid and sticky: 0100644
    // becomes 0644.
    const auto mode = static_cast<mode_t>(status.st_mode & 07777);
    if (S_ISDIR(status.st_mode)) {
      // Added before the recursion, so a folder precedes its contents. writeZip relies on the
      // closing "/" when it cuts the last character off.
      entries.push_back({TreeEntry::Kind::Folder, name + "/", child, mode, 0, {}});
      if (auto listed = listFolder(child, name + "/", entries); !listed) return listed;
    } else if (S_ISREG(status.st_mode)) {
      entries.push_back(
          {TreeEntry::Kind::File, name, child, mode, static_cast<std::uint64_t>(status.st_size), {}});
    } else if (S_ISLNK(status.st_mode)) {
      fs::path target = fs::read_symlink(child, error);
      if (error)
        return util::Failure{fmt::format("Could not read link '{}': {}", child.string(), error.message())};
      entries.push_back({TreeEntry::Kind::Link, name, child, 0777, 0, target.string()});
    }
  }
  return {};
}

// Drops an archive without writing it, for the early returns of writeZip; a successful close must
// release the pointer first.
struct ArchiveCloser {
  const ZipLibrary* zip;
  void operator()(zip_t* archive) const { zip->discard(archive); }
};

// Files up to this size are read whole and deflated ahead on worker threads;
// larger ones are left to libzip, which streams them.
constexpr std::uint64_t wholeFileLimit = 32u << 20;

// A libzip source that serves one file as the deflater made it: already
// deflated (libzip then copies the data as it stands) or stored.
struct DeflatedSource {
  ParallelDeflater* deflater;
  std::size_t job;
  // Null until libzip opens the source; reading relies on the open having come first.
  const ParallelDeflater::Result* result = nullptr;
  std::size_t offset = 0;
  int error = 0;
  int systemError = 0;
};

// Handles one libzip request per call. A result of -1 reports failure, and libzip then asks for
// the codes with ZIP_SOURCE_ERROR.
zip_int64_t serveDeflated(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
  auto& source = *static_cast<DeflatedSource*>(state);
  switch (command) {
    case ZIP_SOURCE_OPEN:
      source.result = &source.deflater->waitFor(source.job);
      // Each open starts again from the first byte, so the source can be read more than once.
      source.offset = 0;
      if (source.result->error != 0) {
        source.error = ZIP_ER_READ;
        source.systemError = source.result->error;
        return -1;
      }
      return 0;
    case ZIP_SOURCE_READ: {
      // Never copies past the end: with 10 bytes left and 8192 asked for, 10 are copied. The next
      // call returns 0, which tells libzip that the data is over.
      const std::size_t count =
          std::min<std::size_t>(static_cast<std::size_t>(length), source.result->data.size() - source.offset);
      std::memcpy(data, source.result->data.data() + source.offset, count);
      source.offset += count;
      return static_cast<zip_int64_t>(count);
    }
    case ZIP_SOURCE_CLOSE:
      source.deflater->release(source.job);
      return 0;
    case ZIP_SOURCE_STAT: {
      if (length < sizeof(zip_stat_t)) return -1;
      // Asks the deflater rather than `source.result`, because libzip may want the details before
      // it opens the source.
      const ParallelDeflater::Result& result = source.deflater->waitFor(source.job);
      auto* stat = static_cast<zip_stat_t*>(data);
      stat->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_MTIME;
      stat->size = result.size;
      stat->mtime = result.mtime;
      stat->comp_method = result.deflated ? ZIP_CM_DEFLATE : ZIP_CM_STORE;
      // `valid` names the fields libzip may use. The compressed size and checksum are given only
      // with deflated data, which libzip takes over without unpacking it; `size` is the length
      // before deflating.
      if (result.deflated) {
        stat->valid |= ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC;
        stat->comp_size = result.storedSize;
        stat->crc = result.crc;
      }
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR: {
      if (length < 2 * sizeof(int)) return -1;
      // libzip expects its own error code first and the system's second.
      int codes[2] = {source.error, source.systemError};
      std::memcpy(data, codes, sizeof codes);
      return sizeof codes;
    }
    case ZIP_SOURCE_FREE:
      // The source owns its state, which ends here. This must not touch the deflater, which may
      // already be gone when an archive is discarded.
      delete &source;
      return 0;
    case ZIP_SOURCE_SUPPORTS:
      return ZIP_SOURCE_SUPPORTS_READABLE;
    default:
      source.error = ZIP_ER_OPNOTSUPP;
      return -1;
  }
}

void reportProgress(zip_t*, double fraction, void* state) {
  (*static_cast<const std::function<void(double)>*>(state))(fraction);
}

}  // namespace

// The folder's own entry comes first: with `top` as "app" the list starts with "app/", and a file
// below it is "app/name". A link given as `folder` is refused even when it leads to a folder,
// since lstat does not follow it.
util::Result<std::vector<TreeEntry>> listTree(const fs::path& folder, std::string_view top) {
  std::vector<TreeEntry> entries;
  struct stat status {};
  if (::lstat(folder.c_str(), &status) != 0) {
    return util::Failure{fmt::format("Could not read folder '{}': {}", folder.string(),
                                     std::error_code(errno, std::generic_category()).message())};
  }
  if (!S_ISDIR(status.st_mode)) return util::Failure{fmt::format("'{}' is not a folder", folder.string())};
  entries.push_back({TreeEntry::Kind::Folder,
                     std::string(top) + "/",
                     folder,
                     static_cast<mode_t>(status.st_mode & 07777),
                     0,
                     {}});
  if (auto listed = listFolder(folder, std::string(top) + "/", entries); !listed)
    return util::Failure{listed.error()};
  return entries;
}

util::Result<void> writeZip(const std::vector<TreeEntry>& entries, const fs::path& output,
                            const std::function<void(double)>& progress) {
  std::string loadError;
  const ZipLibrary* zip = loadZipLibrary(loadError);
  if (zip == nullptr) return util::Failure{loadError.empty() ? "libzip could not be loaded" : loadError};
  int code = 0;
  std::unique_ptr<zip_t, ArchiveCloser> archive(zip->open(output.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code),
                                                ArchiveCloser{zip});
  if (!archive) {
    zip_error_t error;
    zip->errorInitWithCode(&error, code);
    // Copied into a string before errorFini, which may free the text.
    std::string text = zip->errorStrerror(&error);
    zip->errorFini(&error);
    return util::Failure{fmt::format("Could not create '{}': {}", output.string(), text)};
  }
  // The files deflated ahead, where libdeflate is there; else libzip deflates them all.
  std::string deflateError;
  const DeflateLibrary* deflate = loadDeflateLibrary(deflateError);
  std::vector<fs::path> wholeFiles;
  // Maps an entry to its place in `wholeFiles`; empty means libzip handles it. For a folder, a
  // small file, a link and another small file it holds none, 0, none, 1.
  std::vector<std::optional<std::size_t>> jobOf(entries.size());
  if (deflate != nullptr) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].kind != TreeEntry::Kind::File || entries[i].size > wholeFileLimit) continue;
      jobOf[i] = wholeFiles.size();
      wholeFiles.push_back(entries[i].path);
    }
  }
  // Declared after `archive`, so it is destroyed first on every return.
  std::optional<ParallelDeflater> deflater;
  if (!wholeFiles.empty()) deflater.emplace(*deflate, std::move(wholeFiles), platform::availableCores());

  auto failed = [&](const TreeEntry& entry) {
    return util::Failure{
        fmt::format("Could not add '{}': {}", entry.path.string(), zip->strerror(archive.get()))};
  };
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const TreeEntry& entry = entries[i];
    zip_int64_t index = -1;
    zip_uint32_t type = S_IFREG;
    if (entry.kind == TreeEntry::Kind::Folder) {
      type = S_IFDIR;
      // zip_dir_add adds the "/" itself.
      std::string name = entry.name.substr(0, entry.name.size() - 1);
      index = zip->dirAdd(archive.get(), name.c_str(), ZIP_FL_ENC_UTF_8);
    } else {
      zip_source_t* source = nullptr;
      if (jobOf[i]) {
        auto* state = new DeflatedSource{&*deflater, *jobOf[i]};
        source = zip->sourceFunction(archive.get(), serveDeflated, state);
        // Without a source there is nothing to own the state, so it is freed here.
        if (source == nullptr) delete state;
      } else if (entry.kind == TreeEntry::Kind::File) {
        source = zip->sourceFile(archive.get(), entry.path.c_str(), 0, -1);
      } else {
        type = S_IFLNK;
        // The final 0 leaves the buffer with the caller: libzip reads the target from `entries` at
        // the close, so the list must stay unchanged until then.
        source = zip->sourceBuffer(archive.get(), entry.linkTarget.data(), entry.linkTarget.size(), 0);
      }
      if (source == nullptr) return failed(entry);
      index = zip->fileAdd(archive.get(), entry.name.c_str(), source, ZIP_FL_ENC_UTF_8);
      if (index < 0) {
        // fileAdd takes the source over only when it succeeds. Freeing it here also frees a
        // DeflatedSource, through ZIP_SOURCE_FREE.
        zip->sourceFree(source);
        return failed(entry);
      }
      if (entry.kind == TreeEntry::Kind::Link &&
          zip->setFileCompression(archive.get(), static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0) != 0)
        return failed(entry);
    }
    if (index < 0) return failed(entry);
    // The Unix mode fills the upper 16 bits: a regular file with 0644 is 0100644, or 0x81a4, and
    // gives 0x81a40000.
    const zip_uint32_t attributes = (type | entry.mode) << 16;
    if (zip->setExternalAttributes(archive.get(), static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                   attributes) != 0)
      return failed(entry);
  }
  if (progress) {
    // 0.001 asks for a call per tenth of a percent. The callback gets a pointer to the caller's
    // function, which outlives the close below; no cleanup is registered for it.
    zip->registerProgressCallback(archive.get(), 0.001, reportProgress, nullptr,
                                  const_cast<std::function<void(double)>*>(&progress));
  }
  // The sources are read and the archive is written here. On failure the archive stays open, so
  // its error can still be read before the closer discards it.
  if (zip->close(archive.get()) != 0) {
    return util::Failure{
        fmt::format("Could not write '{}': {}", output.string(), zip->strerror(archive.get()))};
  }
  // The close has already freed the archive; discarding it as well would free it twice.
  archive.release();
  return {};
}

}  // namespace kovane::archive
