#pragma once

#include <string>

#include "kovane/commands/common/record.hpp"
#include "kovane/commands/common/timestamp.hpp"

namespace kovane::commands::snapshot {

// One snapshot; also the answer of `snapshot create`.
struct Snapshot {
  std::string name{};
  std::string reason{};
  std::string state{};
  common::Timestamp timestamp{};
  common::List<std::string> indices{};
  KOVANE_FIELDS(Snapshot, name, reason, state, timestamp, indices)
};

struct SnapshotList {
  common::List<Snapshot> results{};
  KOVANE_FIELDS(SnapshotList, results)
};

struct RestoreResult {
  std::string message{};
  std::string name{};
  bool failed = false;
  common::List<std::string> indices{};
  KOVANE_FIELDS(RestoreResult, message, name, failed, indices)
};

struct DeleteResult {
  common::List<std::string> deletedSnapshots{};
  KOVANE_FIELDS(DeleteResult, deletedSnapshots)
};

}  // namespace kovane::commands::snapshot
