#include "kovane/cli/dispatch.hpp"

namespace kovane::cli {

int dispatch(util::Context& context, int argc, char** argv) {
  (void)argc;
  (void)argv;
  context.out("Kovane CLI version 1.0.4\n");
  return 0;
}

}  // namespace kovane::cli
