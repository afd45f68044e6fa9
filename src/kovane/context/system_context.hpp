#pragma once

#include <memory>

#include "kovane/context/context.hpp"

namespace kovane::context {

// Owns the real implementations behind a Context for this process. Building
// it is cheap: libraries such as libcurl are opened only when first used.
class SystemContext {
 public:
  SystemContext();
  ~SystemContext();
  SystemContext(const SystemContext&) = delete;
  SystemContext& operator=(const SystemContext&) = delete;

  Context& context() { return *context_; }

 private:
  std::unique_ptr<platform::Environment> environment_;
  std::unique_ptr<terminal::Terminal> terminal_;
  std::unique_ptr<files::Paths> paths_;
  std::unique_ptr<platform::Clock> clock_;
  std::unique_ptr<http::HttpClient> http_;
  // In front of http_ when KOVANE_CLI_DEBUG traces HTTP.
  std::unique_ptr<http::HttpClient> tracedHttp_;
  std::unique_ptr<git::GitClient> git_;
  std::unique_ptr<platform::ProcessRunner> processes_;
  // What the questions draw on: the terminal, or for programs a view that keeps standard output free.
  std::unique_ptr<terminal::Terminal> questionTerminal_;
  std::unique_ptr<prompt::Prompter> terminalPrompter_;
  // The prompter commands get: the terminal's, behind the no-input mode.
  std::unique_ptr<prompt::Prompter> prompter_;
  std::unique_ptr<keyring::Keyring> keyring_;
  std::unique_ptr<Context> context_;
};

}  // namespace kovane::context
