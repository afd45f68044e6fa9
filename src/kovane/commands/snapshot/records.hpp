/*
 * Holds the records that the snapshot commands read from server answers and print again. Each
 * struct names its members a second time in KOVANE_FIELDS, so a new member has to be added in both
 * places.
 */
#pragma once

#include <string>

#include "kovane/json/record.hpp"
#include "kovane/json/timestamp.hpp"

namespace kovane::commands::snapshot {

// One snapshot; also the answer of `snapshot create`.
struct Snapshot {
  std::string name{};
  std::string reason{};
  std::string state{};
  json::Timestamp timestamp{};
  json::List<std::string> indices{};
  KOVANE_FIELDS(Snapshot, name, reason, state, timestamp, indices)
};

struct SnapshotList {
  // May be absent as well as empty; readers test it or supply an empty vector before looping.
  json::List<Snapshot> results{};
  KOVANE_FIELDS(SnapshotList, results)
};

struct RestoreResult {
  std::string message{};
  std::string name{};
  bool failed = false;
  json::List<std::string> indices{};
  KOVANE_FIELDS(RestoreResult, message, name, failed, indices)
};

struct DeleteResult {
  json::List<std::string> deletedSnapshots{};
  KOVANE_FIELDS(DeleteResult, deletedSnapshots)
};

}  // namespace kovane::commands::snapshot
