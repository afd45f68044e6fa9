#include "kovane/commands/sandbox/delete.hpp"

#include <fmt/format.h>

#include "kovane/context/context.hpp"
#include "kovane/prompt/prompts.hpp"
#include "kovane/store/distro.hpp"
#include "kovane/store/running_sandbox.hpp"
#include "kovane/store/sandbox_creation.hpp"
#include "kovane/store/sandbox_deletion.hpp"
#include "kovane/store/store.hpp"

namespace kovane::commands::sandbox {

DeleteOptions parseDeleteOptions(const command::ParsedCommand& parsed) {
  DeleteOptions options;
  options.name = parsed.arg(0);
  return options;
}

bool acceptToDeleteSandbox(context::Context& context, const std::string& name) {
  return prompt::PromptBool(
      context.prompter,
      fmt::format("WARNING: This can not be undone ! Do you still want to delete sandbox '{}' ?", name),
      false);
}

void runDelete(context::Context& context, const DeleteOptions& options) {
  store::EnsuredSandbox ensured =
      store::EnsureSandboxExists(context, options.name, "No sandboxes found, do you want to create one?",
                                 "Select sandbox to delete:", true);
  if (!ensured.Picked) return;
  const store::Sandbox& sandbox = *ensured.Picked;
  if (!acceptToDeleteSandbox(context, sandbox.Name)) return;
  const store::SandboxesData running = store::readRecordedSandbox(context).record;
  if (running.Running == sandbox.Name) store::AskToStopSandbox(context, running.Running, running.PID);

  std::vector<store::Sandbox> users = store::getSandboxesUsingDistro(context, sandbox.Distro);
  if (users.size() == 1 && users.front().Name == sandbox.Name &&
      store::acceptToDeleteDistro(context, sandbox.Distro)) {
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
      .action = [](context::Context& context,
                   const command::ParsedCommand& parsed) { runDelete(context, parseDeleteOptions(parsed)); },
      .argsHint = command::ValueHint::SandboxName,
  };
}

}  // namespace kovane::commands::sandbox
