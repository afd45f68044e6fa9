#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "kovane/context/context_fwd.hpp"
#include "kovane/platform/process_runner.hpp"
#include "kovane/store/store.hpp"

// Starting a sandbox's server, attached to the terminal or detached from it.
namespace kovane::store {

// Makes the distribution present, starts its start script with the sandbox's
// server home, and records the sandbox as running. Attached, it returns when
// the script has ended; a first Ctrl+C meanwhile clears the record. Detached,
// it returns at once. A script that cannot be started ends the process.
void StartSandbox(context::Context& context, const Sandbox& sandbox, bool detach);

// The start script of the distribution in `distroFolder`, started with the
// sandbox's server home.
std::unique_ptr<platform::ChildProcess> startDistro(context::Context& context,
                                                    const std::filesystem::path& distroFolder,
                                                    const std::string& name, bool detach);

}  // namespace kovane::store
