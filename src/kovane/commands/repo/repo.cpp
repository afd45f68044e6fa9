/*
 * Gathers the repository subcommands under one `repo` command. The group has no action of its own;
 * a new subcommand must be added to its list.
 */
#include "kovane/commands/repo/repo.hpp"

#include "kovane/commands/repo/list.hpp"
#include "kovane/commands/repo/readonly.hpp"
#include "kovane/commands/repo/reindex.hpp"
#include "kovane/commands/repo/replicas.hpp"

namespace kovane::commands::repo {

command::Command group() {
  return {
      .name = "repo",
      .usage = "Tune and manage repositories",
      .subcommands = {reindexCommand(), readonlyCommand(), replicasCommand(), listCommand()},
  };
}

}  // namespace kovane::commands::repo
