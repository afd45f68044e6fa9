/*
 * Builds the `delete` command, which removes a sandbox and can also remove the distro it was the
 * last to use. runDelete picks the sandbox, asks for confirmation, and collects the running record
 * and the distro's users before anything is removed. Those facts feed either the plan of a dry run
 * or the real steps: the question about stopping the server, the offer to delete the distro, and
 * the removal of the sandbox.
 */
#include "kovane/commands/sandbox/delete.hpp"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "kovane/command/dry_run_flag.hpp"
#include "kovane/context/context.hpp"
#include "kovane/files/tree_usage.hpp"
#include "kovane/prompt/prompts.hpp"
#include "kovane/store/distro.hpp"
#include "kovane/store/running_sandbox.hpp"
#include "kovane/store/sandbox_creation.hpp"
#include "kovane/store/sandbox_deletion.hpp"
#include "kovane/store/store.hpp"
#include "kovane/terminal/dry_run.hpp"

namespace kovane::commands::sandbox {

DeleteOptions parseDeleteOptions(const command::ParsedCommand& parsed) {
  DeleteOptions options;
  options.name = parsed.arg(0);
  options.dryRun = parsed.boolean("dry-run");
  return options;
}

bool acceptToDeleteSandbox(context::Context& context, const std::string& name) {
  // The last argument is the default answer, so the user has to agree explicitly before anything
  // is deleted.
  return prompt::PromptBool(
      context.prompter,
      fmt::format("WARNING: This can not be undone ! Do you still want to delete sandbox '{}' ?", name),
      false);
}

namespace {

// Measures the folder as it is now. The path, file count and byte count are later read back by
// showDeletePlan for its text.
nlohmann::json folderPlan(const std::string& name, const std::filesystem::path& path) {
  files::TreeUsage usage = files::treeUsage(path);
  return {{"name", name}, {"path", path.string()}, {"files", usage.files}, {"bytes", usage.bytes}};
}

// What the deletion would remove, found without changing anything.
void showDeletePlan(context::Context& context, const store::Sandbox& sandbox,
                    const store::SandboxesData& running, bool offersDistro) {
  // The distro key starts as null and stays so when the distro is kept, which lets programs rely
  // on the key being there.
  nlohmann::json plan = {
      {"dryRun", true},
      {"sandbox", folderPlan(sandbox.Name, store::getSandboxesDir(context) / sandbox.Name)},
      {"distro", nullptr}};
  plan["sandbox"]["running"] = running.Running == sandbox.Name;
  // The figures are taken from the plan, not measured again, so the text and the JSON document
  // show the same numbers.
  std::string text =
      fmt::format("Would delete sandbox '{}': {} ({} files, {} bytes)\n", sandbox.Name,
                  plan["sandbox"]["path"].get<std::string>(), plan["sandbox"]["files"].get<std::uint64_t>(),
                  plan["sandbox"]["bytes"].get<std::uint64_t>());
  if (running.Running == sandbox.Name) {
    text += fmt::format("Would ask to stop its running server first (PID {})\n", running.PID);
  }
  // The distro's folder is measured just in this case, as its size matters only when it could go
  // too.
  if (offersDistro) {
    plan["distro"] = folderPlan(sandbox.Distro, store::getDistroFolder(context, sandbox.Distro));
    text += fmt::format(
        "Would offer to delete distro '{}', which no other sandbox uses: {} ({} files, {} bytes)\n",
        sandbox.Distro, plan["distro"]["path"].get<std::string>(),
        plan["distro"]["files"].get<std::uint64_t>(), plan["distro"]["bytes"].get<std::uint64_t>());
  } else {
    text += "Would keep its distro\n";
  }
  // Both forms are handed over together, and the output mode decides between them.
  terminal::printPlan(context.terminal, context.environment, text, plan);
}

}  // namespace

void runDelete(context::Context& context, const DeleteOptions& options) {
  // Comes before the sandbox is looked up, because that lookup may offer to create one when none
  // exist. The lookup is also told PlannedOnly in a dry run.
  if (options.dryRun) store::refuseCreationInDryRun(context);
  store::EnsuredSandbox ensured =
      store::EnsureSandboxExists(context, options.name, "No sandboxes found, do you want to create one?",
                                 "Select sandbox to delete:", true,
                                 options.dryRun ? store::Creation::PlannedOnly : store::Creation::Allowed);
  // Nothing was picked, so there is nothing to delete.
  if (!ensured.Picked) return;
  // A reference into ensured, used down to the last message.
  const store::Sandbox& sandbox = *ensured.Picked;
  if (!acceptToDeleteSandbox(context, sandbox.Name)) return;
  const store::SandboxesData running = store::readRecordedSandbox(context).record;
  std::vector<store::Sandbox> users = store::getSandboxesUsingDistro(context, sandbox.Distro);
  // The list still includes the sandbox being deleted, so its distro is free when that sandbox is
  // the one user. With two sandboxes on the same distro the size is 2 and the distro is kept.
  // Asked after the deletion, the list would no longer hold this name and the test would fail.
  const bool offersDistro = users.size() == 1 && users.front().Name == sandbox.Name;
  // Leaves before the first step that changes something.
  if (options.dryRun) return showDeletePlan(context, sandbox, running, offersDistro);
  // The question comes up just for the recorded running sandbox; deleting another one leaves the
  // server alone.
  if (running.Running == sandbox.Name) store::AskToStopSandbox(context, running.Running, running.PID);

  // The user is asked about the distro only if no other sandbox needs it, and a refusal keeps the
  // distro while the sandbox is still deleted.
  if (offersDistro && store::acceptToDeleteDistro(context, sandbox.Distro)) {
    store::deleteDistro(context, sandbox.Distro);
  }
  store::deleteSandbox(context, sandbox.Name);
  context.err(fmt::format("Sandbox '{}' deleted.\n", sandbox.Name));
}

command::Command deleteCommand() {
  return {
      .name = "delete",
      .aliases = {"del", "rm"},
      .usage = "Delete a sandbox",
      .flags = {command::dryRunFlag()},
      .action = [](context::Context& context,
                   const command::ParsedCommand& parsed) { runDelete(context, parseDeleteOptions(parsed)); },
      .argsHint = command::ValueHint::SandboxName,
  };
}

}  // namespace kovane::commands::sandbox
