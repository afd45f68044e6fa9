#pragma once

#include <filesystem>
#include <string>
#include <thread>

#include "kovane/context/context_fwd.hpp"

namespace kovane::archive {
class StagedUnpacking;
}

// Distributions in the distributions folder: making one present (downloaded
// and unpacked when missing), deleting one, and the path of its Java runtime.
namespace kovane::store {

struct EnsuredDistro {
  std::filesystem::path Path{};
  bool Downloaded = false;  // by this very call
  // Frees the removed archive's disk space while the caller goes on (the slow
  // part of removing a large file); joined when this goes.
  std::jthread archiveRelease{};
};

// The distribution folder for the version of the short name `distro`,
// downloaded and unpacked when no folder of that version is present. Tool
// processes take turns (DistrosLock): a second one waits, then finds the
// distribution present. Any failure ends the process and leaves no folder that
// counts as a distribution.
//
// The archive comes from the distribution cache when it is kept there and
// still verifies, else from the repository (into the cache), or, when
// `archiveFile` is given, from that file, which must be named as the archive
// (checked by the caller); either way it goes through every check of the
// extraction. Offline, only the cache or the file can bring it.
EnsuredDistro EnsureDistroExists(context::Context& context, const std::string& distro,
                                 const std::filesystem::path& archiveFile = {});

// Unpacks the archive `<long name>.zip` (wherever it lies) into a temporary folder
// beside the distributions (a stray entry, so a killed run's leftover goes at
// the next listing) and moves its top folder named <long name> into place,
// wherever it stands among the entries; returns that path. Other top-level
// entries are not installed. Without such a folder, as on any failure of the
// extraction, the process ends and nothing is installed. Without `staged` (the
// entries staged while it downloaded), the whole archive is staged first, for
// the same checks in less time. The caller holds the DistrosLock.
std::filesystem::path unzipDistro(context::Context& context, const std::filesystem::path& archive,
                                  archive::StagedUnpacking* staged = nullptr);

// The version a local archive brings, read from its name, which must be the
// archive's long distribution name for this machine
// (`kovane-zolt-linux-sdk-<version>.zip`); with `requested` (a version the
// command line gives), that version's. Any other name ends the process.
std::string distroFileVersion(const std::filesystem::path& file, const std::string& requested);

// Deletes the folder of the short name's version (never through a symbolic
// link); a failure is a warning.
void deleteDistro(context::Context& context, const std::string& distro);
bool acceptToDeleteDistro(context::Context& context, const std::string& distro);

// distributions/<long name of the running machine's flavour and the short
// name's version>; nothing is tested.
std::filesystem::path getDistroFolder(context::Context& context, const std::string& distro);

// distributions/<long name of the running machine's flavour and the short
// name's version>/jdk; nothing is tested.
std::filesystem::path GetDistroJdkPath(context::Context& context, const std::string& distro);

}  // namespace kovane::store
