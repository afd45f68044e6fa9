#include "kovane/cli/command_tree.hpp"

#include "kovane/cli/application_identity.hpp"
#include "kovane/commands/app/app.hpp"
#include "kovane/commands/cms/cms.hpp"
#include "kovane/commands/dump/dump.hpp"
#include "kovane/commands/export/export.hpp"
#include "kovane/commands/project/project.hpp"
#include "kovane/commands/repo/repo.hpp"
#include "kovane/commands/sandbox/sandbox.hpp"
#include "kovane/commands/snapshot/snapshot.hpp"
#include "kovane/commands/system/system.hpp"
#include "kovane/commands/task/task.hpp"

namespace kovane::cli {

command::Command buildApplication(context::Context& context) {
  return {
      .usage = std::string(applicationUsage),
      .subcommands =
          {
              commands::snapshot::group(),
              commands::dump::group(),
              commands::export_::group(),
              commands::app::group(),
              commands::repo::group(),
              commands::cms::group(),
              commands::system::group(),
              commands::sandbox::group(context),
              commands::project::group(),
              commands::task::group(),
          },
  };
}

}  // namespace kovane::cli
