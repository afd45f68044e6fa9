#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "kovane/context/context_fwd.hpp"
#include "kovane/store/server_wait.hpp"

namespace kovane::commands::project {

// What `project deploy` and `project watch` offer once the project's sandbox
// `name` should run: with no sandbox recorded as running, `notRunningQuestion`
// asks to start it; with another one running, the user is asked to stop that
// one and start `name` instead. The start is attached or detached as `detach`
// says, and waits as `wait` says.
void offerToStartSandbox(context::Context& context, const std::string& name,
                         std::string_view notRunningQuestion, bool detach,
                         const std::optional<store::StartWait>& wait);

}  // namespace kovane::commands::project
