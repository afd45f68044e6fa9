#pragma once

#include <stdexcept>

namespace kovane::cli {

// A command line the parser refused. The help page has been shown already; the
// entry point logs the parser's error text and ends with status 1.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace kovane::cli
