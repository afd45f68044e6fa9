#include "kovane/commands/sandbox/create.hpp"

#include "kovane/store/sandbox_creation.hpp"

namespace kovane::commands::sandbox {

CreateOptions parseCreateOptions(const command::ParsedCommand& parsed) {
  CreateOptions options;
  options.version = parsed.text("version");
  options.name = parsed.arg(0);
  return options;
}

void runCreate(context::Context& context, const CreateOptions& options) {
  store::SandboxCreateWizard(context, options.name, options.version, true);
}

command::Command createCommand() {
  return {
      .name = "create",
      .usage = "Create a new sandbox.",
      .flags =
          {
              {.names = "version, v",
               .usage = "Use specific distro version.",
               .kind = command::Flag::Kind::Text,
               .valueHint = command::ValueHint::DistroVersion},
          },
      .action = [](context::Context& context,
                   const command::ParsedCommand& parsed) { runCreate(context, parseCreateOptions(parsed)); },
  };
}

}  // namespace kovane::commands::sandbox
