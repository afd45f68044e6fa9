#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace kovane::platform {

// Ends the process with a status. Only the entry point catches it: it writes
// `errorText` to standard error as it stands and returns `status`, so that every
// spinner, raw terminal mode and handle on the way up is released first.
class ProcessExit : public std::exception {
 public:
  explicit ProcessExit(int status, std::string errorText = {})
      : status_(status), errorText_(std::move(errorText)) {}

  int status() const noexcept { return status_; }
  const std::string& errorText() const noexcept { return errorText_; }
  const char* what() const noexcept override { return errorText_.c_str(); }

 private:
  int status_;
  std::string errorText_;
};

}  // namespace kovane::platform
