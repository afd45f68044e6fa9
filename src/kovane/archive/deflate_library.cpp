/*
 * Resolves the libdeflate functions into one table, once per process. The first call of
 * loadDeflateLibrary builds a function-local static, which C++ initialises for one thread while
 * others wait; later calls return the same table or fail again without another try.
 */
#include "kovane/archive/deflate_library.hpp"

#include "kovane/library_names.hpp"
#include "kovane/platform/shared_library.hpp"

namespace kovane::archive {
namespace {

struct LoadedDeflateLibrary {
  platform::SharedLibrary library{config::deflateLibrary};
  DeflateLibrary table;
  bool complete = false;

  LoadedDeflateLibrary() {
    // The chain stops at the first name that does not resolve, leaving later pointers null;
    // `complete` keeps such a table from callers.
    complete = library.isOpen() &&
               library.resolve(table.allocDecompressor, "libdeflate_alloc_decompressor") &&
               library.resolve(table.freeDecompressor, "libdeflate_free_decompressor") &&
               library.resolve(table.decompress, "libdeflate_deflate_decompress_ex") &&
               library.resolve(table.crc32, "libdeflate_crc32") &&
               library.resolve(table.allocCompressor, "libdeflate_alloc_compressor") &&
               library.resolve(table.freeCompressor, "libdeflate_free_compressor") &&
               library.resolve(table.compress, "libdeflate_deflate_compress") &&
               library.resolve(table.compressBound, "libdeflate_deflate_compress_bound");
  }
};

}  // namespace

const DeflateLibrary* loadDeflateLibrary(std::string& error) {
  static const LoadedDeflateLibrary loaded;
  if (!loaded.complete) {
    error = loaded.library.error();
    return nullptr;
  }
  return &loaded.table;
}

}  // namespace kovane::archive
