#pragma once

#include <nlohmann/json.hpp>

#include "fakes/management_server.hpp"

namespace kovane::testing {

// A snapshot as the server lists it.
nlohmann::json fakeSnapshot(const std::string& name, const std::string& timestamp);

// The snapshot routes over a store that starts with `snapshots`: the listing,
// creation (a new "snapshot-<n>" in state SUCCESS), restoring (failed for an
// unknown name) and deletion by name and by date.
void installSnapshotRoutes(ManagementServer& server, nlohmann::json snapshots = nlohmann::json::array());

}  // namespace kovane::testing
