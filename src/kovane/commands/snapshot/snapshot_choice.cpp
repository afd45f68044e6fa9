#include "kovane/commands/snapshot/snapshot_choice.hpp"

#include "kovane/commands/snapshot/list.hpp"
#include "kovane/commands/snapshot/records.hpp"
#include "kovane/platform/process_exit.hpp"
#include "kovane/prompt/prompts.hpp"
#include "kovane/terminal/console.hpp"

namespace kovane::commands::snapshot {

std::vector<std::string> getSnapshotNames(const SnapshotList& list) {
  std::vector<std::string> names;
  if (list.results) {
    for (const Snapshot& entry : *list.results) names.push_back(entry.name);
  }
  return names;
}

void ensureSnapshotFlag(context::Context& context, std::string& snapshot, const std::string& auth) {
  if (!snapshot.empty()) return;
  std::vector<std::string> names = getSnapshotNames(listSnapshots(context, auth));
  if (names.empty()) throw platform::ProcessExit(0, "No existing snapshots found\n");
  prompt::Selection selection = prompt::PromptSelect(context, "Select snapshot to restore", names, "", 7);
  // Going on without a name would send a restore or a delete that names no snapshot.
  if (!selection.ok()) terminal::Fatal(context, selection.error, "No snapshot was chosen:");
  snapshot = selection.choice;
}

}  // namespace kovane::commands::snapshot
