#include "kovane/cli/entry.hpp"

#include "kovane/cli/dispatch.hpp"
#include "kovane/util/process_exit.hpp"
#include "kovane/util/system_context.hpp"

namespace kovane::cli {

int runMain(int argc, char** argv) {
  util::SystemContext system;
  util::Context& context = system.context();
  int status = 0;
  try {
    status = dispatch(context, argc, argv);
  } catch (const util::ProcessExit& exit) {
    context.err(exit.errorText());
    status = exit.status();
  }
  context.terminal.flush();
  return status;
}

}  // namespace kovane::cli
