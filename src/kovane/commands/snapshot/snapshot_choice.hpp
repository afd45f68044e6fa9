#pragma once

#include <string>
#include <vector>

#include "kovane/context/context_fwd.hpp"

namespace kovane::commands::snapshot {

struct SnapshotList;

// The names of the list's snapshots, in list order.
std::vector<std::string> getSnapshotNames(const SnapshotList& list);

// When `snapshot` is empty, loads the server's snapshots and lets the user pick
// one; ends the process with status 0 when there is none to pick, and with
// status 1 when the selection is interrupted or abandoned.
void ensureSnapshotFlag(context::Context& context, std::string& snapshot, const std::string& auth);

}  // namespace kovane::commands::snapshot
