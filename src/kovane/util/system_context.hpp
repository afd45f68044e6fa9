#pragma once

#include <memory>

#include "kovane/util/context.hpp"

namespace kovane::util {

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
  std::unique_ptr<Environment> environment_;
  std::unique_ptr<Terminal> terminal_;
  std::unique_ptr<Paths> paths_;
  std::unique_ptr<Clock> clock_;
  std::unique_ptr<HttpClient> http_;
  std::unique_ptr<GitClient> git_;
  std::unique_ptr<system::ProcessRunner> processes_;
  std::unique_ptr<Prompter> prompter_;
  std::unique_ptr<Context> context_;
};

}  // namespace kovane::util
