#include "kovane/commands/task/task_id.hpp"

#include "kovane/platform/process_exit.hpp"
#include "kovane/remote/task_id.hpp"
#include "kovane/util/quoted_text.hpp"
#include "kovane/util/text.hpp"

namespace kovane::commands::task {

std::string ensureTaskIdArg(const command::ParsedCommand& parsed) {
  std::string id = parsed.arg(0);
  // Not asked for: these commands are for scripts, which give it.
  if (util::isBlank(id)) throw platform::ProcessExit(1, "No task id given: give it as the first argument\n");
  if (!remote::isUsableTaskId(id))
    throw platform::ProcessExit(1, "Not a usable task id: " + util::quotedText(id) + "\n");
  return id;
}

}  // namespace kovane::commands::task
