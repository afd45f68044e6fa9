#pragma once

#include <cstdint>
#include <string>

#include "kovane/json/record.hpp"
#include "kovane/json/timestamp.hpp"

namespace kovane::commands::repo {

struct RepositoryEntry {
  json::List<std::string> Branches{};
  std::string Id{};
  KOVANE_FIELDS(RepositoryEntry, Branches, Id)
};

// The answer of `repo list`, printed under capitalised keys.
struct RepositoriesResult {
  json::List<RepositoryEntry> Repositories{};
  KOVANE_FIELDS(RepositoriesResult, Repositories)
};

struct ReindexResponse {
  std::string repositoryId{};
  json::List<std::string> branches{};
  std::uint32_t numberReindexed = 0;
  json::Timestamp startTime{};
  json::Timestamp endTime{};
  std::string duration{};
  KOVANE_FIELDS(ReindexResponse, repositoryId, branches, numberReindexed, startTime, endTime, duration)
};

// The answer to an index settings change: read-only mode or replica count.
struct ReadOnlyResponse {
  json::List<std::string> updatedIndexes{};
  KOVANE_FIELDS(ReadOnlyResponse, updatedIndexes)
};
using ReplicasResponse = ReadOnlyResponse;

}  // namespace kovane::commands::repo
