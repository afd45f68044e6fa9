#include <iterator>

#include <fmt/format.h>

#include "kovane/commands/doctor/checks.hpp"
#include "kovane/library_names.hpp"
#include "kovane/platform/shared_library.hpp"

namespace kovane::commands::doctor {
namespace {

using VersionText = const char* (*)();
using OpenSslVersion = const char* (*)(int);
using Git2Version = int (*)(int*, int*, int*);

struct Library {
  const char* name;
  const char* soname;
  // The Debian package that provides the soname.
  const char* package;
  // Reads the version from the open library; empty when its version function is missing.
  std::string (*version)(platform::SharedLibrary&);
};

std::string textVersion(platform::SharedLibrary& library, const char* symbol) {
  VersionText function = nullptr;
  if (!library.resolve(function, symbol)) return {};
  const char* text = function();
  return text != nullptr ? text : "";
}

const Library libraries[] = {
    {"libcurl", config::curlLibrary, "libcurl4",
     [](platform::SharedLibrary& library) {
       std::string text = textVersion(library, "curl_version");  // "libcurl/7.88.1 OpenSSL/3.0.11 ..."
       std::size_t space = text.find(' ');
       return space == std::string::npos ? text : text.substr(0, space);
     }},
    {"libzip", config::zipLibrary, "libzip4",
     [](platform::SharedLibrary& library) { return textVersion(library, "zip_libzip_version"); }},
    {"zlib", config::zlibLibrary, "zlib1g",
     [](platform::SharedLibrary& library) { return textVersion(library, "zlibVersion"); }},
    {"libgit2", config::git2Library, "libgit2-1.5",
     [](platform::SharedLibrary& library) -> std::string {
       Git2Version function = nullptr;
       if (!library.resolve(function, "git_libgit2_version")) return {};
       int major = 0, minor = 0, patch = 0;
       function(&major, &minor, &patch);
       return fmt::format("{}.{}.{}", major, minor, patch);
     }},
    {"libcrypto", config::cryptoLibrary, "libssl3",
     [](platform::SharedLibrary& library) -> std::string {
       OpenSslVersion function = nullptr;
       if (!library.resolve(function, "OpenSSL_version")) return {};
       const char* text = function(0);  // OPENSSL_VERSION
       return text != nullptr ? text : "";
     }},
};

// Kept open to the end of the process: the libraries are opened again for the
// requests, and closing one that has initialised itself (OpenSSL, through
// libcurl's version text) would lose what it allocated. One slot per library,
// each written by its own check's thread.
platform::SharedLibrary* opened[std::size(libraries)] = {};

CheckResult checkLibrary(std::size_t index) {
  const Library& entry = libraries[index];
  opened[index] = new platform::SharedLibrary(entry.soname);
  platform::SharedLibrary& library = *opened[index];
  const std::string fix = fmt::format("apt-get install {}", entry.package);
  if (!library.isOpen())
    return failed(entry.name, fmt::format("{} not found: {}", entry.soname, library.error()), fix);
  std::string version = entry.version(library);
  if (version.empty())
    return failed(entry.name, fmt::format("{} has no version function: {}", entry.soname, library.error()),
                  fix);
  return passed(entry.name, fmt::format("{} ({})", entry.soname, version));
}

}  // namespace

std::vector<Check> libraryChecks() {
  std::vector<Check> checks;
  for (std::size_t index = 0; index < std::size(libraries); ++index)
    checks.push_back({libraries[index].name, [index] { return checkLibrary(index); }});
  return checks;
}

}  // namespace kovane::commands::doctor
