/*
 * Plain records for the results of dump tasks, nested from the response through repositories and
 * branches down to single errors. Each record names its members a second time in KOVANE_FIELDS, so
 * a member that is added or renamed must be changed in both places.
 */
#pragma once

#include <cstdint>
#include <string>

#include "kovane/json/record.hpp"

namespace kovane::commands::dump {

using json::List;

struct DumpError {
  std::string message{};
  KOVANE_FIELDS(DumpError, message)
};

struct DumpBranch {
  std::string branch{};
  std::int64_t successful{};
  List<DumpError> errors{};
  KOVANE_FIELDS(DumpBranch, branch, successful, errors)
};

struct DumpRepository {
  std::string repositoryId{};
  std::int64_t versions{};
  List<DumpBranch> branches{};
  KOVANE_FIELDS(DumpRepository, repositoryId, versions, branches)
};

// The result of `dump create`.
struct NewDumpResponse {
  List<DumpRepository> repositories{};
  KOVANE_FIELDS(NewDumpResponse, repositories)
};

struct LoadedVersions {
  List<DumpError> errors{};
  std::int64_t successful{};
  KOVANE_FIELDS(LoadedVersions, errors, successful)
};

// Versions are counted apart from branches, so a repository's errors can sit in versions.errors as
// well as in the errors of each branch.
struct LoadedRepository {
  std::string repository{};
  LoadedVersions versions{};
  List<DumpBranch> branches{};
  KOVANE_FIELDS(LoadedRepository, repository, versions, branches)
};

// The result of `dump load`.
struct LoadDumpResponse {
  List<LoadedRepository> repositories{};
  KOVANE_FIELDS(LoadDumpResponse, repositories)
};

// The result of `dump upgrade`.
struct UpgradeResult {
  std::string initialVersion{};
  std::string upgradedVersion{};
  KOVANE_FIELDS(UpgradeResult, initialVersion, upgradedVersion)
};

}  // namespace kovane::commands::dump
