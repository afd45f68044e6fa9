#pragma once

#include <libdeflate.h>

#include <string>

namespace kovane::archive {

// The libdeflate functions that inflate a whole entry of an archive still
// being downloaded once its data is in, resolved from the shared library at
// first use, like zlib's.
struct DeflateLibrary {
  decltype(&::libdeflate_alloc_decompressor) allocDecompressor = nullptr;
  decltype(&::libdeflate_free_decompressor) freeDecompressor = nullptr;
  decltype(&::libdeflate_deflate_decompress_ex) decompress = nullptr;
  decltype(&::libdeflate_crc32) crc32 = nullptr;
  // For the files of a sandbox's backup, deflated whole on several threads.
  decltype(&::libdeflate_alloc_compressor) allocCompressor = nullptr;
  decltype(&::libdeflate_free_compressor) freeCompressor = nullptr;
  decltype(&::libdeflate_deflate_compress) compress = nullptr;
  decltype(&::libdeflate_deflate_compress_bound) compressBound = nullptr;
};

// The table, loaded once per process (safe from any thread); nullptr when the
// library or one of its functions is missing, with the reason in `error`.
const DeflateLibrary* loadDeflateLibrary(std::string& error);

}  // namespace kovane::archive
