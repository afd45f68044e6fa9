#include "kovane/cli/entry.hpp"

#include <exception>

#include "kovane/cli/command_tree.hpp"
#include "kovane/cli/dispatch.hpp"
#include "kovane/cli/log_line.hpp"
#include "kovane/context/context.hpp"
#include "kovane/context/system_context.hpp"
#include "kovane/platform/process_exit.hpp"

namespace kovane::cli {

int runGuarded(context::Context& context, const std::function<int()>& body) {
  try {
    return body();
  } catch (const platform::ProcessExit& exit) {
    context.err(exit.errorText());
    return exit.status();
  } catch (const std::exception& error) {
    context.err(logLine(context.clock.now(), error.what()));
    return 1;
  } catch (...) {
    context.err(logLine(context.clock.now(), "unexpected error"));
    return 1;
  }
}

int runMain(int argc, char** argv) {
  context::SystemContext system;
  context::Context& context = system.context();
  // The tree is built inside the guarded body, so an exception thrown while building it also
  // becomes a status.
  int status = runGuarded(context, [&] { return dispatch(context, buildApplication(context), argc, argv); });
  context.terminal.flush();
  return status;
}

}  // namespace kovane::cli
