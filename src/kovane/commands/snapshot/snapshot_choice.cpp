#include "kovane/commands/snapshot/snapshot_choice.hpp"

#include "kovane/commands/snapshot/list.hpp"
#include "kovane/commands/snapshot/records.hpp"
#include "kovane/context/context.hpp"
#include "kovane/platform/process_exit.hpp"
#include "kovane/prompt/prompts.hpp"
#include "kovane/terminal/console.hpp"
#include "kovane/terminal/no_input.hpp"

namespace kovane::commands::snapshot {
namespace {

constexpr std::string_view selectionQuestion = "Select snapshot to restore";

}  // namespace

std::vector<std::string> getSnapshotNames(const SnapshotList& list) {
  std::vector<std::string> names;
  if (list.results) {
    for (const Snapshot& entry : *list.results) names.push_back(entry.name);
  }
  return names;
}

void ensureSnapshotFlag(context::Context& context, std::string& snapshot, const std::string& auth) {
  if (!snapshot.empty()) return;
  // Refused before the listing is asked for: nothing is sent for a question that cannot be asked.
  terminal::refuseQuestionWithoutInput(context.environment, selectionQuestion, "--snapshot");
  std::vector<std::string> names = getSnapshotNames(listSnapshots(context, auth));
  if (names.empty()) throw platform::ProcessExit(0, "No existing snapshots found\n");
  prompt::Selection selection =
      prompt::promptSelect(context.prompter, selectionQuestion, names, "", 7, "--snapshot");
  // Going on without a name would send a restore or a delete that names no snapshot.
  if (!selection.ok()) terminal::Fatal(selection.error, "No snapshot was chosen:");
  snapshot = selection.choice;
}

}  // namespace kovane::commands::snapshot
