#pragma once

#include <cstdint>
#include <string>

#include "kovane/commands/common/record.hpp"
#include "kovane/commands/common/timestamp.hpp"

namespace kovane::commands::repo {

struct RepositoryEntry {
  common::List<std::string> Branches{};
  std::string Id{};
  KOVANE_FIELDS(RepositoryEntry, Branches, Id)
};

// The answer of `repo list`, printed under capitalised keys.
struct RepositoriesResult {
  common::List<RepositoryEntry> Repositories{};
  KOVANE_FIELDS(RepositoriesResult, Repositories)
};

struct ReindexResponse {
  std::string repositoryId{};
  common::List<std::string> branches{};
  std::uint32_t numberReindexed = 0;
  common::Timestamp startTime{};
  common::Timestamp endTime{};
  std::string duration{};
  KOVANE_FIELDS(ReindexResponse, repositoryId, branches, numberReindexed, startTime, endTime, duration)
};

// The answer to an index settings change: read-only mode or replica count.
struct ReadOnlyResponse {
  common::List<std::string> updatedIndexes{};
  KOVANE_FIELDS(ReadOnlyResponse, updatedIndexes)
};
using ReplicasResponse = ReadOnlyResponse;

}  // namespace kovane::commands::repo
