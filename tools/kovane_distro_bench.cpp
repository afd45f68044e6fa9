// Runs one step of making a sandbox with the tool's own code, for the
// benchmarks in bench/: the command tree has no command for either alone.
//
//   kovane_distro_bench download VERSION        downloadDistro into ~/.kovane/distributions
//   kovane_distro_bench copy-home DISTRO NAME   CopyHomeFolder of DISTRO/home into sandbox NAME
#include <cstdio>
#include <string>

#include "kovane/context/context.hpp"
#include "kovane/context/system_context.hpp"
#include "kovane/platform/os.hpp"
#include "kovane/platform/process_exit.hpp"
#include "kovane/store/distro_download.hpp"
#include "kovane/store/sandbox_creation.hpp"
#include "kovane/store/store.hpp"

int main(int argc, char** argv) {
  const std::string step = argc > 1 ? argv[1] : "";
  if (!((step == "download" && argc == 3) || (step == "copy-home" && argc == 4))) {
    std::fprintf(stderr, "usage: %s download VERSION | copy-home DISTRO NAME\n", argv[0]);
    return 2;
  }
  kovane::context::SystemContext system;
  kovane::context::Context& context = system.context();
  int status = 0;
  try {
    kovane::store::ensureDirStructure(context);
    if (step == "download") {
      kovane::store::downloadDistro(context, kovane::platform::GetCurrentOs(), argv[2]);
    } else {
      kovane::store::createFolderIfNotExist({kovane::store::getSandboxesDir(context), argv[3]});
      kovane::store::CopyHomeFolder(context, argv[2], argv[3]);
    }
  } catch (const kovane::platform::ProcessExit& exit) {
    context.err(exit.errorText());
    status = exit.status();
  }
  context.terminal.flush();
  return status;
}
