/*
 * Builds the declaration of a hidden Boolean flag as a fresh value on each call. It declares only:
 * holding back changes is left to the command that reads `dry-run`.
 */
#include "kovane/command/dry_run_flag.hpp"

namespace kovane::command {

Flag dryRunFlag() {
  return {.names = "dry-run",
          .usage = "Show what the command would do, and do nothing",
          .kind = Flag::Kind::Bool,
          .hidden = true,
          .description =
              "The command asks the questions a real run would ask, sends no request but reads, changes "
              "no file, prints what it would do on standard output (for programs, one JSON document) and "
              "ends with status 0."};
}

}  // namespace kovane::command
