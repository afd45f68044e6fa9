/*
 * Ties libzip handles to object lifetimes; a reader borrows its archive's handle and function
 * table, so it must be destroyed first.
 */
#include "kovane/archive/zip_archive.hpp"

namespace kovane::archive {

ZipArchive::ZipArchive(const ZipLibrary& zip, const std::filesystem::path& path) : zip_(zip) {
  int code = 0;
  archive_ = zip_.open(path.c_str(), ZIP_RDONLY, &code);
  if (archive_ == nullptr) {
    // Without an archive handle there is only a code to turn into text, which is copied before
    // `errorFini` releases it.
    zip_error_t error;
    zip_.errorInitWithCode(&error, code);
    error_ = zip_.errorStrerror(&error);
    zip_.errorFini(&error);
  }
}

ZipArchive::~ZipArchive() {
  if (archive_ != nullptr) zip_.discard(archive_);
}

ZipEntryReader::ZipEntryReader(const ZipArchive& archive, std::uint64_t index) : archive_(archive) {
  file_ = archive_.zip().fopenIndex(archive_.get(), index, 0);
}

ZipEntryReader::~ZipEntryReader() {
  if (file_ != nullptr) archive_.zip().fclose(file_);
}

std::int64_t ZipEntryReader::read(char* buffer, std::size_t size) {
  return archive_.zip().fread(file_, buffer, size);
}

std::string ZipEntryReader::error() const {
  // A failed open leaves no file handle, so the reason is kept on the archive.
  return file_ != nullptr ? archive_.zip().fileStrerror(file_) : archive_.zip().strerror(archive_.get());
}

}  // namespace kovane::archive
