/*
 * Answers the snapshot requests of a ManagementServer from one JSON array kept in memory.
 * installSnapshotRoutes fills the store and registers the handlers, each holding a shared_ptr to
 * it, so the store lives as long as a route still uses it. A request body is parsed and checked
 * before the store's mutex is taken, and the mutex is then held until the reply is built.
 */
#include "fakes/management_routes_snapshot.hpp"

#include <algorithm>
#include <memory>
#include <mutex>

namespace kovane::testing {
namespace {

struct SnapshotStore {
  std::mutex mutex;
  nlohmann::json snapshots;
};

// Parsing does not throw: malformed text gives a discarded value, which is no object, so it comes
// back as null just like an array or a number. Callers turn null into a 400.
nlohmann::json parseObject(const RecordedRequest& request) {
  nlohmann::json body = nlohmann::json::parse(request.body, nullptr, false);
  return body.is_object() ? body : nlohmann::json();
}

}  // namespace

nlohmann::json fakeSnapshot(const std::string& name, const std::string& timestamp) {
  return {{"name", name},
          {"reason", ""},
          {"state", "SUCCESS"},
          {"timestamp", timestamp},
          {"indices", {"search-system-repo", "search-com.kovane.cms"}}};
}

void installSnapshotRoutes(ManagementServer& server, nlohmann::json snapshots) {
  auto store = std::make_shared<SnapshotStore>();
  store->snapshots = std::move(snapshots);

  server.on("GET", "/repo/snapshot/list", [store](const RecordedRequest&) {
    std::lock_guard lock(store->mutex);
    return Reply::json({{"results", store->snapshots}});
  });

  server.on("POST", "/repo/snapshot", [store](const RecordedRequest& request) {
    nlohmann::json body = parseObject(request);
    if (body.is_null()) return Reply::error(400, "Invalid snapshot request");
    std::lock_guard lock(store->mutex);
    nlohmann::json created =
        fakeSnapshot("snapshot-" + std::to_string(store->snapshots.size() + 1), "2021-03-04T05:06:07.123Z");
    // Without a repositoryId the two indices set by fakeSnapshot stay. With "com.kovane.cms" the
    // list becomes the single entry "search-com.kovane.cms".
    if (body.contains("repositoryId"))
      created["indices"] = {"search-" + body["repositoryId"].get<std::string>()};
    store->snapshots.push_back(created);
    return Reply::json(created);
  });

  server.on("POST", "/repo/snapshot/restore", [store](const RecordedRequest& request) {
    nlohmann::json body = parseObject(request);
    // Indexing a missing key adds it as null, so an absent name and one of another type both fail
    // this test.
    if (body.is_null() || !body["snapshotName"].is_string())
      return Reply::error(400, "Invalid restore request");
    std::string name = body["snapshotName"];
    std::lock_guard lock(store->mutex);
    for (const nlohmann::json& snapshot : store->snapshots) {
      if (snapshot["name"] == name)
        return Reply::json(
            {{"message", "Restored"}, {"name", name}, {"failed", false}, {"indices", snapshot["indices"]}});
    }
    // An unknown name is still answered with status 200; only "failed" in the body tells the
    // client.
    return Reply::json({{"message", "Snapshot [" + name + "] not found"}, {"name", name}, {"failed", true}});
  });

  server.on("POST", "/repo/snapshot/delete", [store](const RecordedRequest& request) {
    nlohmann::json body = parseObject(request);
    if (body.is_null()) return Reply::error(400, "Invalid delete request");
    nlohmann::json names = body.value("snapshotNames", nlohmann::json::array());
    std::string before = body.value("before", "");
    std::lock_guard lock(store->mutex);
    // Survivors go to a new array, so the store is not changed while the loop walks it. Requested
    // names that match no snapshot do not appear in the reply.
    nlohmann::json kept = nlohmann::json::array();
    nlohmann::json deleted = nlohmann::json::array();
    for (const nlohmann::json& snapshot : store->snapshots) {
      bool byName = std::find(names.begin(), names.end(), snapshot["name"]) != names.end();
      // RFC 3339 texts in UTC with "Z" compare in time order as texts.
      bool byDate = !before.empty() && snapshot["timestamp"].get<std::string>() < before;
      // Either match is enough, and a snapshot that matches both ways is reported once. The date
      // test is strict: a timestamp equal to "before" is kept.
      if (byName || byDate) {
        deleted.push_back(snapshot["name"]);
      } else {
        kept.push_back(snapshot);
      }
    }
    store->snapshots = kept;
    return Reply::json({{"deletedSnapshots", deleted}});
  });
}

}  // namespace kovane::testing
