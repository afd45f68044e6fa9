/*
 * Builds the implementations for this process and gathers them in one Context.
 */
#include "kovane/util/system_context.hpp"

#include "kovane/util/curl_http_client.hpp"
#include "kovane/util/home_paths.hpp"
#include "kovane/util/process_environment.hpp"
#include "kovane/util/process_terminal.hpp"
#include "kovane/util/system_clock.hpp"
#include "kovane/util/terminal_prompter.hpp"

namespace kovane::util {

// Members are initialised in the order of their declaration, not of this list. environment_ must
// come before the terminal, paths and HTTP client that receive it, and terminal_ before prompter_;
// otherwise a null pointer would be dereferenced.
SystemContext::SystemContext()
    : environment_(std::make_unique<ProcessEnvironment>()),
      terminal_(std::make_unique<ProcessTerminal>(*environment_)),
      paths_(std::make_unique<HomePaths>(*environment_)),
      clock_(std::make_unique<SystemClock>()),
      http_(std::make_unique<CurlHttpClient>(*environment_)),
      git_(std::make_unique<GitClient>()),
      processes_(std::make_unique<system::ProcessRunner>()),
      prompter_(std::make_unique<TerminalPrompter>(*terminal_)) {
  context_ = std::make_unique<Context>(
      Context{*terminal_, *environment_, *paths_, *clock_, *http_, *git_, *processes_, *prompter_});
}

SystemContext::~SystemContext() = default;

}  // namespace kovane::util
