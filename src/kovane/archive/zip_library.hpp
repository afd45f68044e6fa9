#pragma once

#include <zip.h>

#include <string>

namespace kovane::archive {

// The libzip functions the tool reads and writes archives with, resolved from
// the shared library when an archive is first used: commands that use none
// never load it.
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
  // Writing.
  decltype(&zip_source_file) sourceFile = nullptr;
  decltype(&zip_source_buffer) sourceBuffer = nullptr;
  decltype(&zip_source_free) sourceFree = nullptr;
  decltype(&zip_source_function) sourceFunction = nullptr;
  decltype(&zip_file_add) fileAdd = nullptr;
  decltype(&zip_dir_add) dirAdd = nullptr;
  decltype(&zip_file_set_external_attributes) setExternalAttributes = nullptr;
  decltype(&zip_set_file_compression) setFileCompression = nullptr;
  decltype(&zip_register_progress_callback_with_state) registerProgressCallback = nullptr;
  decltype(&zip_close) close = nullptr;
};

// The table, loaded once per process (safe from any thread); nullptr when the
// library or one of its functions is missing, with the reason in `error`.
const ZipLibrary* loadZipLibrary(std::string& error);

}  // namespace kovane::archive
