#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "kovane/context/context_fwd.hpp"
#include "kovane/platform/process_runner.hpp"
#include "kovane/store/server_wait.hpp"
#include "kovane/store/store.hpp"

// Starting a sandbox's server, attached to the terminal or detached from it.
namespace kovane::store {

// Makes the distribution present, starts its start script with the sandbox's
// server home, and records the sandbox as running. Attached, it returns when
// the script has ended; a first Ctrl+C meanwhile clears the record. Detached,
// the server's output goes to its console log, and it returns at once. A
// script that cannot be started ends the process. With `wait`, a detached
// start returns once the server answers (waitUntilServing), and an attached
// one says when it first does.
void StartSandbox(context::Context& context, const Sandbox& sandbox, bool detach,
                  const std::optional<StartWait>& wait = std::nullopt);

// The start script of the distribution in `distroFolder`, started with the
// sandbox's server home; detached, its output goes to `log` (the null device when empty).
std::unique_ptr<platform::ChildProcess> startDistro(context::Context& context,
                                                    const std::filesystem::path& distroFolder,
                                                    const std::string& name, bool detach,
                                                    const std::filesystem::path& log = {});

}  // namespace kovane::store
