/*
 * Binds the program to libzip at run time. The first request opens the shared library and looks up
 * every function by its exported name; later requests get the same outcome, good or bad. The table
 * is handed out only when it is whole, so callers need not test single pointers.
 */
#include "kovane/archive/zip_library.hpp"

#include "kovane/library_names.hpp"
#include "kovane/platform/shared_library.hpp"

namespace kovane::archive {
namespace {

struct LoadedZipLibrary {
  // The table's pointers lead into this library, so the two are kept together.
  platform::SharedLibrary library{config::zipLibrary};
  ZipLibrary table;
  bool complete = false;

  // Stops at the first function not found and leaves the later pointers null. A function added to
  // ZipLibrary needs its own lookup here, or it stays null while `complete` is true.
  LoadedZipLibrary() {
    complete =
        library.isOpen() && library.resolve(table.open, "zip_open") &&
        library.resolve(table.discard, "zip_discard") && library.resolve(table.strerror, "zip_strerror") &&
        library.resolve(table.getNumEntries, "zip_get_num_entries") &&
        library.resolve(table.getName, "zip_get_name") &&
        library.resolve(table.statIndex, "zip_stat_index") &&
        library.resolve(table.getExternalAttributes, "zip_file_get_external_attributes") &&
        library.resolve(table.fopenIndex, "zip_fopen_index") && library.resolve(table.fread, "zip_fread") &&
        library.resolve(table.fclose, "zip_fclose") &&
        library.resolve(table.fileStrerror, "zip_file_strerror") &&
        library.resolve(table.errorInitWithCode, "zip_error_init_with_code") &&
        library.resolve(table.errorStrerror, "zip_error_strerror") &&
        library.resolve(table.errorFini, "zip_error_fini") &&
        library.resolve(table.sourceFile, "zip_source_file") &&
        library.resolve(table.sourceBuffer, "zip_source_buffer") &&
        library.resolve(table.sourceFree, "zip_source_free") &&
        library.resolve(table.sourceFunction, "zip_source_function") &&
        library.resolve(table.fileAdd, "zip_file_add") && library.resolve(table.dirAdd, "zip_dir_add") &&
        library.resolve(table.setExternalAttributes, "zip_file_set_external_attributes") &&
        library.resolve(table.setFileCompression, "zip_set_file_compression") &&
        library.resolve(table.registerProgressCallback, "zip_register_progress_callback_with_state") &&
        library.resolve(table.close, "zip_close");
  }
};

}  // namespace

const ZipLibrary* loadZipLibrary(std::string& error) {
  // Initialised once, even when threads call together; a failed load is not tried again.
  static const LoadedZipLibrary loaded;
  if (!loaded.complete) {
    error = loaded.library.error();
    return nullptr;
  }
  return &loaded.table;
}

}  // namespace kovane::archive
