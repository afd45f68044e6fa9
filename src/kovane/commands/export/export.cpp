/*
 * Builds the `export` command, which has no action of its own and only groups the create and
 * import subcommands.
 */
#include "kovane/commands/export/export.hpp"

#include "kovane/commands/export/create.hpp"
#include "kovane/commands/export/import.hpp"

namespace kovane::commands::export_ {

command::Command group() {
  return {
      .name = "export",
      .usage = "Export and load repository structures",
      .subcommands = {createCommand(), importCommand()},
  };
}

}  // namespace kovane::commands::export_
