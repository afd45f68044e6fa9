/*
 * Builds the process's real services once and hands them out as one Context of references. The
 * environment is made first because several others are built from it. The constructor body then
 * adds optional wrappers as the environment asks, and fills the Context last, so that it refers to
 * the outermost HTTP client and prompter.
 */
#include "kovane/context/system_context.hpp"

#include "kovane/files/home_paths.hpp"
#include "kovane/git/libgit2_client.hpp"
#include "kovane/http/curl_http_client.hpp"
#include "kovane/http/traced_http_client.hpp"
#include "kovane/keyring/secret_service_keyring.hpp"
#include "kovane/platform/process_environment.hpp"
#include "kovane/platform/system_clock.hpp"
#include "kovane/platform/system_process_runner.hpp"
#include "kovane/prompt/no_input_prompter.hpp"
#include "kovane/prompt/terminal_prompter.hpp"
#include "kovane/terminal/debug_trace.hpp"
#include "kovane/terminal/error_stream_terminal.hpp"
#include "kovane/terminal/output_mode.hpp"
#include "kovane/terminal/process_terminal.hpp"

namespace kovane::context {

// Members are initialised in the order the class declares them, not in the order of this list:
// environment_ and terminal_ must stay declared ahead of the members that dereference them.
SystemContext::SystemContext()
    : environment_(std::make_unique<platform::ProcessEnvironment>()),
      terminal_(std::make_unique<terminal::ProcessTerminal>(*environment_)),
      paths_(std::make_unique<files::HomePaths>(*environment_)),
      clock_(std::make_unique<platform::SystemClock>()),
      http_(std::make_unique<http::CurlHttpClient>(*environment_)),
      git_(std::make_unique<git::LibGit2Client>(
          *environment_, terminal::traceHttp(*environment_) ? terminal_.get() : nullptr)),
      processes_(std::make_unique<platform::SystemProcessRunner>()),
      keyring_(std::make_unique<keyring::SecretServiceKeyring>(*environment_)) {
  if (terminal::jsonOutput(*environment_))
    questionTerminal_ = std::make_unique<terminal::ErrorStreamTerminal>(*terminal_);
  // Without JSON output questionTerminal_ is null and questions go to the plain terminal.
  terminalPrompter_ =
      std::make_unique<prompt::TerminalPrompter>(questionTerminal_ ? *questionTerminal_ : *terminal_);
  if (terminal::traceHttp(*environment_))
    tracedHttp_ = std::make_unique<http::TracedHttpClient>(*http_, *terminal_, *clock_, *environment_);
  prompter_ = std::make_unique<prompt::NoInputPrompter>(*terminalPrompter_, *terminal_, *environment_);
  // The references stay valid as long as this object, which owns everything they refer to.
  context_ = std::make_unique<Context>(Context{*terminal_, *environment_, *paths_, *clock_,
                                               tracedHttp_ ? *tracedHttp_ : *http_, *git_, *processes_,
                                               *prompter_, *keyring_});
}

SystemContext::~SystemContext() = default;

}  // namespace kovane::context
