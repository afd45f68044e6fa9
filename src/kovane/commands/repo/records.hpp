#pragma once

#include <cstdint>
#include <string>

#include "kovane/remote/record.hpp"
#include "kovane/remote/timestamp.hpp"

namespace kovane::commands::repo {

struct RepositoryEntry {
  remote::List<std::string> Branches{};
  std::string Id{};
  KOVANE_FIELDS(RepositoryEntry, Branches, Id)
};

// The answer of `repo list`, printed under capitalised keys.
struct RepositoriesResult {
  remote::List<RepositoryEntry> Repositories{};
  KOVANE_FIELDS(RepositoriesResult, Repositories)
};

struct ReindexResponse {
  std::string repositoryId{};
  remote::List<std::string> branches{};
  std::uint32_t numberReindexed = 0;
  remote::Timestamp startTime{};
  remote::Timestamp endTime{};
  std::string duration{};
  KOVANE_FIELDS(ReindexResponse, repositoryId, branches, numberReindexed, startTime, endTime, duration)
};

// The answer to an index settings change: read-only mode or replica count.
struct ReadOnlyResponse {
  remote::List<std::string> updatedIndexes{};
  KOVANE_FIELDS(ReadOnlyResponse, updatedIndexes)
};
using ReplicasResponse = ReadOnlyResponse;

}  // namespace kovane::commands::repo
