#pragma once

#include "kovane/files/paths.hpp"
#include "kovane/git/git_client.hpp"
#include "kovane/http/http_client.hpp"
#include "kovane/keyring/keyring.hpp"
#include "kovane/platform/clock.hpp"
#include "kovane/platform/environment.hpp"
#include "kovane/platform/process_runner.hpp"
#include "kovane/prompt/prompter.hpp"
#include "kovane/terminal/terminal.hpp"

namespace kovane::context {

// Everything a command may use of the world outside it. Tests build one from
// doubles; the entry point builds one from the real process.
struct Context {
  terminal::Terminal& terminal;
  platform::Environment& environment;
  files::Paths& paths;
  platform::Clock& clock;
  http::HttpClient& http;
  git::GitClient& git;
  platform::ProcessRunner& processes;
  prompt::Prompter& prompter;
  keyring::Keyring& keyring;

  void out(std::string_view text) const { terminal.write(terminal::Stream::Out, text); }
  void err(std::string_view text) const { terminal.write(terminal::Stream::Err, text); }
};

}  // namespace kovane::context
