#include "kovane/commands/project/sandbox_start_offer.hpp"

#include <fmt/format.h>

#include "kovane/context/context.hpp"
#include "kovane/prompt/prompts.hpp"
#include "kovane/store/running_sandbox.hpp"
#include "kovane/store/sandbox_start.hpp"
#include "kovane/store/store.hpp"

namespace kovane::commands::project {

void offerToStartSandbox(context::Context& context, const std::string& name,
                         std::string_view notRunningQuestion, bool detach,
                         const std::optional<store::StartWait>& wait) {
  store::SandboxesData running = store::readRecordedSandbox(context).record;
  if (running.PID == 0) {
    if (prompt::PromptBool(context.prompter, notRunningQuestion, true)) {
      store::StartSandbox(context, store::ReadSandboxData(context, name), detach, wait);
    }
  } else if (running.Running != name) {
    if (prompt::PromptBool(context.prompter,
                           fmt::format("Do you want to stop running sandbox '{}' and start '{}' instead ?",
                                       running.Running, name),
                           true)) {
      store::StopSandbox(context, running.Running, running.PID);
      store::StartSandbox(context, store::ReadSandboxData(context, name), detach, wait);
    }
  }
}

}  // namespace kovane::commands::project
