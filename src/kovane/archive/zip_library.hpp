#pragma once

#include <zip.h>

#include <string>

namespace kovane::archive {

// The libzip functions the tool reads archives with, resolved from the shared
// library when an archive is first read: commands that read none never load it.
struct ZipLibrary {
  decltype(&zip_open) open = nullptr;
  decltype(&zip_discard) discard = nullptr;
  decltype(&zip_strerror) strerror = nullptr;
  decltype(&zip_get_num_entries) getNumEntries = nullptr;
  decltype(&zip_get_name) getName = nullptr;
  decltype(&zip_stat_index) statIndex = nullptr;
  decltype(&zip_file_get_external_attributes) getExternalAttributes = nullptr;
  decltype(&zip_fopen_index) fopenIndex = nullptr;
  decltype(&zip_fread) fread = nullptr;
  decltype(&zip_fclose) fclose = nullptr;
  decltype(&zip_file_strerror) fileStrerror = nullptr;
  decltype(&zip_error_init_with_code) errorInitWithCode = nullptr;
  decltype(&zip_error_strerror) errorStrerror = nullptr;
  decltype(&zip_error_fini) errorFini = nullptr;
};

// The table, loaded once per process (safe from any thread); nullptr when the
// library or one of its functions is missing, with the reason in `error`.
const ZipLibrary* loadZipLibrary(std::string& error);

}  // namespace kovane::archive
