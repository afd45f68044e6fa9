/*
 * Removes one sandbox's folder under the sandboxes directory; a refused name or a failed removal
 * is passed to a warning, and control returns to the caller either way.
 */
#include "kovane/store/sandbox_deletion.hpp"

#include <fmt/format.h>

#include "kovane/context/context.hpp"
#include "kovane/files/remove_tree.hpp"
#include "kovane/store/store.hpp"
#include "kovane/terminal/console.hpp"

namespace kovane::store {

void deleteSandbox(context::Context& context, const std::string& name) {
  const std::string message = fmt::format("Could not delete sandbox '{}' folder: ", name);
  // The check comes before the name is joined to the directory: joined with an absolute path, the
  // `/` operator would drop the sandboxes directory altogether.
  if (!isSandboxName(name)) {
    terminal::Warn(context.terminal, fmt::format("'{}' is no sandbox name", name), message);
    return;
  }
  terminal::Warn(context.terminal, files::removeTree(getSandboxesDir(context) / name), message);
}

}  // namespace kovane::store
