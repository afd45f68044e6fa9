#include "kovane/archive/zip_writer.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <system_error>

#include <fmt/format.h>

#include "kovane/archive/zip_library.hpp"

namespace kovane::archive {
namespace fs = std::filesystem;
namespace {

util::Result<void> listFolder(const fs::path& folder, const std::string& prefix,
                              std::vector<TreeEntry>& entries) {
  std::error_code error;
  std::vector<fs::path> children;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    children.push_back(it->path());
  if (error)
    return util::Failure{fmt::format("Could not read folder '{}': {}", folder.string(), error.message())};
  std::sort(children.begin(), children.end(), [](const fs::path& a, const fs::path& b) {
    return a.filename().native() < b.filename().native();
  });
  for (const fs::path& child : children) {
    struct stat status {};
    if (::lstat(child.c_str(), &status) != 0) {
      return util::Failure{fmt::format("Could not read '{}': {}", child.string(),
                                       std::error_code(errno, std::generic_category()).message())};
    }
    const std::string name = prefix + child.filename().string();
    const auto mode = static_cast<mode_t>(status.st_mode & 07777);
    if (S_ISDIR(status.st_mode)) {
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

struct ArchiveCloser {
  const ZipLibrary* zip;
  void operator()(zip_t* archive) const { zip->discard(archive); }
};

void reportProgress(zip_t*, double fraction, void* state) {
  (*static_cast<const std::function<void(double)>*>(state))(fraction);
}

}  // namespace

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
    std::string text = zip->errorStrerror(&error);
    zip->errorFini(&error);
    return util::Failure{fmt::format("Could not create '{}': {}", output.string(), text)};
  }
  auto failed = [&](const TreeEntry& entry) {
    return util::Failure{
        fmt::format("Could not add '{}': {}", entry.path.string(), zip->strerror(archive.get()))};
  };
  for (const TreeEntry& entry : entries) {
    zip_int64_t index = -1;
    zip_uint32_t type = S_IFREG;
    if (entry.kind == TreeEntry::Kind::Folder) {
      type = S_IFDIR;
      // zip_dir_add adds the "/" itself.
      std::string name = entry.name.substr(0, entry.name.size() - 1);
      index = zip->dirAdd(archive.get(), name.c_str(), ZIP_FL_ENC_UTF_8);
    } else {
      zip_source_t* source = nullptr;
      if (entry.kind == TreeEntry::Kind::File) {
        source = zip->sourceFile(archive.get(), entry.path.c_str(), 0, -1);
      } else {
        type = S_IFLNK;
        source = zip->sourceBuffer(archive.get(), entry.linkTarget.data(), entry.linkTarget.size(), 0);
      }
      if (source == nullptr) return failed(entry);
      index = zip->fileAdd(archive.get(), entry.name.c_str(), source, ZIP_FL_ENC_UTF_8);
      if (index < 0) {
        zip->sourceFree(source);
        return failed(entry);
      }
      if (entry.kind == TreeEntry::Kind::Link &&
          zip->setFileCompression(archive.get(), static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0) != 0)
        return failed(entry);
    }
    if (index < 0) return failed(entry);
    const zip_uint32_t attributes = (type | entry.mode) << 16;
    if (zip->setExternalAttributes(archive.get(), static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                   attributes) != 0)
      return failed(entry);
  }
  if (progress) {
    zip->registerProgressCallback(archive.get(), 0.001, reportProgress, nullptr,
                                  const_cast<std::function<void(double)>*>(&progress));
  }
  if (zip->close(archive.get()) != 0) {
    return util::Failure{
        fmt::format("Could not write '{}': {}", output.string(), zip->strerror(archive.get()))};
  }
  archive.release();
  return {};
}

}  // namespace kovane::archive
