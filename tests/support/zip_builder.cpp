/*
 * Collects entries in memory and turns them into a ZIP file in one go when asked to write. The
 * adding methods only append to a list, each fixing the system, attributes and compression for its
 * kind of entry, and return the builder for chaining. Writing then walks the list through libzip,
 * whose functions are looked up at run time on first use. A separate helper damages a finished
 * archive in place.
 */
#include "support/zip_builder.hpp"

#include <sys/stat.h>
#include <zip.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "kovane/library_names.hpp"
#include "kovane/platform/shared_library.hpp"

namespace kovane::testing {
namespace {

// The writing half of libzip, which the tool itself never needs.
struct ZipWriter {
  // Declared first, so it is loaded before the constructor looks up any function. The pointers
  // below are valid only while it stays loaded, and their types come from the declarations in
  // zip.h.
  platform::SharedLibrary library{config::zipLibrary};
  decltype(&zip_open) open = nullptr;
  decltype(&zip_source_buffer) sourceBuffer = nullptr;
  decltype(&zip_source_free) sourceFree = nullptr;
  decltype(&zip_file_add) fileAdd = nullptr;
  decltype(&zip_dir_add) dirAdd = nullptr;
  decltype(&zip_file_set_external_attributes) setExternalAttributes = nullptr;
  decltype(&zip_set_file_compression) setCompression = nullptr;
  decltype(&zip_close) close = nullptr;
  decltype(&zip_discard) discard = nullptr;
  decltype(&zip_strerror) strerror = nullptr;

  ZipWriter() {
    bool complete = library.resolve(open, "zip_open") && library.resolve(sourceBuffer, "zip_source_buffer") &&
                    library.resolve(sourceFree, "zip_source_free") &&
                    library.resolve(fileAdd, "zip_file_add") && library.resolve(dirAdd, "zip_dir_add") &&
                    library.resolve(setExternalAttributes, "zip_file_set_external_attributes") &&
                    library.resolve(setCompression, "zip_set_file_compression") &&
                    library.resolve(close, "zip_close") && library.resolve(discard, "zip_discard") &&
                    library.resolve(strerror, "zip_strerror");
    if (!complete) throw std::runtime_error("libzip: " + library.error());
  }
};

const ZipWriter& writer() {
  // Loaded on the first call and kept until the program ends. If the constructor throws, the next
  // call tries again.
  static const ZipWriter instance;
  return instance;
}

// ZIP keeps the Unix mode in the upper 16 bits of the external attributes: a regular file with
// 0644 is 0100644, or 0x81A4, which becomes 0x81A40000.
std::uint32_t unixAttributes(unsigned type, unsigned mode) { return (type | mode) << 16; }

}  // namespace

ZipBuilder& ZipBuilder::folder(std::string name, unsigned mode) {
  if (!name.ends_with('/')) name.push_back('/');
  entries_.push_back(
      {std::move(name), {}, ZIP_OPSYS_UNIX, unixAttributes(S_IFDIR, mode), Compression::Store, true});
  return *this;
}

ZipBuilder& ZipBuilder::file(std::string name, std::string content, unsigned mode, Compression compression) {
  entries_.push_back({std::move(name), std::move(content), ZIP_OPSYS_UNIX, unixAttributes(S_IFREG, mode),
                      compression, false});
  return *this;
}

// A symbolic link is an entry whose content is the target path and whose mode carries the link
// type.
ZipBuilder& ZipBuilder::link(std::string name, std::string target) {
  entries_.push_back({std::move(name), std::move(target), ZIP_OPSYS_UNIX, unixAttributes(S_IFLNK, 0777),
                      Compression::Store, false});
  return *this;
}

ZipBuilder& ZipBuilder::raw(std::string name, std::string content, std::uint8_t system,
                            std::uint32_t attributes) {
  entries_.push_back({std::move(name), std::move(content), system, attributes, Compression::Deflate, false});
  return *this;
}

void ZipBuilder::write(const std::filesystem::path& archive) const {
  if (entries_.empty()) {
    // libzip writes no file for an archive without entries: only the end record.
    std::ofstream out(archive, std::ios::binary | std::ios::trunc);
    // The four-byte signature plus 18 zero bytes make the 22-byte end record, with zero entries
    // and no comment.
    out.write("PK\x05\x06", 4);
    for (int i = 0; i < 18; ++i) out.put('\0');
    if (!out) throw std::runtime_error("cannot write " + archive.string());
    return;
  }
  const ZipWriter& zip = writer();
  int code = 0;
  zip_t* handle = zip.open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (handle == nullptr) throw std::runtime_error("cannot create " + archive.string());
  // Always throws, so the code after a call to it can rely on success. The message is copied first
  // because its text belongs to the handle, which discard frees along with all pending changes.
  auto fail = [&](const std::string& what) {
    std::string reason = what + ": " + zip.strerror(handle);
    zip.discard(handle);
    throw std::runtime_error(reason);
  };
  for (const Entry& entry : entries_) {
    zip_int64_t index = -1;
    if (entry.folder) {
      // zip_dir_add appends a slash of its own, so the one stored in the name is cut off: "top/"
      // is passed as "top".
      index = zip.dirAdd(handle, entry.name.substr(0, entry.name.size() - 1).c_str(), ZIP_FL_ENC_RAW);
    } else {
      // The entries outlive the handle until zip_close, which reads the buffers.
      zip_source_t* source = zip.sourceBuffer(handle, entry.content.data(), entry.content.size(), 0);
      if (source == nullptr) fail("source for " + entry.name);
      index = zip.fileAdd(handle, entry.name.c_str(), source, ZIP_FL_ENC_RAW);
      if (index < 0) {
        // The archive takes over the source only when adding succeeds; after a failure it must be
        // freed here.
        zip.sourceFree(source);
        fail("add " + entry.name);
      }
    }
    if (index < 0) fail("add " + entry.name);
    auto at = static_cast<zip_uint64_t>(index);
    if (zip.setExternalAttributes(handle, at, 0, entry.system, entry.attributes) != 0) fail("attributes");
    zip_int32_t method = entry.compression == Compression::Store ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
    if (zip.setCompression(handle, at, method, 0) != 0) fail("compression");
  }
  // libzip does the actual compressing and writing here, so errors such as a full disk surface
  // now. A failed close leaves the handle open, which is why `fail` may still discard it.
  if (zip.close(handle) != 0) fail("close " + archive.string());
}

// Finds the content by searching the raw file, which works only because stored entries are not
// compressed. The first match is changed, so the text should not occur earlier in the file, for
// example in an entry name.
void corruptStoredContent(const std::filesystem::path& archive, std::string_view storedContent) {
  std::string bytes;
  {
    std::ifstream in(archive, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::size_t at = bytes.find(storedContent);
  if (at == std::string::npos) throw std::runtime_error("content not found in " + archive.string());
  // Flipping one bit always alters the byte, such as 'a' (0x61) to 'A' (0x41), and keeps the
  // length, so all offsets in the archive still hold.
  bytes[at] = static_cast<char>(bytes[at] ^ 0x20);
  std::ofstream out(archive, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace kovane::testing
