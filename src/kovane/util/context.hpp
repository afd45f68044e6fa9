#pragma once

#include "kovane/util/clock.hpp"
#include "kovane/util/environment.hpp"
#include "kovane/util/git_client.hpp"
#include "kovane/util/http_client.hpp"
#include "kovane/util/paths.hpp"
#include "kovane/util/prompter.hpp"
#include "kovane/util/system/process_runner.hpp"
#include "kovane/util/terminal.hpp"

namespace kovane::util {

// Everything a command may use of the world outside it. Tests build one from
// doubles; the entry point builds one from the real process.
struct Context {
  Terminal& terminal;
  Environment& environment;
  Paths& paths;
  Clock& clock;
  HttpClient& http;
  GitClient& git;
  system::ProcessRunner& processes;
  Prompter& prompter;

  void out(std::string_view text) const { terminal.write(Stream::Out, text); }
  void err(std::string_view text) const { terminal.write(Stream::Err, text); }
};

}  // namespace kovane::util
