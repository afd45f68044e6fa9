#pragma once

#include <zlib.h>

#include <string>

namespace kovane::archive {

// The zlib functions that unpack entries of an archive still being
// downloaded, resolved from the shared library at first use, like libzip's.
struct ZlibLibrary {
  decltype(&::inflateInit2_) inflateStart = nullptr;
  decltype(&::inflate) inflateData = nullptr;
  decltype(&::inflateEnd) inflateFinish = nullptr;
  decltype(&::crc32) checksum = nullptr;
  decltype(&::zlibVersion) version = nullptr;
};

// The table, loaded once per process (safe from any thread); nullptr when the
// library or one of its functions is missing, with the reason in `error`.
const ZlibLibrary* loadZlibLibrary(std::string& error);

}  // namespace kovane::archive
