/*
 * Resolves the zlib functions into one static table, handed out only if every one was found.
 */
#include "kovane/archive/zlib_library.hpp"

#include "kovane/library_names.hpp"
#include "kovane/platform/shared_library.hpp"

namespace kovane::archive {
namespace {

struct LoadedZlibLibrary {
  // Kept open beside the table, whose pointers lead into it.
  platform::SharedLibrary library{config::zlibLibrary};
  ZlibLibrary table;
  bool complete = false;

  LoadedZlibLibrary() {
    complete = library.isOpen() && library.resolve(table.inflateStart, "inflateInit2_") &&
               library.resolve(table.inflateData, "inflate") &&
               library.resolve(table.inflateFinish, "inflateEnd") &&
               library.resolve(table.checksum, "crc32") && library.resolve(table.version, "zlibVersion");
  }
};

}  // namespace

const ZlibLibrary* loadZlibLibrary(std::string& error) {
  // Built on the first call only, so a failed load is remembered and later calls report it again
  // without retrying.
  static const LoadedZlibLibrary loaded;
  if (!loaded.complete) {
    error = loaded.library.error();
    return nullptr;
  }
  return &loaded.table;
}

}  // namespace kovane::archive
