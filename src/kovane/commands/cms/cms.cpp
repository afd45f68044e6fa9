/*
 * Assembles the `cms` command, a group without an action of its own, around its `reprocess`
 * subcommand.
 */
#include "kovane/commands/cms/cms.hpp"

#include "kovane/commands/cms/reprocess.hpp"

namespace kovane::commands::cms {

command::Command group() {
  return {
      .name = "cms",
      .usage = "CMS commands",
      .subcommands = {reprocessCommand()},
  };
}

}  // namespace kovane::commands::cms
